// A granted folder in a real browser. The page writes a copy beside its
// input only where the browser refuses to move a file onto an existing one;
// the browsers measured (Chromium, Firefox) replace it, so there no folder is
// asked for, nothing is written into it, and the copy is saved from the
// notification's button instead. The browser's own pickers cannot be
// operated headless, so the test hands the page a folder of the origin's
// private file system in their place; everything after the pickers (the
// trial of move(), resolving the file) is the browser's real API. WebKitGTK
// has no private file system, and no folder access at all.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { describe, test } from "node:test";
import { gunzipSync, gzipSync } from "node:zlib";

import { fill, readCatalogue } from "../gui/support/catalogue.mjs";
import {
  click,
  closeNotifications,
  downloaded,
  engine,
  openPage,
  pressNotificationAction,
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

// Every entry of the private file system, as paths, and the bytes of the files.
async function privateFiles(session) {
  const result = await session.run(
    `const found = {};
     const walk = async (directory, prefix) => {
       for await (const [name, handle] of directory.entries()) {
         if (handle.kind === "directory") await walk(handle, prefix + name + "/");
         else found[prefix + name] = [...new Uint8Array(await (await handle.getFile()).arrayBuffer())];
       }
     };
     await walk(await navigator.storage.getDirectory(), "");
     return found;`,
  );
  if (result.error) throw new Error(result.error);
  return Object.fromEntries(Object.entries(result.value).map(([name, bytes]) => [name, Buffer.from(bytes)]));
}

describe("a granted folder where move() replaces files", { skip: engine === "webkit" && "WebKitGTK has no private file system" }, () => {
  test("is never asked for nor written into; the copy is saved from the notification's button", async () => {
    const { session } = web;
    await openPage(session, web.address);
    const original = gzipSync(largeProject(1));
    const existing = Buffer.from("another program's file");
    await prepareFolder(session, { "Scene.vtproj": original, "Scene_fixed.vtproj": existing }, ["Scene.vtproj"]);

    await click(session, "select-files");
    const [shown] = await waitForNotifications(session, 1);
    assert.deepEqual(shown, {
      variant: "positive",
      text: fill(catalogue.ui.toast_converted_as, { input: "Scene.vtproj", output: "Scene_fixed.vtproj" }),
      action: catalogue.web.button_download,
    });
    assert.equal(await session.execute("return window.folderPickerCalls"), 0, "no folder was asked for");
    // The trial of move() used entries of the page's own and removed them.
    assert.deepEqual(await privateFiles(session), {
      "Projects/Scene.vtproj": original,
      "Projects/Scene_fixed.vtproj": existing,
    });
    await saveScreenshot(session, "granted-folder-download");

    await pressNotificationAction(session);
    const copy = await downloaded(web, "Scene_fixed.vtproj");
    const native = nativeResult(writeProject("Scene.vtproj", original));
    assert.ok(gunzipSync(copy).equals(gunzipSync(readFileSync(native.output_path))));
    await closeNotifications(session);
  });
});
