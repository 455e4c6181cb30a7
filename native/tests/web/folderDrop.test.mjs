// A folder dropped on the page is looked through as the command line's -r
// looks through one: its project files converted in the walk's order, the
// "_fixed" copies already there and other files left out, and "Download
// All" keeps each copy in its folder relative to what was dropped; a folder
// with nothing to convert gets one notice naming it. Only Chromium can drop
// a folder under automation (its DevTools protocol drags real paths); the
// other engines' drivers drop no files at all.
import assert from "node:assert/strict";
import { cpSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { execFileSync } from "node:child_process";
import os from "node:os";
import path from "node:path";
import { describe, test } from "node:test";
import { gunzipSync, gzipSync } from "node:zlib";

import { fill, readCatalogue } from "../gui/support/catalogue.mjs";
import {
  browserForTests,
  closeNotifications,
  downloaded,
  engine,
  forgetDownloads,
  openPage,
  pressNotificationAction,
  saveScreenshot,
  waitForNotifications,
} from "./support/browser.mjs";
import { archiveEntries } from "./support/archive.mjs";
import { nativeCli, project } from "./support/projects.mjs";

const catalogue = readCatalogue();
const onlyChromium = engine !== "chromium" && "no way to drop a folder in this engine under automation";
const web = browserForTests();

// Season/ holds projects two levels deep, a copy already made, a file of
// another kind and a folder with nothing to convert; Empty/ holds nothing.
function makeTree() {
  const place = mkdtempSync(path.join(os.tmpdir(), "vtproj-web-folder-"));
  const files = {
    "Season/Ep1.vtproj": gzipSync(project(44, '  <Take Number="1"/>\n')),
    // A copy made before (converted, it would be "Gone_fixed_fixed").
    "Season/Gone_fixed.vtproj": gzipSync(project(44)),
    "Season/notes.txt": Buffer.from("not a project"),
    "Season/Extras/Ep2.vtproj": gzipSync(project(44, '  <Take Number="2"/>\n')),
    "Season/Extras/Old.vtproj": gzipSync(project(43)),
    "Season/Extras/Deeper/Scene 1.vtproj": gzipSync(project(44, '  <Take Number="3"/>\n')),
    "Season/Stills/still.png": Buffer.from("png"),
  };
  for (const [relative, bytes] of Object.entries(files)) {
    mkdirSync(path.dirname(path.join(place, relative)), { recursive: true });
    writeFileSync(path.join(place, relative), bytes);
  }
  mkdirSync(path.join(place, "Empty"));
  return place;
}

// What `vtproj-downgrade -r` makes of the same folder (in a copy of it):
// each copy's path relative to the folder's parent, and its bytes, in order.
function commandLineCopies(place) {
  const copy = mkdtempSync(path.join(os.tmpdir(), "vtproj-web-folder-cli-"));
  cpSync(path.join(place, "Season"), path.join(copy, "Season"), { recursive: true });
  const output = execFileSync(nativeCli, ["--json", "-r", "Season"], { cwd: copy, encoding: "utf8" });
  return output
    .trim()
    .split("\n")
    .map((line) => JSON.parse(line))
    .filter((record) => record.status === "fixed")
    .map((record) => [record.output_path, readFileSync(path.join(copy, record.output_path))]);
}

describe("a folder dropped on the page", () => {
  test("converts its projects as -r does, keeps their folders in Download All, and names a folder with none", { skip: onlyChromium }, async () => {
    const { session } = web;
    await openPage(session, web.address, { fileSystemAccess: false });
    const place = makeTree();
    await session.dropPaths([path.join(place, "Season"), path.join(place, "Empty")]);

    const shown = await waitForNotifications(session, 2);
    assert.deepEqual(shown, [
      { variant: "negative", name: "Empty", text: catalogue.ui.toast_folder_without_projects, action: null },
      {
        variant: "positive",
        text: fill(catalogue.ui.toast_files_processed_with_details, {
          total: 4,
          details: [
            fill(catalogue.ui.toast_fixed_count, { count: 3 }),
            fill(catalogue.ui.toast_did_not_need_fixing_count, { count: 1 }),
          ].join(", "),
        }),
        action: catalogue.web.button_download_all,
      },
    ]);
    await saveScreenshot(session, "folder-results");
    forgetDownloads(web);
    await pressNotificationAction(session, 1);
    const entries = archiveEntries(await downloaded(web, catalogue.web.download_all_name));

    assert.deepEqual(
      entries.map(([name]) => name),
      ["Season/Ep1_fixed.vtproj", "Season/Extras/Deeper/Scene 1_fixed.vtproj", "Season/Extras/Ep2_fixed.vtproj"],
    );
    // The same files as the command line's walk finds, converted to the same bytes.
    assert.deepEqual(entries, commandLineCopies(place));
    entries.forEach(([, copy], index) => {
      assert.match(gunzipSync(copy).toString(), new RegExp(`<Take Number="${[1, 3, 2][index]}"/>`));
    });
    await closeNotifications(session);
  });

  test("looked through only to its depth bound, says so under its name, and converts what lies within", { skip: onlyChromium }, async () => {
    const { session } = web;
    await openPage(session, web.address, { fileSystemAccess: false });
    const place = mkdtempSync(path.join(os.tmpdir(), "vtproj-web-deep-"));
    const bottom = path.join(place, "Deep", ...Array(33).fill("d"));
    mkdirSync(bottom, { recursive: true });
    writeFileSync(path.join(place, "Deep", "Top.vtproj"), gzipSync(project(44)));
    writeFileSync(path.join(bottom, "Bottom.vtproj"), gzipSync(project(44)));
    await session.dropPaths([path.join(place, "Deep")]);

    const shown = await waitForNotifications(session, 2);
    assert.deepEqual(shown, [
      { variant: "info", name: "Deep", text: fill(catalogue.ui.toast_folder_bounded, { entries: 100000, depth: 32 }), action: null },
      {
        variant: "positive",
        text: fill(catalogue.ui.toast_converted_as, { input: "Top.vtproj", output: "Top_fixed.vtproj" }),
        action: catalogue.web.button_download,
      },
    ]);
    await closeNotifications(session);
  });
});
