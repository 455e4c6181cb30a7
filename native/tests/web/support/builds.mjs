// Copies of build/web with one asset changed, for the tests of what the page
// does when a piece of the converter is missing, broken or slow.
import assert from "node:assert/strict";
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";

import { repository } from "./browser.mjs";

// A copy of build/web whose asset named `prefix`* is changed by `change`.
export function changedBuild(prefix, change) {
  const folder = mkdtempSync(path.join(os.tmpdir(), "vtproj-web-changed-"));
  cpSync(path.join(repository, "build", "web"), folder, { recursive: true });
  const assets = path.join(folder, "assets");
  const found = readdirSync(assets).filter((name) => name.startsWith(prefix));
  assert.equal(found.length, 1, `one asset named ${prefix}*`);
  change(path.join(assets, found[0]));
  return folder;
}

export const remove = (file) => rmSync(file);

// A worker's script that runs `prelude` first (a browser that lacks what
// the script needs, or a slow device).
export const prepend = (prelude) => (file) => writeFileSync(file, prelude + readFileSync(file, "utf8"));
