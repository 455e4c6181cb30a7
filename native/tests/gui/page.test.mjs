// The tool's own page in the real window: its texts, the About dialog, a
// conversion picked in the file dialog, and a dragged batch with its progress
// and notifications. Each state is also saved as a picture (gui-screenshots/
// beside the application).
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import {
  chooseInFileDialog,
  chooseMenuItem,
  clickAt,
  dragSourceBinary,
  findWindow,
  menu,
  pressKeys,
  scratchDir,
  writeProject,
  xdotool,
} from "./support/app.mjs";
import {
  clickElement,
  elementCentre,
  fill,
  holdDrag,
  holdProject,
  openToolWindow,
  pageOrigin,
  readCatalogue,
  saveScreenshot,
  textOf,
  toasts as toastsOf,
  waitForToast as waitForToastIn,
  whenPainted,
} from "./support/page.mjs";

const { ui, errors } = readCatalogue();

// Long enough for the drop zone's 0.3 s transition and a notification's entry.
const settle = () => sleep(500);

describe("the page in the real window", () => {
  let finish;
  let session;
  let window;
  before(async () => {
    ({ session, window, end: finish } = await openToolWindow());
  });
  after(() => finish?.());

  const toasts = () => toastsOf(session);
  const waitForToast = (predicate) => waitForToastIn(session, predicate);

  // Saves the window as the state's picture once the page has painted and its
  // transitions have ended. While a conversion keeps the processors busy the
  // window is drawn late, so the paint is awaited, not assumed.
  async function picture(name) {
    await whenPainted(session);
    await settle();
    await saveScreenshot(window, name);
  }

  test("the idle view shows the catalogue's texts", async () => {
    assert.equal(await textOf(session, "loading-screen"), null);
    assert.equal(await textOf(session, "app-title"), ui.app_title);
    const paragraphs = await session.execute(
      "return Array.from(document.querySelectorAll('p')).map((p) => p.textContent);",
    );
    assert.ok(paragraphs.includes(ui.app_description), paragraphs.join(" | "));
    assert.ok(paragraphs.includes(ui.app_instructions), paragraphs.join(" | "));
    assert.equal(await textOf(session, "drop-zone-heading"), ui.status_drop_vtproj_here);
    assert.equal(await textOf(session, "drop-zone-hint"), ui.status_or_click_below);
    assert.equal((await textOf(session, "select-files")).trim(), ui.button_select_files);
    assert.deepEqual(await toasts(), []);
    await picture("idle");
  });

  test("About from the menu shows the version, stays open on a click beside it, and closes with Escape", async () => {
    await chooseMenuItem(window, menu.application, menu.about);
    await session.waitFor("document.querySelector(\"[data-testid='about-dialog']\")");
    assert.equal(await textOf(session, "about-version"), "0.1.1");
    const dialogText = await textOf(session, "about-dialog");
    assert.ok(dialogText.includes(ui.app_title), dialogText);
    assert.ok(dialogText.includes(ui.app_description), dialogText);
    await picture("about");

    // A point of the page that only the underlay covers: beside the dialog.
    const spot = await session.execute(`
      const underlay = document.querySelector("[data-testid='modal-underlay']");
      for (const [x, y] of [[8, 8], [8, innerHeight / 2], [innerWidth - 8, innerHeight - 8]]) {
        if (document.elementFromPoint(x, y) === underlay) return { x, y };
      }
      return null;`);
    assert.ok(spot, "no part of the underlay is uncovered by the dialog");
    const origin = await pageOrigin(session, window);
    await clickAt(window, { x: Math.round(origin.x + spot.x), y: Math.round(origin.y + spot.y) });
    await sleep(300);
    assert.notEqual(await textOf(session, "about-dialog"), null, "a click beside the dialog closed it");

    await pressKeys(window, "Escape");
    await session.waitFor("!document.querySelector(\"[data-testid='about-dialog']\")");
    assert.equal(await textOf(session, "modal-underlay"), null);
  });

  test("a project picked through the select button is converted and reported with a reveal action", async () => {
    const dir = scratchDir();
    const input = writeProject(dir, "evening edit.vtproj", { clips: 100 });
    const output = path.join(dir, "evening edit_fixed.vtproj");

    await clickElement(session, window, "select-files");
    const dialog = await findWindow("Open Files");
    await chooseInFileDialog(dialog, input);

    const expected = fill(ui.toast_converted_as, { input: "evening edit.vtproj", output: "evening edit_fixed.vtproj" });
    const toast = await waitForToast((t) => t.text === expected);
    assert.deepEqual(toast, { variant: "positive", text: expected, action: ui.button_reveal });
    assert.ok(existsSync(output), `${output} was not written`);
    assert.equal(await textOf(session, "drop-zone-heading"), ui.status_drop_vtproj_here);

    await picture("converted");
    // The user closes it with its own button.
    assert.equal((await toasts()).length, 1);
    await clickElement(session, window, "toast-close");
    await session.waitFor("!document.querySelector(\"[data-testid='toast']\")");
  });

  test("a dragged batch shows the drop prompt, then its progress, then its summary and its failure", async () => {
    const dir = scratchDir();
    const first = writeProject(dir, "take 1.vtproj", { clips: 100 });
    const newer = writeProject(dir, "newer.vtproj", { version: 45 });
    // The second file keeps the batch at "1 of 3" until the test lets it go.
    const held = holdProject(path.join(dir, "take 2.vtproj"));
    let helper;
    try {
      helper = spawn(dragSourceBinary, [first, held.file, newer], { stdio: "ignore" });
      const source = await findWindow("drag-source");
      await xdotool("windowmove", "--sync", source, 900, 100);
      // The window sits at the screen's origin: its coordinates are the screen's.
      const target = await elementCentre(session, window, "drop-zone");
      const drag = await holdDrag({ x: 1000, y: 200 }, target);
      try {
        await session.waitFor(
          `document.querySelector("[data-testid='drop-zone-heading']")?.textContent === ${JSON.stringify(ui.status_drop_files_here)}`,
        );
        assert.equal(await textOf(session, "select-files"), null);
        await picture("dragging");
      } finally {
        await drag.drop();
      }

      // Once the first file is done the second one is named with its place;
      // nothing of it has been read yet, so the ring turns.
      const oneOfThree = fill(ui.status_file_progress, { current: 1, total: 3 });
      const second = fill(ui.status_current_file, { current: 2, total: 3, name: "take 2.vtproj" });
      const progress = await session.waitFor(`(() => {
        const text = (id) => document.querySelector("[data-testid='" + id + "']")?.textContent ?? null;
        const circle = document.querySelector("[data-testid='progress-circle']");
        return text("progress-file") === ${JSON.stringify(second)} && {
          heading: text("drop-zone-heading"),
          line: text("progress-line"),
          value: circle.getAttribute("aria-valuenow"),
        };
      })()`);
      assert.deepEqual(progress, { heading: ui.status_processing, line: oneOfThree, value: null });
      await picture("processing");
      assert.equal(await textOf(session, "progress-line"), oneOfThree);
      held.release();
    } finally {
      // Whatever failed above, the conversion is not left waiting on the pipe.
      held.close();
      helper?.kill();
    }

    const details = [fill(ui.toast_fixed_count, { count: 2 }), fill(ui.toast_error_count_singular, { count: 1 })];
    const summary = fill(ui.toast_files_processed_with_details, { total: 3, details: details.join(", ") });
    assert.deepEqual(await waitForToast((t) => t.text === summary), {
      variant: "positive",
      text: summary,
      action: ui.button_reveal,
    });
    const failure = await waitForToast((t) => t.variant === "negative");
    assert.equal(failure.name, "newer.vtproj");
    assert.ok(failure.text.startsWith(errors.unsupported_version), failure.text);
    assert.equal(failure.action, null);
    for (const file of [first, held.file]) {
      assert.ok(existsSync(file.replace(/\.vtproj$/, "_fixed.vtproj")), `${file} was not converted`);
    }
    assert.equal(await textOf(session, "drop-zone-heading"), ui.status_drop_vtproj_here);
    await picture("notifications");
  });
});
