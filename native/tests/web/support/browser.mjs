// The browser edition in a real browser: build/web served by
// scripts/serve-web.sh on 127.0.0.1, headless Chromium under chromedriver,
// and the page driven through standard WebDriver (the desktop tests' client).
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { once } from "node:events";
import { after, before } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import { Driver } from "../../gui/support/webdriver.mjs";

export const repository = path.resolve(import.meta.dirname, "..", "..", "..", "..");
const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";

// Starts the static server on a free port, serving build/web or `folder`;
// resolves with its address.
export async function serveWeb(folder) {
  const server = spawn(path.join(repository, "scripts", "serve-web.sh"), ["0", ...(folder ? [folder] : [])], {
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

// Headless Chromium with downloads going to `downloads` without asking.
export async function startBrowser({ downloads, width = 1280, height = 800 }) {
  const driver = await Driver.start({ command: "chromedriver" });
  const profile = mkdtempSync(path.join(os.tmpdir(), "vtproj-web-profile-"));
  const session = await driver.newSessionWith({
    browserName: "chrome",
    "goog:loggingPrefs": { browser: "ALL" },
    "goog:chromeOptions": {
      binary: "/usr/bin/chromium",
      args: [
        "--headless=new",
        "--no-sandbox",
        "--disable-gpu",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        `--user-data-dir=${profile}`,
        `--window-size=${width},${height}`,
      ],
      prefs: {
        "download.default_directory": downloads,
        "download.prompt_for_download": false,
      },
    },
  });
  return {
    session,
    async stop() {
      await session.end();
      await driver.stop();
    },
  };
}

// The page's console messages since the last call (worker errors included).
export async function consoleMessages(session) {
  const entries = await session.request("POST", "/se/log", { type: "browser" });
  return entries.map((entry) => `${entry.level}: ${entry.message}`);
}

// For a test file: the server and a browser started before its tests and
// stopped after them; downloads go to a folder of the file's own.
export function browserForTests() {
  const web = { downloads: mkdtempSync(path.join(os.tmpdir(), "vtproj-web-downloads-")) };
  before(async () => {
    web.server = await serveWeb();
    web.browser = await startBrowser({ downloads: web.downloads });
    web.session = web.browser.session;
    web.address = web.server.address;
  });
  after(async () => {
    await web.browser?.stop();
    await web.server?.stop();
  });
  return web;
}

export async function findElement(session, testId) {
  const found = await session.request("POST", "/element", {
    using: "css selector",
    value: `[data-testid='${testId}']`,
  });
  return found[ELEMENT];
}

export async function click(session, testId) {
  const element = await findElement(session, testId);
  await session.request("POST", `/element/${element}/click`, {});
}

// Hands files to the page's file input the standard WebDriver way (as a
// user choosing them in the dialog the input opens).
export async function chooseFiles(session, paths) {
  const element = await findElement(session, "file-input");
  await session.request("POST", `/element/${element}/value`, { text: paths.join("\n") });
}

// Loads the page and waits for its texts; `fileSystemAccess: false` takes the
// File System Access API away, as in a browser that has none.
export async function openPage(session, address, { fileSystemAccess = true } = {}) {
  // Headless Chromium closes a file input's dialog at once; intercepted, the
  // dialog stays "open" until the test hands the input its files.
  await session.request("POST", "/goog/cdp/execute", {
    cmd: "Page.setInterceptFileChooserDialog",
    params: { enabled: true },
  });
  await session.request("POST", "/url", { url: address });
  await session.waitFor("document.querySelector(\"[data-testid='select-files']\")");
  if (!fileSystemAccess) {
    await session.execute("delete window.showOpenFilePicker; delete window.showDirectoryPicker;");
    await session.execute(
      "delete Window.prototype.showOpenFilePicker; delete Window.prototype.showDirectoryPicker;",
    );
  }
}

// The notifications on screen, oldest first: {variant, text}.
export function notifications(session) {
  return session.execute(
    `return Array.from(document.querySelectorAll("[data-testid='toast']")).map((toast) => ({
       variant: toast.dataset.variant,
       text: toast.querySelector("[data-testid='toast-text']").textContent,
     }));`,
  );
}

// Waits until at least `count` notifications are on screen; returns them.
export async function waitForNotifications(session, count, { tries = 600 } = {}) {
  for (let i = 0; i < tries; i++) {
    const shown = await notifications(session);
    if (shown.length >= count) return shown;
    await sleep(50);
  }
  throw new Error(`expected ${count} notifications, saw ${JSON.stringify(await notifications(session))}`);
}

// Closes every notification.
export function closeNotifications(session) {
  return session.execute(
    "document.querySelectorAll(\"[data-testid='toast-close']\").forEach((button) => button.click());",
  );
}

// Saves a picture of the page as build/web-screenshots/web-NAME.png.
export async function saveScreenshot(session, name) {
  // Let notifications finish fading in.
  await sleep(400);
  const folder = path.join(repository, "build", "web-screenshots");
  mkdirSync(folder, { recursive: true });
  writeFileSync(path.join(folder, `web-${name}.png`), await session.screenshot());
}
