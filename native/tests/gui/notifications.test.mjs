// Notifications in the real window: a mixed batch dragged in whose
// refusals each name their file before the engine's own message, and the
// notification area keeping to its part of the window at the smallest size,
// with Select Files and the progress in view and uncovered.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { gzipSync } from "node:zlib";

import { appBinary, geometry, scratchDir, writeProject, xdotool } from "./support/app.mjs";
import {
  dragIn,
  fill,
  holdProject,
  openToolWindow,
  readCatalogue,
  saveScreenshot,
  toasts,
  whenPainted,
} from "./support/page.mjs";

const { ui } = readCatalogue();
const commandLine = path.join(path.dirname(appBinary), "vtproj-downgrade");

// The command line's record of a file (it converts as the window does).
function commandLineResult(file) {
  const run = (() => {
    try {
      return execFileSync(commandLine, ["--json", file], { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] });
    } catch (failure) {
      return failure.stdout;
    }
  })();
  return JSON.parse(run.trim().split("\n")[0]);
}

// The five kinds of file a batch may hold, in the batch's order.
function mixedBatch(dir) {
  const mask = gzipSync(Buffer.from('<?xml version="1.0"?>\n<Project Version="44">\n<Effect Id="KQ.ORVT KQMask2"/>\n</Project>\n'));
  const damaged = path.join(dir, "Damaged take.vtproj");
  writeFileSync(damaged, Buffer.concat([gzipSync(Buffer.from('<Project Version="44">')).subarray(0, 12), Buffer.from("not gzip")]));
  const masked = path.join(dir, "Masked.vtproj");
  writeFileSync(masked, mask);
  return [
    writeProject(dir, "Converts.vtproj", { clips: 10 }),
    writeProject(dir, "Already.vtproj", { version: 43 }),
    writeProject(dir, "Newer.vtproj", { version: 45 }),
    masked,
    damaged,
  ];
}

// Where the notification area and the work are, and whether the work can be
// seen and hit: its centre is not under anything else.
const layoutScript = `
  const rect = (element) => {
    if (!element) return null;
    const r = element.getBoundingClientRect();
    return { top: r.top, bottom: r.bottom, left: r.left, right: r.right, height: r.height };
  };
  const byId = (id) => document.querySelector("[data-testid='" + id + "']");
  const main = byId("main-layout");
  const uncovered = (element) => {
    if (!element) return null;
    const r = element.getBoundingClientRect();
    const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2);
    return !!hit && (hit === element || element.contains(hit));
  };
  const list = byId("toast-list");
  const work = byId("select-files") ?? byId("progress-circle");
  return {
    height: innerHeight,
    width: innerWidth,
    area: rect(byId("toast-area")),
    list: rect(list),
    listScrolls: list.scrollHeight > list.clientHeight,
    main: rect(main),
    work: rect(work),
    workUncovered: uncovered(work),
    documentScrolls: document.documentElement.scrollHeight > innerHeight,
  };`;

// Asserts that the notifications keep to their share of the window and that
// the work is inside the main area's view, clear of them.
function assertWorkInView(layout, what) {
  const detail = `${what}: ${JSON.stringify(layout)}`;
  assert.ok(layout.area.height <= layout.height * 0.4 + 1, `the notifications take more than their part; ${detail}`);
  assert.ok(layout.area.bottom <= layout.height + 1, detail);
  assert.ok(layout.area.top >= layout.main.bottom - 1, `the notifications lie over the main area; ${detail}`);
  assert.ok(layout.work.top >= layout.main.top - 1 && layout.work.bottom <= layout.main.bottom + 1, `out of view; ${detail}`);
  assert.equal(layout.workUncovered, true, detail);
  assert.equal(layout.documentScrolls, false, detail);
}

describe("notifications in the window", () => {
  let finish;
  let session;
  let window;
  before(async () => {
    ({ session, window, end: finish } = await openToolWindow());
  });
  after(() => finish?.());

  test("a mixed batch's refusals each name their file, before the message the engine gave", async () => {
    const files = mixedBatch(scratchDir());
    // The command line converts its own copy of the batch, so the window's is left to the window.
    const expected = mixedBatch(scratchDir()).map(commandLineResult);
    assert.deepEqual(
      expected.map((record) => record.status),
      ["fixed", "already_fixed", "error", "error", "error"],
    );
    await dragIn(session, window, files);
    await session.waitFor("document.querySelectorAll(\"[data-testid='toast']\").length === 4", { tries: 400 });
    const shown = await toasts(session);

    const details = [
      fill(ui.toast_fixed_count, { count: 1 }),
      fill(ui.toast_did_not_need_fixing_count, { count: 1 }),
      fill(ui.toast_error_count_plural, { count: 3 }),
    ].join(", ");
    assert.deepEqual(shown[0], {
      variant: "positive",
      text: fill(ui.toast_files_processed_with_details, { total: 5, details }),
      action: ui.button_reveal,
    });
    assert.deepEqual(
      shown.slice(1),
      [2, 3, 4].map((index) => ({
        variant: "negative",
        name: path.basename(files[index]),
        text: expected[index].message,
        action: null,
      })),
    );
    // Once the notifications have faded in.
    await sleep(500);
    await saveScreenshot(window, "notifications-named-refusals");
  });

  test("at the smallest window the notifications keep to their part and scroll, and Select Files stays in view, uncovered", async () => {
    // The notices of the batch above are still open.
    await xdotool("windowsize", window, 300, 300);
    await sleep(800);
    await whenPainted(session);
    const { width, height } = await geometry(window);
    assert.ok(width <= 530 && height <= 430, `${width}x${height} is not the smallest size`);
    const layout = await session.execute(layoutScript);
    assert.ok(layout.listScrolls, JSON.stringify(layout));
    assertWorkInView(layout, "Select Files");
    await saveScreenshot(window, "notifications-smallest-window");
  });

  test("a batch started with notifications open shows its progress in view, uncovered", async () => {
    const held = holdProject(path.join(scratchDir(), "Held.vtproj"));
    try {
      await dragIn(session, window, [held.file]);
      await session.waitFor("document.querySelector(\"[data-testid='progress-circle']\")");
      await whenPainted(session);
      assertWorkInView(await session.execute(layoutScript), "the progress");
      await saveScreenshot(window, "notifications-smallest-window-progress");
      held.release();
    } finally {
      held.close();
    }
    await session.waitFor("document.querySelectorAll(\"[data-testid='toast']\").length === 5", { tries: 400 });
    await session.execute("for (const b of document.querySelectorAll(\"[data-testid='toast-close']\")) b.click();");
    await xdotool("windowsize", window, 800, 600);
  });
});
