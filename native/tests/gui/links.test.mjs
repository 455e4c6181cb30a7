// Where the page may go: it stays on its own origin, and web and mail links
// that the user opens in a new window go to the system's default handler. The
// handler here is a desktop entry in a scratch data folder that records the
// address it was started with.
import assert from "node:assert/strict";
import { chmodSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import { findWindow, openSharedPage, scratchDir, title } from "./support/app.mjs";
import { clickElement } from "./support/page.mjs";

const pageAddress = "app://localhost/index.html";

// A desktop entry registered as the default for web and mail addresses; it
// appends each address it is given to `record`.
function installRecordingHandler() {
  const home = scratchDir();
  const record = path.join(home, "opened.txt");
  writeFileSync(record, "");
  const script = path.join(home, "record-uri.sh");
  writeFileSync(script, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${record}'\n`);
  chmodSync(script, 0o755);

  const data = path.join(home, "data");
  const config = path.join(home, "config");
  mkdirSync(path.join(data, "applications"), { recursive: true });
  mkdirSync(config, { recursive: true });
  writeFileSync(
    path.join(data, "applications", "record-uri.desktop"),
    [
      "[Desktop Entry]",
      "Type=Application",
      "Name=Record URI",
      `Exec=${script} %u`,
      "MimeType=x-scheme-handler/https;x-scheme-handler/mailto;",
      "",
    ].join("\n"),
  );
  writeFileSync(
    path.join(config, "mimeapps.list"),
    [
      "[Default Applications]",
      "x-scheme-handler/https=record-uri.desktop",
      "x-scheme-handler/mailto=record-uri.desktop",
      "",
    ].join("\n"),
  );
  return { env: { XDG_DATA_HOME: data, XDG_CONFIG_HOME: config }, record };
}

const opened = (record) => readFileSync(record, "utf8").split("\n").filter(Boolean);

// A new-window link to the web that the handler records: once it is in the
// record, whatever the page asked for before it has been decided too.
const sentinel = "https://example.invalid/sentinel";

describe("navigation policy", () => {
  const handler = installRecordingHandler();
  let finish;
  let session;
  let window;
  before(async () => {
    ({ session, end: finish } = await openSharedPage({ env: handler.env }));
    window = await findWindow(title);
  });
  after(() => finish?.());

  // The page is still the tool's own document, bridge and all.
  async function assertPageStayed(reason) {
    const state = await session.execute(
      "return { origin: location.origin, href: location.href, bridge: typeof window.appShell };",
    );
    assert.deepEqual(state, { origin: "app://localhost", href: pageAddress, bridge: "object" }, reason);
  }

  // Clicks a link placed over the page's top left corner, where nothing of
  // the page's own covers it.
  async function clickLink(href, target) {
    await session.execute(
      `const link = document.createElement("a");
       link.dataset.testid = "probe-link";
       link.href = arguments[0];
       if (arguments[1]) link.target = arguments[1];
       link.textContent = "probe";
       link.style.cssText = "position: fixed; left: 20px; top: 20px; width: 200px; height: 40px; display: block; z-index: 2147483647; background: yellow;";
       document.body.append(link);`,
      href,
      target ?? null,
    );
    try {
      await clickElement(session, window, "probe-link");
    } finally {
      await session.execute("document.querySelector(\"[data-testid='probe-link']\")?.remove();");
    }
  }

  // Waits for the record to reach the length of `expected`, then compares.
  async function waitForOpened(expected) {
    for (let i = 0; i < 200 && opened(handler.record).length < expected.length; i++) await sleep(100);
    assert.deepEqual(opened(handler.record), expected);
  }

  // Asks for the sentinel and waits until it is recorded after what the
  // record held; then the record must hold nothing else.
  async function afterSentinel(reason) {
    const before = opened(handler.record);
    await clickLink(sentinel, "_blank");
    await waitForOpened([...before, sentinel]);
    await assertPageStayed(reason);
  }

  test("the page's own script cannot take the window off its origin", async () => {
    writeFileSync(handler.record, "");
    for (const address of ["https://example.invalid/", "file:///etc/hostname"]) {
      // Left to a timer so that the script returns before the navigation starts.
      await session.execute("setTimeout(() => { location.href = arguments[0]; }, 0);", address);
      await afterSentinel(address);
    }
    assert.deepEqual(opened(handler.record), [sentinel, sentinel], "a scripted navigation reached the system's handler");
  });

  test("web and mail links opened in a new window go to the system's handler", async () => {
    const cases = ["https://example.invalid/docs", "mailto:someone@example.invalid"];
    writeFileSync(handler.record, "");
    for (const [index, address] of cases.entries()) {
      await clickLink(address, "_blank");
      await waitForOpened(cases.slice(0, index + 1));
      await assertPageStayed(address);
    }
  });

  test("a plain click on a web link and a new-window link to a file open nothing", async () => {
    const cases = [
      { href: "https://example.invalid/docs", target: null },
      { href: "file:///etc/hostname", target: "_blank" },
    ];
    for (const { href, target } of cases) {
      writeFileSync(handler.record, "");
      await clickLink(href, target);
      await afterSentinel(`${href} ${target ?? "(same window)"}`);
      assert.deepEqual(opened(handler.record), [sentinel], `${href} ${target ?? "(same window)"} was opened`);
    }
  });
});
