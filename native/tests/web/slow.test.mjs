// The converter on a slow network and a slow device: a deflate worker whose
// WebAssembly download stalls is replaced, a worker script that takes
// seconds to arrive still starts, and a file whose text takes longer than a
// minute to compress converts, since no wait is on a fixed clock while the
// workers keep answering. Each copy is the desktop's, byte for byte. The
// page is served without its service worker, so every file comes over the
// slow network (a first visit).
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { describe, test } from "node:test";
import { gzipSync } from "node:zlib";

import { fill, readCatalogue } from "../gui/support/catalogue.mjs";
import {
  browserForTests,
  chooseFiles,
  click,
  closeNotifications,
  downloaded,
  openPage,
  pressNotificationAction,
  waitForNotifications,
} from "./support/browser.mjs";
import { changedBuild, prepend } from "./support/builds.mjs";
import { largeProject, nativeResult, writeProject } from "./support/projects.mjs";
import { serveSlowly } from "./support/slowNetwork.mjs";

const catalogue = readCatalogue();

// A deflate worker that takes this long over each block, one after another,
// as on a device many times slower than this one.
const SLOW_BLOCK_MS = 700;

for (const [situation, rules, options] of [
  [
    "the first deflate worker's WebAssembly download stalls",
    [{ path: /\/vtproj_deflate-[^/]*\.wasm$/, answer: (count) => (count === 0 ? { stall: true } : null) }],
    { megabytes: 2 },
  ],
  [
    // Longer than three tries of a fixed few seconds, even where a browser
    // lets a try's download go on after its worker was ended and hands it
    // to the next try.
    "the deflate worker's script takes sixteen seconds to arrive",
    [{ path: /\/deflate\.worker-[^/]*\.js$/, answer: () => ({ seconds: 16 }) }],
    { megabytes: 2 },
  ],
  [
    "the copy's text takes longer than a minute to compress",
    [],
    {
      // About a hundred blocks of 512 KiB, from a file of a few dozen KiB.
      megabytes: 50,
      folder: () =>
        changedBuild(
          "deflate.worker-",
          prepend(
            `self.addEventListener("message", () => { const until = Date.now() + ${SLOW_BLOCK_MS}; while (Date.now() < until); });\n`,
          ),
        ),
    },
  ],
]) {
  describe(`when ${situation}`, () => {
    const web = browserForTests({ serve: () => serveSlowly(rules, { folder: options.folder?.() }) });

    test("the file converts into the desktop's copy", async () => {
      const { session } = web;
      await openPage(session, `${web.address}?deflate-workers=1`, { fileSystemAccess: false });
      const input = writeProject("Slow.vtproj", gzipSync(largeProject(options.megabytes)));
      const nativeCopy = readFileSync(nativeResult(input).output_path);
      await click(session, "select-files");
      await chooseFiles(session, [input]);

      const [shown] = await waitForNotifications(session, 1, { tries: 4000 });
      assert.deepEqual(shown, {
        variant: "positive",
        text: fill(catalogue.ui.toast_converted_as, { input: "Slow.vtproj", output: "Slow_fixed.vtproj" }),
        action: catalogue.web.button_download,
      });
      await pressNotificationAction(session);
      const copy = await downloaded(web, "Slow_fixed.vtproj");
      assert.ok(copy.equals(nativeCopy), "the copy is the desktop's, byte for byte");
      await closeNotifications(session);
    });
  });
}
