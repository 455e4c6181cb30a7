// @vitest-environment node
// The shell's half of the bridge (src/shell/bridge_world.js): it announces
// the page, passes the page half's requests to the shell unread with the
// session token beside them, and hands the page half the live session's
// deliveries only.
import { afterEach, expect, test } from 'vitest';
import { Arrivals, createBridgeWindow } from './bridgeHarness';

let window: ReturnType<typeof createBridgeWindow>;
afterEach(() => window?.close());

// Loads the shell's half and takes the port it hands the page, as bridge.js would.
async function loadShellHalf(answer?: Parameters<ReturnType<typeof createBridgeWindow>['answerWith']>[0]) {
  window = createBridgeWindow();
  if (answer) window.answerWith(answer);
  const handedOver = new Promise<MessagePort>((resolve) => {
    window.page.addEventListener(
      'message',
      (event: { ports: MessagePort[] }) => resolve(event.ports[0]),
      true,
    );
  });
  window.loadShellHalf();
  const port = await handedOver;
  const fromShell = new Arrivals<any>();
  port.onmessage = ({ data }) => fromShell.push(data);
  return { port, fromShell };
}

test('announces the page load first, asking for a token', async () => {
  await loadShellHalf();
  expect(await window.posted.next()).toEqual({ token: '', text: '{"kind":"ready"}' });
});

test("passes each request's text on unread, with the token beside it, and returns the answer", async () => {
  const { port, fromShell } = await loadShellHalf((message) => {
    if (message.text === '{"kind":"ready"}') return 'token-1';
    return `answer to ${String(message.text)}`;
  });
  await window.posted.next();
  // Whatever the text holds, this half neither reads nor changes it: the
  // shell checks it.
  const texts = ['{"kind":"invoke","command":"c","args":{"token":"forged"}}', 'not JSON at all', ''];
  texts.forEach((text, index) => port.postMessage({ id: index + 1, text }));
  for (const [index, text] of texts.entries()) {
    expect(await window.posted.next()).toEqual({ token: 'token-1', text });
    expect(await fromShell.next()).toEqual({ id: index + 1, ok: true, reply: `answer to ${text}` });
  }
});

test("a refusal reaches the page's half as the shell's text", async () => {
  const { port, fromShell } = await loadShellHalf((message) => {
    if (message.text === '{"kind":"ready"}') return 'token-1';
    throw new Error('the page that made this call has been replaced');
  });
  port.postMessage({ id: 7, text: '{"kind":"takeOpenedFiles"}' });
  expect(await fromShell.next()).toEqual({ id: 7, ok: false, error: 'the page that made this call has been replaced' });
});

test('calls made before the token arrives wait for it', async () => {
  let giveToken!: (token: string) => void;
  const token = new Promise<string>((resolve) => {
    giveToken = resolve;
  });
  const { port } = await loadShellHalf((message) => (message.text === '{"kind":"ready"}' ? token : 'ok'));
  port.postMessage({ id: 1, text: '{"kind":"takeOpenedFiles"}' });
  expect(await window.posted.next()).toEqual({ token: '', text: '{"kind":"ready"}' });
  giveToken('token-2');
  expect(await window.posted.next()).toEqual({ token: 'token-2', text: '{"kind":"takeOpenedFiles"}' });
});

test("deliveries reach the page's half for the live token only", async () => {
  let giveToken!: (token: string) => void;
  const token = new Promise<string>((resolve) => {
    giveToken = resolve;
  });
  const { port, fromShell } = await loadShellHalf((message) => (message.text === '{"kind":"ready"}' ? token : 'null'));
  const receive = window.world.__appShellReceive as (...args: string[]) => void;
  receive('token-1', 'event', 'menu-open', '"before the page had its token"');
  giveToken('token-1');
  // A call goes out once the token has arrived: from then on it is known.
  port.postMessage({ id: 1, text: '{"kind":"takeOpenedFiles"}' });
  await window.posted.next();
  expect((await window.posted.next()).token).toBe('token-1');
  receive('token-0', 'event', 'menu-open', '"from an earlier page"');
  receive('token-1', 'event', 'menu-open', '"live"');
  // The port keeps its order: a delivery wrongly passed on would arrive
  // before the live one.
  const deliveries: string[] = [];
  for (;;) {
    const message = await fromShell.next();
    if (!message.delivery) continue;
    deliveries.push(message.delivery.payloadText);
    if (message.delivery.payloadText === '"live"') break;
  }
  expect(deliveries).toEqual(['"live"']);
});
