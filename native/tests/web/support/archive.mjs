// Reads a ZIP archive the page offered, with Python's zipfile (an
// independent reader): its entries' names and contents, in order.
import { execFileSync } from "node:child_process";

export function archiveEntries(bytes) {
  const listing = execFileSync(
    "python3",
    [
      "-c",
      `import base64, io, json, sys, zipfile
archive = zipfile.ZipFile(io.BytesIO(sys.stdin.buffer.read()))
bad = archive.testzip()
if bad: sys.exit(f"damaged entry: {bad}")
print(json.dumps([[info.filename, base64.b64encode(archive.read(info)).decode()] for info in archive.infolist()]))`,
    ],
    { input: bytes, maxBuffer: 1 << 30 },
  );
  return JSON.parse(listing).map(([name, content]) => [name, Buffer.from(content, "base64")]);
}
