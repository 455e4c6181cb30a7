// Several files at once in the browser: a batch through the file dialog with
// its progress and summary, a drop onto the page, and About from the page.
import assert from "node:assert/strict";
import { mkdtempSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { describe, test } from "node:test";
import { gzipSync } from "node:zlib";

import { readCatalogue } from "../gui/support/catalogue.mjs";
import {
  chooseFiles,
  click,
  closeNotifications,
  openPage,
  saveScreenshot,
  browserForTests,
  waitForNotifications,
} from "./support/browser.mjs";
import { largeProject, project, writeProject } from "./support/projects.mjs";

const catalogue = readCatalogue();
const fill = (template, values) =>
  Object.entries(values).reduce((text, [name, value]) => text.replace(`{${name}}`, String(value)), template);

const web = browserForTests();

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
    });
    // No file manager to show the copies in: the notification has no action.
    assert.equal(await session.execute("return document.querySelectorAll(\"[data-testid='toast-action']\").length"), 0);
    await saveScreenshot(session, "summary");
    await closeNotifications(session);
  });

  test("a drop converts the project files and leaves the others out", async () => {
    const { session } = web;
    await openPage(session, web.address, { fileSystemAccess: false });
    // A drag carrying files, as the browser delivers it to the page.
    await session.execute(`
      const transfer = new DataTransfer();
      transfer.items.add(new File([Uint8Array.from(arguments[0])], "dropped.vtproj"));
      transfer.items.add(new File(["notes"], "notes.txt"));
      window.__transfer = transfer;
      document.body.dispatchEvent(new DragEvent("dragenter", { dataTransfer: transfer, bubbles: true, cancelable: true }));
    `, [...gzipSync(project(44))]);
    await session.waitFor(
      `document.querySelector("[data-testid='drop-zone-heading']").textContent === ${JSON.stringify(catalogue.ui.status_drop_files_here)}`,
    );
    await saveScreenshot(session, "dragging");
    await session.execute(
      "document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: window.__transfer, bubbles: true, cancelable: true }));",
    );
    const shown = await waitForNotifications(session, 2);
    assert.deepEqual(shown[0], {
      variant: "info",
      text: fill(catalogue.ui.toast_processing_with_ignored, { count: 1, ignored: 1 }),
    });
    assert.deepEqual(shown[1], {
      variant: "positive",
      text: `dropped_fixed.vtproj: ${catalogue.web.fixed_download}: dropped_fixed.vtproj`,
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
    await session.request("POST", "/actions", {
      actions: [{ type: "key", id: "keyboard", actions: [{ type: "keyDown", value: "\uE00C" }, { type: "keyUp", value: "\uE00C" }] }],
    });
    await session.waitFor("!document.querySelector(\"[data-testid='about-dialog']\")");
  });
});
