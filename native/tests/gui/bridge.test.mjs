// The window and the page's commands, through the real bridge.
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import { findWindow, geometry, openSharedPage, scratchDir, title, writeProject } from "./support/app.mjs";
import { readCatalogue } from "./support/page.mjs";

describe("window and page commands", () => {
  let finish;
  let session;
  before(async () => {
    ({ session, end: finish } = await openSharedPage());
  });
  after(() => finish?.());

  test("the window opens with the product's title at 800 by 600", async () => {
    const window = await findWindow(title);
    const { width, height } = await geometry(window);
    assert.deepEqual({ width, height }, { width: 800, height: 600 });
    assert.equal(await session.execute("return location.href"), "app://localhost/index.html");
  });

  test("get_ui_messages answers with the catalogue's page texts, in its order", async () => {
    // As entries, built in the page: WebDriver does not keep an object's key order.
    const { value } = await session.run("return Object.entries(await appShell.invoke('get_ui_messages'))");
    assert.deepEqual(value, Object.entries(readCatalogue().ui));
  });

  test("process_vtproj_file converts a project and reports failures as results", async () => {
    const dir = scratchDir();
    const project = writeProject(dir, "edit.vtproj");
    const converted = await session.run("return await appShell.invoke('process_vtproj_file', {filePath: args[0]})", project);
    assert.equal(converted.value.status, "fixed");
    assert.equal(converted.value.output_path, path.join(dir, "edit_fixed.vtproj"));
    assert.ok(existsSync(converted.value.output_path));

    const missing = await session.run(
      "return await appShell.invoke('process_vtproj_file', {filePath: args[0]})",
      path.join(dir, "absent.vtproj"),
    );
    assert.equal(missing.value.status, "error");
  });

  test("arguments that do not fit reject the call with a text", async () => {
    const { error } = await session.run("return await appShell.invoke('process_vtproj_file', {path: '/x.vtproj'})");
    assert.match(error, /filePath/);
  });

  test("names that differ from a command only in letter case are rejected and start nothing", async () => {
    const dir = scratchDir();
    const project = writeProject(dir, "case.vtproj");
    for (const name of ["Process_vtproj_file", "PROCESS_VTPROJ_FILE", "process_vtproj_file ", "get_UI_messages"]) {
      const { error } = await session.run("return await appShell.invoke(args[0], {filePath: args[1]})", name, project);
      assert.equal(error, `command ${name} not found`, name);
    }
    assert.ok(!existsSync(path.join(dir, "case_fixed.vtproj")), "a rejected call converted the file");
  });

  test("two conversions in flight each reply when they end", async () => {
    const dir = scratchDir();
    const large = writeProject(dir, "large.vtproj", { clips: 600000 });
    const small = writeProject(dir, "small.vtproj");
    const { value } = await session.run(`
      const finished = [];
      const call = (file) => appShell.invoke('process_vtproj_file', {filePath: file})
        .then((reply) => { finished.push(file); return reply; });
      const replies = await Promise.all([call(args[0]), call(args[1])]);
      return { finished, replies };`, large, small);
    // The small file, sent second, is done while the large one still runs.
    assert.deepEqual(value.finished, [small, large]);
    assert.equal(value.replies[0].output_path, path.join(dir, "large_fixed.vtproj"));
    assert.equal(value.replies[1].output_path, path.join(dir, "small_fixed.vtproj"));
  });

  test("a reloaded page announces itself again and its calls are answered", async () => {
    await session.execute("window.__before = true;");
    await session.request("POST", "/refresh", {});
    await session.waitFor("window.appShell && !window.__before && document.readyState === 'complete'");
    const { value } = await session.run("return await appShell.invoke('get_ui_messages')");
    assert.equal(value.app_title, title);
  });
});
