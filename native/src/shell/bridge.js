// The page's half of the window shell bridge, injected into the window's top
// frame before any page script runs. It gives the page window.appShell and
// nothing else. It cannot reach the shell itself: the shell's half
// (bridge_world.js, in a script world of its own) hands it a private
// MessagePort once, and every call and delivery goes through that port.
(() => {
  "use strict";
  if (window.appShell) return;

  let takePort;
  const portReady = new Promise((resolve) => {
    takePort = resolve;
  });
  // The shell's half posts the port to this window first thing; the page's
  // own listeners never see that message.
  const onHandover = (event) => {
    if (event.source !== window || !event.data || event.data.appShellPort !== true || event.ports.length !== 1) return;
    event.stopImmediatePropagation();
    window.removeEventListener("message", onHandover, true);
    takePort(event.ports[0]);
  };
  window.addEventListener("message", onHandover, true);

  // Each request is written as JSON text once, here, a call's arguments
  // inside it as they are; the shell's half passes the text on unread.
  let lastId = 0;
  const waiting = new Map();
  const call = (kind, fields) =>
    new Promise((resolve, reject) => {
      const text = JSON.stringify({ ...fields, kind });
      const id = ++lastId;
      waiting.set(id, { resolve, reject });
      portReady.then((port) => port.postMessage({ id, text }));
    });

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

  const dispatch = (set, payload) => {
    for (const entry of [...set]) {
      try {
        entry.handler(payload);
      } catch (error) {
        console.error(error);
      }
    }
  };

  // Files handed to the program (its command line, "Open With", a second
  // launch) wait in the shell until the page listens for drops, and then
  // reach it as one drop.
  const takeOpenedFiles = () =>
    call("takeOpenedFiles", {}).then(
      (reply) => {
        const drop = JSON.parse(reply);
        if (drop && dragListeners.size > 0) dispatch(dragListeners, drop);
      },
      (error) => console.error("appShell: opened files not taken:", error),
    );

  const deliver = ({ kind, name, payloadText }) => {
    if (kind === "opened-files") {
      if (dragListeners.size > 0) takeOpenedFiles();
      return;
    }
    const set = kind === "event" ? eventListeners.get(name) : kind === "drag-drop" ? dragListeners : undefined;
    if (!set || set.size === 0) return;
    let payload;
    try {
      payload = JSON.parse(payloadText);
    } catch (error) {
      console.error("appShell: undecodable payload for", name, error);
      return;
    }
    dispatch(set, payload);
  };

  portReady.then((port) => {
    port.onmessage = ({ data }) => {
      if (data.delivery) return deliver(data.delivery);
      const answer = waiting.get(data.id);
      if (!answer) return;
      waiting.delete(data.id);
      if (data.ok) answer.resolve(data.reply);
      else answer.reject(new Error(data.error));
    };
  });

  const appShell = Object.freeze({
    invoke(command, args) {
      return call("invoke", { command: String(command), args: args === undefined ? {} : args })
        .then((reply) => JSON.parse(reply));
    },
    listen(event, handler) {
      const name = String(event);
      if (!eventListeners.has(name)) eventListeners.set(name, new Set());
      return subscribe(eventListeners.get(name), handler);
    },
    onDragDrop(handler) {
      const subscribed = subscribe(dragListeners, handler);
      if (typeof handler === "function") takeOpenedFiles();
      return subscribed;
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
