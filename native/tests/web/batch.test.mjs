// Several files at once in the browser: a batch through the file dialog with
// its progress and summary, every copy of a batch saved from one press, a
// drop onto the page, the question before leaving mid-batch, and About.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { describe, test } from "node:test";
import { gunzipSync, gzipSync } from "node:zlib";

import { fill, readCatalogue } from "../gui/support/catalogue.mjs";
import {
  chooseFiles,
  click,
  closeNotifications,
  downloaded,
  forgetDownloads,
  openPage,
  pressKey,
  pressNotificationAction,
  saveScreenshot,
  browserForTests,
  waitForNotifications,
} from "./support/browser.mjs";
import { archiveEntries } from "./support/archive.mjs";
import { largeProject, nativeResult, project, writeProject } from "./support/projects.mjs";

const catalogue = readCatalogue();

const web = browserForTests();

// Whether the page asks before it is left now: the answer its
// "beforeunload" listener gives (the browser shows its own question then).
function leavingIsQuestioned(session) {
  return session.execute(`
    const event = new Event("beforeunload", { cancelable: true });
    window.dispatchEvent(event);
    return event.defaultPrevented;`);
}

// The copies the native command line makes of `files`, by copy name.
function nativeCopies(files) {
  return Object.fromEntries(
    files.map((file) => {
      const native = nativeResult(file);
      return [path.basename(native.output_path), gunzipSync(readFileSync(native.output_path))];
    }),
  );
}

describe("batches and page controls in the browser", () => {
  test("a batch of three shows its progress, then one summary", async () => {
    const { session } = web;
    await openPage(session, web.address, { fileSystemAccess: false });
    const folder = mkdtempSync(path.join(os.tmpdir(), "vtproj-web-batch-"));
    // The first file is large enough for the progress to be seen.
    const files = [
      writeProject("first.vtproj", gzipSync(largeProject(60)), folder),
      writeProject("second.vtproj", gzipSync(project(43)), folder),
      writeProject("third.vtproj", gzipSync(project(44)), folder),
    ];
    await click(session, "select-files");
    await chooseFiles(session, files);

    const line = await session.waitFor(
      "document.querySelector(\"[data-testid='progress-line']\")?.textContent",
      { tries: 400, interval: 10 },
    );
    assert.equal(await leavingIsQuestioned(session), true, "leaving mid-batch asks first");
    assert.match(line, /^\d of 3 /);
    assert.equal(line, fill(catalogue.ui.status_file_progress, { current: line[0], total: 3 }));
    assert.equal(
      await session.execute("return document.querySelector(\"[data-testid='drop-zone-heading']\").textContent"),
      catalogue.ui.status_processing,
    );
    await saveScreenshot(session, "processing");

    const [summary] = await waitForNotifications(session, 1);
    const details = [
      fill(catalogue.ui.toast_fixed_count, { count: 2 }),
      fill(catalogue.ui.toast_did_not_need_fixing_count, { count: 1 }),
    ].join(", ");
    assert.deepEqual(summary, {
      variant: "positive",
      text: fill(catalogue.ui.toast_files_processed_with_details, { total: 3, details }),
      action: catalogue.web.button_download_all,
    });
    await saveScreenshot(session, "summary");
    assert.equal(await leavingIsQuestioned(session), true, "leaving with copies not yet saved asks first");
    await pressNotificationAction(session);
    assert.equal(await leavingIsQuestioned(session), false, "an idle page is left without a question");
    await closeNotifications(session);
  });

  describe("every copy of a batch reaches the user from one press, the same as the desktop's", () => {
    for (const count of [1, 3, 10]) {
      test(`a batch of ${count}`, async () => {
        const { session } = web;
        await openPage(session, web.address, { fileSystemAccess: false });
        const folder = mkdtempSync(path.join(os.tmpdir(), "vtproj-web-every-"));
        const files = Array.from({ length: count }, (_, index) =>
          writeProject(`take ${index + 1}.vtproj`, gzipSync(project(44, `  <Take Number="${index + 1}"/>\n`)), folder),
        );
        await click(session, "select-files");
        await chooseFiles(session, files);
        const [shown] = await waitForNotifications(session, 1);
        assert.equal(shown.action, count === 1 ? catalogue.web.button_download : catalogue.web.button_download_all);
        forgetDownloads(web);
        await pressNotificationAction(session);

        const expected = nativeCopies(files);
        const saved =
          count === 1
            ? [["take 1_fixed.vtproj", await downloaded(web, "take 1_fixed.vtproj")]]
            : archiveEntries(await downloaded(web, catalogue.web.download_all_name));
        assert.deepEqual(saved.map(([name]) => name).sort(), Object.keys(expected).sort());
        for (const [name, copy] of saved) {
          assert.ok(gunzipSync(copy).equals(expected[name]), `${name} is the desktop's copy`);
        }
        await closeNotifications(session);
      });
    }
  });

  test("a drop converts the project files and leaves the others out", async () => {
    const { session } = web;
    await openPage(session, web.address, { fileSystemAccess: false });
    // A drag carrying files, as the browser delivers it to the page.
    await session.execute(`
      const transfer = new DataTransfer();
      transfer.items.add(new File([Uint8Array.from(arguments[0])], "dropped.vtproj"));
      transfer.items.add(new File(["notes"], "notes.txt"));
      window.__dropped = [...transfer.files];
      document.body.dispatchEvent(new DragEvent("dragenter", { dataTransfer: transfer, bubbles: true, cancelable: true }));
    `, [...gzipSync(project(44))]);
    await session.waitFor(
      `document.querySelector("[data-testid='drop-zone-heading']").textContent === ${JSON.stringify(catalogue.ui.status_drop_files_here)}`,
    );
    await saveScreenshot(session, "dragging");
    await session.execute(
      // A drag's data of its own, as a browser gives each event (Firefox
      // lets a page's DataTransfer go once its event has been handled).
      `const transfer = new DataTransfer();
       window.__dropped.forEach((file) => transfer.items.add(file));
       document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));`,
    );
    const shown = await waitForNotifications(session, 2);
    assert.deepEqual(shown[0], {
      variant: "info",
      text: fill(catalogue.ui.toast_processing_with_ignored, { count: 1, ignored: 1 }),
      action: null,
    });
    assert.deepEqual(shown[1], {
      variant: "positive",
      text: fill(catalogue.ui.toast_converted_as, { input: "dropped.vtproj", output: "dropped_fixed.vtproj" }),
      action: catalogue.web.button_download,
    });
    await closeNotifications(session);
  });

  test("About opens from the page and closes with Escape", async () => {
    const { session } = web;
    await openPage(session, web.address);
    await click(session, "about-button");
    await session.waitFor("document.querySelector(\"[data-testid='about-dialog']\")");
    assert.equal(
      await session.execute("return document.querySelector(\"[data-testid='about-version']\").textContent"),
      (await import("node:fs")).readFileSync(path.join(import.meta.dirname, "..", "..", "..", "VERSION"), "utf8").trim(),
    );
    await saveScreenshot(session, "about");
    await pressKey(session, "Escape");
    await session.waitFor("!document.querySelector(\"[data-testid='about-dialog']\")");
  });
});
