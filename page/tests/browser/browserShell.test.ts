import { describe, expect, it, vi } from 'vitest';
import { createBrowserShell, type BrowserShellParts } from '../../src/browser/browserShell';
import { ConversionClient } from '../../src/browser/conversionClient';
import type { ConversionRequest, PageMessage, WorkerAnswer } from '../../src/browser/worker/conversionProtocol';
import { EventBus } from '../../src/browser/events';
import type { FolderAccess } from '../../src/browser/folderAccess';
import type { PickedFile } from '../../src/browser/fileRegistry';
import type { DragDropEvent } from '../../src/shell';
import { testTexts } from '../support/texts';
import { webTestTexts } from '../support/webTexts';
import { DeflateRelay } from '../../src/browser/deflateRelay';
import { fakeWorkers } from '../support/fakeWorker';

/**
 * Conversion workers that start at once and answer each request with
 * `answer(request)`; an answer of null leaves the request unanswered, and
 * `fail()` reports a worker broken as a browser does (an "error" event).
 */
function fakeWorker(answer: (request: ConversionRequest) => WorkerAnswer | null) {
  const requests: ConversionRequest[] = [];
  const workers = fakeWorkers<PageMessage, WorkerAnswer>(() => false);
  const start = () => {
    const worker = workers.start();
    worker.postMessage = (request) => {
      requests.push(request as ConversionRequest);
      const reply = answer(request as ConversionRequest);
      if (reply) queueMicrotask(() => worker.say(reply));
    };
    return worker;
  };
  return { requests, started: workers.started, start };
}

// These workers ask for no blocks to be deflated.
const noDeflating = new DeflateRelay(1, () => {
  throw new Error('no deflate workers here');
});

const fixed = (name: string) => JSON.stringify({ status: 'fixed', message: `done: ${name}`, output_path: name });

function makeShell(overrides: Partial<BrowserShellParts> = {}) {
  const worker = fakeWorker((request) => ({
    id: request.id,
    reply: request.file
      ? { result: fixed(request.file.name), download: { blob: new Blob(['copy']), name: `${request.file.name}.copy`, outputName: `${request.file.name}.copy` } }
      : { result: JSON.stringify({ status: 'error', message: 'gone' }) },
  }));
  const folders = {
    prepare: vi.fn(async () => undefined),
    locate: vi.fn(async () => null),
  } as unknown as FolderAccess;
  const parts: BrowserShellParts = {
    texts: testTexts,
    webTexts: webTestTexts,
    events: new EventBus(),
    conversions: new ConversionClient(worker.start, noDeflating),
    folders,
    pickFiles: vi.fn(async () => null),
    download: vi.fn(),
    dropTarget: new EventTarget(),
    ...overrides,
  };
  return { shell: createBrowserShell(parts), parts, worker };
}

const picked = (...names: string[]): PickedFile[] => names.map((name) => ({ file: new File(['x'], name) }));

describe('browser shell', () => {
  it('answers the page texts from the catalogue read at build time, with the browser\'s own description', async () => {
    const { shell } = makeShell();
    await expect(shell.invoke('get_ui_messages')).resolves.toEqual({ ...testTexts, app_description: webTestTexts.app_description });
  });

  it.each([
    ['no arguments', undefined, /must be an object/],
    ['no filePath', {}, /missing required key filePath/],
    ['a number', { filePath: 3 }, /invalid type: number, expected a string/],
  ])('rejects a conversion call with %s', async (_case, args, message) => {
    const { shell, worker } = makeShell();
    await expect(shell.invoke('process_vtproj_file', args)).rejects.toThrow(message);
    expect(worker.requests).toHaveLength(0);
  });

  it('rejects commands it does not know', async () => {
    await expect(makeShell().shell.invoke('reveal_everything')).rejects.toThrow('command reveal_everything not found');
  });

  it('converts a chosen file in the worker and keeps its copy for the notification\'s button, which downloads it', async () => {
    const { shell, parts, worker } = makeShell({ pickFiles: vi.fn(async () => picked('My Project.vtproj')) });
    const paths = (await shell.openFileDialog({ multiple: true })) as string[];
    expect(paths).toHaveLength(1);
    expect(paths[0].endsWith('/My Project.vtproj')).toBe(true);
    expect(parts.folders.prepare).toHaveBeenCalledWith([undefined]);

    const result = (await shell.invoke('process_vtproj_file', { filePath: paths[0] })) as { output_path: string };
    expect(result).toEqual({ status: 'fixed', message: 'done: My Project.vtproj', output_path: expect.any(String) });
    expect(result.output_path).toMatch(/^\d+\/My Project\.vtproj\.copy$/);
    expect(worker.requests[0].file?.name).toBe('My Project.vtproj');
    expect(worker.requests[0].destination).toEqual({ kind: 'download' });
    // Nothing is downloaded without the user's press.
    expect(parts.download).not.toHaveBeenCalled();

    const action = await shell.copiesAction!([result.output_path]);
    expect(action?.label).toBe(webTestTexts.button_download);
    action!.run();
    expect(parts.download).toHaveBeenCalledWith(expect.any(Blob), 'My Project.vtproj.copy');
  });

  it('gives each file of the same name its own path, and a path it never gave out reaches the engine as a missing file', async () => {
    const { shell, worker } = makeShell({ pickFiles: vi.fn(async () => picked('a.vtproj', 'a.vtproj')) });
    const [first, second] = (await shell.openFileDialog({})) as string[];
    expect(first).not.toBe(second);
    await expect(shell.invoke('process_vtproj_file', { filePath: '/elsewhere/a.vtproj' })).resolves.toEqual({
      status: 'error',
      message: 'gone',
    });
    expect(worker.requests[0].file).toBeNull();
  });

  it('sends the copy of a file in a granted folder there', async () => {
    const folder = { directory: {} as FileSystemDirectoryHandle, shownFolder: 'Projects' };
    const handle = {} as FileSystemFileHandle;
    const { shell, parts, worker } = makeShell({
      pickFiles: vi.fn(async () => [{ file: new File(['x'], 'a.vtproj'), handle }]),
    });
    vi.mocked(parts.folders.locate).mockResolvedValue(folder);
    const [path] = (await shell.openFileDialog({})) as string[];
    await shell.invoke('process_vtproj_file', { filePath: path });
    expect(parts.folders.locate).toHaveBeenCalledWith(handle);
    expect(worker.requests[0].destination).toEqual({ kind: 'folder', folder });
  });

  it('resolves to null when the dialog is closed without a choice', async () => {
    await expect(makeShell().shell.openFileDialog({})).resolves.toBeNull();
  });

  it('has no reveal: there is no file manager to show files in', () => {
    expect(makeShell().shell.reveal).toBeUndefined();
  });

  it('waits on a file as long as the worker reports progress, and no longer than its silence', async () => {
    vi.useFakeTimers();
    try {
      const worker = fakeWorker(() => null);
      const { shell } = makeShell({
        conversions: new ConversionClient(worker.start, noDeflating, 1000),
        pickFiles: vi.fn(async () => picked('a.vtproj')),
      });
      vi.spyOn(console, 'error').mockImplementation(() => undefined);
      const [path] = (await shell.openFileDialog({})) as string[];
      const converting = shell.invoke('process_vtproj_file', { filePath: path });
      await vi.waitFor(() => expect(worker.requests).toHaveLength(1));
      const { id } = worker.requests[0];
      for (let read = 1; read <= 10; read++) {
        await vi.advanceTimersByTimeAsync(900);
        worker.started[0].say({ id, read });
      }
      expect(shell.busy()).toBe(true);
      worker.started[0].say({ id, reply: { result: fixed('a.vtproj') } });
      await expect(converting).resolves.toMatchObject({ status: 'fixed' });
    } finally {
      vi.useRealTimers();
    }
  });

  it('tells the page how far the worker has read a file, under the path the page knows it by, with its size', async () => {
    const worker = fakeWorker(() => null);
    const events = new EventBus();
    const heard: unknown[] = [];
    events.listen('conversion-progress', (payload) => heard.push(payload));
    const { shell } = makeShell({
      events,
      conversions: new ConversionClient(worker.start, noDeflating),
      pickFiles: vi.fn(async () => [{ file: new File(['12345'], 'a.vtproj') }]),
    });
    const [path] = (await shell.openFileDialog({})) as string[];
    const converting = shell.invoke('process_vtproj_file', { filePath: path });
    await vi.waitFor(() => expect(worker.requests).toHaveLength(1));
    worker.started[0].say({ id: worker.requests[0].id, read: 3 });
    worker.started[0].say({ id: worker.requests[0].id + 1, read: 4 });
    expect(heard).toEqual([{ path, read: 3, size: 5, waiting_for_writer: false }]);
    worker.started[0].say({ id: worker.requests[0].id, reply: { result: fixed('a.vtproj') } });
    await converting;
  });

  it('stops by ending the worker: the file\'s call rejects as stopped, and the next file gets a fresh worker', async () => {
    let answering = false;
    const worker = fakeWorker((request) => (answering ? { id: request.id, reply: { result: fixed('b.vtproj') } } : null));
    const { shell } = makeShell({
      conversions: new ConversionClient(worker.start, noDeflating),
      pickFiles: vi.fn(async () => picked('a.vtproj', 'b.vtproj')),
    });
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const [first, second] = (await shell.openFileDialog({})) as string[];
    const converting = shell.invoke('process_vtproj_file', { filePath: first });
    await vi.waitFor(() => expect(worker.requests).toHaveLength(1));
    await expect(shell.invoke('stop_conversions')).resolves.toBeNull();
    await expect(converting).rejects.toThrow('the conversion was stopped');
    expect(worker.started[0].terminated).toBe(true);
    expect(shell.busy()).toBe(false);
    expect(errors).not.toHaveBeenCalled();

    answering = true;
    await expect(shell.invoke('process_vtproj_file', { filePath: second })).resolves.toMatchObject({ status: 'fixed' });
    expect(worker.started).toHaveLength(2);
    for (const command of ['batch_started', 'batch_ended']) await expect(shell.invoke(command)).resolves.toBeNull();
  });

  it('does not convert a file still on its way to the worker when Stop comes', async () => {
    const { shell, parts, worker } = makeShell({ pickFiles: vi.fn(async () => picked('a.vtproj')) });
    let located!: (folder: null) => void;
    vi.mocked(parts.folders.locate).mockReturnValue(new Promise((resolve) => (located = resolve)));
    const [path] = (await shell.openFileDialog({})) as string[];
    const converting = shell.invoke('process_vtproj_file', { filePath: path });
    await vi.waitFor(() => expect(parts.folders.locate).toHaveBeenCalled());
    await shell.invoke('stop_conversions');
    located(null);
    await expect(converting).rejects.toThrow('the conversion was stopped');
    expect(worker.requests).toEqual([]);
  });

  describe('a converter that cannot run ends the file with the catalogue\'s text, and the next file gets a fresh worker', () => {
    it.each([
      ['its failure answer (an engine that did not load)', (request: ConversionRequest) => ({ id: request.id, failure: 'engine-unavailable' as const }), undefined],
      ['an error event (a worker script that did not load)', () => null, 'fail'],
      ['no answer in time', () => null, 'wait'],
    ] as const)('%s', async (_case, answer, then) => {
      vi.useFakeTimers();
      try {
        let broken = true;
        const worker = fakeWorker((request) => (broken ? answer(request) : { id: request.id, reply: { result: fixed('b.vtproj') } }));
        const { shell } = makeShell({
          conversions: new ConversionClient(worker.start, noDeflating, 1000),
          pickFiles: vi.fn(async () => picked('a.vtproj', 'b.vtproj')),
        });
        vi.spyOn(console, 'error').mockImplementation(() => undefined);
        const [first, second] = (await shell.openFileDialog({})) as string[];
        const converting = shell.invoke('process_vtproj_file', { filePath: first });
        await vi.waitFor(() => expect(worker.requests).toHaveLength(1));
        if (then !== undefined) expect(shell.busy()).toBe(true);
        if (then === 'fail') worker.started[0].fail();
        if (then === 'wait') await vi.advanceTimersByTimeAsync(1000);
        await expect(converting).resolves.toEqual({ status: 'error', message: webTestTexts.converter_unavailable });
        expect(shell.busy()).toBe(false);

        broken = false;
        await expect(shell.invoke('process_vtproj_file', { filePath: second })).resolves.toMatchObject({ status: 'fixed' });
        expect(worker.started.length).toBe(then === undefined ? 1 : 2);
        if (then !== undefined) expect(worker.started[0].terminated).toBe(true);
      } finally {
        vi.useRealTimers();
      }
    });
  });

  it('delivers events that its own controls emit to the page listening', async () => {
    const { shell, parts } = makeShell();
    const heard: unknown[] = [];
    const unlisten = await shell.listen('menu-about', (payload) => heard.push(payload));
    parts.events.emit('menu-about');
    unlisten();
    parts.events.emit('menu-about');
    expect(heard).toEqual([null]);
  });
});

describe('browser shell drops', () => {
  function dragEvent(type: string, files: File[] = []): Event {
    const event = new Event(type, { cancelable: true });
    const items = files.map((file) => ({ kind: 'file', getAsFile: () => file }));
    Object.defineProperty(event, 'dataTransfer', {
      value: { types: ['Files'], files, items, dropEffect: 'none' },
    });
    return event;
  }

  it('reports one enter and one leave however many elements the drag crosses, and a drop with the files', async () => {
    const dropTarget = new EventTarget();
    const { shell } = makeShell({ dropTarget });
    const events: DragDropEvent[] = [];
    await shell.onDragDrop((event) => events.push(event));

    dropTarget.dispatchEvent(dragEvent('dragenter'));
    dropTarget.dispatchEvent(dragEvent('dragenter'));
    dropTarget.dispatchEvent(dragEvent('dragleave'));
    expect(events.map((event) => event.type)).toEqual(['enter']);
    dropTarget.dispatchEvent(dragEvent('dragleave'));
    expect(events.map((event) => event.type)).toEqual(['enter', 'leave']);

    const drop = dragEvent('drop', [new File(['x'], 'a.vtproj'), new File(['y'], 'notes.txt')]);
    dropTarget.dispatchEvent(drop);
    expect(drop.defaultPrevented).toBe(true);
    await vi.waitFor(() => expect(events).toHaveLength(3));
    const paths = events[2].paths!;
    expect(events[2].type).toBe('drop');
    expect(paths.map((path) => path.slice(path.indexOf('/') + 1))).toEqual(['a.vtproj', 'notes.txt']);
  });

  it('ignores drags that carry no files', async () => {
    const dropTarget = new EventTarget();
    const { shell } = makeShell({ dropTarget });
    const events: DragDropEvent[] = [];
    await shell.onDragDrop((event) => events.push(event));
    const textDrag = new Event('dragenter', { cancelable: true });
    Object.defineProperty(textDrag, 'dataTransfer', { value: { types: ['text/plain'] } });
    dropTarget.dispatchEvent(textDrag);
    expect(events).toEqual([]);
  });
});
