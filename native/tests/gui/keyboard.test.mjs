// The window for keyboard users, screen readers and any window size: real key
// presses (xdotool) with focus read back from the page after each one, the
// automated accessibility check (axe-core) in each state of the page, and a
// window below the page's natural size. Pictures of each step go to
// gui-screenshots/ beside the application.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { readFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import {
  chooseInFileDialog,
  chooseMenuItem,
  dragSourceBinary,
  findWindow,
  geometry,
  menu,
  pressKeys,
  scratchDir,
  writeProject,
  xdotool,
} from "./support/app.mjs";
import {
  clickElement,
  dragIn,
  elementCentre,
  holdDrag,
  holdProject,
  openToolWindow,
  saveScreenshot,
  whenPainted,
} from "./support/page.mjs";

const axeSource = readFileSync(
  path.join(import.meta.dirname, "..", "..", "..", "page", "node_modules", "axe-core", "axe.min.js"),
  "utf8",
);

// What has the page's focus: a short description of the focused element, and
// whether it is one of the page's own controls (a button inside the page).
const focusScript = `
  const active = document.activeElement;
  const control = document.hasFocus() && active instanceof HTMLButtonElement && document.getElementById("root").contains(active);
  return {
    control,
    name: active ? (active.getAttribute("aria-label") || active.textContent.trim() || active.tagName) : null,
  };`;

// The page's controls in Tab order, named as focusScript names them.
const tabOrderScript = `
  return Array.from(document.querySelectorAll("#root button"))
    .map((button) => button.getAttribute("aria-label") || button.textContent.trim());`;

describe("the window for keyboard users", () => {
  let finish;
  let session;
  let window;
  before(async () => {
    ({ session, window, end: finish } = await openToolWindow());
  });
  after(() => finish?.());

  const focus = () => session.execute(focusScript);
  const toastCount = () => session.execute("return document.querySelectorAll(\"[data-testid='toast']\").length;");

  async function painted() {
    await whenPainted(session);
    await sleep(350);
  }

  async function axeViolations() {
    await session.execute(`${axeSource}\n;window.axe = axe; return true;`);
    const result = await session.run(`
      // Notifications fade in: the check is of what stays on screen (a
      // turning ring never finishes).
      const ending = document.getAnimations().filter((animation) => animation.effect?.getTiming().iterations !== Infinity);
      await Promise.all(ending.map((animation) => animation.finished));
      const found = await axe.run(document, { resultTypes: ["violations"] });
      return {
        checked: found.passes.length,
        violations: found.violations.map((violation) =>
          violation.id + ": " + violation.nodes.map((node) => node.target.join(" ") + " " + (node.failureSummary || "")).join(" | ")),
      };`);
    assert.equal(result.error, undefined, result.error);
    assert.ok(result.value.checked > 10, "the check ran almost no rules");
    return result.value.violations;
  }

  // Converts a project picked with Ctrl+O in the file dialog: a positive
  // notification with a reveal action, which stays until closed.
  async function convertFromKeyboard(name) {
    const before = await toastCount();
    const input = writeProject(scratchDir(), name);
    await pressKeys(window, "ctrl+o");
    await chooseInFileDialog(await findWindow("Open Files"), input);
    await session.waitFor(`document.querySelectorAll("[data-testid='toast']").length === ${before + 1}`);
  }

  // Exactly two notifications, from two conversions of this test's own, so
  // that no test depends on what an earlier one left on the page.
  async function showTwoNotifications() {
    await session.execute("for (const b of document.querySelectorAll(\"[data-testid='toast-close']\")) b.click();");
    await session.waitFor("!document.querySelector(\"[data-testid='toast']\")");
    await convertFromKeyboard("first.vtproj");
    await convertFromKeyboard("second.vtproj");
  }

  // Presses `key` and waits until the page's focus has moved.
  async function pressForFocus(key) {
    await session.execute("window.__focusBefore = document.activeElement;");
    await xdotool("key", key);
    await session.waitFor("document.activeElement !== window.__focusBefore");
  }

  // Presses Tab with nothing in the page focused and waits until one of the
  // page's controls has the focus.
  async function tabIntoPage() {
    await session.execute("document.activeElement?.blur();");
    await xdotool("key", "Tab");
    await session.waitFor(`(() => {
      const active = document.activeElement;
      return document.hasFocus() && active instanceof HTMLButtonElement && document.getElementById("root").contains(active);
    })()`);
  }

  // Counts the visible windows until `accept` takes the count.
  async function visibleWindowsUntil(accept) {
    for (let i = 0; i < 200; i++) {
      const count = (await xdotool("search", "--onlyvisible", "--name", "")).split("\n").length;
      if (accept(count)) return count;
      await sleep(50);
    }
    assert.fail("the visible windows never reached the expected count");
  }

  test("the page passes the automated check when idle", async () => {
    assert.deepEqual(await axeViolations(), []);
  });

  test("ten Tabs and ten Shift+Tabs keep focus on the page's controls, in order", async () => {
    await showTwoNotifications();
    await xdotool("windowfocus", "--sync", window);
    const order = await session.execute(tabOrderScript);
    // Two notifications (action and close each) and the select button.
    assert.equal(order.length, 5, order.join(" | "));

    for (const [key, step] of [["Tab", 1], ["shift+Tab", -1]]) {
      const names = [];
      for (let i = 0; i < 10; i++) {
        await pressForFocus(key);
        const now = await focus();
        assert.ok(now.control, `${key} #${i + 1} left the page's controls: ${JSON.stringify(now)}`);
        names.push(now.name);
        await saveScreenshot(window, `keyboard-${key.replace("+", "-")}-${i + 1}`);
      }
      // Each press moves one step along the Tab order, turning round at its ends.
      const start = order.indexOf(names[0]);
      const expected = names.map((_, i) => order[(((start + step * i) % order.length) + order.length) % order.length]);
      assert.deepEqual(names, expected);
    }
  });

  test("the page passes the automated check with notifications", async () => {
    await showTwoNotifications();
    assert.deepEqual(await axeViolations(), []);
  });

  test("Escape closes the focused notification and focus moves to the next one, then back", async () => {
    await showTwoNotifications();
    await xdotool("windowfocus", "--sync", window);
    // From the select button, the last control, Tab turns round to the
    // oldest notification.
    await session.execute("document.querySelector(\"[data-testid='select-files']\").focus();");
    assert.equal((await focus()).name, (await session.execute(tabOrderScript)).at(-1));
    await pressForFocus("Tab");
    const [oldest, newer] = await session.execute(
      "return Array.from(document.querySelectorAll(\"[data-testid='toast-close']\")).map((b) => b.getAttribute('aria-label'));",
    );
    await pressForFocus("Tab");
    assert.equal((await focus()).name, oldest);
    await painted();
    await saveScreenshot(window, "keyboard-focus-notification");

    await xdotool("key", "Escape");
    await session.waitFor("document.querySelectorAll(\"[data-testid='toast']\").length === 1");
    assert.deepEqual(await focus(), { control: true, name: newer });

    await xdotool("key", "Escape");
    await session.waitFor("!document.querySelector(\"[data-testid='toast']\")");
    const back = await focus();
    assert.deepEqual(back, { control: true, name: (await session.execute(tabOrderScript))[0] });
  });

  test("F10 opens the menu bar as in other GTK applications, and focus comes back to the page", async () => {
    await xdotool("windowfocus", "--sync", window);
    const before = await visibleWindowsUntil(() => true);
    await xdotool("key", "F10");
    // The application menu opens as a popup window of its own.
    await visibleWindowsUntil((count) => count > before);
    await saveScreenshot(window, "keyboard-f10-menu");
    // The first Escape closes the menu, the second leaves the menu bar.
    await xdotool("key", "Escape");
    await visibleWindowsUntil((count) => count === before);
    await xdotool("key", "Escape");
    await tabIntoPage();
  });

  test("the page has keyboard focus again when the window is activated after another one", async () => {
    // Focus left in the menu bar, then another window of the desktop is used.
    await xdotool("windowfocus", "--sync", window);
    const before = await visibleWindowsUntil(() => true);
    await xdotool("key", "F10");
    await visibleWindowsUntil((count) => count > before);
    await xdotool("key", "Escape");
    await visibleWindowsUntil((count) => count === before);
    const other = spawn(dragSourceBinary, [writeProject(scratchDir(), "other.vtproj")], { stdio: "ignore" });
    try {
      const otherWindow = await findWindow("drag-source");
      // Beside the application's window, not over its menu bar.
      await xdotool("windowmove", "--sync", otherWindow, 900, 100);
      await xdotool("windowfocus", "--sync", otherWindow);
      await session.waitFor("!document.hasFocus()");
      await xdotool("windowfocus", "--sync", window);
      await session.waitFor("document.hasFocus()");
      await tabIntoPage();
    } finally {
      const running = other.exitCode === null && other.signalCode === null;
      const gone = running ? new Promise((resolve) => other.once("exit", resolve)) : Promise.resolve();
      other.kill();
      await gone;
    }
  });

  test("the About dialog passes the automated check", async () => {
    await chooseMenuItem(window, menu.application, menu.about);
    await session.waitFor("document.querySelector(\"[data-testid='about-dialog']\")");
    assert.deepEqual(await axeViolations(), []);
    await pressKeys(window, "Escape");
    await session.waitFor("!document.querySelector(\"[data-testid='about-dialog']\")");
  });

  test("dragging and processing pass the automated check", async () => {
    const dir = scratchDir();
    const first = writeProject(dir, "a.vtproj");
    const held = holdProject(path.join(dir, "b.vtproj"));
    let helper;
    try {
      helper = spawn(dragSourceBinary, [first, held.file], { stdio: "ignore" });
      const source = await findWindow("drag-source");
      await xdotool("windowmove", "--sync", source, 900, 100);
      const drag = await holdDrag({ x: 1000, y: 200 }, await elementCentre(session, window, "drop-zone"));
      try {
        await session.waitFor("!document.querySelector(\"[data-testid='select-files']\")");
        await painted();
        assert.deepEqual(await axeViolations(), [], "dragging");
      } finally {
        await drag.drop();
      }
      await session.waitFor("document.querySelector(\"[data-testid='progress-line']\")");
      await painted();
      assert.deepEqual(await axeViolations(), [], "processing");
      const name = await session.execute(`
        const circle = document.querySelector("[data-testid='progress-circle']");
        return circle.getAttribute("aria-labelledby").split(" ").map((id) => document.getElementById(id).textContent).join(" ");`);
      assert.match(name, /\d+\D+2/);
      held.release();
    } finally {
      held.close();
      helper?.kill();
    }
    await session.waitFor("document.querySelector(\"[data-testid='select-files']\")");
  });
});

describe("the window at any size", () => {
  let finish;
  let session;
  let window;
  before(async () => {
    ({ session, window, end: finish } = await openToolWindow());
  });
  after(() => finish?.());

  // Where the page's parts are, in the page's viewport, and how far its main
  // area (which scrolls, the page itself never does) reaches.
  const layoutScript = `
    const box = (id) => {
      const r = document.querySelector("[data-testid='" + id + "']").getBoundingClientRect();
      return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width };
    };
    const main = document.querySelector("[data-testid='main-layout']");
    return {
      width: innerWidth, height: innerHeight,
      scrollWidth: main.scrollWidth, scrollHeight: main.scrollHeight,
      title: box("app-title"), zone: box("drop-zone"), button: box("select-files"),
    };`;

  async function resize(width, height) {
    await xdotool("windowsize", window, width, height);
    await sleep(800);
    await whenPainted(session);
    await sleep(300);
  }

  test("the window asks for a minimum size", async () => {
    const hints = execFileSync("xprop", ["-id", window, "WM_NORMAL_HINTS"], { encoding: "utf8" });
    assert.match(hints, /minimum size: 520 by 420/);
  });

  test("at 480x360 the page scrolls, nothing is cut off, and Select Files can be scrolled to and pressed", async () => {
    await resize(480, 360);
    // The window keeps its minimum size; the page inside it is smaller than
    // its natural size.
    const { width, height } = await geometry(window);
    assert.ok(width >= 520 && height >= 420, `${width}x${height}`);
    // The page keeps Select Files in view as its window shrinks; from the
    // top, the user scrolls to it.
    await session.execute("document.querySelector(\"[data-testid='main-layout']\").scrollTo(0, 0)");
    const small = await session.execute(layoutScript);
    await saveScreenshot(window, "window-asked-480x360");

    // Nothing starts left of the page or sticks out where it cannot be scrolled to.
    for (const part of [small.title, small.zone, small.button]) assert.ok(part.left >= 0, JSON.stringify(small));
    assert.ok(small.zone.right <= small.scrollWidth, JSON.stringify(small));
    // Below the fold: the wheel brings it into view.
    assert.ok(small.button.bottom > small.height, JSON.stringify(small));
    assert.ok(small.scrollHeight > small.height, JSON.stringify(small));
    await xdotool("mousemove", "--window", window, Math.round(width / 2), Math.round(height / 2));
    for (let i = 0; i < 10; i++) await xdotool("click", "5");
    await sleep(500);
    const scrolled = await session.execute(layoutScript);
    assert.ok(scrolled.button.top >= 0 && scrolled.button.bottom <= scrolled.height, JSON.stringify(scrolled));

    await clickElement(session, window, "select-files");
    const dialog = await findWindow("Open Files");
    await xdotool("windowfocus", "--sync", dialog);
    await xdotool("key", "Escape");
    await session.waitFor("document.querySelector(\"[data-testid='select-files']\")");
  });

  test("at the minimum and at a large size the content is centred as a group", async () => {
    for (const [width, height] of [[520, 420], [1280, 780]]) {
      await resize(width, height);
      await session.execute("document.querySelector(\"[data-testid='main-layout']\").scrollTo(0, 0)");
      const layout = await session.execute(layoutScript);
      const centre = (part) => (part.left + part.right) / 2;
      assert.ok(Math.abs(centre(layout.zone) - layout.width / 2) <= 2, JSON.stringify(layout));
      assert.ok(Math.abs(centre(layout.title) - layout.width / 2) <= 2, JSON.stringify(layout));
      assert.ok(layout.zone.right <= layout.width, JSON.stringify(layout));
      if (width > 1000) {
        // The group sits in the middle, with room above and below it.
        const above = layout.title.top;
        const below = layout.height - layout.zone.bottom;
        assert.ok(Math.abs(above - below) < 80, JSON.stringify(layout));
        assert.ok(layout.zone.width > 520, JSON.stringify(layout));
      }
      const geometryNow = await geometry(window);
      await saveScreenshot(window, `window-${geometryNow.width}x${geometryNow.height}`);
    }
    await resize(800, 600);
  });
  test("thirty failures never push the batch summary out of the window, and all stay reachable", async () => {
    await resize(520, 420);
    // Thirty projects that do not exist: the batch fails thirty times.
    const dir = scratchDir();
    const paths = Array.from({ length: 30 }, (_, i) => path.join(dir, `missing ${i}.vtproj`));
    await dragIn(session, window, paths);
    await session.waitFor("document.querySelectorAll(\"[data-testid='toast']\").length === 31");
    await whenPainted(session);
    const stack = await session.execute(`
      const list = document.querySelector("[data-testid='toast-list']");
      const listBox = list.getBoundingClientRect();
      const summary = document.querySelector("[data-testid='toast']").getBoundingClientRect();
      return { height: innerHeight, listTop: listBox.top, listBottom: listBox.bottom,
               summaryTop: summary.top, summaryBottom: summary.bottom,
               scrolls: list.scrollHeight > list.clientHeight };`);
    assert.ok(stack.scrolls, JSON.stringify(stack));
    assert.ok(stack.listTop >= 0 && stack.listBottom <= stack.height, JSON.stringify(stack));
    assert.ok(stack.summaryTop >= stack.listTop && stack.summaryBottom <= stack.listBottom, JSON.stringify(stack));
    await saveScreenshot(window, "notifications-thirty-failures");

    // Shift+Tab goes backwards from Select Files (the page's last control)
    // into the notifications, newest first; the one it reaches scrolls into
    // view inside the stack.
    await xdotool("windowfocus", "--sync", window);
    const newestScript = `
      const buttons = document.querySelectorAll("[data-testid='toast-close']");
      const newest = buttons[buttons.length - 1];
      const list = document.querySelector("[data-testid='toast-list']").getBoundingClientRect();
      const box = newest.getBoundingClientRect();
      return { focused: document.activeElement === newest, inView: box.top >= list.top && box.bottom <= list.bottom };`;
    let newest = await session.execute(newestScript);
    for (let press = 0; press < 3 && !newest.focused; press++) {
      await xdotool("key", "shift+Tab");
      await sleep(300);
      newest = await session.execute(newestScript);
    }
    assert.deepEqual(newest, { focused: true, inView: true });
    await saveScreenshot(window, "notifications-thirty-failures-newest-focused");
    await session.execute("for (const b of document.querySelectorAll(\"[data-testid='toast-close']\")) b.click();");
    await resize(800, 600);
  });
});
