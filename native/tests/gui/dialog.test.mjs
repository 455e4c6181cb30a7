// The open-file dialog: chosen paths, or null when cancelled.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import { writeFileSync } from "node:fs";
import path from "node:path";

import { chooseInFileDialog, clickAt, findWindow, geometry, scratchDir, withPage, writeProject, xdotool } from "./support/app.mjs";

// Rows of GTK's file chooser list, relative to the dialog's top left corner.
const rows = { first: { x: 220, y: 82 } };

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
      // On a loaded machine GTK may list the rows or take the extended
      // selection later than the keys arrive; a try that opened only one file
      // is repeated with longer pauses.
      let chosen;
      for (let attempt = 1; attempt <= 3; attempt++) {
        await session.execute(openDialog(true));
        dialog = await findWindow("Open Files");
        await chooseInFileDialog(dialog, `${dir}/`);
        await sleep(800 * attempt);
        await clickAt(dialog, rows.first);
        await xdotool("key", "shift+Down");
        await sleep(200 * attempt);
        // Return would open only the row under the cursor; the Open button
        // takes the whole selection. It sits in the dialog's bottom right corner.
        const { width, height } = await geometry(dialog);
        await clickAt(dialog, { x: width - 40, y: height - 22 });
        chosen = await session.waitFor("window.__dialog");
        if (chosen.value?.length === 2) break;
      }
      assert.deepEqual(chosen, { value: [first, second] });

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
