// The browser edition converts real files in a real browser as the desktop
// program does: the same copy, and the same status and message for every
// file it refuses. Copies are saved from the notification's Download button
// (a browser without the File System Access API); folder.test.mjs covers a
// granted folder.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";
import { gzipSync } from "node:zlib";

import {
  chooseFiles,
  click,
  closeNotifications,
  downloaded,
  forgetDownloads,
  openPage,
  pressNotificationAction,
  saveScreenshot,
  browserForTests,
  waitForNotifications,
} from "./support/browser.mjs";
import { fill, readCatalogue } from "../gui/support/catalogue.mjs";
import {
  gzipLayouts,
  largeProject,
  nativeResult,
  project,
  projectTagAt,
  refusals,
  tagPositions,
  writeProject,
} from "./support/projects.mjs";

const catalogue = readCatalogue();

const web = browserForTests();

// Converts the files through the select button; returns the notifications.
async function convertThroughDialog(session, files, expectedNotifications = 1) {
  await click(session, "select-files");
  await chooseFiles(session, files);
  return waitForNotifications(session, expectedNotifications);
}

const variantOf = { fixed: "positive", already_fixed: "info", error: "negative" };

describe("conversion in the browser", () => {
  test("a version 44 file converts into the same copy as the desktop's, saved from the notification's button", async () => {
    const { session } = web;
    await openPage(session, web.address, { fileSystemAccess: false });
    // The page promises downloads here, not copies next to the originals.
    assert.ok(
      await session.execute("return document.querySelector(\"[data-testid='main-layout']\").textContent.includes(arguments[0])", catalogue.web.app_description),
    );
    await saveScreenshot(session, "idle");
    const original = gzipSync(largeProject(2));
    const input = writeProject("My Project.vtproj", original);
    const native = nativeResult(input);
    assert.equal(native.status, "fixed");

    const [shown] = await convertThroughDialog(session, [input]);
    assert.deepEqual(shown, {
      variant: "positive",
      text: fill(catalogue.ui.toast_converted_as, { input: "My Project.vtproj", output: "My Project_fixed.vtproj" }),
      action: catalogue.web.button_download,
    });
    await saveScreenshot(session, "converted");
    await pressNotificationAction(session);

    const copy = await downloaded(web, "My Project_fixed.vtproj");
    const nativeCopy = readFileSync(native.output_path);
    assert.deepEqual(copy.subarray(0, 10), Buffer.from([0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 0xff]));
    // The same blocks deflated by the same libdeflate: the very bytes.
    assert.ok(copy.equals(nativeCopy), "the copy is the desktop's, byte for byte");
    assert.ok(readFileSync(input).equals(original), "the input is unchanged");
    await closeNotifications(session);
  });

  test("the copy is the same bytes whatever the number of deflate workers", async () => {
    const { session } = web;
    const input = writeProject("Workers.vtproj", gzipSync(largeProject(3)));
    const nativeCopy = readFileSync(nativeResult(input).output_path);
    for (const workers of [1, 2, 5]) {
      await openPage(session, `${web.address}?deflate-workers=${workers}`, { fileSystemAccess: false });
      await convertThroughDialog(session, [input]);
      await pressNotificationAction(session);
      const copy = await downloaded(web, "Workers_fixed.vtproj");
      assert.ok(copy.equals(nativeCopy), `with ${workers} deflate workers, the copy is the desktop's`);
      await closeNotifications(session);
      forgetDownloads(web);
    }
  });

  describe("a copy is offered under a name every browser keeps, and the notice names it", () => {
    for (const [situation, name, offered] of [
      ["a colon", "scene:cut.vtproj", "scene_cut_fixed.vtproj"],
      ["a leading space", " spaced.vtproj", "_spaced_fixed.vtproj"],
      ["characters Windows refuses", 'a<b>c|d?e*f".vtproj', "a_b_c_d_e_f__fixed.vtproj"],
      // Measured: Chromium drops format characters, Firefox "%" and runs of
      // spaces, WebKitGTK "~"; the page replaces them all.
      ["a zero-width joiner and a soft hyphen", "a\u200db\u00adc.vtproj", "a_b_c_fixed.vtproj"],
      ["a per cent sign and a tilde", "100%~.vtproj", "100___fixed.vtproj"],
      ["a run of spaces and a line separator", "a  b\u2028c.vtproj", "a__b_c_fixed.vtproj"],
    ]) {
      test(situation, async () => {
        const { session } = web;
        await openPage(session, web.address, { fileSystemAccess: false });
        const input = writeProject(name, gzipSync(project(44)));
        const [shown] = await convertThroughDialog(session, [input]);
        assert.equal(shown.text, fill(catalogue.ui.toast_converted_as, { input: name, output: offered }));
        await pressNotificationAction(session);
        const copy = await downloaded(web, offered);
        assert.ok(copy.equals(readFileSync(nativeResult(input).output_path)), "the copy is the desktop's, byte for byte");
        await closeNotifications(session);
      });
    }
  });

  describe("files the desktop refuses get the same status and message", () => {
    for (const [situation, [name, bytes]] of Object.entries(refusals)) {
      test(situation, async () => {
        const { session } = web;
        await openPage(session, web.address, { fileSystemAccess: false });
        const input = writeProject(name, bytes());
        const native = nativeResult(input);
        const [shown] = await convertThroughDialog(session, [input]);
        assert.equal(shown.variant, variantOf[native.status]);
        // The message is the engine's, word for word; the file's name stands apart before it.
        assert.equal(shown.name, name);
        assert.equal(shown.text, native.message);
        await closeNotifications(session);
      });
    }
  });

  // Converts `bytes` as `name` in the browser and on the command line; the
  // copies must hold the same text.
  async function convertsAsTheDesktop(name, bytes) {
    const { session } = web;
    await openPage(session, web.address, { fileSystemAccess: false });
    const input = writeProject(name, bytes);
    const native = nativeResult(input);
    assert.equal(native.status, "fixed", native.message);
    const [shown] = await convertThroughDialog(session, [input]);
    const outputName = path.basename(native.output_path);
    assert.equal(shown.text, fill(catalogue.ui.toast_converted_as, { input: name, output: outputName }));
    await pressNotificationAction(session);
    const copy = await downloaded(web, outputName);
    assert.ok(copy.equals(readFileSync(native.output_path)), "the copy is the desktop's, byte for byte");
    await closeNotifications(session);
  }

  describe("wherever the <Project start tag comes, the copy is the desktop's", () => {
    for (const [position, offset] of Object.entries(tagPositions)) {
      test(position, async () => {
        const text = projectTagAt(offset);
        assert.equal(text.indexOf("<Project"), offset);
        await convertsAsTheDesktop(`tag at ${offset}.vtproj`, gzipSync(text));
      });
    }
  });

  describe("every gzip member is read, and bytes after the last are left, as on the desktop", () => {
    for (const [layout, bytes] of Object.entries(gzipLayouts)) {
      test(layout, () => convertsAsTheDesktop(`${layout}.vtproj`, bytes()));
    }
  });
});
