// A deployment that lost a piece of the converter: every file of a batch
// ends with the catalogue's readable text (never a developer's message, and
// never an endless "Converting..."), and the batch goes on to its summary.
// Each case serves a copy of build/web with one file taken away.
import assert from "node:assert/strict";
import { cpSync, mkdtempSync, readdirSync, rmSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { describe, test } from "node:test";
import { gzipSync } from "node:zlib";

import { readCatalogue } from "../gui/support/catalogue.mjs";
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
const fill = (template, values) =>
  Object.entries(values).reduce((text, [name, value]) => text.replace(`{${name}}`, String(value)), template);

// A copy of build/web without the asset whose name starts with `prefix`.
function buildWithout(prefix) {
  const folder = mkdtempSync(path.join(os.tmpdir(), "vtproj-web-broken-"));
  cpSync(path.join(repository, "build", "web"), folder, { recursive: true });
  const assets = path.join(folder, "assets");
  const missing = readdirSync(assets).filter((name) => name.startsWith(prefix));
  assert.equal(missing.length, 1, `one asset named ${prefix}*`);
  rmSync(path.join(assets, missing[0]));
  return folder;
}

for (const [situation, prefix] of [
  ["the conversion worker's script is missing", "convert.worker-"],
  ["the engine's WebAssembly file is missing", "vtproj_engine-"],
]) {
  describe(`when ${situation}`, () => {
    const web = browserForTests({ folder: () => buildWithout(prefix) });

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
        { variant: "negative", text: catalogue.web.converter_unavailable, action: null },
        { variant: "negative", text: catalogue.web.converter_unavailable, action: null },
      ]);
      await closeNotifications(session);
    });
  });
}
