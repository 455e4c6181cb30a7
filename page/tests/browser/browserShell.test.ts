import { describe, expect, it, vi } from 'vitest';
import { createBrowserShell, type BrowserShellParts } from '../../src/browser/browserShell';
import { ConversionClient, type ConversionRequest, type WorkerAnswer } from '../../src/browser/conversionClient';
import { EventBus } from '../../src/browser/events';
import type { FolderAccess } from '../../src/browser/folderAccess';
import type { PickedFile } from '../../src/browser/fileRegistry';
import type { DragDropEvent } from '../../src/shell';
import { testTexts } from '../support/texts';

/** A conversion worker that answers each request with `answer(request)`. */
function fakeWorker(answer: (request: ConversionRequest) => WorkerAnswer) {
  const listeners: ((event: MessageEvent<WorkerAnswer>) => void)[] = [];
  const requests: ConversionRequest[] = [];
  return {
    requests,
    port: {
      postMessage(request: ConversionRequest) {
        requests.push(request);
        queueMicrotask(() => listeners.forEach((listener) => listener({ data: answer(request) } as MessageEvent<WorkerAnswer>)));
      },
      addEventListener(_type: 'message', listener: (event: MessageEvent<WorkerAnswer>) => void) {
        listeners.push(listener);
      },
    },
  };
}

const fixed = (name: string) => JSON.stringify({ status: 'fixed', message: `done: ${name}`, output_path: name });

function makeShell(overrides: Partial<BrowserShellParts> = {}) {
  const worker = fakeWorker((request) => ({
    id: request.id,
    reply: request.file
      ? { result: fixed(request.file.name), download: { blob: new Blob(['copy']), name: `${request.file.name}.copy` } }
      : { result: JSON.stringify({ status: 'error', message: 'gone' }) },
  }));
  const folders = {
    prepare: vi.fn(async () => undefined),
    locate: vi.fn(async () => null),
  } as unknown as FolderAccess;
  const parts: BrowserShellParts = {
    texts: testTexts,
    events: new EventBus(),
    conversions: new ConversionClient(worker.port),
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
  it('answers the page texts from the catalogue read at build time', async () => {
    const { shell } = makeShell();
    await expect(shell.invoke('get_ui_messages')).resolves.toEqual(testTexts);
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

  it('converts a chosen file in the worker and offers its copy as a download', async () => {
    const { shell, parts, worker } = makeShell({ pickFiles: vi.fn(async () => picked('My Project.vtproj')) });
    const paths = (await shell.openFileDialog({ multiple: true })) as string[];
    expect(paths).toHaveLength(1);
    expect(paths[0].endsWith('/My Project.vtproj')).toBe(true);
    expect(parts.folders.prepare).toHaveBeenCalledWith([undefined]);

    const result = await shell.invoke('process_vtproj_file', { filePath: paths[0] });
    expect(result).toEqual({ status: 'fixed', message: 'done: My Project.vtproj', output_path: 'My Project.vtproj' });
    expect(worker.requests[0].file?.name).toBe('My Project.vtproj');
    expect(worker.requests[0].destination).toEqual({ kind: 'download' });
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

  it('passes a conversion failure of the worker on as a rejection', async () => {
    const worker = fakeWorker((request) => ({ id: request.id, failure: 'engine-failed' }));
    const { shell } = makeShell({
      conversions: new ConversionClient(worker.port),
      pickFiles: vi.fn(async () => picked('a.vtproj')),
    });
    const [path] = (await shell.openFileDialog({})) as string[];
    await expect(shell.invoke('process_vtproj_file', { filePath: path })).rejects.toThrow('engine-failed');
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
