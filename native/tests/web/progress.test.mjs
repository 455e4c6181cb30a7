// A big file's progress and Stop in the browser: with the deflate worker
// holding every block it is given, the conversion worker stops reading at a
// known point (once its few blocks are out), and the page shows the file's
// name, its place in the batch and the bytes read of its size, the ring
// filled by them; Escape, Stop's key, ends the worker there: no copy is
// offered or downloaded, the summary counts the files once as stopped, and
// the next file gets a fresh converter.
import assert from "node:assert/strict";
import { randomBytes } from "node:crypto";
import { mkdtempSync, readdirSync, statSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { describe, test } from "node:test";
import { gzipSync } from "node:zlib";

import { fill, readCatalogue } from "../gui/support/catalogue.mjs";
import {
  browserForTests,
  chooseFiles,
  click,
  closeNotifications,
  openPage,
  pressKey,
  saveScreenshot,
  waitForNotifications,
} from "./support/browser.mjs";
import { changedBuild, prepend } from "./support/builds.mjs";
import { project, writeProject } from "./support/projects.mjs";

const { ui } = readCatalogue();

// Takes every block and answers none.
const holdBlocks = prepend('self.addEventListener("message", (event) => event.stopImmediatePropagation());\n');

// Text that compresses poorly, so its file is read a little at a time.
function poorlyCompressedProject(megabytes) {
  const clips = Array.from({ length: megabytes * 8 }, () => `  <Clip Id="${randomBytes(64 * 1024).toString("hex")}"/>\n`);
  return gzipSync(project(44, clips.join("")), { level: 1 });
}

// "12.0 MiB", as the page writes a size of a MiB or more.
const mebibytes = (bytes) => `${(bytes / 1024 / 1024).toFixed(1)} MiB`;

describe("a big file's progress, and Stop", () => {
  const web = browserForTests({ folder: () => changedBuild("deflate.worker-", holdBlocks) });

  test("a file held at a known point shows its name, place and bytes of its size; Escape stops it, offering no copy", async () => {
    const { session } = web;
    await openPage(session, `${web.address}?deflate-workers=1`, { fileSystemAccess: false });
    const folder = mkdtempSync(path.join(os.tmpdir(), "vtproj-web-progress-"));
    const big = writeProject("Big.vtproj", poorlyCompressedProject(16), folder);
    const later = writeProject("Later.vtproj", gzipSync(project(44)), folder);
    const size = statSync(big).size;
    await click(session, "select-files");
    await chooseFiles(session, [big, later]);

    const ofSize = ` of ${mebibytes(size)} (`;
    await session.waitFor(`document.querySelector("[data-testid='progress-bytes']")?.textContent.includes(${JSON.stringify(ofSize)})`, {
      tries: 2400,
    });
    const shown = await session.execute(`
      const text = (id) => document.querySelector("[data-testid='" + id + "']")?.textContent ?? null;
      return {
        file: text("progress-file"),
        bytes: text("progress-bytes"),
        files: text("progress-line"),
        ring: Number(document.querySelector("[data-testid='progress-circle']").getAttribute("aria-valuenow")),
      };`);
    assert.equal(shown.file, fill(ui.status_current_file, { current: 1, total: 2, name: "Big.vtproj" }));
    assert.equal(shown.files, fill(ui.status_file_progress, { current: 0, total: 2 }));
    // The bytes, the share and the ring tell the same count, somewhere inside the file.
    const [, read, unit, percent] = shown.bytes.match(/^([\d.]+) (KiB|MiB) of [\d.]+ MiB \((\d+)%\)/);
    const readBytes = Number(read) * (unit === "MiB" ? 1024 * 1024 : 1024);
    assert.ok(shown.ring > 0 && shown.ring < 100, JSON.stringify(shown));
    assert.equal(Number(percent), Math.round(shown.ring), JSON.stringify(shown));
    assert.ok(Math.abs(readBytes - (shown.ring / 100) * size) <= 0.05 * 1024 * 1024, JSON.stringify(shown));
    assert.equal(shown.bytes, fill(ui.status_bytes_of_size, { read: `${read} ${unit}`, size: mebibytes(size), percent }));
    await saveScreenshot(session, "progress");

    // Escape from the Stop button: the button goes, and once the batch has
    // ended focus is on the control that took its place, not on the body.
    await session.execute("document.querySelector(\"[data-testid='stop-button']\").focus();");
    await pressKey(session, "Escape");
    const [summary] = await waitForNotifications(session, 1);
    await session.waitFor("document.querySelector(\"[data-testid='select-files']\")");
    assert.equal(await session.execute("return document.activeElement.dataset.testid ?? document.activeElement.tagName"), "select-files");
    assert.deepEqual(summary, {
      variant: "info",
      text: fill(ui.toast_files_processed_with_details, { total: 2, details: fill(ui.toast_stopped_count, { count: 2 }) }),
      action: null,
    });
    // (MiniBrowser keeps a cache folder of its own there.)
    assert.deepEqual(readdirSync(web.downloads).filter((name) => !name.startsWith(".")), [], "nothing was downloaded");
    await saveScreenshot(session, "stopped");
    await closeNotifications(session);

    // The next file gets a fresh converter.
    await click(session, "select-files");
    await chooseFiles(session, [writeProject("Old.vtproj", gzipSync(project(43)), folder)]);
    const [next] = await waitForNotifications(session, 1);
    assert.equal(next.name, "Old.vtproj");
    assert.equal(next.variant, "info");
    await closeNotifications(session);
  });
});
