// The browser edition in a real browser: build/web served by
// scripts/serve-web.sh on 127.0.0.1, and the page driven in the engine that
// VTPROJ_WEB_BROWSER names (chromium, the default; firefox; webkit; see
// engines.mjs). Test files use only the helpers here, so each runs in every
// engine.
import { spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { once } from "node:events";
import { after, before } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { gunzipSync } from "node:zlib";

import { startEngine } from "./engines.mjs";

export const repository = path.resolve(import.meta.dirname, "..", "..", "..", "..");

// The engine these tests run in.
export const engine = process.env.VTPROJ_WEB_BROWSER || "chromium";

// Starts the static server, on a free port unless `port` is given, serving
// build/web or `folder`; resolves with its address.
export async function serveWeb({ port = 0, folder } = {}) {
  const server = spawn(path.join(repository, "scripts", "serve-web.sh"), [String(port), ...(folder ? [folder] : [])], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  let output = "";
  server.stdout.setEncoding("utf8");
  // Keep reading, so the server never writes into a closed pipe.
  const address = await new Promise((resolve, reject) => {
    server.stdout.on("data", (chunk) => {
      output += chunk;
      const found = output.match(/http:\/\/127\.0\.0\.1:\d+\//);
      if (found) resolve(found[0]);
    });
    server.once("exit", () => reject(new Error(`serve-web.sh ended: ${output}`)));
  });
  return { address, stop: () => stop(server) };
}

async function stop(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  child.kill();
  await once(child, "exit");
}

// For a test file: the server (of `folder`, else build/web; or the one
// `serve` starts) and a browser started before its tests and stopped after
// them; downloads go to a folder of the file's own.
export function browserForTests({ folder, serve = serveWeb } = {}) {
  const web = { engine, downloads: mkdtempSync(path.join(os.tmpdir(), "vtproj-web-downloads-")) };
  before(async () => {
    web.server = await serve({ folder: typeof folder === "function" ? folder() : folder });
    web.session = await startEngine(engine, { downloads: web.downloads });
    web.address = web.server.address;
  });
  after(async () => {
    await web.session?.end();
    await web.server?.stop();
  });
  return web;
}

const byTestId = (testId) => `[data-testid='${testId}']`;

export function click(session, testId) {
  return session.click(byTestId(testId));
}

// Hands files to the page's file input (as a user choosing them in the
// dialog the input opens).
export function chooseFiles(session, paths) {
  return session.setFiles(byTestId("file-input"), paths);
}

export function pressKey(session, key) {
  return session.pressKey(key);
}

// Gives the page a viewport of this size (a phone's, say).
export function setViewport(session, width, height) {
  return session.setViewport(width, height);
}

// Loads the page and waits for its texts; `fileSystemAccess: false` takes the
// File System Access API away, as in a browser that has none. `drops: false`
// skips the wait for the drop zone's drag events (for an earlier build's
// page, which does not mark it, driven only through its file input).
export async function openPage(session, address, { fileSystemAccess = true, drops = true } = {}) {
  // The page open now is marked, so the wait below is for the new one (a
  // navigation may be reported done while the old page still shows).
  await session.execute("if (document.body) document.body.dataset.leaving = 'yes';");
  await session.navigate(address);
  await session.waitFor(
    "document.body && !document.body.dataset.leaving && document.querySelector(\"[data-testid='select-files']\")",
  );
  // The drop zone hears drags only once its subscription has completed,
  // which may come a moment after it is shown.
  if (drops) await session.waitFor("document.querySelector('.drop-zone--hears-drops')");
  // Under automation, Firefox and WebKit close a file input's dialog at
  // once, with a "cancel" event; a user takes their time. The dialog stays
  // "open" here until the test hands the input its files.
  await session.execute('window.addEventListener("cancel", (event) => event.stopImmediatePropagation(), true);');
  if (!fileSystemAccess) {
    await session.execute("delete window.showOpenFilePicker; delete window.showDirectoryPicker;");
    await session.execute(
      "delete Window.prototype.showOpenFilePicker; delete Window.prototype.showDirectoryPicker;",
    );
  }
}

// The notifications on screen, oldest first: {variant, name, text, action},
// `name` (the file one is about) only where it names one apart from its text.
export function notifications(session) {
  return session.execute(
    `return Array.from(document.querySelectorAll("[data-testid='toast']")).map((toast) => ({
       variant: toast.dataset.variant,
       ...(toast.querySelector("[data-testid='toast-name']") && { name: toast.querySelector("[data-testid='toast-name']").textContent }),
       text: toast.querySelector("[data-testid='toast-text']").textContent,
       action: toast.querySelector("[data-testid='toast-action']")?.textContent ?? null,
     }));`,
  );
}

// Waits until at least `count` notifications are on screen; returns them.
// The bound is generous: a loaded machine converts a large file slowly, and a
// test that gave up early would leave its batch running into the next one.
export async function waitForNotifications(session, count, { tries = 2400 } = {}) {
  for (let i = 0; i < tries; i++) {
    const shown = await notifications(session);
    if (shown.length >= count) return shown;
    await sleep(50);
  }
  throw new Error(`expected ${count} notifications, saw ${JSON.stringify(await notifications(session))}`);
}

// Presses the action button of the `index`th notification on screen.
export async function pressNotificationAction(session, index = 0) {
  await session.execute(
    `document.querySelectorAll("[data-testid='toast']")[arguments[0]].dataset.pressMe = "yes";`,
    index,
  );
  await session.click("[data-testid='toast'][data-press-me='yes'] [data-testid='toast-action']");
  await session.execute(`delete document.querySelectorAll("[data-testid='toast']")[arguments[0]].dataset.pressMe;`, index);
}

// Closes every notification, and the Undo offers that copies never saved
// leave in their place (so nothing is kept for the next test).
export async function closeNotifications(session) {
  for (let round = 0; round < 3; round++) {
    const left = await session.execute(`
      document.querySelectorAll("[data-testid='toast-close']").forEach((button) => button.click());
      return document.querySelectorAll("[data-testid='toast']").length;`);
    if (left === 0) return;
  }
}

// Empties the download folder, so a name downloaded again is not numbered
// (WebKit's MiniBrowser keeps its own data there too, in dot-folders).
export function forgetDownloads(web) {
  for (const entry of readdirSync(web.downloads).filter((name) => !name.startsWith("."))) {
    rmSync(path.join(web.downloads, entry), { recursive: true, force: true });
  }
}

// Whether a downloaded copy's bytes are all there: a gzip file that
// decompresses whole, or a ZIP archive that ends with its directory's end.
// (WebKit's MiniBrowser writes a download under its own name as it comes.)
function complete(bytes, name) {
  if (name.endsWith(".zip")) return bytes.length >= 22 && bytes.readUInt32LE(bytes.length - 22) === 0x06054b50;
  try {
    gunzipSync(bytes);
    return true;
  } catch {
    return false;
  }
}

// The download named `name` once it is complete.
export async function downloaded(web, name) {
  const file = path.join(web.downloads, name);
  for (let i = 0; i < 600; i++) {
    // Browsers write the file under another name first (Chromium
    // "<name>.crdownload", Firefox "<name>.part") and rename it when done.
    const partial = readdirSync(web.downloads).some((entry) => entry.startsWith(name) && entry !== name);
    if (existsSync(file) && !partial) {
      const bytes = readFileSync(file);
      if (complete(bytes, name)) return bytes;
    }
    await sleep(50);
  }
  throw new Error(`${name} was not downloaded whole; ${web.downloads} holds ${readdirSync(web.downloads)}`);
}

// Saves a picture of the page as build/web-screenshots/web-NAME.png
// (web-ENGINE-NAME.png outside Chromium).
export async function saveScreenshot(session, name) {
  // Let notifications finish fading in.
  await sleep(400);
  const folder = path.join(repository, "build", "web-screenshots");
  mkdirSync(folder, { recursive: true });
  const file = engine === "chromium" ? `web-${name}.png` : `web-${engine}-${name}.png`;
  writeFileSync(path.join(folder, file), await session.screenshot());
}
