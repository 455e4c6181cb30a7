// The open-file dialog: chosen paths, or null when cancelled.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import { findWindow, scratchDir, withPage, writeProject, xdotool } from "./support/app.mjs";

const openDialog = (multiple) => `
  window.__dialog = undefined;
  appShell.openFileDialog({ filters: [{ name: "Vantreel projects", extensions: ["vtproj"] }], multiple: ${multiple} })
    .then((value) => { window.__dialog = { value }; }, (error) => { window.__dialog = { error: error.message }; });`;

async function typeLocation(dialog, text) {
  await xdotool("windowfocus", "--sync", dialog);
  await xdotool("key", "ctrl+l");
  await sleep(200);
  await xdotool("type", "--delay", "10", text);
  await sleep(200);
  await xdotool("key", "Return");
}

describe("open-file dialog", () => {
  test("returns the chosen paths, a single path without multiple selection, and null when cancelled", () =>
    withPage(async (session) => {
      const dir = scratchDir();
      const first = writeProject(dir, "first.vtproj");
      const second = writeProject(dir, "second.VTPROJ");

      await session.execute(openDialog(true));
      let dialog = await findWindow("Open Files");
      await typeLocation(dialog, first);
      assert.deepEqual(await session.waitFor("window.__dialog"), { value: [first] });

      // Both files: go to their folder, select all, open.
      await session.execute(openDialog(true));
      dialog = await findWindow("Open Files");
      await typeLocation(dialog, `${dir}/`);
      await sleep(500);
      await xdotool("key", "ctrl+a");
      await sleep(200);
      await xdotool("key", "Return");
      assert.deepEqual(await session.waitFor("window.__dialog"), { value: [first, second].sort() });

      await session.execute(openDialog(false));
      dialog = await findWindow("Open File");
      await typeLocation(dialog, second);
      assert.deepEqual(await session.waitFor("window.__dialog"), { value: second });

      await session.execute(openDialog(true));
      dialog = await findWindow("Open Files");
      await xdotool("windowfocus", "--sync", dialog);
      await xdotool("key", "Escape");
      assert.deepEqual(await session.waitFor("window.__dialog"), { value: null });
    }));
});
