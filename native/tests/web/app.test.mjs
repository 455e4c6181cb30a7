// The browser edition as an app: installable from its manifest, working
// offline after one visit from what its service worker keeps, a newer build
// announced and then used on the next visit, and files opened with the
// installed app converted as dropped ones (Chromium, which installs web apps
// and hands them files); and in every engine, a page that runs only its own
// code under its Content-Security-Policy.
import assert from "node:assert/strict";
import { cpSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { describe, test } from "node:test";
import { gzipSync } from "node:zlib";

import { fill, readCatalogue } from "../gui/support/catalogue.mjs";
import {
  chooseFiles,
  click,
  closeNotifications,
  engine,
  openPage,
  repository,
  saveScreenshot,
  serveWeb,
  waitForNotifications,
} from "./support/browser.mjs";
import { startEngine } from "./support/engines.mjs";
import { largeProject, nativeResult, project, writeProject } from "./support/projects.mjs";

const onlyChromium = engine !== "chromium" && "installing web apps is Chromium's";

const catalogue = readCatalogue();

function cdp(session, cmd, params = {}) {
  return session.request("POST", "/goog/cdp/execute", { cmd, params });
}

// Waits until the page is controlled by its service worker, which by then
// holds every file of the build.
function waitForOfflineCopy(session) {
  return session.waitFor("navigator.serviceWorker.controller !== null", { tries: 600 });
}

// A second build of the edition: build/web with a marker in its page, and a
// service worker that knows the page changed (as a real rebuild's would).
function newerBuild() {
  const folder = mkdtempSync(path.join(os.tmpdir(), "vtproj-web-newer-"));
  cpSync(path.join(repository, "build", "web"), folder, { recursive: true });
  const page = path.join(folder, "index.html");
  writeFileSync(page, readFileSync(page, "utf8").replace("<head>", '<head><meta name="build" content="newer">'));
  const worker = path.join(folder, "sw.js");
  const before = readFileSync(worker, "utf8");
  const after = before.replace(/(url:"index\.html",revision:")[0-9a-f]+"/, '$1newer"');
  assert.notEqual(after, before, "the service worker lists the page with a revision");
  writeFileSync(worker, after);
  return folder;
}

async function convertOne(session, name) {
  const input = writeProject(name, gzipSync(largeProject(1)));
  await click(session, "select-files");
  await chooseFiles(session, [input]);
  const [shown] = await waitForNotifications(session, 1);
  await closeNotifications(session);
  return shown;
}

describe("the browser edition as an app", () => {
  test("installable, offline after one visit, and a newer build used on the next visit", { skip: onlyChromium }, async () => {
    const downloads = mkdtempSync(path.join(os.tmpdir(), "vtproj-web-downloads-"));
    let server = await serveWeb();
    const port = new URL(server.address).port;
    const session = await startEngine(engine, { downloads });
    try {
      await openPage(session, server.address, { fileSystemAccess: false });
      await waitForOfflineCopy(session);
      const { installabilityErrors } = await cdp(session, "Page.getInstallabilityErrors");
      assert.deepEqual(installabilityErrors, []);
      const manifest = await cdp(session, "Page.getAppManifest");
      assert.deepEqual(manifest.errors, []);
      const parsed = JSON.parse(manifest.data);
      assert.equal(parsed.name, catalogue.ui.app_title);
      assert.equal(parsed.short_name, catalogue.web.app_short_name);
      assert.ok(parsed.icons.some((icon) => icon.purpose === "maskable"));
      assert.equal(await session.execute("return fetch('./icons/32x32.png').then((r) => r.status)"), 200);

      // No server: the page and its conversion come from the offline copy.
      await server.stop();
      await openPage(session, server.address, { fileSystemAccess: false });
      const offline = await convertOne(session, "Offline.vtproj");
      assert.equal(offline.variant, "positive", offline.text);
      await saveScreenshot(session, "offline");
      // An address with a query string is the same page, offline too.
      await openPage(session, `${server.address}?deflate-workers=2&ref=spring`, { fileSystemAccess: false });
      const queried = await convertOne(session, "Queried.vtproj");
      assert.equal(queried.variant, "positive", queried.text);

      // A newer build on the same address: fetched during the next visit and
      // announced, then used once the page is opened again after its tab was
      // closed (a page that is open keeps its version, batch and all).
      server = await serveWeb({ port, folder: newerBuild() });
      await openPage(session, server.address, { fileSystemAccess: false });
      await session.waitFor("document.querySelector(\"[data-testid='update-notice']\")", { tries: 600 });
      assert.equal(
        await session.execute("return document.querySelector(\"[data-testid='update-notice'] span\").textContent"),
        catalogue.web.update_ready,
      );
      assert.equal(await session.execute("return document.querySelector('meta[name=build]')"), null);
      await saveScreenshot(session, "update-ready");
      // The next visit: the tab is closed and the page opened in a new one.
      const { handle } = await session.request("POST", "/window/new", { type: "tab" });
      await session.request("DELETE", "/window");
      await session.request("POST", "/window", { handle });
      await openPage(session, server.address, { fileSystemAccess: false });
      await session.waitFor("document.querySelector('meta[name=build]')");
      const updated = await convertOne(session, "Updated.vtproj");
      assert.equal(updated.variant, "positive", updated.text);
    } finally {
      await session.end();
      await server.stop();
    }
  });

  test("the page's own policy blocks inline script and eval", async () => {
    const server = await serveWeb();
    const session = await startEngine(engine, { downloads: mkdtempSync(path.join(os.tmpdir(), "vtproj-web-downloads-")) });
    try {
      await openPage(session, server.address, { fileSystemAccess: false });
      // Both run from the page's own tasks, not from the test's script,
      // which the browser lets evaluate whatever the page's policy says.
      const result = await session.run(`
        const violations = [];
        const both = new Promise((resolve) => {
          document.addEventListener("securitypolicyviolation", (event) => {
            // Each policy (the page's element, the server's header) reports.
            if (!violations.includes(event.blockedURI)) violations.push(event.blockedURI);
            if (violations.length === 2) resolve();
          });
        });
        const inline = document.createElement("script");
        inline.textContent = "window.inlineRan = true";
        document.body.append(inline);
        setTimeout("window.evalRan = true", 0);
        await both;
        return { violations: violations.sort(), inlineRan: window.inlineRan === true, evalRan: window.evalRan === true };`);
      assert.equal(result.error, undefined);
      assert.deepEqual(result.value, { violations: ["eval", "inline"], inlineRan: false, evalRan: false });
    } finally {
      await session.end();
      await server.stop();
    }
  });

  // The system's launch of the installed app cannot be made headless: the
  // test stands in for the browser's launch queue, before the page starts,
  // and hands the page real file handles from the origin's private file
  // system, as a launch does.
  test("files opened with the installed app are converted as dropped ones", { skip: onlyChromium }, async () => {
    const downloads = mkdtempSync(path.join(os.tmpdir(), "vtproj-web-downloads-"));
    const server = await serveWeb();
    const session = await startEngine(engine, { downloads });
    try {
      await session.request("POST", "/goog/cdp/execute", {
        cmd: "Page.addScriptToEvaluateOnNewDocument",
        params: {
          source: `Object.defineProperty(window, "launchQueue", { value: {
            setConsumer(consumer) { window.testLaunch = consumer; } } });`,
        },
      });
      await openPage(session, server.address, { fileSystemAccess: false });
      const launched = { "Opened.vtproj": gzipSync(project(44)), "notes.txt": Buffer.from("not a project") };
      await session.waitFor("typeof window.testLaunch === 'function'");
      const put = await session.run(
        `const root = await navigator.storage.getDirectory();
         const handles = [];
         for (const [name, bytes] of Object.entries(args[0])) {
           const handle = await root.getFileHandle(name, { create: true });
           const writable = await handle.createWritable();
           await writable.write(Uint8Array.from(bytes));
           await writable.close();
           handles.push(handle);
         }
         window.testLaunch({ files: handles });`,
        Object.fromEntries(Object.entries(launched).map(([name, bytes]) => [name, [...bytes]])),
      );
      assert.equal(put.error, undefined);
      // As a drop of the two: the project is converted, the other file left
      // out with the drop's notice.
      const shown = await waitForNotifications(session, 2);
      const native = nativeResult(writeProject("Opened.vtproj", launched["Opened.vtproj"]));
      assert.deepEqual(
        shown.map((notice) => notice.variant),
        ["info", "positive"],
      );
      assert.equal(shown[1].text, fill(catalogue.ui.toast_converted_as, { input: "Opened.vtproj", output: "Opened_fixed.vtproj" }));
      assert.equal(native.status, "fixed");
    } finally {
      await session.end();
      await server.stop();
    }
  });
});
