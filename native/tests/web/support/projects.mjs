// Project files for the browser edition's tests, and what the native command
// line makes of them: the browser must give the same statuses and messages.
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { gzipSync } from "node:zlib";

import { repository } from "./browser.mjs";

// scripts/test-web.sh names the command line built on zlib's inflater, as
// the browser's engine is.
export const nativeCli =
  process.env.VTPROJ_NATIVE_CLI ?? path.join(repository, "build", "release", "vtproj-downgrade");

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

function damagedBody(text = project(44, "  <Data>" + "abcdefgh".repeat(4000) + "</Data>\n")) {
  const bytes = gzipSync(Buffer.from(text));
  // The first deflate block's header: type 3 does not exist.
  bytes[10] = 0xff;
  return bytes;
}

function checksumMismatch(text = project(44)) {
  const bytes = gzipSync(Buffer.from(text));
  bytes[bytes.length - 6] ^= 0xff;
  return bytes;
}

const MiB = 1024 * 1024;

// A version 44 project whose <Project start tag begins `offset` bytes into
// its text, after a comment that fills the space.
export function projectTagAt(offset) {
  const declaration = '<?xml version="1.0" encoding="UTF-8"?>\n';
  const fill = offset - declaration.length - "<!--".length - "-->\n".length;
  return declaration + "<!--" + "x".repeat(fill) + "-->\n" + project(44).slice(declaration.length);
}

// Where the <Project start tag may come: on both sides of the first piece
// of text the browser reads, and of the text held back before the version.
export const tagPositions = {
  "63 KiB": 63 * 1024,
  "64 KiB + 30 B": 64 * 1024 + 30,
  "1 MiB": MiB,
  "8 MiB - 1": 8 * MiB - 1,
  "8 MiB + 1": 8 * MiB + 1,
};

// The first and second half of a project's text, each its own member.
function inTwoMembers(text) {
  const half = Math.floor(text.length / 2);
  return Buffer.concat([gzipSync(text.slice(0, half)), gzipSync(text.slice(half))]);
}

// How a file's gzip members and the bytes after them may be laid out; each
// converts as the desktop converts it.
export const gzipLayouts = {
  "two members": () => inTwoMembers(largeProject(1)),
  "empty members around": () =>
    Buffer.concat([gzipSync(""), gzipSync(project(44)), gzipSync(""), gzipSync("")]),
  "trailing zeros": () => Buffer.concat([gzipSync(project(44)), Buffer.alloc(4096)]),
  "trailing junk": () => Buffer.concat([gzipSync(project(44)), Buffer.from("junk that is not a member")]),
  "trailing lone magic byte": () => Buffer.concat([gzipSync(project(44)), Buffer.from([0x1f])]),
  // The copy's last bytes are ones the rewriter holds back until the end.
  "text ending in part of a version attribute": () => gzipSync(project(44) + '<!-- Version="4'),
};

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
  // A member after the first is part of the file, and so are its faults.
  "damaged later member": ["later-damaged.vtproj", () => Buffer.concat([gzipSync(project(44)), damagedBody()])],
  "later member's checksum mismatch": [
    "later-checksum.vtproj",
    () => Buffer.concat([gzipSync(project(44)), checksumMismatch("<tail/>")]),
  ],
  "later member cut short": [
    "later-cut.vtproj",
    () => Buffer.concat([gzipSync(project(44)), gzipSync(largeProject(1)).subarray(0, 3000)]),
  ],
  "later member's header damaged": [
    "later-header.vtproj",
    () => Buffer.concat([gzipSync(project(44)), Buffer.from([0x1f, 0x8b, 0x07, 0, 0, 0, 0, 0, 0, 3])]),
  ],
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
