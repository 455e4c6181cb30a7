// Builds of the browser edition side by side on the same generated project:
// a version 43 file, which is only read (inflated and checked; no copy), and
// a version 44 file, converted and downloaded. Made to compare how the input
// is read, e.g. the engine's own inflater against a former build that used
// the browser's DecompressionStream. Records medians, every run and the
// tab's peak memory in the "Browser edition: reading the input" section of
// bench/results.md.
//
//   node bench/web-read.mjs --generator G --out DIR --results FILE \
//     --web "engine (zlib)=build/web" --web "former=/tmp/old-web" --size 100 --rounds 5
import { existsSync, readFileSync, writeFileSync } from "node:fs";
import os from "node:os";
import { parseArgs } from "node:util";

import { serveWeb } from "../native/tests/web/support/browser.mjs";
import { convertInBrowser, generatedProject } from "./web-support.mjs";

const { values: options } = parseArgs({
  options: {
    generator: { type: "string" },
    out: { type: "string" },
    results: { type: "string" },
    web: { type: "string", multiple: true },
    size: { type: "string", default: "100" },
    rounds: { type: "string", default: "5" },
  },
});
const rounds = Number(options.rounds);
const size = Number(options.size);
const builds = options.web.map((entry) => {
  const at = entry.indexOf("=");
  return { label: entry.slice(0, at), folder: entry.slice(at + 1) };
});
const files = {
  "version 43 (read only)": generatedProject(options.generator, options.out, size, 43),
  "version 44 (converted)": generatedProject(options.generator, options.out, size, 44),
};

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const started = new Date();
const loadBefore = os.loadavg();
const runs = new Map();
for (const build of builds) build.server = await serveWeb({ folder: build.folder });
try {
  for (let round = 0; round < rounds; round++) {
    // Rotating order, so background load falls on every build alike.
    const order = builds.slice(round % builds.length).concat(builds.slice(0, round % builds.length));
    for (const [kind, file] of Object.entries(files)) {
      for (const build of order) {
        console.log(`round ${round + 1}: ${kind}, ${build.label}`);
        const run = await convertInBrowser(build.server, file, options.out);
        run.cleanUp();
        const key = `${kind}|${build.label}`;
        runs.set(key, [...(runs.get(key) ?? []), run]);
      }
    }
  }
} finally {
  for (const build of builds) await build.server.stop();
}
const loadAfter = os.loadavg();

const lines = [
  "## Browser edition: reading the input",
  "",
  "Produced by `bench/web-read.mjs` (see its header), builds of the browser edition side by side in headless Chromium.",
  "",
  `- Run: ${started.toISOString().slice(0, 16).replace("T", " ")} UTC, ${size} MB of XML, ${rounds} rounds, rotating order; medians reported.`,
  `- Load average (1/5/15 min) before: ${loadBefore.map((l) => l.toFixed(2)).join("/")}, after: ${loadAfter.map((l) => l.toFixed(2)).join("/")}.`,
  "- Wall time from the button press to the notice (and, for a converted file, to its downloaded copy); tab memory as in the section above (peak Pss).",
  "",
  "| file | build | median wall (s) | runs (s) | MB/s of text | peak tab memory (MiB) |",
  "|---|---|---:|---|---:|---:|",
];
for (const kind of Object.keys(files)) {
  for (const build of builds) {
    const measured = runs.get(`${kind}|${build.label}`);
    const walls = measured.map((r) => r.wall);
    lines.push(
      `| ${kind} | ${build.label} | ${median(walls).toFixed(2)} | ${walls.map((w) => w.toFixed(2)).join(", ")} | ` +
        `${(size / median(walls)).toFixed(0)} | ${Math.max(...measured.map((r) => r.memory)).toFixed(0)} |`,
    );
  }
}
const section = lines.join("\n") + "\n";
console.log(section);

const previous = existsSync(options.results) ? readFileSync(options.results, "utf8") : "";
const at = previous.indexOf("## Browser edition: reading the input");
const end = at >= 0 ? previous.indexOf("\n## ", at + 1) : -1;
const updated =
  at >= 0
    ? previous.slice(0, at) + section + (end >= 0 ? previous.slice(end + 1) : "")
    : previous.trimEnd() + "\n\n" + section;
writeFileSync(options.results, updated);
console.log(`wrote ${options.results}`);
