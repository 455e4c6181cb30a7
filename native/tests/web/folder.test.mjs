// Writing beside the input where the browser allows it (the File System
// Access API of Chromium-based browsers): the user grants the inputs' folder
// once, the copy is written there, and an existing copy is never replaced.
// The browser's own pickers cannot be operated headless, so the test hands
// the page a folder of the origin's private file system in their place;
// everything after the pickers (resolving the file in the folder, the
// existence check, creating and writing the copy) is the browser's real API.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import { gunzipSync, gzipSync } from "node:zlib";

import { readCatalogue } from "../gui/support/catalogue.mjs";
import {
  click,
  closeNotifications,
  openPage,
  saveScreenshot,
  browserForTests,
  waitForNotifications,
} from "./support/browser.mjs";
import { largeProject, nativeResult, writeProject } from "./support/projects.mjs";

const catalogue = readCatalogue();
const web = browserForTests();

// Puts files into the folder "Projects" of the private file system and makes
// the pickers answer with it: the open picker with `picked`, the folder
// picker with the folder itself.
async function prepareFolder(session, files, picked) {
  const result = await session.run(
    `const [files, picked] = args;
     const root = await navigator.storage.getDirectory();
     await root.removeEntry("Projects", { recursive: true }).catch(() => {});
     const folder = await root.getDirectoryHandle("Projects", { create: true });
     for (const [name, bytes] of Object.entries(files)) {
       const writable = await (await folder.getFileHandle(name, { create: true })).createWritable();
       await writable.write(Uint8Array.from(bytes));
       await writable.close();
     }
     window.folderPickerCalls = 0;
     window.showOpenFilePicker = async () => Promise.all(picked.map((name) => folder.getFileHandle(name)));
     window.showDirectoryPicker = async () => { window.folderPickerCalls += 1; return folder; };`,
    Object.fromEntries(Object.entries(files).map(([name, bytes]) => [name, [...bytes]])),
    picked,
  );
  assert.equal(result.error, undefined);
}

async function readFromFolder(session, name) {
  const result = await session.run(
    `const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("Projects");
     const file = await (await folder.getFileHandle(args[0])).getFile();
     return [...new Uint8Array(await file.arrayBuffer())];`,
    name,
  );
  if (result.error) throw new Error(result.error);
  return Buffer.from(result.value);
}

describe("copies written beside the input", () => {
  test("the folder is granted once; the copy is written there and never replaces an existing one", async () => {
    const { session } = web;
    await openPage(session, web.address);
    const original = gzipSync(largeProject(1));
    const existing = Buffer.from("an earlier copy");
    await prepareFolder(session, { "Scene.vtproj": original, "Scene_fixed.vtproj": existing }, ["Scene.vtproj"]);

    await click(session, "select-files");
    await session.waitFor("document.querySelector(\"[data-testid='folder-question']\")");
    await saveScreenshot(session, "folder-question");
    await click(session, "folder-choose");

    const [refused] = await waitForNotifications(session, 1);
    const { output_exists, output_exists_hint } = catalogue.errors;
    assert.deepEqual(refused, {
      variant: "negative",
      text: `${output_exists}: Projects/Scene_fixed.vtproj. ${output_exists_hint}`,
    });
    assert.ok((await readFromFolder(session, "Scene_fixed.vtproj")).equals(existing), "the existing copy is untouched");
    await closeNotifications(session);

    // Once the earlier copy is gone, the same folder takes the new one
    // without asking again.
    const removed = await session.run(
      `const folder = await (await navigator.storage.getDirectory()).getDirectoryHandle("Projects");
       await folder.removeEntry("Scene_fixed.vtproj");`,
    );
    assert.equal(removed.error, undefined);
    await click(session, "select-files");
    const [written] = await waitForNotifications(session, 1);
    assert.equal(await session.execute("return window.folderPickerCalls"), 1);
    assert.deepEqual(written, {
      variant: "positive",
      text: `Scene_fixed.vtproj: ${catalogue.success.fixed}: Projects/Scene_fixed.vtproj`,
    });
    await saveScreenshot(session, "written-beside");

    const copy = await readFromFolder(session, "Scene_fixed.vtproj");
    const native = nativeResult(writeProject("Scene.vtproj", original));
    const nativeCopy = (await import("node:fs")).readFileSync(native.output_path);
    assert.deepEqual(copy.subarray(0, 10), nativeCopy.subarray(0, 10));
    assert.ok(gunzipSync(copy).equals(gunzipSync(nativeCopy)));
    assert.ok((await readFromFolder(session, "Scene.vtproj")).equals(original), "the input is unchanged");
    await closeNotifications(session);
  });
});
