// @vitest-environment node
// The page's half of the bridge (src/shell/bridge.js): what it writes for the
// shell, what it makes of the answers and deliveries, and, with the shell's
// half (bridge_world.js) beside it, what reaches the shell's channel.
import { afterEach, describe, expect, test } from 'vitest';
import { Arrivals, createBridgeWindow, type Json } from './bridgeHarness';

let window: ReturnType<typeof createBridgeWindow>;
afterEach(() => window?.close());

// Stands in for the shell's half: hands bridge.js its port as bridge_world.js
// does, and takes the requests arriving on it.
function servePageHalf() {
  window = createBridgeWindow();
  window.loadPageHalf();
  const { port1: port, port2: pagePort } = new window.Channel();
  const requests = new Arrivals<{ id: number; text: unknown }>();
  port.onmessage = ({ data }) => requests.push(data);
  window.page.postMessage({ appShellPort: true }, '*', [pagePort]);
  return { port, requests, appShell: window.page.appShell };
}

describe('bridge.js', () => {
  test('a call is written as JSON text once, with its arguments inside as a value', async () => {
    const cases: { args: Json | undefined; sent: Json }[] = [
      { args: { filePath: '/a "b"/ü\u2028.vtproj' }, sent: { filePath: '/a "b"/ü\u2028.vtproj' } },
      { args: undefined, sent: {} },
      { args: { list: [1, { a: null }, '{"not":"parsed"}'] }, sent: { list: [1, { a: null }, '{"not":"parsed"}'] } },
    ];
    const { requests, appShell } = servePageHalf();
    for (const { args, sent } of cases) {
      void (args === undefined ? appShell.invoke('get_ui_messages') : appShell.invoke('process_vtproj_file', args));
      const { text } = await requests.next();
      expect(typeof text).toBe('string');
      const request = JSON.parse(text as string);
      expect(request.kind).toBe('invoke');
      expect(request.args).toEqual(sent);
    }
  });

  test("the answer's JSON text resolves the call, and a refusal rejects it with the shell's text", async () => {
    const { port, requests, appShell } = servePageHalf();
    const converted = appShell.invoke('process_vtproj_file', { filePath: '/a.vtproj' });
    const refused = appShell.invoke('Process_vtproj_file', { filePath: '/a.vtproj' });
    const refusal = expect(refused).rejects.toThrow('command Process_vtproj_file not found');
    const first = await requests.next();
    const second = await requests.next();
    // Answers come in the order the calls end, not the order they were made.
    port.postMessage({ id: second.id, ok: false, error: 'command Process_vtproj_file not found' });
    port.postMessage({ id: first.id, ok: true, reply: '{"status":"fixed","output_path":"/a_fixed.vtproj"}' });
    await expect(converted).resolves.toEqual({ status: 'fixed', output_path: '/a_fixed.vtproj' });
    await refusal;
  });

  test("the page's own listeners never see the port handed over", async () => {
    window = createBridgeWindow();
    window.loadPageHalf();
    const seen = new Arrivals<unknown>();
    window.page.addEventListener('message', (event: { data: unknown }) =>
      seen.push(event.data),
    );
    const { port2 } = new window.Channel();
    window.page.postMessage({ appShellPort: true }, '*', [port2]);
    window.page.postMessage('after the handover', '*');
    expect(await seen.next()).toBe('after the handover');
  });

  test('events reach their listeners decoded, and opened files arrive as one drop', async () => {
    const { port, requests, appShell } = servePageHalf();
    const events = new Arrivals<unknown>();
    const drops = new Arrivals<unknown>();
    await appShell.listen('menu-open', (payload: unknown) => events.push(payload));
    await appShell.onDragDrop((payload: unknown) => drops.push(payload));
    // Listening for drops asks for the files handed to the program.
    const take = await requests.next();
    expect(JSON.parse(take.text as string)).toEqual({ kind: 'takeOpenedFiles' });
    port.postMessage({ id: take.id, ok: true, reply: 'null' });

    port.postMessage({ delivery: { kind: 'event', name: 'menu-open', payloadText: '{"from":"menu"}' } });
    expect(await events.next()).toEqual({ from: 'menu' });

    port.postMessage({ delivery: { kind: 'opened-files', name: '', payloadText: 'null' } });
    const again = await requests.next();
    expect(JSON.parse(again.text as string)).toEqual({ kind: 'takeOpenedFiles' });
    port.postMessage({ id: again.id, ok: true, reply: '{"type":"drop","paths":["/a.vtproj"]}' });
    expect(await drops.next()).toEqual({ type: 'drop', paths: ['/a.vtproj'] });
  });
});

describe('bridge.js with the shell half', () => {
  test('a call reaches the shell as one JSON text with its arguments as a value, and its answer comes back', async () => {
    window = createBridgeWindow();
    window.loadShellHalf();
    window.loadPageHalf();
    window.answerWith((message) => {
      const request = JSON.parse(String(message.text));
      if (request.kind === 'ready') return 'token-1';
      return JSON.stringify({ status: 'fixed', asked: request.args });
    });
    const args = { filePath: '/x/"y".vtproj', extra: [1, null] };
    const reply = window.page.appShell.invoke('process_vtproj_file', args);

    expect(await window.posted.next()).toEqual({ token: '', text: '{"kind":"ready"}' });
    const call = await window.posted.next();
    expect(call.token).toBe('token-1');
    expect(JSON.parse(call.text as string)).toEqual({ command: 'process_vtproj_file', args, kind: 'invoke' });
    await expect(reply).resolves.toEqual({ status: 'fixed', asked: args });
  });
});
