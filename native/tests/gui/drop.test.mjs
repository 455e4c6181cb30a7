// A real drag of files from another process onto the window.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { writeFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";

import { dragSourceBinary, findWindow, scratchDir, title, withPage, xdotool } from "./support/app.mjs";
import { holdDrag } from "./support/page.mjs";

test("files dragged from another program reach the page with their absolute paths", () =>
  withPage(async (session) => {
    const dir = scratchDir();
    // A quote and a space in a name must reach the page intact.
    const files = [path.join(dir, 'first "take".vtproj'), path.join(dir, "notes.txt")];
    for (const file of files) writeFileSync(file, "");
    await session.run("window.__drops = []; await appShell.onDragDrop((event) => window.__drops.push(event));");

    const helper = spawn(dragSourceBinary, files, { stdio: "ignore" });
    try {
      const source = await findWindow("drag-source");
      await xdotool("windowmove", "--sync", source, 900, 100);
      const app = await findWindow(title);
      await xdotool("windowmove", "--sync", app, 0, 0);
      const drag = await holdDrag({ x: 1000, y: 200 }, { x: 400, y: 300 });
      await drag.drop();
      await session.waitFor("window.__drops.some((event) => event.type === 'drop')");
    } finally {
      helper.kill();
    }

    const events = await session.execute("return window.__drops");
    const types = events.map((event) => event.type);
    assert.equal(types[0], "enter");
    assert.equal(types.at(-1), "drop");
    assert.ok(types.slice(1, -1).every((type) => type === "over"), types.join());
    assert.deepEqual(events[0].paths, files);
    assert.deepEqual(events.at(-1).paths, files);
    assert.equal(typeof events.at(-1).position.x, "number");
  }));
