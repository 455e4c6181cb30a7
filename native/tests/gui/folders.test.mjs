// Folders dragged onto the real window: looked through as the command line's
// -r looks through them, each project file converted with its copy beside
// it, an entry that cannot be read reported as a failure under its name, a
// link to a folder not followed, and a folder with nothing to convert named
// in one notice.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { cpSync, existsSync, mkdirSync, readFileSync, symlinkSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import { appBinary, scratchDir, writeProject } from "./support/app.mjs";
import { dragIn, fill, openToolWindow, readCatalogue, saveScreenshot, toasts } from "./support/page.mjs";

const { ui } = readCatalogue();
const commandLine = path.join(path.dirname(appBinary), "vtproj-downgrade");

// Season/ with projects two levels deep, a copy made before, another kind of
// file, a link to a folder outside and a link that leads nowhere but to
// itself; Outside/ beside it; Empty/ with nothing.
function makeTree(place) {
  mkdirSync(path.join(place, "Season", "Extras", "Deeper"), { recursive: true });
  mkdirSync(path.join(place, "Outside"));
  mkdirSync(path.join(place, "Empty"));
  writeProject(path.join(place, "Season"), "Ep1.vtproj");
  // Converted, it would become "Gone_fixed_fixed".
  writeProject(path.join(place, "Season"), "Gone_fixed.vtproj");
  writeFileSync(path.join(place, "Season", "notes.txt"), "not a project");
  writeProject(path.join(place, "Season", "Extras"), "Ep2.vtproj", { clips: 3 });
  writeProject(path.join(place, "Season", "Extras"), "Old.vtproj", { version: 43 });
  writeProject(path.join(place, "Season", "Extras", "Deeper"), "Scene 1.vtproj", { clips: 5 });
  writeProject(path.join(place, "Outside"), "Elsewhere.vtproj");
  symlinkSync(path.join(place, "Outside"), path.join(place, "Season", "Link"));
  // Cannot be looked up, even by root: the link leads back to itself.
  symlinkSync("Loop.vtproj", path.join(place, "Season", "Loop.vtproj"));
}

// The command line's records for `vtproj-downgrade -r Season` in a copy of the tree.
function commandLineRun(place) {
  const copy = scratchDir();
  cpSync(place, copy, { recursive: true, verbatimSymlinks: true });
  let output;
  try {
    output = execFileSync(commandLine, ["--json", "-r", "Season"], { cwd: copy, encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] });
  } catch (failure) {
    output = failure.stdout;
  }
  return { copy, records: output.trim().split("\n").map((line) => JSON.parse(line)) };
}

describe("folders dropped on the window", () => {
  let finish;
  let session;
  let window;
  before(async () => {
    ({ session, window, end: finish } = await openToolWindow());
  });
  after(() => finish?.());

  test("are looked through as -r does, copies beside their inputs, the unreadable named, the empty one named once", async () => {
    const place = scratchDir();
    makeTree(place);
    const expected = commandLineRun(place);
    assert.deepEqual(
      expected.records.map((record) => [path.relative(expected.copy, path.resolve(expected.copy, record.path)), record.status]),
      [
        ["Season/Ep1.vtproj", "fixed"],
        ["Season/Extras/Deeper/Scene 1.vtproj", "fixed"],
        ["Season/Extras/Ep2.vtproj", "fixed"],
        ["Season/Extras/Old.vtproj", "already_fixed"],
        ["Season/Loop.vtproj", "error"],
      ],
    );

    await dragIn(session, window, [path.join(place, "Season"), path.join(place, "Empty")]);
    await session.waitFor("document.querySelectorAll(\"[data-testid='toast']\").length === 3", { tries: 400 });
    const shown = await toasts(session);
    const details = [
      fill(ui.toast_fixed_count, { count: 3 }),
      fill(ui.toast_did_not_need_fixing_count, { count: 1 }),
      fill(ui.toast_error_count_singular, { count: 1 }),
    ].join(", ");
    assert.deepEqual(shown, [
      { variant: "negative", name: "Empty", text: ui.toast_folder_without_projects, action: null },
      { variant: "positive", text: fill(ui.toast_files_processed_with_details, { total: 5, details }), action: ui.button_reveal },
      {
        variant: "negative",
        name: "Loop.vtproj",
        text: `${ui.failed_read_folder_entry}: ${expected.records[4].message}`,
        action: null,
      },
    ]);

    // Each copy beside its input, the command line's byte for byte; nothing through the link.
    for (const record of expected.records.filter((record) => record.status === "fixed")) {
      const relative = path.relative(expected.copy, path.resolve(expected.copy, record.output_path));
      assert.ok(readFileSync(path.join(place, relative)).equals(readFileSync(path.join(expected.copy, relative))), relative);
    }
    assert.equal(existsSync(path.join(place, "Outside", "Elsewhere_fixed.vtproj")), false);
    assert.equal(existsSync(path.join(place, "Season", "Gone_fixed_fixed.vtproj")), false);
    // Once the notifications have faded in.
    await sleep(500);
    await saveScreenshot(window, "folder-results");
    await session.execute("for (const b of document.querySelectorAll(\"[data-testid='toast-close']\")) b.click();");
  });

  test("are looked through only to the depth bound, which a notice names, converting what lies within", async () => {
    const place = scratchDir();
    const bottom = path.join(place, "Deep", ...Array(33).fill("d"));
    mkdirSync(bottom, { recursive: true });
    writeProject(path.join(place, "Deep"), "Top.vtproj");
    writeProject(bottom, "Bottom.vtproj");
    await dragIn(session, window, [path.join(place, "Deep")]);
    await session.waitFor("document.querySelectorAll(\"[data-testid='toast']\").length === 2", { tries: 400 });

    assert.deepEqual(await toasts(session), [
      { variant: "info", name: "Deep", text: fill(ui.toast_folder_bounded, { entries: 100000, depth: 32 }), action: null },
      {
        variant: "positive",
        text: fill(ui.toast_converted_as, { input: "Top.vtproj", output: "Top_fixed.vtproj" }),
        action: ui.button_reveal,
      },
    ]);
    assert.equal(existsSync(path.join(place, "Deep", "Top_fixed.vtproj")), true);
    assert.equal(existsSync(path.join(bottom, "Bottom_fixed.vtproj")), false);
    await session.execute("for (const b of document.querySelectorAll(\"[data-testid='toast-close']\")) b.click();");
  });
});
