// The browser edition side by side with the command line and the
// gzip | sed | gzip pipeline: the same generated projects converted in
// headless Chromium (through the page's select button, the copy downloaded
// from the notification's button),
// with `vtproj-downgrade --threads 1` and with the pipeline. Records wall
// time and, for the browser, the renderer's peak memory (the tab: page and
// conversion worker), in the "Browser edition" section of bench/results.md.
//
//   node bench/web.mjs --tool PATH --out DIR --sizes "100 500" --rounds 3
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { parseArgs } from "node:util";
import { setTimeout as sleep } from "node:timers/promises";

import {
  chooseFiles,
  click,
  openPage,
  pressNotificationAction,
  serveWeb,
  waitForNotifications,
} from "../native/tests/web/support/browser.mjs";
import { startEngine } from "../native/tests/web/support/engines.mjs";

const { values: options } = parseArgs({
  options: {
    tool: { type: "string" },
    generator: { type: "string" },
    out: { type: "string" },
    results: { type: "string" },
    sizes: { type: "string", default: "100 500" },
    rounds: { type: "string", default: "3" },
  },
});
const rounds = Number(options.rounds);
const sizes = options.sizes.split(/\s+/).filter(Boolean).map(Number);
const SED = `sed 's/Version="44"/Version="43"/g'`;

function project(size) {
  const file = path.join(options.out, `project_${size}mb_v44.vtproj`);
  if (!existsSync(file)) {
    console.log(`generating ${file}`);
    execFileSync("bash", ["-c", `'${options.generator}' ${size * 1000 * 1000} 44 | gzip -6 -n > '${file}.part' && mv '${file}.part' '${file}'`]);
  }
  return file;
}

// Wall seconds and peak resident MiB of a shell command (GNU time).
function timed(command) {
  const report = path.join(options.out, "time.txt");
  spawnSync("/usr/bin/time", ["-f", "%e %M", "-o", report, "bash", "-c", command], { stdio: "ignore" });
  const [wall, rss] = readFileSync(report, "utf8").trim().split(/\s+/).slice(-2);
  return { wall: Number(wall), memory: Number(rss) / 1024 };
}

// Chromium's renderer processes (the tab's page and its workers run in one):
// for each, its peak resident set (VmHWM, which counts pages shared with
// Chromium's other processes too) and its proportional set (Pss, shared
// pages divided among their sharers) right now.
function renderers() {
  const found = new Map();
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const command = readFileSync(`/proc/${pid}/cmdline`, "utf8");
      if (!command.includes("chromium") || !command.includes("--type=renderer")) continue;
      const hwm = readFileSync(`/proc/${pid}/status`, "utf8").match(/VmHWM:\s+(\d+) kB/);
      const pss = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8").match(/^Pss:\s+(\d+) kB/m);
      found.set(pid, { hwm: Number(hwm?.[1] ?? 0) / 1024, pss: Number(pss?.[1] ?? 0) / 1024 });
    } catch {
      // the process ended meanwhile
    }
  }
  return found;
}

// Samples the renderers every 100 ms until stopped; the largest figures seen.
function watchRenderers() {
  let peakPss = 0;
  let peakHwm = 0;
  const sample = () => {
    for (const { hwm, pss } of renderers().values()) {
      peakPss = Math.max(peakPss, pss);
      peakHwm = Math.max(peakHwm, hwm);
    }
  };
  const timer = setInterval(sample, 100);
  return () => {
    clearInterval(timer);
    sample();
    return { pss: peakPss, hwm: peakHwm };
  };
}

async function inBrowser(server, source) {
  const downloads = mkdtempSync(path.join(options.out, "downloads-"));
  const session = await startEngine("chromium", { downloads });
  try {
    await openPage(session, server.address, { fileSystemAccess: false });
    const idle = watchRenderers()();
    const stopWatching = watchRenderers();
    const started = performance.now();
    await click(session, "select-files");
    await chooseFiles(session, [source]);
    const [shown] = await waitForNotifications(session, 1, { tries: 20 * 60 * 20 });
    if (shown.variant === "positive") await pressNotificationAction(session);
    const copy = path.join(downloads, path.basename(source).replace(/\.vtproj$/, "_fixed.vtproj"));
    while (!existsSync(copy)) await sleep(20);
    const wall = (performance.now() - started) / 1000;
    const peak = stopWatching();
    if (shown.variant !== "positive") throw new Error(`conversion failed: ${shown.text}`);
    const same =
      spawnSync("bash", ["-c", `cmp -s <(gzip -dc '${copy}') <(gzip -dc '${source}' | ${SED})`]).status === 0;
    return { wall, memory: peak.pss, hwm: peak.hwm, idle: idle.pss, bytes: statSync(copy).size, same };
  } finally {
    await session.end();
    rmSync(downloads, { recursive: true, force: true });
  }
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const server = await serveWeb();
const started = new Date();
const loadBefore = os.loadavg();
const sections = [];
const summary = {};
try {
  for (const size of sizes) {
    const source = project(size);
    const fixed = source.replace(/\.vtproj$/, "_fixed.vtproj");
    const piped = path.join(options.out, "web-gzip.gz");
    const contenders = [
      ["browser edition (headless Chromium)", () => inBrowser(server, source)],
      ["vtproj-downgrade --threads 1", async () => {
        rmSync(fixed, { force: true });
        return timed(`'${options.tool}' --threads 1 '${source}' > /dev/null`);
      }],
      ["gzip -dc \\| sed \\| gzip -6", async () => timed(`gzip -dc '${source}' | ${SED} | gzip -6 -n > '${piped}'`)],
    ];
    const results = Object.fromEntries(contenders.map(([name]) => [name, []]));
    for (let round = 0; round < rounds; round++) {
      // Rotating order, so background load falls on every contender alike.
      const order = contenders.slice(round % contenders.length).concat(contenders.slice(0, round % contenders.length));
      for (const [name, run] of order) {
        console.log(`${size} MB round ${round + 1}: ${name}`);
        results[name].push(await run());
      }
    }
    rmSync(fixed, { force: true });
    rmSync(piped, { force: true });
    const native = median(results["vtproj-downgrade --threads 1"].map((r) => r.wall));
    const lines = [
      `\n### ${size} MB of XML (${statSync(source).size.toLocaleString("en")} bytes compressed)\n`,
      "| contender | median wall (s) | runs (s) | MB/s of text | peak memory (MiB) | wall / native 1 thread |",
      "|---|---:|---|---:|---:|---:|",
    ];
    for (const [name] of contenders) {
      const walls = results[name].map((r) => r.wall);
      const wall = median(walls);
      const memory = Math.max(...results[name].map((r) => r.memory));
      lines.push(
        `| ${name} | ${wall.toFixed(2)} | ${walls.map((w) => w.toFixed(2)).join(", ")} | ${(size / wall).toFixed(0)} | ` +
          `${memory.toFixed(1)} | ${(wall / native).toFixed(2)} |`,
      );
    }
    const browserRuns = results["browser edition (headless Chromium)"];
    lines.push(
      `\nBrowser copy decompresses to the pipeline's text: ${browserRuns.every((r) => r.same) ? "yes" : "NO"}; ` +
        `copy ${browserRuns[0].bytes.toLocaleString("en")} bytes. Tab memory: peak Pss ${Math.max(...browserRuns.map((r) => r.memory)).toFixed(0)} MiB ` +
        `(idle page before the conversion: ${Math.max(...browserRuns.map((r) => r.idle)).toFixed(0)} MiB); ` +
        `peak RSS (VmHWM) ${Math.max(...browserRuns.map((r) => r.hwm)).toFixed(0)} MiB.`,
    );
    sections.push(...lines);
    summary[size] = {
      browser: median(browserRuns.map((r) => r.wall)),
      memory: Math.max(...browserRuns.map((r) => r.memory)),
      native,
      pipeline: median(results["gzip -dc \\| sed \\| gzip -6"].map((r) => r.wall)),
    };
  }
} finally {
  await server.stop();
}

const loadAfter = os.loadavg();
const targets = ["\n### Targets\n", "| target | measured | goal | met |", "|---|---|---|---|"];
for (const [size, s] of Object.entries(summary)) {
  targets.push(`| ${size} MB: wall vs native single thread | ${(s.browser / s.native).toFixed(2)} x | <= 2 x | ${s.browser <= 2 * s.native ? "yes" : "no"} |`);
  targets.push(`| ${size} MB: wall vs gzip pipeline | ${(s.browser / s.pipeline).toFixed(2)} x | <= 1 x | ${s.browser <= s.pipeline ? "yes" : "no"} |`);
  targets.push(`| ${size} MB: tab (renderer) peak memory | ${s.memory.toFixed(0)} MiB | <= 256 MiB | ${s.memory <= 256 ? "yes" : "no"} |`);
}

const section = [
  "## Browser edition",
  "",
  "Produced by `bench/run-web.sh` (driver `bench/web.mjs`), on the same generated projects.",
  "",
  `- Run: ${started.toISOString().slice(0, 16).replace("T", " ")} UTC, ${rounds} rounds per size, rotating order; medians reported.`,
  `- Load average (1/5/15 min) before: ${loadBefore.map((l) => l.toFixed(2)).join("/")}, after: ${loadAfter.map((l) => l.toFixed(2)).join("/")}.`,
  "- Browser: Debian's Chromium, headless, a fresh browser per run; the file is chosen through the page's select button and the copy downloaded from the notification's Download button, pressed as soon as it shows. The wall time runs from the select button's press to the downloaded copy on disk (page load excluded); the tab keeps the copy until its notification closes.",
  "- Browser memory: the tab is one renderer process (the page and both of its workers). Its figure is the largest proportional set size (Pss: its own pages plus its share of pages shared with Chromium's other processes) sampled every 100 ms during the run; its peak resident set (VmHWM, counting shared pages whole) is given beside it. The browser process, which keeps the downloaded copy, is not counted.",
  "- `vtproj-downgrade --threads 1` and the pipeline: GNU time's wall time and its peak RSS (for the pipeline, its largest single process).",
  ...sections,
  ...targets,
  "",
].join("\n");

const resultsFile = options.results;
const previous = existsSync(resultsFile) ? readFileSync(resultsFile, "utf8") : "";
const at = previous.indexOf("## Browser edition");
writeFileSync(resultsFile, (at >= 0 ? previous.slice(0, at) : previous.trimEnd() + "\n\n") + section);
console.log(`wrote ${resultsFile}`);
