// What the browser edition's benchmarks share: generated projects, and one
// file converted through the page in a fresh headless Chromium, timed, with
// the tab's memory sampled meanwhile.
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, readdirSync, rmSync, statSync } from "node:fs";
import path from "node:path";
import { setTimeout as sleep } from "node:timers/promises";

import {
  chooseFiles,
  click,
  openPage,
  pressNotificationAction,
  waitForNotifications,
} from "../native/tests/web/support/browser.mjs";
import { startEngine } from "../native/tests/web/support/engines.mjs";

// A generated project of `size` MB of XML saved as format `version`, made
// once in `out` (gzip -6).
export function generatedProject(generator, out, size, version) {
  const file = path.resolve(out, `project_${size}mb_v${version}.vtproj`);
  if (!existsSync(file)) {
    console.log(`generating ${file}`);
    execFileSync("bash", ["-c", `'${generator}' ${size * 1000 * 1000} ${version} | gzip -6 -n > '${file}.part' && mv '${file}.part' '${file}'`]);
  }
  return file;
}

// Chromium's renderer processes (the tab's page and its workers run in one):
// for each, its peak resident set (VmHWM, which counts pages shared with
// Chromium's other processes too), its proportional set (Pss, shared pages
// divided among their sharers) right now, and the CPU seconds it has used.
function renderers() {
  const found = new Map();
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const command = readFileSync(`/proc/${pid}/cmdline`, "utf8");
      if (!command.includes("chromium") || !command.includes("--type=renderer")) continue;
      const hwm = readFileSync(`/proc/${pid}/status`, "utf8").match(/VmHWM:\s+(\d+) kB/);
      const pss = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8").match(/^Pss:\s+(\d+) kB/m);
      // utime and stime, the 14th and 15th fields, after the command's ")".
      const times = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
      const cpu = (Number(times[11]) + Number(times[12])) / CLOCK_TICKS;
      found.set(pid, { hwm: Number(hwm?.[1] ?? 0) / 1024, pss: Number(pss?.[1] ?? 0) / 1024, cpu });
    } catch {
      // the process ended meanwhile
    }
  }
  return found;
}

const CLOCK_TICKS = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }));

// Samples the renderers every 100 ms until stopped; the largest figures
// seen, and the CPU seconds they used meanwhile.
function watchRenderers() {
  let peakPss = 0;
  let peakHwm = 0;
  // Renderers seen at the start count from there; later ones from zero.
  const cpuAtStart = new Map();
  const cpuLast = new Map();
  let first = true;
  const sample = () => {
    for (const [pid, { hwm, pss, cpu }] of renderers()) {
      peakPss = Math.max(peakPss, pss);
      peakHwm = Math.max(peakHwm, hwm);
      if (!cpuAtStart.has(pid)) cpuAtStart.set(pid, first ? cpu : 0);
      cpuLast.set(pid, cpu);
    }
    first = false;
  };
  sample();
  const timer = setInterval(sample, 100);
  return () => {
    clearInterval(timer);
    sample();
    let cpu = 0;
    for (const [pid, last] of cpuLast) cpu += last - (cpuAtStart.get(pid) ?? 0);
    return { pss: peakPss, hwm: peakHwm, cpu };
  };
}

// Converts `source` through the page served at `server` in a fresh browser,
// with `deflateWorkers` deflate workers (the page's own choice when not
// given). The wall time runs from the button press to the notice, and for a
// file that is converted on to its copy saved from the notice's Download
// button (`copy`; `cleanUp()` removes it). Figures in seconds and MiB.
export async function convertInBrowser(server, source, out, { deflateWorkers } = {}) {
  const downloads = mkdtempSync(path.join(path.resolve(out), "downloads-"));
  const session = await startEngine("chromium", { downloads });
  try {
    const address = deflateWorkers ? `${server.address}?deflate-workers=${deflateWorkers}` : server.address;
    // Files are chosen, not dropped, so an earlier build's page serves as well.
    await openPage(session, address, { fileSystemAccess: false, drops: false });
    const idle = watchRenderers()();
    const stopWatching = watchRenderers();
    const started = performance.now();
    await click(session, "select-files");
    await chooseFiles(session, [source]);
    const [shown] = await waitForNotifications(session, 1, { tries: 20 * 60 * 20 });
    const copy = path.join(downloads, path.basename(source).replace(/\.vtproj$/, "_fixed.vtproj"));
    if (shown.variant === "positive") {
      await pressNotificationAction(session);
      while (!existsSync(copy)) await sleep(20);
    }
    const wall = (performance.now() - started) / 1000;
    const peak = stopWatching();
    if (shown.variant === "negative") throw new Error(`conversion failed: ${shown.text}`);
    return {
      wall,
      memory: peak.pss,
      hwm: peak.hwm,
      cpu: peak.cpu,
      idle: idle.pss,
      variant: shown.variant,
      copy,
      bytes: existsSync(copy) ? statSync(copy).size : 0,
      cleanUp: () => rmSync(downloads, { recursive: true, force: true }),
    };
  } finally {
    await session.end();
  }
}
