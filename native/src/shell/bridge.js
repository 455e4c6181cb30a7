// The page's side of the window shell, injected before any page script runs.
// It gives the page window.appShell and nothing else; messages travel as JSON
// text. Each page load announces itself once ("ready") and gets a token;
// calls carry it, and deliveries for another token (an earlier load of the
// page) are dropped.
(() => {
  "use strict";
  if (window.appShell) return;
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.bridge;
  if (!channel) return;

  const post = (message) => channel.postMessage(JSON.stringify(message));
  let token = null;
  const ready = post({ kind: "ready" }).then((answer) => {
    token = answer;
    return answer;
  });
  const call = (kind, fields) => ready.then((current) => post({ ...fields, kind, token: current }));

  const eventListeners = new Map();
  const dragListeners = new Set();

  // Each registration is its own entry, so one handler added twice is called
  // twice and each unlisten removes only its own registration.
  const subscribe = (set, handler) => {
    if (typeof handler !== "function") return Promise.reject(new Error("the handler must be a function"));
    const entry = { handler };
    set.add(entry);
    return Promise.resolve(() => {
      set.delete(entry);
    });
  };

  const receive = (from, kind, name, payloadText) => {
    if (token === null || from !== token) return;
    const set = kind === "event" ? eventListeners.get(name) : kind === "drag-drop" ? dragListeners : undefined;
    if (!set || set.size === 0) return;
    let payload;
    try {
      payload = JSON.parse(payloadText);
    } catch (error) {
      console.error("appShell: undecodable payload for", name, error);
      return;
    }
    for (const entry of [...set]) {
      try {
        entry.handler(payload);
      } catch (error) {
        console.error(error);
      }
    }
  };
  Object.defineProperty(window, "__appShellReceive", { value: receive });

  const appShell = Object.freeze({
    invoke(command, args) {
      const argumentsText = JSON.stringify(args === undefined ? {} : args);
      return call("invoke", { command: String(command), args: argumentsText === undefined ? "null" : argumentsText })
        .then((reply) => JSON.parse(reply));
    },
    listen(event, handler) {
      const name = String(event);
      if (!eventListeners.has(name)) eventListeners.set(name, new Set());
      return subscribe(eventListeners.get(name), handler);
    },
    onDragDrop(handler) {
      return subscribe(dragListeners, handler);
    },
    openFileDialog(options) {
      return call("openFileDialog", { options: options === undefined ? {} : options })
        .then((reply) => JSON.parse(reply));
    },
    reveal(paths) {
      return call("reveal", { paths }).then(() => undefined);
    },
  });
  Object.defineProperty(window, "appShell", { value: appShell, enumerable: true });
})();
