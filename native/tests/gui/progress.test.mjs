// A big file's progress and Stop in the real window: a project held in a
// named pipe at a known point (the test has written the start of it and
// stays connected) shows its name, its place in the batch and the bytes
// read so far; Stop ends the batch there, its temporary copy removed, no
// copy of it offered, the copy made before it kept and the file after it
// counted once in the summary as stopped. A pipe no program has opened for
// writing yet says that it waits, until its writer comes.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { closeSync, openSync, readdirSync, readFileSync, rmSync, writeSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { gzipSync } from "node:zlib";

import { pressKeys, scratchDir, writeProject } from "./support/app.mjs";
import {
  dragIn,
  fill,
  openToolWindow,
  readCatalogue,
  saveScreenshot,
  textOf,
  toasts,
  whenPainted,
} from "./support/page.mjs";

const { ui } = readCatalogue();

// The start of a project whose text is far longer than the pieces it is
// read in, held in a named pipe: the program reads these bytes in one read
// (less than a pipe holds) and then waits for more.
function heldBigProject(dir) {
  const file = path.join(dir, "Big.vtproj");
  execFileSync("mkfifo", [file]);
  const clips = `<Clip Name="clip" Start="0" Length="100"/>\n`.repeat(400_000);
  const gzip = gzipSync(Buffer.from(`<?xml version="1.0" encoding="UTF-8"?>\n<Project Version="44">\n${clips}`), { level: 9 });
  const start = gzip.subarray(0, Math.floor(gzip.length * 0.9));
  assert.ok(start.length < 60_000, `${start.length} bytes do not fit in a pipe`);
  // Opening a pipe for reading and writing never waits for a partner.
  const fd = openSync(file, "r+");
  writeSync(fd, start);
  return { file, written: start.length, close: () => closeSync(fd) };
}

// "29.3 KiB", as the page writes a size.
const kibibytes = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;

describe("a big file's progress, and Stop", () => {
  let finish;
  let session;
  let window;
  before(async () => {
    // The copy's unfinished file is then one the test can see in the folder.
    ({ session, window, end: finish } = await openToolWindow({ env: { VTPROJ_TEST_HIDDEN_TEMPORARY_OUTPUT: "1" } }));
  });
  after(() => finish?.());

  test("a file held at a known point shows its name, place and bytes; Stop removes its temporary copy and offers none", async () => {
    const dir = scratchDir();
    const first = writeProject(dir, "First.vtproj");
    const held = heldBigProject(dir);
    const last = writeProject(dir, "Last.vtproj");
    try {
      await dragIn(session, window, [first, held.file, last]);
      const bytes = fill(ui.status_bytes_read, { read: kibibytes(held.written) });
      await session.waitFor(`document.querySelector("[data-testid='progress-bytes']")?.textContent === ${JSON.stringify(bytes)}`, {
        tries: 400,
      });
      assert.equal(await textOf(session, "progress-file"), fill(ui.status_current_file, { current: 2, total: 3, name: "Big.vtproj" }));
      assert.equal(await textOf(session, "progress-line"), fill(ui.status_file_progress, { current: 1, total: 3 }));
      // A pipe has no size: the ring turns rather than fills.
      assert.equal(
        await session.execute("return document.querySelector(\"[data-testid='progress-circle']\").getAttribute('aria-valuenow')"),
        null,
      );
      const hidden = readdirSync(dir).filter((name) => name.startsWith("."));
      assert.equal(hidden.length, 1, `the held file's unfinished copy: ${hidden}`);
      await whenPainted(session);
      await saveScreenshot(window, "progress");

      // Stop from the keyboard: the button goes, and focus follows the
      // zone's view instead of falling to the page's body.
      await session.execute("document.querySelector(\"[data-testid='stop-button']\").focus();");
      await pressKeys(window, "Return");
      await session.waitFor("document.querySelector(\"[data-testid='select-files']\")", { tries: 400 });
      assert.equal(await session.execute("return document.activeElement.dataset.testid ?? document.activeElement.tagName"), "select-files");
      const summary = fill(ui.toast_files_processed_with_details, {
        total: 3,
        details: [fill(ui.toast_fixed_count, { count: 1 }), fill(ui.toast_stopped_count, { count: 2 })].join(", "),
      });
      assert.deepEqual(await toasts(session), [{ variant: "positive", text: summary, action: ui.button_reveal }]);
      // Nothing of the held file's copy is left, and the file after it was never read.
      assert.deepEqual(readdirSync(dir).sort(), ["Big.vtproj", "First.vtproj", "First_fixed.vtproj", "Last.vtproj"]);
      await sleep(500); // the notification fades in
      await saveScreenshot(window, "stopped-batch");
      await session.execute("for (const b of document.querySelectorAll(\"[data-testid='toast-close']\")) b.click();");
    } finally {
      held.close();
    }
  });

  test("a pipe without a writer says that it waits, and converts once its writer comes", async () => {
    const dir = scratchDir();
    const source = writeProject(dir, "Source.vtproj");
    const project = readFileSync(source);
    rmSync(source);
    const file = path.join(dir, "Piped.vtproj");
    execFileSync("mkfifo", [file]);
    await dragIn(session, window, [file]);
    await session.waitFor(
      `document.querySelector("[data-testid='progress-bytes']")?.textContent === ${JSON.stringify(ui.status_waiting_for_writer)}`,
      { tries: 400 },
    );
    // The window's reader holds the pipe open, so this open does not wait.
    const fd = openSync(file, "w");
    writeSync(fd, project);
    closeSync(fd);
    await session.waitFor("document.querySelector(\"[data-testid='select-files']\")", { tries: 400 });
    assert.deepEqual(readdirSync(dir).sort(), ["Piped.vtproj", "Piped_fixed.vtproj"]);
    await session.execute("for (const b of document.querySelectorAll(\"[data-testid='toast-close']\")) b.click();");
  });
});
