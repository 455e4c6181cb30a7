// A catalogue that cannot be loaded is fatal.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { closeSync, copyFileSync, existsSync, ftruncateSync, mkdirSync, openSync, readFileSync, symlinkSync, writeFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";

import { setTimeout as sleep } from "node:timers/promises";

import { appBinary, findWindow, launch, quitOnceWritten, scratchDir, title, writeProject } from "./support/app.mjs";

const shippedCatalogue = path.join(import.meta.dirname, "..", "..", "resources", "messages.toml");

async function waitForFile(file) {
  for (let i = 0; i < 600; i++) {
    if (existsSync(file)) return;
    await sleep(50);
  }
  throw new Error(`${file} was not written`);
}

const fatalLine = "Failed to setup app: error encountered during setup hook: CRITICAL ERROR: ";

// A copy of the program whose resources folder holds what `place` puts at
// resources/messages.toml (nothing when `place` is omitted).
function programWithCatalogue(place) {
  const dir = scratchDir();
  const binary = path.join(dir, path.basename(appBinary));
  copyFileSync(appBinary, binary);
  if (place) {
    mkdirSync(path.join(dir, "resources"));
    place(path.join(dir, "resources", "messages.toml"));
  }
  return binary;
}

// The texts a catalogue may leave out, as the program lists them.
function optionalKeys() {
  const headers = ["ui_text_keys.h", "error_text_keys.h"].map((name) =>
    readFileSync(path.join(import.meta.dirname, "..", "..", "src", "vtproj", "catalogue", name), "utf8"),
  );
  const lists = headers.join("\n").matchAll(/#define VTPROJ_OPTIONAL_\w+\(KEY\)((?:.*\\\n)*.*)/g);
  return new Set([...lists].flatMap(([, list]) => [...list.matchAll(/KEY\((\w+),/g)].map(([, key]) => key)));
}

// A catalogue written before later texts were added (a translation, say):
// the shipped catalogue without any text it may leave out, and without the
// browser edition's own table.
function originalKeysCatalogue() {
  const laterKeys = optionalKeys();
  assert.ok(laterKeys.has("internal_fault") && laterKeys.has("quit_question"), [...laterKeys].join(" "));
  const lines = [];
  let table;
  for (const line of readFileSync(shippedCatalogue, "utf8").split("\n")) {
    const header = line.match(/^\[(\w+)\]\s*$/);
    if (header) table = header[1];
    const key = line.match(/^(\w+)\s*=/)?.[1];
    if (table !== "web" && !laterKeys.has(key)) lines.push(line);
  }
  return lines.join("\n");
}

test("a catalogue without the texts added later opens the window and converts", async () => {
  const binary = programWithCatalogue((file) => writeFileSync(file, originalKeysCatalogue()));
  const dir = scratchDir();
  const input = writeProject(dir, "cut.vtproj");
  const app = launch({ binary, args: [input] });
  try {
    await waitForFile(path.join(dir, "cut_fixed.vtproj"));
    const { code, stderr } = await quitOnceWritten(await findWindow(title), "ctrl+q", app);
    assert.equal(code, 0, stderr);
  } finally {
    app.child.kill();
  }
});

test("without its catalogue the program reports the setup failure and exits with 101", async () => {
  const { code, stderr } = await launch({ binary: programWithCatalogue() }).ended;
  assert.equal(code, 101);
  assert.match(
    stderr,
    /^Failed to setup app: error encountered during setup hook: CRITICAL ERROR: Failed to read messages\.toml: .+$/m,
  );
});

// Whatever stands in the catalogue's place ends the program at once with the
// failing step's line: nothing is waited on, read without bound or parsed
// into a stack overflow.
const hostileCatalogues = [
  ["a folder", (file) => mkdirSync(file), "Failed to read messages.toml: Is a directory (os error 21)"],
  ["a FIFO without a writer", (file) => execFileSync("mkfifo", [file]), "Failed to read messages.toml: not a regular file"],
  ["/dev/zero", (file) => symlinkSync("/dev/zero", file), "Failed to read messages.toml: not a regular file"],
  [
    "a 2 GiB file",
    (file) => {
      const fd = openSync(file, "w");
      ftruncateSync(fd, 2 ** 31);
      closeSync(fd);
    },
    "Failed to read messages.toml: the file is larger than 1048576 bytes",
  ],
  [
    "a header of 100,000 dotted parts",
    (file) => writeFileSync(file, `[${"a.".repeat(99_999)}a]\n`),
    "Failed to parse messages.toml: keys or values nested deeper than 8 levels (line 1). Check TOML syntax.",
  ],
];

for (const [name, place, failure] of hostileCatalogues) {
  // The time limit only guards against a hang.
  test(`a catalogue that is ${name} ends the program with 101`, { timeout: 60_000 }, async () => {
    const { code, signal, stderr } = await launch({ binary: programWithCatalogue(place) }).ended;
    assert.deepEqual({ code, signal }, { code: 101, signal: null });
    assert.ok(stderr.split("\n").includes(fatalLine + failure), stderr);
  });
}
