// The menu bar and its accelerators: events for the page, or the end of the
// program with status 0.
import assert from "node:assert/strict";
import { execFile as execFileCallback, spawn } from "node:child_process";
import { describe, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { promisify } from "node:util";

import {
  chooseMenuItem, endedWithin, findWindow, launch, menu, menuReady, pressKeys, title, windowGone, withPage, xdotool,
} from "./support/app.mjs";

const execFile = promisify(execFileCallback);

const recordMenuEvents = `
  window.__menuEvents = [];
  for (const name of ["menu-open", "menu-about"]) {
    await appShell.listen(name, (payload) => window.__menuEvents.push({ name, payload }));
  }`;

describe("menu events reach the page", () => {
  test("About and Open... by mouse, and Ctrl+O, emit their events with a null payload", () =>
    withPage(async (session) => {
      const window = await findWindow(title);
      await session.run(recordMenuEvents);
      await chooseMenuItem(window, menu.application, menu.about);
      await session.waitFor("window.__menuEvents.length === 1");
      await chooseMenuItem(window, menu.file, menu.open);
      await session.waitFor("window.__menuEvents.length === 2");
      // The page answers menu-open with its file dialog: closed before the key.
      const dialog = await findWindow("Open Files");
      await xdotool("windowfocus", "--sync", dialog);
      await xdotool("key", "Escape");
      await windowGone("Open Files");
      await pressKeys(window, "ctrl+o");
      await session.waitFor("window.__menuEvents.length === 3");
      assert.deepEqual(await session.execute("return window.__menuEvents"), [
        { name: "menu-about", payload: null },
        { name: "menu-open", payload: null },
        { name: "menu-open", payload: null },
      ]);
    }));

  // Events arrive in order, so each absence is read once a later event has
  // reached a listener that stays.
  test("events chosen before a listener starts are not kept for it; unlisten stops delivery", () =>
    withPage(async (session) => {
      const window = await findWindow(title);
      await session.run(`
        window.__steady = [];
        await appShell.listen("menu-about", (payload) => window.__steady.push(payload));`);
      await chooseMenuItem(window, menu.application, menu.about);
      await session.waitFor("window.__steady.length === 1");
      await session.run(`
        window.__late = [];
        window.__stop = await appShell.listen("menu-about", (payload) => window.__late.push(payload));`);

      await chooseMenuItem(window, menu.application, menu.about);
      await session.waitFor("window.__steady.length === 2");
      assert.deepEqual(await session.execute("return window.__late"), [null]);

      await session.execute("window.__stop();");
      await chooseMenuItem(window, menu.application, menu.about);
      await session.waitFor("window.__steady.length === 3");
      assert.deepEqual(await session.execute("return window.__late"), [null]);
    }));
});

// Resolves once a window manager has taken the window in: it then tells the
// window the size of its frame.
async function framedByWindowManager(window) {
  for (let i = 0; i < 400; i++) {
    const { stdout } = await execFile("xprop", ["-id", window, "_NET_FRAME_EXTENTS"]);
    if (/= \d/.test(stdout)) return;
    await sleep(50);
  }
  assert.fail("no window manager took the window in");
}

describe("ending the program", () => {
  const endings = [
    { name: "Quit chosen in the menu", act: (window) => chooseMenuItem(window, menu.application, menu.quit) },
    { name: "Ctrl+Q", act: (window) => pressKeys(window, "ctrl+q") },
    { name: "Close Window chosen in the menu", act: (window) => chooseMenuItem(window, menu.file, menu.closeWindow) },
    { name: "Ctrl+W", act: (window) => pressKeys(window, "ctrl+w") },
    { name: "Super+W", act: (window) => pressKeys(window, "super+w") },
  ];
  for (const { name, act } of endings) {
    test(`${name} ends the program with status 0`, async () => {
      const app = launch();
      try {
        const window = await findWindow(title);
        await menuReady();
        await act(window);
        const { code } = await endedWithin(app);
        assert.equal(code, 0);
      } finally {
        app.child.kill();
      }
    });
  }

  test("the window manager's close request ends the program with status 0", async () => {
    const manager = spawn("openbox", [], { stdio: "ignore" });
    const app = launch();
    try {
      const window = await findWindow(title);
      await framedByWindowManager(window);
      await pressKeys(window, "alt+F4");
      const { code } = await endedWithin(app);
      assert.equal(code, 0);
    } finally {
      // A program left running would take the next tests' launches.
      app.child.kill();
      manager.kill();
    }
  });
});
