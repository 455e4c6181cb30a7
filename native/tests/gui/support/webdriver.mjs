// A minimal WebDriver client over plain HTTP (Node's fetch), enough to start
// the application under WebKitWebDriver (or a browser under its own driver,
// for the browser edition's tests) and run scripts in its page.
import { spawn } from "node:child_process";
import { setTimeout as sleep } from "node:timers/promises";
import net from "node:net";

import { endWithFile } from "./children.mjs";

async function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on("error", reject);
  });
}

export class WebDriverError extends Error {}

export class Driver {
  // `env` is added to the driver's environment, which the application it
  // starts inherits. `command` is the driver program.
  static async start({ env = {}, command = "WebKitWebDriver" } = {}) {
    const port = await freePort();
    const process = endWithFile(
      spawn(command, [`--port=${port}`], {
        env: { ...globalThis.process.env, ...env },
        stdio: ["ignore", "ignore", "inherit"],
      }),
    );
    const driver = new Driver(process, `http://127.0.0.1:${port}`);
    for (let attempt = 0; attempt < 100; attempt++) {
      try {
        await fetch(`${driver.base}/status`);
        return driver;
      } catch {
        await sleep(50);
      }
    }
    throw new Error(`${command} did not start`);
  }

  constructor(process, base) {
    this.process = process;
    this.base = base;
  }

  async request(method, path, body) {
    const response = await fetch(`${this.base}${path}`, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const answer = await response.json();
    if (!response.ok) {
      throw new WebDriverError(`${method} ${path}: ${answer.value?.error}: ${answer.value?.message}`);
    }
    return answer.value;
  }

  // Starts the application with the automation switch and returns a session.
  newSession(browserName, binary, args = []) {
    return this.newSessionWith({
      browserName,
      "webkitgtk:browserOptions": { binary, args: ["--automation", ...args] },
    });
  }

  // Starts a session with the given capabilities.
  async newSessionWith(capabilities) {
    const value = await this.request("POST", "/session", { capabilities: { alwaysMatch: capabilities } });
    const session = new Session(this, value.sessionId);
    await session.request("POST", "/timeouts", { script: 60000, pageLoad: 15000, implicit: 0 });
    return session;
  }

  async stop() {
    this.process.kill();
    await new Promise((resolve) => this.process.once("exit", resolve));
  }
}

export class Session {
  constructor(driver, id) {
    this.driver = driver;
    this.id = id;
  }

  request(method, path, body) {
    return this.driver.request(method, `/session/${this.id}${path}`, body);
  }

  execute(script, ...args) {
    return this.request("POST", "/execute/sync", { script, args });
  }

  // `script` ends by calling arguments[arguments.length - 1] with its result.
  executeAsync(script, ...args) {
    return this.request("POST", "/execute/async", { script, args });
  }

  // Runs an async function body in the page and returns its result; a
  // rejection comes back as {error: message}.
  run(body, ...args) {
    return this.executeAsync(
      `const done = arguments[arguments.length - 1];
       (async (...args) => { ${body} })(...Array.from(arguments).slice(0, -1))
         .then((value) => done({ value }), (error) => done({ error: String(error && error.message || error) }));`,
      ...args,
    );
  }

  // Polls `expression` in the page until it is truthy; returns its value.
  async waitFor(expression, { tries = 200, interval = 50 } = {}) {
    for (let i = 0; i < tries; i++) {
      // An element found counts as true: returned as a reference, one the
      // page has replaced meanwhile (a re-render) would fail as stale.
      const value = await this.execute(`const value = (${expression}); return value instanceof Node ? true : value;`);
      if (value) return value;
      await sleep(interval);
    }
    throw new Error(`timed out waiting for ${expression}`);
  }

  async screenshot() {
    return Buffer.from(await this.request("GET", "/screenshot"), "base64");
  }

  async end() {
    try {
      await this.driver.request("DELETE", `/session/${this.id}`);
    } catch {
      // the application may already have ended
    }
  }
}
