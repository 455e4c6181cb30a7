// The shell's half of the page bridge. It runs in a script world of its own,
// injected into the top frame of the window's page only, and the "bridge"
// message channel exists in that world alone: no child frame and no script
// of the page can post to the shell. It announces the page load ("ready"),
// keeps the session token, and serves the page's half (bridge.js) over a
// private MessagePort that it hands over once, before any page script runs.
// Each message to the shell is a request's JSON text, which this world
// passes on unread, and the session token beside it.
(() => {
  "use strict";
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.bridge;
  if (!channel) return;

  const post = (token, text) => channel.postMessage({ token, text });
  let token = null;
  const ready = post("", JSON.stringify({ kind: "ready" })).then((answer) => {
    token = answer;
    return answer;
  });

  const { port1: port, port2: pagePort } = new MessageChannel();
  // A call of the page's half: its id and its request as JSON text.
  port.onmessage = ({ data }) => {
    const { id, text } = data;
    ready
      .then((current) => post(current, text))
      .then(
        (reply) => port.postMessage({ id, ok: true, reply }),
        (error) => port.postMessage({ id, ok: false, error: String((error && error.message) || error) }),
      );
  };
  window.postMessage({ appShellPort: true }, "*", [pagePort]);

  // Events and drops from the shell, which evaluates its calls in this world;
  // those for another token (an earlier load of the page) are dropped.
  Object.defineProperty(window, "__appShellReceive", {
    value: (from, kind, name, payloadText) => {
      if (token !== null && from === token) port.postMessage({ delivery: { kind, name, payloadText } });
    },
  });
})();
