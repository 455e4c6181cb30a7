// Starting the application and driving its real window: WebDriver sessions
// for the page, xdotool for trusted input, plain processes for exit statuses.
import { execFile as execFileCallback, execFileSync, spawn } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { promisify } from "node:util";
import { gzipSync } from "node:zlib";

import { readCatalogue } from "./catalogue.mjs";
import { endWithFile } from "./children.mjs";
import { Driver } from "./webdriver.mjs";

const execFile = promisify(execFileCallback);

export const appBinary = process.env.VTPROJ_APP;
export const dragSourceBinary = process.env.VTPROJ_DRAG_SOURCE;
export const fileManagerService = path.join(import.meta.dirname, "..", "file_manager_service.py");
// The application ID: its bus name, and the browser name WebDriver asks for.
export const appId = "com.vantreeltools.ProjectDowngradeTool";
export const title = "Vantreel 25.6.0 Project Downgrade Tool";

// Where the menu bar's entries sit, relative to the window's top left corner.
export const menu = {
  application: { x: 100, y: 12 },
  about: { x: 37, y: 45 },
  quit: { x: 32, y: 88 },
  file: { x: 290, y: 12 },
  open: { x: 310, y: 45 },
  closeWindow: { x: 330, y: 75 },
};

export async function xdotool(...args) {
  const { stdout } = await execFile("xdotool", args.map(String));
  return stdout.trim();
}

export async function findWindow(name, { tries = 400 } = {}) {
  for (let i = 0; i < tries; i++) {
    try {
      const ids = (await xdotool("search", "--onlyvisible", "--name", `^${name}$`)).split("\n");
      if (ids[0]) return ids.at(-1);
    } catch {
      // not there yet
    }
    await sleep(50);
  }
  throw new Error(`no visible window named ${name}`);
}

export async function geometry(window) {
  const shell = await xdotool("getwindowgeometry", "--shell", window);
  const value = Object.fromEntries(shell.split("\n").map((line) => line.split("=")));
  return { x: Number(value.X), y: Number(value.Y), width: Number(value.WIDTH), height: Number(value.HEIGHT) };
}

export async function clickAt(window, { x, y }) {
  await xdotool("mousemove", "--window", window, x, y);
  await sleep(100);
  await xdotool("click", "1");
  await sleep(300);
}

export async function chooseMenuItem(window, submenu, item) {
  await clickAt(window, submenu);
  await clickAt(window, item);
}

// Resolves once no visible window has this name.
export async function windowGone(name) {
  for (let i = 0; i < 400; i++) {
    try {
      await xdotool("search", "--onlyvisible", "--name", `^${name}$`);
    } catch {
      return; // xdotool fails when nothing matches
    }
    await sleep(50);
  }
  throw new Error(`the window named ${name} stayed`);
}

// Resolves once the running program (the one holding the application's name
// on the test run's bus) has its menu's actions there: the setup hook has
// installed the menu and its accelerators, so a click or a key now acts.
export async function menuReady() {
  const list = [
    "call", "--session", "--dest", appId, "--object-path", `/${appId.replaceAll(".", "/")}`,
    "--method", "org.gtk.Actions.List",
  ];
  for (let i = 0; i < 400; i++) {
    try {
      if (/'menu-item-/.test((await execFile("gdbus", list)).stdout)) return;
    } catch {
      // not on the bus yet
    }
    await sleep(50);
  }
  throw new Error("the menu's actions never appeared on the session bus");
}

// Keys go to the focused window; without a window manager the test gives
// focus itself.
export async function pressKeys(window, keys) {
  await xdotool("mousemove", "--window", window, 400, 300);
  await xdotool("windowfocus", "--sync", window);
  await xdotool("key", keys);
}

// The question quitting asks while a batch runs. Its window is named by its
// text, which xdotool reads as a pattern.
export const quitQuestionName = readCatalogue().ui.quit_question.replace(/[?.*+()[\]]/g, "\\$&");

// Answers the quit question: Enter takes its default, Keep Converting; Stop
// is the button after it.
export async function answerQuitQuestion(answer) {
  const question = await findWindow(quitQuestionName);
  await xdotool("windowfocus", "--sync", question);
  await xdotool("key", ...(answer === "stop" ? ["Tab", "Return"] : ["Return"]));
  await windowGone(quitQuestionName);
}

// Whether a visible window has this name.
export async function windowShown(name) {
  try {
    return (await xdotool("search", "--onlyvisible", "--name", `^${name}$`)) !== "";
  } catch {
    return false; // xdotool fails when nothing matches
  }
}

// Quits with `keys` (Ctrl+Q, or Ctrl+W for the window) a program `launch`ed
// whose copies are all written, and resolves with its end. A copy is in
// place a moment before the page hears its outcome and ends its batch; a
// quit in that moment is asked about, and Stop then quits just the same.
export async function quitOnceWritten(window, keys, app) {
  await pressKeys(window, keys);
  for (let i = 0; i < 400 && app.child.exitCode === null && app.child.signalCode === null; i++) {
    if (await windowShown(quitQuestionName)) {
      await answerQuitQuestion("stop");
      break;
    }
    await sleep(50);
  }
  return endedWithin(app);
}

// Resolves with how a `launch`ed program ended. One that has not ended
// within 20 s is killed and the test fails, rather than trying again: a key
// or click that did nothing is the fault a user would see.
export async function endedWithin(app, { ms = 20000 } = {}) {
  const result = await Promise.race([app.ended, sleep(ms).then(() => null)]);
  if (result) return result;
  app.child.kill();
  throw new Error("the program did not end");
}

// Whether a program holds the application's name on the test run's bus.
const nameQuery = [
  "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
  "org.freedesktop.DBus.NameHasOwner", `string:${appId}`,
];
export async function nameOwned() {
  return /boolean true/.test((await execFile("dbus-send", nameQuery)).stdout);
}

// Starts the application as a plain process (the one instance on the test
// run's session bus, or a second launch handing `args` to it); `ended`
// resolves with its exit status and what it wrote on standard error, once
// the bus has also let go of its name: a launch in the moment between would
// find the name taken and hand itself to a program that is gone.
export function launch({ binary = appBinary, args = [], env = {} } = {}) {
  // A launch while another program holds the name only hands over its files.
  const handsOver = /boolean true/.test(execFileSync("dbus-send", nameQuery, { encoding: "utf8" }));
  const child = endWithFile(spawn(binary, args, { env: { ...process.env, ...env }, stdio: ["ignore", "ignore", "pipe"] }));
  let stderr = "";
  child.stderr.on("data", (chunk) => {
    stderr += chunk;
  });
  const exited = new Promise((resolve) => child.on("exit", (code, signal) => resolve({ code, signal, stderr })));
  const ended = exited.then(async (result) => {
    if (handsOver) return result;
    // A loaded machine may take a while to tear the program down; a launch
    // before the bus lets go of the name would hand itself to it.
    for (let i = 0; i < 400 && (await nameOwned()); i++) await sleep(50);
    return result;
  });
  return { child, ended };
}

// Runs `body(session)` with the application started under WebKitWebDriver and
// its page's bridge ready; `env` is added to the application's environment
// and `args` to its command line. A driven application keeps to itself: it
// neither takes nor hands over the files of other launches.
export async function withPage(body, { env, args } = {}) {
  const driver = await Driver.start({ env });
  try {
    const session = await driver.newSession(appId, appBinary, args);
    try {
      await session.waitFor("window.appShell && document.readyState === 'complete'");
      return await body(session);
    } finally {
      await session.end();
    }
  } finally {
    await driver.stop();
    await nameReleased();
  }
}

// Resolves once no program holds the application's name on the bus: until
// then a program that is ending still takes a new launch's files, and the
// launch opens no window of its own.
async function nameReleased({ tries = 400 } = {}) {
  for (let i = 0; i < tries; i++) {
    if (!(await nameOwned())) return;
    await sleep(50);
  }
  throw new Error(`a program still holds ${appId} on the session bus`);
}

// Starts one application for a whole group of tests. Resolves with its
// session and an `end` function that closes it (call it from `after`).
export function openSharedPage(options) {
  return new Promise((ready, failed) => {
    withPage((session) => new Promise((end) => ready({ session, end })), options).catch(failed);
  });
}

// Types a path into GTK's file dialog (its location entry) and opens it.
export async function chooseInFileDialog(dialog, file) {
  await xdotool("windowfocus", "--sync", dialog);
  await xdotool("key", "ctrl+l");
  await sleep(200);
  await xdotool("type", "--delay", "40", file);
  await sleep(200);
  await xdotool("key", "Return");
}

// Scratch folders live under one folder per test file, removed at exit; the
// file dialog's location completion then has no neighbours to wander into.
let scratchRoot;
export function scratchDir() {
  if (!scratchRoot) {
    scratchRoot = mkdtempSync(path.join(tmpdir(), "vtproj-gui-"));
    process.on("exit", () => rmSync(scratchRoot, { recursive: true, force: true }));
  }
  return mkdtempSync(path.join(scratchRoot, "case-"));
}

// A project file of the given format version; `clips` pads it so that a
// conversion takes a while.
export function writeProject(dir, name, { version = 44, clips = 0 } = {}) {
  const file = path.join(dir, name);
  const body = `<Clip Name="clip" Start="0" Length="100"/>\n`.repeat(clips);
  const xml = `<?xml version="1.0" encoding="UTF-8"?>\n<Project Version="${version}">\n${body}</Project>\n`;
  writeFileSync(file, gzipSync(Buffer.from(xml), { level: 1 }));
  return file;
}
