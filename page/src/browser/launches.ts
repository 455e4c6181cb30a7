// Files the operating system opens with the installed web app: a
// double-click on a project in the file manager, where the app is the
// handler of the project file type (the manifest's file_handlers). The
// browser queues each launch's file handles until the page takes them; they
// then go the way dropped files go.
import type { PickedFile } from './fileRegistry';

interface LaunchParams {
  readonly files: readonly FileSystemHandle[];
}

interface LaunchQueue {
  setConsumer(consumer: (params: LaunchParams) => void): void;
}

/** What takes a launch's files; set while the page listens for files. */
export type LaunchListener = (files: PickedFile[]) => void;

/**
 * Takes the launches of `win` (none where the browser has no launch queue)
 * and hands their readable files to the listener of the moment. Launches
 * before anyone listens wait in the browser's queue. Returns the function
 * that sets the listener (null: launches wait again).
 */
export function takeLaunches(win: Window): (listener: LaunchListener | null) => void {
  const queue = (win as Window & { launchQueue?: LaunchQueue }).launchQueue;
  let listener: LaunchListener | null = null;
  let consuming = false;
  const pending: PickedFile[][] = [];

  const consume = async (params: LaunchParams) => {
    const handles = params.files.filter((handle): handle is FileSystemFileHandle => handle.kind === 'file');
    // A file that can no longer be read (moved, or access withdrawn) is left out.
    const files = await Promise.all(
      handles.map((handle) => handle.getFile().then((file) => ({ file, handle }), () => null)),
    );
    const picked = files.filter((entry): entry is { file: File; handle: FileSystemFileHandle } => entry !== null);
    if (picked.length === 0) return;
    if (listener) listener(picked);
    else pending.push(picked);
  };

  return (next) => {
    listener = next;
    if (!queue) return;
    if (!consuming) {
      consuming = true;
      queue.setConsumer((params) => void consume(params));
    }
    while (listener && pending.length > 0) listener(pending.shift()!);
  };
}
