// The browser edition side by side with the command line: the same
// generated projects converted in headless Chromium (through the page's
// select button, the copy downloaded) with 1, 2 and all deflate workers,
// by `vtproj-downgrade` with one thread and with its default, and by
// `gzip -dc | sed | gzip -6`; with --previous-web, a previous build of the
// edition (and with --previous-tool its command line) beside this one.
// Rounds alternate the contenders. Records wall time, CPU seconds, peak
// memory and the load average in the "Browser edition" section of
// bench/results.md, and checks the targets.
//
//   node bench/web.mjs --tool PATH --generator PATH --out DIR --results FILE \
//     --sizes "100 500" --rounds 3 [--previous-web DIR --previous-tool PATH \
//     --previous-name NAME] [--settle-seconds N]
import { spawnSync } from "node:child_process";
import { existsSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { parseArgs } from "node:util";

import { serveWeb } from "../native/tests/web/support/browser.mjs";
import { convertInBrowser, generatedProject } from "./web-support.mjs";

const { values: options } = parseArgs({
  options: {
    tool: { type: "string" },
    generator: { type: "string" },
    out: { type: "string" },
    results: { type: "string" },
    sizes: { type: "string", default: "100 500" },
    rounds: { type: "string", default: "3" },
    "previous-web": { type: "string" },
    "previous-tool": { type: "string" },
    "previous-name": { type: "string", default: "previous build" },
    // How long each run may wait for the load to settle (on a machine that
    // others share it never does).
    "settle-seconds": { type: "string", default: "60" },
  },
});
const rounds = Number(options.rounds);
const sizes = options.sizes.split(/\s+/).filter(Boolean).map(Number);
const cores = os.availableParallelism();
// The page's own choice: one deflate worker per core, at most eight.
const allWorkers = Math.min(cores, 8);
const workerCounts = [...new Set([1, 2, allWorkers])];
// Above this, figures are indications, not results (the machine is shared).
const QUIET_LOAD = 2;
// Each run starts once the 1-minute load average, raised by the run before
// it (which keeps both cores busy), has fallen below this, or after a minute.
const SETTLED_LOAD = 1.5;

async function settle() {
  for (let waited = 0; waited < Number(options["settle-seconds"]) && os.loadavg()[0] >= SETTLED_LOAD; waited++) {
    await new Promise((resolve) => setTimeout(resolve, 1000));
  }
  return os.loadavg()[0];
}

const project = (size) => generatedProject(options.generator, options.out, size, 44);

// Wall seconds, CPU seconds and peak resident MiB of a command (GNU time).
function timed(command) {
  const report = path.join(options.out, "time.txt");
  spawnSync("/usr/bin/time", ["-f", "%e %U %S %M", "-o", report, "bash", "-c", command], { stdio: "ignore" });
  const [wall, user, system, rss] = readFileSync(report, "utf8").trim().split(/\s+/).slice(-4).map(Number);
  return { wall, cpu: user + system, memory: rss / 1024 };
}

async function inBrowser(server, source, nativeCopy, deflateWorkers, compare = true) {
  const run = await convertInBrowser(server, source, options.out, { deflateWorkers });
  if (run.variant !== "positive") throw new Error("the file was not converted");
  const same = !compare || readFileSync(run.copy).equals(readFileSync(nativeCopy));
  run.cleanUp();
  return { ...run, same };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const browserName = (workers, build = "") =>
  `${build}browser edition, ${workers} deflate worker${workers > 1 ? "s" : ""}${workers === allWorkers ? " (the page's default here)" : ""}`;
const previousName = options["previous-name"];
const previousBrowser = (workers) => browserName(workers, `${previousName}: `);
const NATIVE_1 = "vtproj-downgrade --threads 1";
const NATIVE_ALL = `vtproj-downgrade (default: ${cores} threads)`;
const NATIVE_PREVIOUS = `${previousName}: vtproj-downgrade (default)`;
const GZIP = "gzip pipeline (gzip -dc, sed, gzip -6)";
const SED = `sed 's/Version="44"/Version="43"/g'`;

const server = await serveWeb();
const previousServer = options["previous-web"] ? await serveWeb({ folder: options["previous-web"] }) : null;
const started = new Date();
// The load average as each run starts: other work on the machine.
const loads = [];
const sections = [];
const summary = {};
try {
  for (const size of sizes) {
    const source = project(size);
    const fixed = source.replace(/\.vtproj$/, "_fixed.vtproj");
    // The desktop's copy, made afresh by this build, to compare the browser's copies with.
    const reference = path.join(options.out, `reference_${size}mb.vtproj`);
    rmSync(fixed, { force: true });
    spawnSync(options.tool, [source], { stdio: "ignore" });
    spawnSync("mv", [fixed, reference]);
    // The converter's default is a thread per processor: the processors
    // this may use, which a pinned run restricts.
    const native = (threads, tool = options.tool) => async () => {
      rmSync(fixed, { force: true });
      return timed(`'${tool}' --threads ${threads} '${source}' > /dev/null`);
    };
    const gzipOut = path.join(options.out, "gzip.gz");
    const contenders = [
      ...workerCounts.map((workers) => [browserName(workers), () => inBrowser(server, source, reference, workers)]),
      ...(previousServer
        ? workerCounts.map((workers) => [
            previousBrowser(workers),
            () => inBrowser(previousServer, source, reference, workers, false),
          ])
        : []),
      [NATIVE_1, native(1)],
      [NATIVE_ALL, native(cores)],
      ...(options["previous-tool"] ? [[NATIVE_PREVIOUS, native(cores, options["previous-tool"])]] : []),
      [GZIP, async () => timed(`gzip -dc '${source}' | ${SED} | gzip -6 -n > '${gzipOut}'`)],
    ];
    const results = Object.fromEntries(contenders.map(([name]) => [name, []]));
    for (let round = 0; round < rounds; round++) {
      // Rotating order, so background load falls on every contender alike.
      const order = contenders.slice(round % contenders.length).concat(contenders.slice(0, round % contenders.length));
      for (const [name, run] of order) {
        loads.push(await settle());
        console.log(`${size} MB round ${round + 1}: ${name} (load ${loads.at(-1).toFixed(2)})`);
        results[name].push(await run());
      }
    }
    rmSync(fixed, { force: true });
    rmSync(gzipOut, { force: true });
    const nativeWall = median(results[NATIVE_1].map((r) => r.wall));
    const gzipWall = median(results[GZIP].map((r) => r.wall));
    const lines = [
      `\n### ${size} MB of XML (${statSync(source).size.toLocaleString("en")} bytes compressed)\n`,
      "| contender | median wall (s) | runs (s) | MB/s of text | median CPU (s) | peak memory (MiB) | wall / `--threads 1` | wall / gzip pipeline |",
      "|---|---:|---|---:|---:|---:|---:|---:|",
    ];
    for (const [name] of contenders) {
      const walls = results[name].map((r) => r.wall);
      const wall = median(walls);
      const memory = Math.max(...results[name].map((r) => r.memory));
      lines.push(
        `| ${name} | ${wall.toFixed(2)} | ${walls.map((w) => w.toFixed(2)).join(", ")} | ${(size / wall).toFixed(0)} | ` +
          `${median(results[name].map((r) => r.cpu)).toFixed(2)} | ${memory.toFixed(0)} | ${(wall / nativeWall).toFixed(2)} | ` +
          `${(wall / gzipWall).toFixed(2)} |`,
      );
    }
    const browserRuns = workerCounts.flatMap((workers) => results[browserName(workers)]);
    lines.push(
      `\nEvery browser copy is the desktop's, byte for byte: ${browserRuns.every((r) => r.same) ? "yes" : "NO"} ` +
        `(${browserRuns[0].bytes.toLocaleString("en")} bytes). Browser memory is the tab's peak Pss; its peak RSS ` +
        `(VmHWM) was at most ${Math.max(...browserRuns.map((r) => r.hwm)).toFixed(0)} MiB, the idle page before a ` +
        `conversion ${Math.max(...browserRuns.map((r) => r.idle)).toFixed(0)} MiB.`,
    );
    sections.push(...lines);
    const browserWall = (workers) => median(results[browserName(workers)].map((r) => r.wall));
    summary[size] = {
      native: nativeWall,
      gzip: gzipWall,
      previous: previousServer ? median(results[previousBrowser(allWorkers)].map((r) => r.wall)) : null,
      browser: browserWall(allWorkers),
      one: browserWall(1),
      two: browserWall(2),
      memory: Math.max(...browserRuns.map((r) => r.memory)),
    };
  }
} finally {
  await server.stop();
  await previousServer?.stop();
}

const highest = Math.max(...loads);
const quiet = highest <= QUIET_LOAD;
const targets = ["\n### Targets\n", "| target | measured | goal | met |", "|---|---|---|---|"];
for (const [size, s] of Object.entries(summary)) {
  if (Number(size) === 500) {
    targets.push(`| 500 MB: wall vs the gzip pipeline, ${cores} cores, every block checked | ${(s.browser / s.gzip).toFixed(2)} x | <= 0.65 x | ${s.browser / s.gzip <= 0.65 ? "yes" : "no"} |`);
    if (s.previous) {
      targets.push(`| 500 MB: wall vs the ${previousName}'s edition, ${allWorkers} deflate workers | ${(s.browser / s.previous).toFixed(2)} x | faster | ${s.browser < s.previous ? "yes" : "no"} |`);
    }
    targets.push(`| 500 MB: wall vs \`--threads 1\`, ${cores} cores | ${(s.browser / s.native).toFixed(2)} x | <= 1.0 x | ${s.browser <= s.native ? "yes" : "no"} |`);
  }
  targets.push(`| ${size} MB: throughput with 2 deflate workers vs 1 | ${(s.one / s.two).toFixed(2)} x | >= 1.6 x | ${s.one / s.two >= 1.6 ? "yes" : "no"} |`);
  targets.push(`| ${size} MB: tab peak memory, any worker count | ${s.memory.toFixed(0)} MiB | <= 256 MiB | ${s.memory <= 256 ? "yes" : "no"} |`);
}

const section = [
  "## Browser edition",
  "",
  "Produced by `bench/run-web.sh` (driver `bench/web.mjs`), on the same generated projects.",
  "",
  `- Run: ${started.toISOString().slice(0, 16).replace("T", " ")} UTC on ${cores} cores${cores < os.cpus().length ? ` (of the machine's ${os.cpus().length}: the run was pinned to them with \`taskset\`)` : ""}, ${rounds} rounds per size, the contenders in rotating order; medians reported.`,
  `- Load average (1 min) as each run started, ${Number(options["settle-seconds"]) > 0 ? `once the run before had let it fall below ${SETTLED_LOAD} (or ${options["settle-seconds"]} s had passed)` : "with no wait for it to settle (`BENCH_SETTLE_SECONDS=0`)"}: ${Math.min(...loads).toFixed(2)} to ${highest.toFixed(2)}.` +
    (quiet ? "" : ` **Above ${QUIET_LOAD}: other work shared the cores, so these figures are indications, not results.**`),
  "- Browser: Debian's Chromium, headless, a fresh browser per run; the file is chosen through the page's select button and the copy downloaded. The wall time runs from the button press to the downloaded copy on disk (page load excluded). The number of deflate workers is set with the page's `?deflate-workers=N`; without it the page runs one per core, at most eight.",
  "- Browser CPU and memory: the tab is one renderer process (the page, its conversion worker and its deflate workers). CPU is that process's user and system time during the run; memory its largest proportional set size (Pss: its own pages plus its share of pages shared with Chromium's other processes), sampled every 100 ms. The browser process, which keeps the downloaded copy, is not counted.",
  "- `vtproj-downgrade` and the gzip pipeline: GNU time's wall time, user + system time (of every process of the pipeline) and peak RSS (its largest process).",
  ...(previousServer ? [`- The ${previousName}: its browser edition and command line, built from that commit by \`bench/build-baseline.sh\`, served and run the same way.`] : []),
  ...sections,
  ...targets,
  "",
].join("\n");

const resultsFile = options.results;
const previous = existsSync(resultsFile) ? readFileSync(resultsFile, "utf8") : "";
// Only this section is replaced; any after it stays.
const at = previous.indexOf("## Browser edition\n");
const end = at >= 0 ? previous.indexOf("\n## ", at + 1) : -1;
writeFileSync(
  resultsFile,
  (at >= 0 ? previous.slice(0, at) : previous.trimEnd() + "\n\n") + section + (end >= 0 ? previous.slice(end) : ""),
);
console.log(`wrote ${resultsFile}${quiet ? "" : ` (load reached ${highest.toFixed(2)}: marked as indications)`}`);
