// Revealing files: the file manager service on the session bus gets the
// files' URIs; with nothing able to show them, the call rejects with a text.
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { test } from "node:test";

import { fileManagerService, scratchDir, withPage } from "./support/app.mjs";

function startFileManager(record) {
  const service = spawn("/usr/bin/python3", [fileManagerService, record], { stdio: ["ignore", "pipe", "inherit"] });
  return new Promise((resolve, reject) => {
    service.stdout.once("data", () => resolve(service));
    service.once("exit", (code) => reject(new Error(`file manager service ended with ${code}`)));
  });
}

test("reveal hands the files to the file manager, and rejects when nothing can show them", () =>
  withPage(async (session) => {
    const dir = scratchDir();
    const files = [path.join(dir, "a_fixed.vtproj"), path.join(dir, "b #2_fixed.vtproj")];
    for (const file of files) writeFileSync(file, "");
    const record = path.join(dir, "calls.jsonl");

    const service = await startFileManager(record);
    try {
      assert.deepEqual(await session.run("return await appShell.reveal(args[0])", files), { value: null });
    } finally {
      service.kill();
      await new Promise((resolve) => service.once("exit", resolve));
    }
    const calls = readFileSync(record, "utf8").trim().split("\n").map((line) => JSON.parse(line));
    assert.deepEqual(calls, [files.map((file) => pathToFileURL(file).href)]);

    // No file manager on the bus and no default handler for folders here.
    const { error } = await session.run("return await appShell.reveal(args[0])", files);
    assert.match(error, /^Cannot show the files: /);
    assert.ok(existsSync(record));
  }));
