// The programs a test file starts (the application, its WebDriver) end with
// it: a file that fails, or that the runner ends for taking too long, leaves
// none running to take the next file's launches or hold its display.
const running = new Set();

function endAll() {
  for (const child of running) child.kill();
}

process.on("exit", endAll);
// The runner ends a file that overruns its time with SIGTERM, which would
// otherwise exit without the "exit" handlers.
process.once("SIGTERM", () => {
  endAll();
  process.exit(143);
});

// Ends `child` when this test file ends, if it has not ended by then.
export function endWithFile(child) {
  running.add(child);
  child.once("exit", () => running.delete(child));
  return child;
}
