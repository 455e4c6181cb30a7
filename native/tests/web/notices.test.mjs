// The page's notifications in the browser: a mixed batch whose refusals each
// name their file, the notification area keeping to its part of the window
// on a phone's screen and a laptop's with Select Files and the progress
// uncovered, the one line about where files go, a notice that says its copy
// was saved, and the Undo offered when one is closed unsaved.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync } from "node:fs";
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
  downloaded,
  engine,
  notifications,
  openPage,
  pressNotificationAction,
  saveScreenshot,
  setViewport,
  waitForNotifications,
} from "./support/browser.mjs";
import { largeProject, nativeResult, project, refusals, writeProject } from "./support/projects.mjs";

const catalogue = readCatalogue();
const web = browserForTests();

// One file of each outcome: converted, already openable, and three refusals.
function mixedBatch() {
  const folder = mkdtempSync(path.join(os.tmpdir(), "vtproj-web-mixed-"));
  const refused = (situation) => writeProject(refusals[situation][0], refusals[situation][1](), folder);
  return [
    writeProject("Converts.vtproj", gzipSync(project(44)), folder),
    refused("already 43"),
    refused("newer version"),
    refused("mask marker"),
    refused("damaged body"),
  ];
}

// Where the notification area and the work are, and whether the work's
// centre is what a press there would hit.
const layoutScript = `
  const byId = (id) => document.querySelector("[data-testid='" + id + "']");
  const rect = (element) => {
    const r = element.getBoundingClientRect();
    return { top: r.top, bottom: r.bottom, left: r.left, right: r.right, height: r.height };
  };
  const work = byId("select-files") ?? byId("progress-circle");
  const box = work.getBoundingClientRect();
  const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
  const list = byId("toast-list");
  return {
    width: innerWidth, height: innerHeight,
    area: rect(byId("toast-area")), main: rect(byId("main-layout")), work: rect(work),
    uncovered: !!hit && (hit === work || work.contains(hit)),
    listScrolls: list.scrollHeight > list.clientHeight,
    documentScrolls: document.documentElement.scrollHeight > innerHeight,
  };`;

function assertWorkInView(layout, what) {
  const detail = `${what}: ${JSON.stringify(layout)}`;
  assert.ok(layout.area.height <= layout.height * 0.4 + 1, `the notifications take more than their part; ${detail}`);
  assert.ok(layout.area.bottom <= layout.height + 1 && layout.area.top >= layout.main.bottom - 1, detail);
  assert.ok(layout.work.top >= layout.main.top - 1 && layout.work.bottom <= layout.main.bottom + 1, `out of view; ${detail}`);
  assert.equal(layout.uncovered, true, `covered; ${detail}`);
  assert.equal(layout.documentScrolls, false, detail);
}

describe("notifications in the browser", () => {
  for (const [width, height] of [[390, 844], [1280, 800]]) {
    test(`at ${width}x${height}, a mixed batch's refusals name their files, and neither Select Files nor the progress is covered`, async () => {
      const { session } = web;
      await setViewport(session, width, height);
      await openPage(session, web.address, { fileSystemAccess: false });
      const viewport = await session.execute("return [innerWidth, innerHeight];");
      // WebKitGTK's MiniBrowser keeps its window at least 447 px wide: there
      // the phone's width is its narrowest.
      const narrowest = engine === "webkit" ? Math.max(width, 447) : width;
      assert.deepEqual(viewport, [narrowest, height]);
      const files = mixedBatch();
      const expected = files.map(nativeResult);
      await click(session, "select-files");
      await chooseFiles(session, files);
      const shown = await waitForNotifications(session, 4);

      const details = [
        fill(catalogue.ui.toast_fixed_count, { count: 1 }),
        fill(catalogue.ui.toast_did_not_need_fixing_count, { count: 1 }),
        fill(catalogue.ui.toast_error_count_plural, { count: 3 }),
      ].join(", ");
      assert.deepEqual(shown, [
        {
          variant: "positive",
          text: fill(catalogue.ui.toast_files_processed_with_details, { total: 5, details }),
          // The one converted copy is saved as itself.
          action: catalogue.web.button_download,
        },
        ...[2, 3, 4].map((index) => ({
          variant: "negative",
          name: path.basename(files[index]),
          text: expected[index].message,
          action: null,
        })),
      ]);
      await saveScreenshot(session, `named-refusals-${width}x${height}`);
      assertWorkInView(await session.execute(layoutScript), "Select Files");

      // A large file keeps the progress on screen while the notices stay.
      const large = writeProject("Large.vtproj", gzipSync(largeProject(60)));
      await click(session, "select-files");
      await chooseFiles(session, [large]);
      await session.waitFor("document.querySelector(\"[data-testid='progress-circle']\")", { tries: 400, interval: 10 });
      assertWorkInView(await session.execute(layoutScript), "the progress");
      await waitForNotifications(session, 5);
      await closeNotifications(session);
    });
  }

  test("the page says once where files go, and a success is one line from the input to its copy", async () => {
    const { session } = web;
    await setViewport(session, 390, 844);
    await openPage(session, web.address, { fileSystemAccess: false });
    assert.equal(
      await session.execute("return document.querySelector(\"[data-testid='page-note']\").textContent"),
      catalogue.web.device_note,
    );
    // On a phone the About button has a strip of its own above the main area.
    const [about, main] = await session.execute(
      "return ['about-button', 'main-layout'].map((id) => document.querySelector(`[data-testid='${id}']`).getBoundingClientRect().toJSON());",
    );
    assert.ok(about.bottom <= main.top, JSON.stringify({ about, main }));
    const input = writeProject("Evening cut.vtproj", gzipSync(project(44)));
    await click(session, "select-files");
    await chooseFiles(session, [input]);
    const [shown] = await waitForNotifications(session, 1);
    assert.deepEqual(shown, {
      variant: "positive",
      text: fill(catalogue.ui.toast_converted_as, { input: "Evening cut.vtproj", output: "Evening cut_fixed.vtproj" }),
      action: catalogue.web.button_download,
    });
    // Short on a phone: the one statement takes at most two lines of text.
    const lines = await session.execute(`
      const text = document.querySelector("[data-testid='toast-text']");
      const range = document.createRange();
      range.selectNodeContents(text);
      return new Set(Array.from(range.getClientRects(), (line) => Math.round(line.top))).size;`);
    assert.ok(lines <= 2, `${lines} lines`);
    await saveScreenshot(session, "converted-phone");
    await closeNotifications(session);
  });

  test("a notice whose copy was saved says so and offers to download again; one closed unsaved offers Undo", async () => {
    const { session } = web;
    await setViewport(session, 1280, 800);
    await openPage(session, web.address, { fileSystemAccess: false });
    const input = writeProject("Keep.vtproj", gzipSync(project(44)));
    const copy = readFileSync(nativeResult(input).output_path);
    await click(session, "select-files");
    await chooseFiles(session, [input]);
    const [converted] = await waitForNotifications(session, 1);

    // Closed before its copy was saved: an Undo in its place brings it back.
    await session.execute("document.querySelector(\"[data-testid='toast-close']\").click();");
    await session.waitFor(
      `document.querySelector("[data-testid='toast-text']")?.textContent === ${JSON.stringify(catalogue.web.closed_unsaved_copy)}`,
    );
    assert.deepEqual(await notifications(session), [
      { variant: "info", text: catalogue.web.closed_unsaved_copy, action: catalogue.web.button_undo },
    ]);
    await saveScreenshot(session, "closed-unsaved-undo");
    await pressNotificationAction(session);
    await session.waitFor(
      `document.querySelector("[data-testid='toast-action']")?.textContent === ${JSON.stringify(catalogue.web.button_download)}`,
    );
    assert.deepEqual(await notifications(session), [converted]);

    await pressNotificationAction(session);
    assert.ok((await downloaded(web, "Keep_fixed.vtproj")).equals(copy), "the copy is the desktop's");
    await session.waitFor(
      `document.querySelector("[data-testid='toast-action']")?.textContent === ${JSON.stringify(catalogue.web.button_download_again)}`,
    );
    assert.equal(
      await session.execute("return document.querySelector(\"[data-testid='toast-note']\").textContent"),
      catalogue.web.download_saved,
    );
    await saveScreenshot(session, "converted-saved");
    // Saved, it closes at once.
    await session.execute("document.querySelector(\"[data-testid='toast-close']\").click();");
    await session.waitFor("!document.querySelector(\"[data-testid='toast']\")");
  });
});
