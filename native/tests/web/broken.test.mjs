// A deployment that lost a piece of the converter: every file of a batch
// ends with the catalogue's readable text (never a developer's message, and
// never an endless "Converting..."), and the batch goes on to its summary.
// Each case serves a copy of build/web with one file taken away, or with a
// worker's script made to run in a browser that lacks what it needs.
import assert from "node:assert/strict";
import { mkdtempSync, writeFileSync } from "node:fs";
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
  waitForNotifications,
} from "./support/browser.mjs";
import { changedBuild, prepend, remove } from "./support/builds.mjs";
import { project, writeProject } from "./support/projects.mjs";

const catalogue = readCatalogue();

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
    const web = browserForTests({ folder: () => changedBuild(prefix, breakAsset) });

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
