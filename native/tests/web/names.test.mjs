// The names browser copies are saved under: a name at the 255-byte limit is
// cut before "_fixed", never back to the input's own name, and "Download
// All" keeps each copy in its folder relative to what was dropped, with
// equal names in one folder numbered, so the archive unpacked over the
// inputs' folder adds copies and replaces nothing.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { describe, test } from "node:test";
import { gunzipSync, gzipSync } from "node:zlib";

import { fill, readCatalogue } from "../gui/support/catalogue.mjs";
import {
  browserForTests,
  chooseFiles,
  click,
  closeNotifications,
  downloaded,
  forgetDownloads,
  openPage,
  pressNotificationAction,
  waitForNotifications,
} from "./support/browser.mjs";
import { archiveEntries } from "./support/archive.mjs";
import { nativeResult, project, writeProject } from "./support/projects.mjs";

const catalogue = readCatalogue();
const web = browserForTests();
const bytes = (text) => Buffer.byteLength(text);

// Every file below `folder`, as relative paths with their contents.
function tree(folder, prefix = "") {
  return readdirSync(path.join(folder, prefix), { withFileTypes: true }).flatMap((entry) => {
    const relative = path.join(prefix, entry.name);
    return entry.isDirectory() ? tree(folder, relative) : [[relative, readFileSync(path.join(folder, relative))]];
  });
}

// Drops files onto the page as a browser delivers a dropped folder's files:
// each with its path relative to what was dropped.
async function dropWithPaths(session, files) {
  await session.execute(
    `const transfer = new DataTransfer();
     for (const [relative, content] of arguments[0]) {
       const file = new File([Uint8Array.from(content)], relative.split("/").pop());
       Object.defineProperty(file, "webkitRelativePath", { value: relative });
       transfer.items.add(file);
     }
     document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: transfer, bubbles: true, cancelable: true }));`,
    files.map(([relative, content]) => [relative, [...content]]),
  );
}

describe("the names of copies saved from the browser", () => {
  test("an input name of 255 bytes gives a copy name cut before \"_fixed\" to what every browser downloads, saved as offered", async () => {
    const { session } = web;
    await openPage(session, web.address, { fileSystemAccess: false });
    const name = `${"Long take ".repeat(24)}${"x".repeat(8)}.vtproj`;
    assert.equal(bytes(name), 255);
    const input = writeProject(name, gzipSync(project(44)));
    await click(session, "select-files");
    await chooseFiles(session, [input]);
    const [shown] = await waitForNotifications(session, 1);
    forgetDownloads(web);
    await pressNotificationAction(session);

    // Chromium saves nothing for a name beyond 244 bytes, Firefox cuts one beyond 250.
    const offered = `${name.slice(0, 244 - bytes("_fixed.vtproj"))}_fixed.vtproj`;
    assert.equal(bytes(offered), 244);
    assert.equal(shown.text, fill(catalogue.ui.toast_converted_as, { input: name, output: offered }));
    const copy = await downloaded(web, offered);
    // The command line cannot write a copy of that name; its copy of the same bytes under a short one serves.
    const native = nativeResult(writeProject("short.vtproj", readFileSync(input)));
    assert.ok(copy.equals(readFileSync(native.output_path)), "the copy is the desktop's, byte for byte");
    await closeNotifications(session);
  });

  test("Download All keeps each copy's folder, numbers equal names, and unpacked over the inputs replaces nothing", async () => {
    const { session } = web;
    await openPage(session, web.address, { fileSystemAccess: false });
    const long = `${"y".repeat(248)}.vtproj`;
    const dropped = [
      ["Season/Scene 1.vtproj", gzipSync(project(44, '  <Take Number="1"/>\n'))],
      ["Season/Extras/Scene 1.vtproj", gzipSync(project(44, '  <Take Number="2"/>\n'))],
      ["Season/Extras/Ep2.vtproj", gzipSync(project(44, '  <Take Number="3"/>\n'))],
      // Equal once made safe, in one folder.
      ["Season/a:b.vtproj", gzipSync(project(44, '  <Take Number="4"/>\n'))],
      ["Season/a_b.vtproj", gzipSync(project(44, '  <Take Number="5"/>\n'))],
      // At the limit, twice in one folder: numbered within it.
      [`Season/Long/${long}`, gzipSync(project(44, '  <Take Number="6"/>\n'))],
      [`Season/Long/${long.toUpperCase().replace(".VTPROJ", ".vtproj")}`, gzipSync(project(44, '  <Take Number="7"/>\n'))],
    ];
    await dropWithPaths(session, dropped);
    const [summary] = await waitForNotifications(session, 1);
    assert.equal(summary.action, catalogue.web.button_download_all);
    forgetDownloads(web);
    await pressNotificationAction(session);
    const entries = archiveEntries(await downloaded(web, catalogue.web.download_all_name));

    assert.deepEqual(
      entries.map(([name]) => name),
      [
        "Season/Scene 1_fixed.vtproj",
        "Season/Extras/Scene 1_fixed.vtproj",
        "Season/Extras/Ep2_fixed.vtproj",
        "Season/a_b_fixed.vtproj",
        "Season/a_b_fixed (2).vtproj",
        `Season/Long/${"y".repeat(242)}_fixed.vtproj`,
        `Season/Long/${"Y".repeat(238)}_fixed (2).vtproj`,
      ],
    );
    for (const [name] of entries) {
      for (const part of name.split("/")) assert.ok(bytes(part) <= 255, `${part} is ${bytes(part)} bytes`);
    }
    // Each copy is its own input's, converted.
    entries.forEach(([, copy], index) => {
      assert.match(gunzipSync(copy).toString(), new RegExp(`<Take Number="${index + 1}"/>`));
      assert.match(gunzipSync(copy).toString(), /<Project Version="43"/);
    });

    // The user unpacks the archive over the folder they dropped, replacing
    // whatever unzip meets: every input is still there, unchanged.
    const place = mkdtempSync(path.join(os.tmpdir(), "vtproj-web-unpack-"));
    for (const [relative, content] of dropped) {
      mkdirSync(path.dirname(path.join(place, relative)), { recursive: true });
      writeFileSync(path.join(place, relative), content);
    }
    const archive = path.join(place, "copies.zip");
    writeFileSync(archive, await downloaded(web, catalogue.web.download_all_name));
    execFileSync("unzip", ["-o", "-q", archive, "-d", place]);
    const after = Object.fromEntries(tree(place));
    for (const [relative, content] of dropped) assert.ok(after[relative]?.equals(content), `${relative} was replaced`);
    assert.equal(Object.keys(after).length, dropped.length + entries.length + 1);
    await closeNotifications(session);
  });
});
