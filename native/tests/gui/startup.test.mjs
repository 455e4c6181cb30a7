// A catalogue that cannot be loaded is fatal.
import assert from "node:assert/strict";
import { copyFileSync } from "node:fs";
import path from "node:path";
import { test } from "node:test";

import { appBinary, launch, scratchDir } from "./support/app.mjs";

test("without its catalogue the program reports the setup failure and exits with 101", async () => {
  // A copy of the program with no resources folder beside it.
  const binary = path.join(scratchDir(), path.basename(appBinary));
  copyFileSync(appBinary, binary);
  const { code, stderr } = await launch({ binary }).ended;
  assert.equal(code, 101);
  assert.match(
    stderr,
    /^Failed to setup app: error encountered during setup hook: CRITICAL ERROR: Failed to read messages\.toml: .+$/m,
  );
});
