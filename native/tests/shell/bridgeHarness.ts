// Runs the page bridge's two scripts (src/shell/bridge.js and
// bridge_world.js) as the window runs them, on Node's own MessageChannel:
// each in its own view of one window (the page's, and the shell's script
// world, which alone holds the "bridge" channel), sharing that window's
// "message" listeners. The shell's side of the channel is the test's.
import { readFileSync } from 'node:fs';

export type Json = null | boolean | number | string | Json[] | { [key: string]: Json };

/** What the shell's half posts on the channel. */
export interface ChannelMessage {
  token: unknown;
  text: unknown;
}

/** A queue of things as they arrive, taken one at a time. */
export class Arrivals<T> {
  private readonly items: T[] = [];
  private readonly takers: ((item: T) => void)[] = [];

  push(item: T): void {
    const taker = this.takers.shift();
    if (taker) taker(item);
    else this.items.push(item);
  }

  next(): Promise<T> {
    const item = this.items.shift();
    if (item !== undefined) return Promise.resolve(item);
    return new Promise((resolve) => this.takers.push(resolve));
  }
}

export interface MessageEventLike {
  source: unknown;
  data: any;
  ports: MessagePort[];
  stopImmediatePropagation(): void;
}
type Listener = (event: MessageEventLike) => void;

/** The page's view of the window: its "message" events, and what bridge.js adds. */
export interface PageView {
  addEventListener(type: string, listener: Listener, capture?: boolean): void;
  removeEventListener(type: string, listener: Listener, capture?: boolean): void;
  postMessage(data: unknown, origin: string, transfer?: MessagePort[]): void;
  appShell?: any;
}

const scriptText = (name: string) => readFileSync(new URL(`../../src/shell/${name}`, import.meta.url), 'utf8');

export function createBridgeWindow() {
  const listeners: { listener: Listener; capture: boolean }[] = [];
  const ports: MessagePort[] = [];
  // Every port made is closed at the end, so that none keeps the test alive.
  class Channel extends MessageChannel {
    constructor() {
      super();
      ports.push(this.port1, this.port2);
    }
  }

  // The page's view of the window, which bridge.js and the page's own
  // script see.
  const page: PageView = {
    addEventListener(type, listener, capture = false) {
      if (type === 'message') listeners.push({ listener, capture: Boolean(capture) });
    },
    removeEventListener(type, listener, capture = false) {
      const found = listeners.findIndex((entry) => entry.listener === listener && entry.capture === Boolean(capture));
      if (type === 'message' && found >= 0) listeners.splice(found, 1);
    },
    // As a window's: delivered later, capturing listeners first.
    postMessage(data, _origin, transfer = []) {
      setImmediate(() => {
        let stopped = false;
        const event: MessageEventLike = {
          source: page,
          data,
          ports: transfer,
          stopImmediatePropagation: () => {
            stopped = true;
          },
        };
        const ordered = [...listeners.filter((entry) => entry.capture), ...listeners.filter((entry) => !entry.capture)];
        for (const { listener } of ordered) {
          if (stopped) break;
          listener(event);
        }
      });
    },
  };

  const posted = new Arrivals<ChannelMessage>();
  // The shell's answer to each message on the channel: a string, or a
  // refusal thrown as an Error. The test replaces it as it needs.
  let answer = (message: ChannelMessage): Promise<string> | string => {
    const request = JSON.parse(String(message.text)) as { kind: string };
    if (request.kind === 'ready') return 'token-1';
    throw new Error(`no answer for ${request.kind}`);
  };
  const channel = {
    postMessage(message: ChannelMessage) {
      posted.push(message);
      return Promise.resolve().then(() => answer(message));
    },
  };
  // The shell's script world: the same window's messages, and the channel.
  const world: { webkit: unknown; postMessage: PageView['postMessage']; __appShellReceive?: unknown } = {
    webkit: { messageHandlers: { bridge: channel } },
    postMessage: (data, origin, transfer) => page.postMessage(data, origin, transfer),
  };

  const run = (name: string, view: object) => new Function('window', 'MessageChannel', scriptText(name))(view, Channel);

  return {
    page,
    /** The shell's half, as the shell evaluates its calls there. */
    world,
    Channel,
    /** Messages the shell's half posted on the channel, in order. */
    posted,
    answerWith(answerer: typeof answer) {
      answer = answerer;
    },
    loadPageHalf: () => run('bridge.js', page),
    loadShellHalf: () => run('bridge_world.js', world),
    close() {
      for (const port of ports) port.close();
    },
  };
}
