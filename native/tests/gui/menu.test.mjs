// The menu bar and its accelerators: events for the page, or the end of the
// program with status 0.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { describe, test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";

import { chooseMenuItem, findWindow, launch, menu, pressKeys, title, withPage, xdotool } from "./support/app.mjs";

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
      await xdotool("key", "Escape"); // the page may answer menu-open with a file dialog
      await sleep(300);
      await pressKeys(window, "ctrl+o");
      await session.waitFor("window.__menuEvents.length === 3");
      assert.deepEqual(await session.execute("return window.__menuEvents"), [
        { name: "menu-about", payload: null },
        { name: "menu-open", payload: null },
        { name: "menu-open", payload: null },
      ]);
    }));

  test("events chosen before anyone listens are not kept for a later listener; unlisten stops delivery", () =>
    withPage(async (session) => {
      const window = await findWindow(title);
      await chooseMenuItem(window, menu.application, menu.about);
      await session.run(`
        window.__late = [];
        window.__stop = await appShell.listen("menu-about", (payload) => window.__late.push(payload));`);
      await sleep(500);
      assert.deepEqual(await session.execute("return window.__late"), []);

      await chooseMenuItem(window, menu.application, menu.about);
      await session.waitFor("window.__late.length === 1");
      await session.execute("window.__stop();");
      await chooseMenuItem(window, menu.application, menu.about);
      await sleep(500);
      assert.equal(await session.execute("return window.__late.length"), 1);
    }));
});

// A click or key that arrives before a loaded machine has drawn the menu or
// installed its accelerators does nothing; such a try is repeated (after
// Escape closes a menu that opened late) rather than waited on for ever.
async function actUntilEnded(app, act) {
  for (let attempt = 0; attempt < 3; attempt++) {
    await act();
    const ended = await Promise.race([app.ended, sleep(5000).then(() => null)]);
    if (ended) return ended;
    await xdotool("key", "Escape");
  }
  app.child.kill();
  assert.fail("the program did not end");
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
      const window = await findWindow(title);
      await sleep(500); // the setup hook has installed the menu by the time the page shows
      const { code } = await actUntilEnded(app, () => act(window));
      assert.equal(code, 0);
    });
  }

  test("the window manager's close request ends the program with status 0", async () => {
    const manager = spawn("openbox", [], { stdio: "ignore" });
    try {
      await sleep(500);
      const app = launch();
      const window = await findWindow(title);
      await sleep(500);
      await pressKeys(window, "alt+F4");
      const { code } = await app.ended;
      assert.equal(code, 0);
    } finally {
      manager.kill();
    }
  });
});
