// Quitting while a conversion runs: the program asks first ("Stop
// converting?", Keep Converting by default), and once told to stop it stops
// taking work and gives up its name, the conversion stops at its next piece
// of text (or wakes from its wait on a silent pipe), its temporary copy is
// removed, and only then does the process exit; a launch in the meantime
// opens its own window.
import assert from "node:assert/strict";
import { execFile as execFileCallback } from "node:child_process";
import { closeSync, existsSync, openSync, readdirSync, writeSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { promisify } from "node:util";
import { gzipSync } from "node:zlib";

import {
  answerQuitQuestion, findWindow, launch, nameOwned, pressKeys, quitOnceWritten, scratchDir, title, windowShown, writeProject,
} from "./support/app.mjs";

const execFile = promisify(execFileCallback);

async function until(condition, what) {
  for (let i = 0; i < 600; i++) {
    if (await condition()) return;
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}`);
}

// A pipe as the input lets the test hold the conversion at a known point: it
// has read the start of the text (the copy exists under its hidden temporary
// name) and waits for more from a writer that stays connected and silent.
// Returns the writer's descriptor and the program.
async function launchHeldBySilentPipe(dir) {
  const input = path.join(dir, "stream.vtproj");
  await execFile("mkfifo", [input]);
  const clips = `<Clip Name="clip" Start="0" Length="100"/>\n`.repeat(200000);
  const gzip = gzipSync(Buffer.from(`<?xml version="1.0" encoding="UTF-8"?>\n<Project Version="44">\n${clips}</Project>\n`), { level: 1 });
  // Read and write ends at once: opening a pipe read-write never waits.
  const writer = openSync(input, "r+");
  writeSync(writer, gzip, 0, Math.floor(gzip.length / 2));
  // The unnamed-file path is taken away, as on FAT, NFS or SMB.
  const app = launch({ args: [input], env: { VTPROJ_TEST_HIDDEN_TEMPORARY_OUTPUT: "1" } });
  return { writer, app };
}

const hiddenFiles = (dir) => readdirSync(dir).filter((name) => name.startsWith("."));

test("quitting while a pipe's writer is silent ends the program and removes the hidden temporary copy", async () => {
  const dir = scratchDir();
  const { writer, app } = await launchHeldBySilentPipe(dir);
  try {
    const window = await findWindow(title);
    await until(() => hiddenFiles(dir).length > 0, "the hidden temporary copy");

    // Asked first; the default keeps the batch going.
    await pressKeys(window, "ctrl+q");
    await answerQuitQuestion("keep");
    assert.equal(await findWindow(title), window);
    assert.equal(hiddenFiles(dir).length, 1, "the conversion goes on");

    // Closing the window asks the same; Stop quits.
    await pressKeys(window, "ctrl+w");
    await answerQuitQuestion("stop");
    // Nothing more is written: the wait on the pipe wakes on the quit, and
    // the program ends on its own.
    const { code, signal, stderr } = await app.ended;
    assert.equal(signal, null, stderr);
    assert.equal(code, 0, stderr);
    assert.deepEqual(hiddenFiles(dir), [], "a temporary copy was left behind");
    assert.ok(!existsSync(path.join(dir, "stream_fixed.vtproj")), "a copy was published while quitting");
  } finally {
    closeSync(writer);
    app.child.kill();
  }
});

test("a launch while the window quits opens a window of its own and converts its file", async () => {
  const dir = scratchDir();
  const { writer, app } = await launchHeldBySilentPipe(dir);
  let second;
  try {
    const window = await findWindow(title);
    await until(() => hiddenFiles(dir).length > 0, "the hidden temporary copy");

    await pressKeys(window, "ctrl+q");
    await answerQuitQuestion("stop");
    await until(async () => !(await windowShown(title)), "the window to go");
    // The quitting program let go of its name before its window went, so
    // the launch cannot hand its file to a program that takes no new work.
    assert.equal(await nameOwned(), false, "the quitting program still holds its name");
    const input = writeProject(dir, "late.vtproj");
    second = launch({ args: [input] });
    await until(() => existsSync(path.join(dir, "late_fixed.vtproj")), "the launch's copy");
    const { code, stderr } = await app.ended;
    assert.equal(code, 0, stderr);
    assert.equal((await quitOnceWritten(await findWindow(title), "ctrl+q", second)).code, 0);
  } finally {
    closeSync(writer);
    app.child.kill();
    second?.child.kill();
  }
});
