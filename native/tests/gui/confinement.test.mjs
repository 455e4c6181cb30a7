// What the page and anything inside it may reach. Only the window's top frame
// holds the bridge: a child frame of any kind finds no channel to the shell
// and cannot end the page's session. The page runs under a strict content
// policy: only its own script and style sheet run, no inline script, no eval,
// and nothing it asks for leaves the program (a local server counts the
// requests that reach it).
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { after, before, describe, test } from "node:test";

import { openSharedPage, title } from "./support/app.mjs";

// WebDriver's name for an element reference.
const elementKey = "element-6066-11e4-a52e-4f735466cecf";

// Run inside a frame: what of the bridge it can see, and, where it finds the
// channel, what announcing itself to the shell brings.
const probeScript = `
  const done = arguments[arguments.length - 1];
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.bridge;
  const seen = { channel: Boolean(channel), shell: typeof window.appShell, receiver: typeof window.__appShellReceive };
  if (!channel) return done(seen);
  channel.postMessage(JSON.stringify({ kind: "ready" })).then(
    (token) => done({ ...seen, ready: "token " + token }),
    (error) => done({ ...seen, ready: "refused: " + error.message }));`;

describe("page confinement", () => {
  let finish;
  let session;
  before(async () => {
    ({ session, end: finish } = await openSharedPage());
  });
  after(() => finish?.());

  const frames = [
    { kind: "about:blank", src: null },
    { kind: "data:", src: "data:text/html,<p>child</p>" },
    { kind: "the page's own origin", src: "app://localhost/index.html" },
  ];

  test("no child frame gets the bridge, and none can take the page's session", async () => {
    for (const { kind, src } of frames) {
      // Loaded, or refused by the content policy: either is announced.
      await session.execute(
        `window.__frameState = undefined;
         const frame = document.createElement("iframe");
         frame.id = "probe-frame";
         frame.addEventListener("load", () => { window.__frameState = "loaded"; });
         document.addEventListener("securitypolicyviolation", () => { window.__frameState = "refused"; }, { once: true });
         if (arguments[0]) frame.src = arguments[0];
         document.body.append(frame);`,
        src,
      );
      await session.waitFor("window.__frameState");
      const frame = await session.request("POST", "/element", { using: "css selector", value: "#probe-frame" });
      await session.request("POST", "/frame", { id: { [elementKey]: frame[elementKey] } });
      let seen;
      try {
        seen = await session.executeAsync(probeScript);
      } finally {
        await session.request("POST", "/frame", { id: null });
      }
      assert.deepEqual(seen, { channel: false, shell: "undefined", receiver: "undefined" }, kind);

      // The page's own session is untouched.
      const { value, error } = await session.run("return await appShell.invoke('get_ui_messages')");
      assert.equal(error, undefined, kind);
      assert.equal(value.app_title, title, kind);
      await session.execute("document.getElementById('probe-frame').remove();");
    }
  });

  test("the page's script has no channel of its own either", async () => {
    const seen = await session.executeAsync(probeScript);
    assert.deepEqual(seen, { channel: false, shell: "object", receiver: "undefined" });
  });

  test("inline script and eval do not run", async () => {
    const result = await session.execute(`
      const script = document.createElement("script");
      script.textContent = "window.__inlineRan = true;";
      document.head.append(script);
      const tryRun = (run) => { try { run(); return "ran"; } catch (error) { return error.name; } };
      return {
        inline: window.__inlineRan === true,
        eval: tryRun(() => eval("1")),
        functionConstructor: tryRun(() => new Function("return 1")),
      };`);
    assert.deepEqual(result, { inline: false, eval: "EvalError", functionConstructor: "EvalError" });
  });

  test("requests to a server on this machine never reach it", async () => {
    const received = [];
    const server = createServer((request, response) => {
      received.push(request.url);
      response.setHeader("access-control-allow-origin", "*");
      response.end("reached");
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    const base = `http://127.0.0.1:${server.address().port}`;
    try {
      // Each refusal is announced to the page as a policy violation: once all
      // of them have been, nothing is still on its way to the server.
      const { value } = await session.run(
        `const base = args[0];
         const refused = new Set();
         document.addEventListener("securitypolicyviolation", (event) =>
           refused.add(event.effectiveDirective + " " + new URL(event.blockedURI).pathname));
         const outcome = (promise) => promise.then(() => "reached", () => "blocked");
         const fetched = await outcome(fetch(base + "/fetch"));
         const xhr = await outcome(new Promise((resolve, reject) => {
           const request = new XMLHttpRequest();
           request.onload = resolve;
           request.onerror = reject;
           try { request.open("GET", base + "/xhr"); request.send(); } catch (error) { reject(error); }
         }));
         const image = new Image();
         image.src = base + "/image";
         const style = document.createElement("link");
         style.rel = "stylesheet";
         style.href = base + "/style";
         document.head.append(style);
         const frame = document.createElement("iframe");
         frame.src = base + "/frame";
         document.body.append(frame);
         // A refused frame is reported with its origin only.
         const all = ["connect-src /fetch", "connect-src /xhr", "frame-src /", "img-src /image", "style-src-elem /style"];
         while (!all.every((entry) => refused.has(entry))) await new Promise((resolve) => setTimeout(resolve, 50));
         style.remove();
         frame.remove();
         return { fetched, xhr, refused: [...refused].sort() };`,
        base,
      );
      assert.deepEqual(value, {
        fetched: "blocked",
        xhr: "blocked",
        refused: ["connect-src /fetch", "connect-src /xhr", "frame-src /", "img-src /image", "style-src-elem /style"],
      });
      assert.deepEqual(received, []);
    } finally {
      server.close();
    }
  });

  test("the page's own script and style sheet run under the policy", async () => {
    const state = await session.execute(`
      const title = document.querySelector("[data-testid='app-title']");
      return {
        title: title && title.textContent,
        styleRules: Array.from(document.styleSheets).reduce((count, sheet) => count + sheet.cssRules.length, 0) > 0,
      };`);
    assert.deepEqual(state, { title, styleRules: true });
  });
});
