import { vi } from 'vitest';
import type { AppShellBridge, DragDropEvent } from '../../src/shell';
import type { Outcome } from '../../src/app/batch';
import type { FolderListing } from '../../src/generated/pageContract';
import { testTexts } from './texts';

/** A promise that the test settles by hand. */
export interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
  reject(reason: unknown): void;
}

export function deferred<T>(): Deferred<T> {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/**
 * Stands in for the native shell on `window.appShell`. Subscriptions complete
 * asynchronously, as the real ones do; `convert` answers the conversion
 * command and `uiMessages` the texts request.
 */
export function installFakeShell() {
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const dropHandlers = new Set<(event: DragDropEvent) => void>();

  const fake = {
    uiMessages: (): Promise<unknown> => Promise.resolve({ ...testTexts }),
    convert: (filePath: string): Promise<Outcome> =>
      Promise.resolve({ status: 'already_fixed', message: `${filePath} is fine` }),
    /** Answers the folder command; every path is no folder unless a test says otherwise. */
    listFolder: (_folderPath: string): Promise<FolderListing> => Promise.resolve({ folder: false }),
    stop: (): Promise<null> => Promise.resolve(null),
    unlistened: [] as string[],
    bridge: {
      invoke: vi.fn((command: string, args?: object): Promise<unknown> => {
        if (command === 'get_ui_messages') return fake.uiMessages();
        if (command === 'process_vtproj_file') return fake.convert((args as { filePath: string }).filePath);
        if (command === 'find_folder_projects') return fake.listFolder((args as { folderPath: string }).folderPath);
        if (command === 'stop_conversions') return fake.stop();
        if (command === 'batch_started' || command === 'batch_ended') return Promise.resolve(null);
        return Promise.reject(new Error(`unknown command ${command}`));
      }),
      listen: vi.fn(async (event: string, handler: (payload: unknown) => void) => {
        const set = listeners.get(event) ?? new Set();
        listeners.set(event, set);
        set.add(handler);
        return () => {
          fake.unlistened.push(event);
          set.delete(handler);
        };
      }),
      onDragDrop: vi.fn(async (handler: (event: DragDropEvent) => void) => {
        dropHandlers.add(handler);
        return () => {
          fake.unlistened.push('drag-drop');
          dropHandlers.delete(handler);
        };
      }),
      openFileDialog: vi.fn(async (): Promise<string[] | string | null> => null),
      reveal: vi.fn(async (): Promise<void> => undefined),
    } satisfies AppShellBridge,

    emit(event: string, payload: unknown = null): void {
      for (const handler of listeners.get(event) ?? []) handler(payload);
    },
    dragDrop(event: DragDropEvent): void {
      for (const handler of dropHandlers) handler(event);
    },
    /** Paths handed to the conversion command, in call order. */
    convertedPaths(): string[] {
      return fake.bridge.invoke.mock.calls
        .filter(([command]) => command === 'process_vtproj_file')
        .map(([, args]) => (args as { filePath: string }).filePath);
    },
  };

  window.appShell = fake.bridge;
  return fake;
}

export type FakeShell = ReturnType<typeof installFakeShell>;
