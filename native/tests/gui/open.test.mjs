// Files handed to the program rather than dropped: on its command line (paths
// and file:// addresses) and by a second launch, which gives them to the
// window already running and ends.
import assert from "node:assert/strict";
import { execFile as execFileCallback } from "node:child_process";
import { existsSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { pathToFileURL } from "node:url";
import { promisify } from "node:util";

import { appBinary, findWindow, launch, quitOnceWritten, scratchDir, title, withPage, writeProject, xdotool } from "./support/app.mjs";
import { fill, readCatalogue, waitForToast } from "./support/page.mjs";

const execFile = promisify(execFileCallback);
const { ui, errors } = readCatalogue();

async function waitForFile(file) {
  for (let i = 0; i < 600; i++) {
    if (existsSync(file)) return;
    await sleep(50);
  }
  throw new Error(`${file} was not written`);
}

const commandLineForms = [
  { form: "a path", argument: (file) => file },
  { form: "a file:// address", argument: (file) => pathToFileURL(file).href },
];

for (const { form, argument } of commandLineForms) {
  test(`a project given on the command line as ${form} is converted with the positive notification`, async () => {
    // The space in the name is written %20 in the address.
    const dir = scratchDir();
    const input = writeProject(dir, "late cut.vtproj");
    const output = path.join(dir, "late cut_fixed.vtproj");
    await withPage(
      async (session) => {
        const expected = fill(ui.toast_converted_as, { input: "late cut.vtproj", output: "late cut_fixed.vtproj" });
        const toast = await waitForToast(session, (t) => t.variant === "positive");
        assert.deepEqual(toast, { variant: "positive", text: expected, action: ui.button_reveal });
        assert.ok(existsSync(output), `${output} was not written`);
      },
      { args: [argument(input)] },
    );
  });
}

// Addresses that do not name a file on this machine reach the page as
// written and are refused there; none of them converts the local file that
// its path alone would name.
// `refusal`: the text of the page's refusal (a name that does not end in
// .vtproj is refused before it reaches the engine, which finds no such file
// for the others); none for the one that converts.
const addresses = [
  { form: "with the host localhost", address: (file) => `file://localhost${pathToFileURL(file).pathname}` },
  { form: "with another host", address: (file) => `file://otherhost${pathToFileURL(file).pathname}`, refusal: errors.file_not_exists },
  { form: "with a fragment", address: (file) => `${pathToFileURL(file).href}#x.vtproj`, refusal: errors.file_not_exists },
  { form: "with an empty fragment", address: (file) => `${pathToFileURL(file).href}#`, refusal: ui.toast_only_vtproj_files },
  { form: "with a query", address: (file) => `${pathToFileURL(file).href}?x=1`, refusal: ui.toast_only_vtproj_files },
];

for (const { form, address, refusal } of addresses) {
  const local = refusal === undefined;
  test(`a file:// address ${form} is ${local ? "converted" : "not taken for a local file"}`, async () => {
    const dir = scratchDir();
    const input = writeProject(dir, "cut.vtproj");
    const output = path.join(dir, "cut_fixed.vtproj");
    await withPage(
      async (session) => {
        // The conversion's outcome is the positive event; only then is the
        // absence of a copy meaningful.
        const toast = await waitForToast(session, (t) => t.variant !== "info");
        if (local) {
          assert.equal(toast.variant, "positive", toast.text);
          assert.ok(existsSync(output), `${output} was not written`);
        } else {
          // A refused file is named apart from the message; the drop's own notice names none.
          const { name, ...shown } = toast;
          assert.deepEqual(shown, { variant: "negative", text: refusal, action: null });
          if (refusal === errors.file_not_exists) assert.match(name, /^cut\.vtproj/);
          else assert.equal(name, undefined);
          assert.ok(!existsSync(output), `${output} was written`);
        }
      },
      { args: [address(input)] },
    );
  });
}

test("a second launch hands its project to the running window and exits with 0; the window's class is the application ID", async () => {
  const dir = scratchDir();
  const input = writeProject(dir, "second.vtproj");
  const output = path.join(dir, "second_fixed.vtproj");
  const first = launch();
  let window;
  let end;
  try {
    window = await findWindow(title);
    // Handed over at once, before the first window's page may be ready: the
    // project waits for it.
    const second = await launch({ args: [input] }).ended;
    assert.equal(second.code, 0, second.stderr);
    await waitForFile(output);
    const windows = (await xdotool("search", "--onlyvisible", "--name", `^${title}$`)).split("\n");
    assert.equal(windows.length, 1, "a second window opened");
    // The desktop entry's StartupWMClass names the window's class.
    const { stdout: wmClass } = await execFile("xprop", ["-id", window, "WM_CLASS"]);
    assert.match(wmClass, /"com\.vantreeltools\.ProjectDowngradeTool"$/m);
    assert.equal(first.child.exitCode, null, "the first program ended");
  } finally {
    if (window) end = await quitOnceWritten(window, "ctrl+w", first);
    else first.child.kill();
  }
  assert.equal(end.code, 0);
});

test("--version and --help answer without a window; the test-only switch is not offered", async () => {
  // execFile fails on a status other than 0.
  const { stdout: version } = await execFile(appBinary, ["--version"], { timeout: 10000 });
  assert.equal(version, "Vantreel 25.6.0 Project Downgrade Tool 0.1.1\n");
  const { stdout: help } = await execFile(appBinary, ["--help"], { timeout: 10000 });
  assert.match(help, /^Usage:\n +\S+ \[OPTION…\] \[FILE…\]$/m);
  assert.match(help, /--version/);
  assert.doesNotMatch(help, /automation/);
});
