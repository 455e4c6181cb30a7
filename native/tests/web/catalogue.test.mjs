// The browser edition reads the catalogue when it is built: one the desktop
// program would refuse at start-up fails the build with the same text.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";

import { engine, repository } from "./support/browser.mjs";

// No browser takes part: scripts/test-web.sh runs these once, with Chromium.
const once = { skip: engine !== "chromium" && "browser-independent; run with chromium" };

function buildWith(catalogueText) {
  const scratch = mkdtempSync(path.join(os.tmpdir(), "vtproj-web-catalogue-"));
  const catalogue = path.join(scratch, "messages.toml");
  writeFileSync(catalogue, catalogueText);
  return spawnSync("npx", ["vite", "build", "--mode", "web", "--logLevel", "error"], {
    cwd: path.join(repository, "page"),
    env: {
      ...process.env,
      VTPROJ_CATALOGUE: catalogue,
      VTPROJ_WEB_OUT_DIR: path.join(scratch, "out"),
      VTPROJ_WEB_ENGINE_DIR: path.join(repository, "build", "web-engine"),
    },
    encoding: "utf8",
  });
}

const shipped = readFileSync(path.join(repository, "native", "resources", "messages.toml"), "utf8");

test("a catalogue without a page text fails the build with the desktop's start-up text", once, () => {
  const build = buildWith(shipped.replace(/^app_title = .*\n/m, ""));
  assert.notEqual(build.status, 0);
  assert.match(
    build.stderr + build.stdout,
    /CRITICAL ERROR: Failed to parse messages\.toml: missing key `app_title` in table `ui`\. Check TOML syntax\./,
  );
});

test("a catalogue without a text of its [web] table fails the build in the same words", once, () => {
  const build = buildWith(shipped.replace(/^fixed_download = .*\n/m, ""));
  assert.notEqual(build.status, 0);
  assert.match(
    build.stderr + build.stdout,
    /CRITICAL ERROR: Failed to parse messages\.toml: missing key `fixed_download` in table `web`\. Check TOML syntax\./,
  );
});
