// Quitting while a conversion runs: the program stops taking work, the
// conversion stops at its next piece of text, its temporary copy is removed,
// and only then does the process exit.
import assert from "node:assert/strict";
import { execFile as execFileCallback } from "node:child_process";
import { closeSync, existsSync, openSync, readdirSync, writeSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";
import { setTimeout as sleep } from "node:timers/promises";
import { promisify } from "node:util";
import { gzipSync } from "node:zlib";

import { findWindow, launch, pressKeys, scratchDir, title, xdotool } from "./support/app.mjs";

const execFile = promisify(execFileCallback);

async function until(condition, what) {
  for (let i = 0; i < 600; i++) {
    if (await condition()) return;
    await sleep(50);
  }
  throw new Error(`timed out waiting for ${what}`);
}

async function windowShown() {
  try {
    return (await xdotool("search", "--onlyvisible", "--name", `^${title}$`)) !== "";
  } catch {
    return false; // xdotool fails when nothing matches
  }
}

test("quitting mid-conversion removes the hidden temporary copy before the process exits", async () => {
  // A pipe as the input lets the test hold the conversion at a known point:
  // it has read the start of the text (the copy exists under its hidden
  // temporary name) and waits for more.
  const dir = scratchDir();
  const input = path.join(dir, "stream.vtproj");
  await execFile("mkfifo", [input]);
  const clips = `<Clip Name="clip" Start="0" Length="100"/>\n`.repeat(200000);
  const gzip = gzipSync(Buffer.from(`<?xml version="1.0" encoding="UTF-8"?>\n<Project Version="44">\n${clips}</Project>\n`), { level: 1 });
  // Read and write ends at once: opening a pipe read-write never waits.
  const writer = openSync(input, "r+");
  const half = Math.floor(gzip.length / 2);
  writeSync(writer, gzip, 0, half);

  // The unnamed-file path is taken away, as on FAT, NFS or SMB.
  const app = launch({ args: [input], env: { VTPROJ_TEST_HIDDEN_TEMPORARY_OUTPUT: "1" } });
  try {
    const window = await findWindow(title);
    const hidden = () => readdirSync(dir).filter((name) => name.startsWith("."));
    await until(() => hidden().length > 0, "the hidden temporary copy");

    await pressKeys(window, "ctrl+q");
    await until(async () => !(await windowShown()), "the window to go");
    // More text, though never its end: the conversion takes it, sees the
    // program quitting and stops. Without that, the process would wait for
    // the end of the text forever.
    writeSync(writer, gzip, half, gzip.length - half - 8);
    const { code, signal, stderr } = await app.ended;
    assert.equal(signal, null, stderr);
    assert.equal(code, 0, stderr);
    assert.deepEqual(hidden(), [], "a temporary copy was left behind");
    assert.ok(!existsSync(path.join(dir, "stream_fixed.vtproj")), "a copy was published while quitting");
  } finally {
    closeSync(writer);
    app.child.kill();
  }
});
