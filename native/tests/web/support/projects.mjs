// Project files for the browser edition's tests, and what the native command
// line makes of them: the browser must give the same statuses and messages.
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { gzipSync } from "node:zlib";

import { repository } from "./browser.mjs";

export const nativeCli = path.join(repository, "build", "release", "vtproj-downgrade");

export function project(version, body = "") {
  return (
    `<?xml version="1.0" encoding="UTF-8"?>\n<Project Version="${version}" Name="Test">\n` +
    `  <Settings MinimumVersion="44" Version="44"/>\n${body}</Project>\n`
  );
}

// Several MiB of realistic text, so a conversion takes long enough to be seen.
export function largeProject(megabytes) {
  const clip = '  <Clip Id="c" Start="0" Duration="1200" Source="media/shot.mov" Version="44"/>\n';
  return project(44, clip.repeat(Math.ceil((megabytes * 1024 * 1024) / clip.length)));
}

function damagedBody() {
  const bytes = gzipSync(Buffer.from(project(44, "  <Data>" + "abcdefgh".repeat(4000) + "</Data>\n")));
  // The first deflate block's header: type 3 does not exist.
  bytes[10] = 0xff;
  return bytes;
}

function checksumMismatch() {
  const bytes = gzipSync(Buffer.from(project(44)));
  bytes[bytes.length - 6] ^= 0xff;
  return bytes;
}

// One file for each refusal the browser must report as the desktop does.
export const refusals = {
  "already 43": ["older.vtproj", () => gzipSync(Buffer.from(project(43)))],
  "newer version": ["newer.vtproj", () => gzipSync(Buffer.from(project(45)))],
  "mask marker": ["masked.vtproj", () => gzipSync(Buffer.from(project(44, "  <!-- KQ.ORVT KQMask2 -->\n")))],
  "damaged gzip header": ["plain.vtproj", () => Buffer.from(project(44))],
  "damaged body": ["damaged.vtproj", damagedBody],
  "checksum mismatch": ["checksum.vtproj", checksumMismatch],
  "truncated": ["truncated.vtproj", () => gzipSync(Buffer.from(largeProject(1))).subarray(0, 2000)],
  "not UTF-8": ["latin1.vtproj", () => gzipSync(Buffer.concat([Buffer.from(project(44)), Buffer.from([0xff, 0xfe])]))],
  "XML fault": ["broken.vtproj", () => gzipSync(Buffer.from('<?xml version="1.0"?>\n<a></b><Project Version="44"/>'))],
  "wrong extension": ["notes.vtproj.bak", () => gzipSync(Buffer.from(project(44)))],
};

// Writes `bytes` as `name` into a new folder; returns its path.
export function writeProject(name, bytes, folder = mkdtempSync(path.join(os.tmpdir(), "vtproj-web-"))) {
  mkdirSync(folder, { recursive: true });
  const file = path.join(folder, name);
  writeFileSync(file, bytes);
  return file;
}

// What the native command line answers for the file (converted in a copy of
// it in a folder of its own, so nothing is left beside the original).
export function nativeResult(file) {
  const copy = writeProject(path.basename(file), readFileSync(file));
  let output;
  try {
    output = execFileSync(nativeCli, ["--json", copy], { encoding: "utf8" });
  } catch (error) {
    output = error.stdout;
  }
  return { ...JSON.parse(output.trim()), folder: path.dirname(copy) };
}
