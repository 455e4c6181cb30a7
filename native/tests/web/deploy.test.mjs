// A browser edition deployed with its engine broken: each file still ends,
// as a failure the page can word for the user, and the next file is tried;
// nothing hangs and no runtime's own message reaches the page.
import assert from "node:assert/strict";
import { cpSync, mkdtempSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, describe, test } from "node:test";
import { gzipSync } from "node:zlib";

import {
  browserForTests,
  chooseFiles,
  click,
  closeNotifications,
  openPage,
  repository,
  serveWeb,
  waitForNotifications,
} from "./support/browser.mjs";
import { project, writeProject } from "./support/projects.mjs";

const web = browserForTests();
const servers = [];
after(async () => {
  for (const server of servers) await server.stop();
});

// build/web copied into a folder of its own, with the asset whose name
// starts with `prefix` and ends with `extension` changed by `breakAsset`.
function brokenDeploy({ prefix, extension, breakAsset }) {
  const folder = mkdtempSync(path.join(os.tmpdir(), "vtproj-web-broken-"));
  cpSync(path.join(repository, "build", "web"), folder, { recursive: true });
  const assets = path.join(folder, "assets");
  const asset = readdirSync(assets).find((name) => name.startsWith(prefix) && name.endsWith(extension));
  breakAsset(path.join(assets, asset));
  return folder;
}

const engine = { prefix: "vtproj_engine", extension: ".wasm" };
const brokenDeploys = {
  "the engine's .wasm is missing": { ...engine, breakAsset: (file) => rmSync(file) },
  "the engine's .wasm is not WebAssembly": { ...engine, breakAsset: (file) => writeFileSync(file, "<html>Not Found</html>") },
  "the compressing worker's script is missing": {
    prefix: "deflate.worker",
    extension: ".js",
    breakAsset: (file) => rmSync(file),
  },
};

describe("an engine that cannot load or run ends each file as a failure", () => {
  for (const [situation, deploy] of Object.entries(brokenDeploys)) {
    test(situation, async () => {
      const server = await serveWeb({ folder: brokenDeploy(deploy) });
      servers.push(server);
      const { session } = web;
      await openPage(session, server.address, { fileSystemAccess: false });
      const folder = mkdtempSync(path.join(os.tmpdir(), "vtproj-web-"));
      const inputs = ["a.vtproj", "b.vtproj"].map((name) => writeProject(name, gzipSync(project(44)), folder));
      await click(session, "select-files");
      await chooseFiles(session, inputs);
      // The batch's summary, then one notice for each file that failed.
      const shown = await waitForNotifications(session, 3);
      assert.deepEqual(
        shown.map((notice) => notice.variant),
        ["negative", "negative", "negative"],
      );
      for (const notice of shown) {
        assert.doesNotMatch(notice.text, /abort|RuntimeError|CompileError|wasm|fetch/i);
      }
      await closeNotifications(session);
    });
  }
});
