// The three browser engines the browser edition's tests run in, each behind
// the same small interface, so every test file runs unchanged in each:
//   chromium  Debian's Chromium, headless, through chromedriver
//   firefox   Debian's Firefox ESR, headless, over WebDriver BiDi with
//             puppeteer-core (the installed browser; puppeteer downloads none)
//   webkit    WebKitGTK's MiniBrowser through WebKitWebDriver (needs a
//             display: scripts/test-web.sh runs it under Xvfb)
// A session offers: navigate(url), execute(script, ...args) (a function
// body using `arguments` and `return`), run(body, ...args) (an async body;
// its rejection comes back as {error}), waitFor(expression), click(selector),
// setFiles(selector, paths), pressKey(key), screenshot(), end().
import { createRequire } from "node:module";
import { mkdtempSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";

import { Driver } from "../../gui/support/webdriver.mjs";

const repository = path.resolve(import.meta.dirname, "..", "..", "..", "..");
const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";
const KEYS = { Escape: "\uE00C" };

export const engineNames = ["chromium", "firefox", "webkit"];

// The least height of a page in MiniBrowser's window (WebKitGTK) before it
// is given a fresh window.
const MINIMUM_PAGE_HEIGHT = 500;

// Polls `expression` through `execute` until it is truthy; returns its value.
async function poll(execute, expression, { tries = 200, interval = 50 } = {}) {
  for (let i = 0; i < tries; i++) {
    // An element found counts as true: not every protocol returns elements.
    const value = await execute(`const value = (${expression}); return value instanceof Node ? true : value;`);
    if (value) return value;
    await sleep(interval);
  }
  throw new Error(`timed out waiting for ${expression}`);
}

// A standard WebDriver session (chromedriver, WebKitWebDriver) with the
// interface above.
function webDriverSession(driver, session) {
  async function element(selector) {
    const found = await session.request("POST", "/element", { using: "css selector", value: selector });
    return found[ELEMENT];
  }
  return {
    request: (...args) => session.request(...args),
    navigate: (url) => session.request("POST", "/url", { url }),
    execute: (script, ...args) => session.execute(script, ...args),
    run: (body, ...args) => session.run(body, ...args),
    waitFor: (expression, options) => poll((script) => session.execute(script), expression, options),
    async click(selector) {
      await session.request("POST", `/element/${await element(selector)}/click`, {});
    },
    // Hands files to a file input the standard WebDriver way.
    async setFiles(selector, paths) {
      await session.request("POST", `/element/${await element(selector)}/value`, { text: paths.join("\n") });
    },
    async pressKey(key) {
      const value = KEYS[key];
      await session.request("POST", "/actions", {
        actions: [{ type: "key", id: "keyboard", actions: [{ type: "keyDown", value }, { type: "keyUp", value }] }],
      });
    },
    screenshot: () => session.screenshot(),
    // Gives the page a viewport of `width` x `height`: the window is sized,
    // then corrected by what its toolbars and frame take.
    async setViewport(width, height) {
      for (let round = 0, inner = null; round < 3; round++) {
        const outer = await session.request("GET", "/window/rect");
        inner = await session.execute("return { width: innerWidth, height: innerHeight };");
        if (inner.width === width && inner.height === height) return;
        await session.request("POST", "/window/rect", {
          width: outer.width + width - inner.width,
          height: outer.height + height - inner.height,
        });
      }
    },
    async end() {
      await session.end();
      await driver.stop();
    },
  };
}

async function startChromium({ downloads, width, height }) {
  const driver = await Driver.start({ command: "chromedriver" });
  const profile = mkdtempSync(path.join(os.tmpdir(), "vtproj-web-profile-"));
  const session = await driver.newSessionWith({
    browserName: "chrome",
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
  const wrapped = webDriverSession(driver, session);
  return {
    ...wrapped,
    async navigate(url) {
      // Headless Chromium closes a file input's dialog at once; intercepted,
      // the dialog stays "open" until the test hands the input its files.
      await session.request("POST", "/goog/cdp/execute", {
        cmd: "Page.setInterceptFileChooserDialog",
        params: { enabled: true },
      });
      await wrapped.navigate(url);
    },
    // Drags files and folders of this machine onto the page and drops them
    // there, as a user dragging them from a file manager does: the
    // DevTools protocol's drag carries real paths, so a folder arrives as
    // one. The other engines have no way to drop a folder under automation.
    async dropPaths(paths, { x = 640, y = 400 } = {}) {
      const data = { items: [], files: paths, dragOperationsMask: 1 };
      for (const type of ["dragEnter", "dragOver", "drop"]) {
        await session.request("POST", "/goog/cdp/execute", {
          cmd: "Input.dispatchDragEvent",
          params: { type, x, y, data },
        });
      }
    },
    // Headless Chromium's window is its viewport only roughly; the
    // DevTools protocol sets the viewport itself.
    async setViewport(width, height) {
      await session.request("POST", "/goog/cdp/execute", {
        cmd: "Emulation.setDeviceMetricsOverride",
        params: { width, height, deviceScaleFactor: 1, mobile: false },
      });
    },
  };
}

async function startWebKit({ downloads }) {
  const open = async () => {
    // MiniBrowser saves downloads into its home folder: one of the test's own.
    const driver = await Driver.start({ command: "WebKitWebDriver", env: { HOME: downloads } });
    const session = await driver.newSessionWith({
      browserName: "MiniBrowser",
      "webkitgtk:browserOptions": {
        binary: "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
        args: ["--automation"],
      },
    });
    return webDriverSession(driver, session);
  };
  let current = await open();
  // Every call goes to the browser of the moment.
  const forward = Object.fromEntries(
    Object.keys(current).map((name) => [name, (...args) => current[name](...args)]),
  );
  return {
    ...forward,
    async navigate(url) {
      // MiniBrowser lists each download in a bar of its own, taken from the
      // page's height, and its window cannot be made taller: once the page
      // is left too little room, the next page opens in a fresh browser.
      const height = await current.execute("return window.innerHeight;").catch(() => null);
      if (height !== null && height < MINIMUM_PAGE_HEIGHT) {
        await current.end();
        current = await open();
      }
      await current.navigate(url);
    },
  };
}

async function startFirefox({ downloads, width, height }) {
  // puppeteer-core is the page's development package; it starts the
  // installed browser and never fetches one.
  const puppeteer = createRequire(path.join(repository, "page", "package.json"))("puppeteer-core");
  const browser = await puppeteer.launch({
    browser: "firefox",
    executablePath: "/usr/bin/firefox-esr",
    headless: true,
    protocol: "webDriverBiDi",
    defaultViewport: { width, height },
    extraPrefsFirefox: {
      "browser.download.folderList": 2,
      "browser.download.dir": downloads,
      "browser.download.useDownloadDir": true,
      "browser.download.start_downloads_in_tmp_dir": false,
      "browser.download.always_ask_before_handling_new_types": false,
      "browser.download.alwaysOpenPanel": false,
      "browser.helperApps.neverAsk.saveToDisk": "application/octet-stream,application/zip,application/gzip",
    },
  });
  const page = (await browser.pages())[0] ?? (await browser.newPage());
  page.setDefaultTimeout(60_000);
  const execute = (script, ...args) =>
    page.evaluate((source, values) => new Function(source).apply(window, values), script, args);
  return {
    navigate: (url) => page.goto(url),
    execute,
    run: (body, ...args) =>
      page.evaluate(
        (source, values) =>
          new Function("args", `return (async (...args) => { ${source} })(...args);`)(values).then(
            (value) => ({ value }),
            (error) => ({ error: String((error && error.message) || error) }),
          ),
        body,
        args,
      ),
    waitFor: (expression, options) => poll(execute, expression, options),
    click: (selector) => page.click(selector),
    async setFiles(selector, paths) {
      await (await page.$(selector)).uploadFile(...paths);
    },
    pressKey: (key) => page.keyboard.press(key),
    setViewport: (width, height) => page.setViewport({ width, height }),
    screenshot: async () => Buffer.from(await page.screenshot()),
    end: () => browser.close(),
  };
}

const starters = { chromium: startChromium, firefox: startFirefox, webkit: startWebKit };

// Starts the named engine with downloads going to `downloads`.
export function startEngine(name, { downloads, width = 1280, height = 800 }) {
  const start = starters[name];
  if (!start) throw new Error(`unknown browser engine "${name}"; one of ${engineNames.join(", ")}`);
  return start({ downloads, width, height });
}
