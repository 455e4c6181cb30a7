// A network in front of scripts/serve-web.sh that is slow where a test says:
// a proxy on 127.0.0.1 that forwards every request to the real server, and
// answers the ones a rule picks late, a few bytes at a time, or never in
// full. The service worker's script is refused, so no cache stands between
// the page and this network (as on a first visit, in a private window, or
// on a plain-http host).
import http from "node:http";
import { once } from "node:events";
import { setTimeout as sleep } from "node:timers/promises";

import { serveWeb } from "./browser.mjs";

// What a rule may answer for a request: `stall` sends the headers and the
// first bytes and then nothing more; `seconds` spreads the answer over that
// long. A rule hears the request's path and how many requests for a path
// matching it came before.
const stalled = new Set();

async function answerSlowly(upstream, response, how) {
  const chunks = [];
  for await (const chunk of upstream) chunks.push(chunk);
  const body = Buffer.concat(chunks);
  response.writeHead(upstream.statusCode, { ...upstream.headers, "content-length": String(body.length) });
  if (how.stall) {
    response.write(body.subarray(0, Math.min(1024, body.length >> 1)));
    stalled.add(response);
    return;
  }
  const pieces = 10;
  const size = Math.ceil(body.length / pieces);
  for (let at = 0; at < body.length; at += size) {
    await sleep((how.seconds * 1000) / pieces);
    if (response.destroyed) return;
    response.write(body.subarray(at, at + size));
  }
  response.end();
}

// Serves build/web (or `folder`) behind the rules: [{ path: RegExp, answer(count) -> how | null }].
export async function serveSlowly(rules, { folder } = {}) {
  const web = await serveWeb({ folder });
  const origin = new URL(web.address);
  const counts = new Map();
  const proxy = http.createServer((request, response) => {
    const { pathname } = new URL(request.url, origin);
    if (pathname.endsWith("/sw.js")) {
      response.writeHead(404).end();
      return;
    }
    const rule = rules.find((candidate) => candidate.path.test(pathname));
    const count = rule ? (counts.get(rule) ?? 0) : 0;
    if (rule) counts.set(rule, count + 1);
    const how = rule?.answer(count) ?? null;
    const forwarded = http.request(
      { host: origin.hostname, port: origin.port, path: request.url, method: request.method, headers: request.headers },
      (upstream) => {
        if (!how) {
          response.writeHead(upstream.statusCode, upstream.headers);
          upstream.pipe(response);
          return;
        }
        answerSlowly(upstream, response, how).catch(() => response.destroy());
      },
    );
    forwarded.on("error", () => response.destroy());
    request.pipe(forwarded);
  });
  proxy.listen(0, "127.0.0.1");
  await once(proxy, "listening");
  return {
    address: `http://127.0.0.1:${proxy.address().port}/`,
    // How many requests each rule has seen.
    requests: (rule) => counts.get(rule) ?? 0,
    async stop() {
      for (const response of stalled) response.destroy();
      proxy.closeAllConnections();
      proxy.close();
      await web.stop();
    },
  };
}
