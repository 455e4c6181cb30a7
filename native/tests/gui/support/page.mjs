// Driving the tool's own page in the real window: its catalogue texts, trusted
// clicks on its elements, a drag held over it, a project whose conversion
// waits for the test, and pictures of the window for the test run's output.
import { execFile as execFileCallback, execFileSync, spawn } from "node:child_process";
import { closeSync, mkdirSync, openSync, writeSync } from "node:fs";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { promisify } from "node:util";
import { gzipSync } from "node:zlib";

import { appBinary, clickAt, dragSourceBinary, findWindow, geometry, openSharedPage, title, xdotool } from "./app.mjs";

const execFile = promisify(execFileCallback);

export { fill, readCatalogue } from "./catalogue.mjs";

// Text of the first element with the test id, or null when there is none.
export function textOf(session, testId) {
  return session.execute(
    "const element = document.querySelector(`[data-testid='${arguments[0]}']`); return element && element.textContent;",
    testId,
  );
}

// The page starts below the menu bar: the window's height minus the page's.
export async function pageOrigin(session, window) {
  const { height } = await geometry(window);
  const innerHeight = await session.execute("return innerHeight");
  return { x: 0, y: height - innerHeight };
}

// Where an element's centre is, relative to the window's top left corner.
export async function elementCentre(session, window, testId) {
  const rect = await session.execute(
    "const r = document.querySelector(`[data-testid='${arguments[0]}']`).getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 };",
    testId,
  );
  const origin = await pageOrigin(session, window);
  return { x: Math.round(origin.x + rect.x), y: Math.round(origin.y + rect.y) };
}

// The notifications on screen, oldest first; `name` is the file one is
// about, where it names one apart from its text.
export function toasts(session) {
  return session.execute(`return Array.from(document.querySelectorAll("[data-testid='toast']")).map((toast) => ({
    variant: toast.dataset.variant,
    ...(toast.querySelector("[data-testid='toast-name']") && { name: toast.querySelector("[data-testid='toast-name']").textContent }),
    text: toast.querySelector("[data-testid='toast-text']").textContent,
    action: toast.querySelector("[data-testid='toast-action']")?.textContent ?? null,
  }));`);
}

// The first notification that `predicate` accepts, waiting up to 20 s for it.
export async function waitForToast(session, predicate) {
  for (let i = 0; i < 400; i++) {
    const found = (await toasts(session)).find(predicate);
    if (found) return found;
    await sleep(50);
  }
  throw new Error(`no such notification among ${JSON.stringify(await toasts(session))}`);
}

// A trusted click, as the user's pointer would give it.
export async function clickElement(session, window, testId) {
  await clickAt(window, await elementCentre(session, window, testId));
}

// Presses the button on `from` and moves to `to` in small steps, screen
// coordinates; the caller releases it with `drop()`.
export async function holdDrag(from, to, { steps = 12 } = {}) {
  await xdotool("mousemove", from.x, from.y);
  await xdotool("mousedown", "1");
  for (let i = 1; i <= steps; i++) {
    await xdotool(
      "mousemove",
      Math.round(from.x + ((to.x - from.x) * i) / steps),
      Math.round(from.y + ((to.y - from.y) * i) / steps),
    );
    await sleep(80);
  }
  return { drop: () => xdotool("mouseup", "1") };
}

// Drags `paths` (files or folders) from the drag source helper, another
// program, onto the drop zone and drops them.
export async function dragIn(session, window, paths) {
  const helper = spawn(dragSourceBinary, paths, { stdio: "ignore" });
  try {
    const source = await findWindow("drag-source");
    await xdotool("windowmove", "--sync", source, 900, 100);
    const target = await elementCentre(session, window, "drop-zone");
    const drag = await holdDrag({ x: 1000, y: 200 }, { x: target.x, y: Math.min(target.y, 300) });
    await drag.drop();
    await session.waitFor("document.querySelector(\"[data-testid='drop-zone-heading']\")");
  } finally {
    // The helper's data has been taken once the page has the drop.
    await sleep(300);
    helper.kill();
  }
}

// A project whose conversion waits for the test: a named pipe that the test
// holds open for writing from the start, so a reader of it finds no end of
// file until `release()` writes a small version-44 project and closes it.
// `close()` alone lets the reader see the end at once (it then fails to
// read a project); both may be called more than once.
export function holdProject(file) {
  execFileSync("mkfifo", [file]);
  // On Linux opening a pipe for reading and writing does not wait for a
  // partner, and the test counts as its writer before any reader arrives.
  let fd = openSync(file, "r+");
  const close = () => {
    if (fd === undefined) return;
    closeSync(fd);
    fd = undefined;
  };
  return {
    file,
    release() {
      if (fd === undefined) return;
      const xml = `<?xml version="1.0" encoding="UTF-8"?>\n<Project Version="44">\n<Clip Name="held"/>\n</Project>\n`;
      // Far below a pipe's buffer: the write never waits for the reader.
      writeSync(fd, gzipSync(Buffer.from(xml)));
      close();
    },
    close,
  };
}

// Where the run's pictures go: beside the application in its build folder.
export const screenshotDir = process.env.VTPROJ_SCREENSHOTS ?? path.join(path.dirname(appBinary), "gui-screenshots");

// Saves what the screen shows of the window (menu bar included) as
// <name>.png; returns the file's path.
export async function saveScreenshot(window, name) {
  mkdirSync(screenshotDir, { recursive: true });
  const file = path.join(screenshotDir, `${name}.png`);
  const { x, y, width, height } = await geometry(window);
  await execFile("import", ["-window", "root", "-crop", `${width}x${height}+${x}+${y}`, "+repage", file]);
  return file;
}

// Starts the application for a group of tests with its window at the
// screen's origin and the page ready. Resolves with the session, the window
// and an `end` function (call it from `after`); `options` as for withPage.
export async function openToolWindow(options) {
  const { session, end } = await openSharedPage(options);
  const window = await findWindow(title);
  await xdotool("windowmove", "--sync", window, 0, 0);
  await session.waitFor("document.querySelector(\"[data-testid='select-files']\")");
  return { session, window, end };
}

// Resolves once the page has painted its latest changes.
export function whenPainted(session) {
  return session.run("await new Promise((painted) => requestAnimationFrame(() => requestAnimationFrame(painted)));");
}
