// A deployment that lost a piece of the converter: every file of a batch
// ends with the catalogue's readable text (never a developer's message, and
// never an endless "Converting..."), and the batch goes on to its summary.
// Each case serves a copy of build/web with one file taken away, or with a
// worker's script made to run in a browser that lacks what it needs.
import assert from "node:assert/strict";
import { cpSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { describe, test } from "node:test";
import { gzipSync } from "node:zlib";

import { fill, readCatalogue } from "../gui/support/catalogue.mjs";
import {
  browserForTests,
  chooseFiles,
  click,
  closeNotifications,
  openPage,
  repository,
  waitForNotifications,
} from "./support/browser.mjs";
import { project, writeProject } from "./support/projects.mjs";

const catalogue = readCatalogue();

// A copy of build/web whose asset named `prefix`* is changed by `breakAsset`.
function brokenBuild(prefix, breakAsset) {
  const folder = mkdtempSync(path.join(os.tmpdir(), "vtproj-web-broken-"));
  cpSync(path.join(repository, "build", "web"), folder, { recursive: true });
  const assets = path.join(folder, "assets");
  const found = readdirSync(assets).filter((name) => name.startsWith(prefix));
  assert.equal(found.length, 1, `one asset named ${prefix}*`);
  breakAsset(path.join(assets, found[0]));
  return folder;
}

const remove = (file) => rmSync(file);
// A worker's script run in a browser that lacks what it needs.
const prepend = (prelude) => (file) => writeFileSync(file, prelude + readFileSync(file, "utf8"));

for (const [situation, prefix, breakAsset] of [
  ["the conversion worker's script is missing", "convert.worker-", remove],
  ["the engine's WebAssembly file is missing", "vtproj_engine-", remove],
  // What a server answers in place of a file it lost, with success.
  ["the engine's WebAssembly file is not WebAssembly", "vtproj_engine-", (file) => writeFileSync(file, "<html>Not Found</html>")],
  ["the deflate worker's script is missing", "deflate.worker-", remove],
  ["the deflater's WebAssembly file is missing", "vtproj_deflate-", remove],
  ["the deflate worker cannot run WebAssembly", "deflate.worker-", prepend("self.WebAssembly = undefined;\n")],
]) {
  describe(`when ${situation}`, () => {
    const web = browserForTests({ folder: () => brokenBuild(prefix, breakAsset) });

    test("each file of the batch ends with the catalogue's text and the batch ends with its summary", async () => {
      const { session } = web;
      await openPage(session, web.address, { fileSystemAccess: false });
      const folder = mkdtempSync(path.join(os.tmpdir(), "vtproj-web-broken-batch-"));
      const files = ["one.vtproj", "two.vtproj"].map((name) => writeProject(name, gzipSync(project(44)), folder));
      await click(session, "select-files");
      await chooseFiles(session, files);

      const shown = await waitForNotifications(session, 3);
      assert.deepEqual(shown, [
        {
          variant: "negative",
          text: fill(catalogue.ui.toast_files_processed_with_details, {
            total: 2,
            details: fill(catalogue.ui.toast_error_count_plural, { count: 2 }),
          }),
          action: null,
        },
        { variant: "negative", name: "one.vtproj", text: catalogue.web.converter_unavailable, action: null },
        { variant: "negative", name: "two.vtproj", text: catalogue.web.converter_unavailable, action: null },
      ]);
      await closeNotifications(session);
    });
  });
}
