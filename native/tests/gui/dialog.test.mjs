// The open-file dialog: chosen paths, or null when cancelled.
import assert from "node:assert/strict";
import { execFile as execFileCallback } from "node:child_process";
import { describe, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { promisify } from "node:util";

import { writeFileSync } from "node:fs";
import path from "node:path";

import { chooseInFileDialog, clickAt, findWindow, geometry, scratchDir, withPage, writeProject, xdotool } from "./support/app.mjs";

// Rows of GTK's file chooser list, relative to the dialog's top left corner.
const rows = { first: { x: 220, y: 82 }, height: 20 };

// The colour of one pixel of a window, as [red, green, blue].
async function pixelAt(window, x, y) {
  const { stdout } = await execFile("import", ["-window", window, "-crop", `1x1+${x}+${y}`, "-depth", "8", "txt:-"]);
  return stdout.match(/\((\d+),(\d+),(\d+)/).slice(1, 4).map(Number);
}

// Whether the list's row (0 for the first) shows the selection's colour, a
// blue, in the blank part of its name column.
async function rowSelected(dialog, row) {
  const [red, , blue] = await pixelAt(dialog, 350, rows.first.y + row * rows.height);
  return blue > 180 && red < 120;
}

async function until(condition, what) {
  for (let i = 0; i < 400; i++) {
    if (await condition()) return;
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}`);
}

const execFile = promisify(execFileCallback);

const openDialog = (multiple) => `
  window.__dialog = undefined;
  appShell.openFileDialog({ filters: [{ name: "Vantreel projects", extensions: ["vtproj"] }], multiple: ${multiple} })
    .then((value) => { window.__dialog = { value }; }, (error) => { window.__dialog = { error: error.message }; });`;

describe("open-file dialog", () => {
  test("returns the chosen paths, a single path without multiple selection, and null when cancelled", () =>
    withPage(async (session) => {
      const dir = scratchDir();
      const first = writeProject(dir, "first.vtproj");
      const second = writeProject(dir, "second.VTPROJ");

      await session.execute(openDialog(true));
      let dialog = await findWindow("Open Files");
      await chooseInFileDialog(dialog, first);
      assert.deepEqual(await session.waitFor("window.__dialog"), { value: [first] });

      // Both files: go to their folder (the filter shows the two projects,
      // whatever the letter case of their extension, and hides the text
      // file), click the first row, extend the selection to the second, open.
      writeFileSync(path.join(dir, "notes.txt"), "");
      // GTK selects the first row once it has listed the folder, and shows
      // each selected row highlighted: those are the signals to act on.
      await session.execute(openDialog(true));
      dialog = await findWindow("Open Files");
      await chooseInFileDialog(dialog, `${dir}/`);
      await until(() => rowSelected(dialog, 0), "the folder's rows");
      await clickAt(dialog, rows.first);
      await xdotool("key", "shift+Down");
      await until(() => rowSelected(dialog, 1), "the extended selection");
      // Return would open only the row under the cursor; the Open button
      // takes the whole selection. It sits in the dialog's bottom right corner.
      const { width, height } = await geometry(dialog);
      await clickAt(dialog, { x: width - 40, y: height - 22 });
      assert.deepEqual(await session.waitFor("window.__dialog"), { value: [first, second] });

      await session.execute(openDialog(false));
      dialog = await findWindow("Open File");
      await chooseInFileDialog(dialog, second);
      assert.deepEqual(await session.waitFor("window.__dialog"), { value: second });

      await session.execute(openDialog(true));
      dialog = await findWindow("Open Files");
      await xdotool("windowfocus", "--sync", dialog);
      await xdotool("key", "Escape");
      assert.deepEqual(await session.waitFor("window.__dialog"), { value: null });
    }));

  test("opens in the folder of the last choice, so a bare file name is found there", () =>
    withPage(async (session) => {
      const dir = scratchDir();
      const first = writeProject(dir, "first.vtproj");
      const second = writeProject(dir, "second.vtproj");

      await session.execute(openDialog(true));
      let dialog = await findWindow("Open Files");
      await chooseInFileDialog(dialog, first);
      assert.deepEqual(await session.waitFor("window.__dialog"), { value: [first] });

      await session.execute(openDialog(true));
      dialog = await findWindow("Open Files");
      await chooseInFileDialog(dialog, path.basename(second));
      assert.deepEqual(await session.waitFor("window.__dialog"), { value: [second] });
    }));
});
