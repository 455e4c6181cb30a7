// Files and folders dragged onto the page, reported as the window shell
// reports drops: "enter", "over", "leave" and "drop" with their path texts.
import type { DragDropEvent } from '../shell';
import { pickedFile, type Arrival } from './fileRegistry';

/**
 * A drop's files and folders, in their order, and the files' handles where
 * the browser gives them (File System Access). Entries, files and handles
 * must be asked for while the drop event is being handled; a folder's entry
 * can be read later.
 */
function droppedItems(transfer: DataTransfer): Promise<Arrival[]> {
  const items = Array.from(transfer.items ?? []).filter((item) => item.kind === 'file');
  if (items.length === 0) return Promise.resolve(Array.from(transfer.files).map((file) => pickedFile(file)));
  const arrivals = items.map((item): Promise<Arrival | null> => {
    const entry = typeof item.webkitGetAsEntry === 'function' ? item.webkitGetAsEntry() : null;
    if (entry?.isDirectory) return Promise.resolve({ folder: entry as FileSystemDirectoryEntry });
    const file = item.getAsFile();
    const handle =
      typeof item.getAsFileSystemHandle === 'function' ? item.getAsFileSystemHandle().catch(() => null) : Promise.resolve(null);
    return handle.then((found) =>
      file ? pickedFile(file, found && found.kind === 'file' ? (found as FileSystemFileHandle) : undefined) : null,
    );
  });
  return Promise.all(arrivals).then((all) => all.filter((arrival): arrival is Arrival => arrival !== null));
}

function carriesFiles(event: DragEvent): boolean {
  return event.dataTransfer?.types.includes('Files') ?? false;
}

/**
 * Listens for file drags over `target`. `onDrop` turns the dropped files and
 * folders into path texts (and may wait, e.g. for folder access) before the handler hears
 * of the drop.
 */
export function listenForDrops(
  target: EventTarget,
  handler: (event: DragDropEvent) => void,
  onDrop: (arrivals: Arrival[]) => Promise<string[]>,
): () => void {
  // Enter and leave fire for every element crossed; count them so only the
  // first enter and the last leave are reported.
  let depth = 0;
  const position = (event: DragEvent) => ({ x: event.clientX, y: event.clientY });

  const onEnter = (event: Event) => {
    const drag = event as DragEvent;
    if (!carriesFiles(drag)) return;
    drag.preventDefault();
    depth += 1;
    if (depth === 1) handler({ type: 'enter', paths: [], position: position(drag) });
  };
  const onOver = (event: Event) => {
    const drag = event as DragEvent;
    if (!carriesFiles(drag)) return;
    drag.preventDefault();
    if (drag.dataTransfer) drag.dataTransfer.dropEffect = 'copy';
    handler({ type: 'over', position: position(drag) });
  };
  const onLeave = (event: Event) => {
    const drag = event as DragEvent;
    if (!carriesFiles(drag)) return;
    depth = Math.max(0, depth - 1);
    if (depth === 0) handler({ type: 'leave' });
  };
  const onDropEvent = (event: Event) => {
    const drag = event as DragEvent;
    if (!carriesFiles(drag) || !drag.dataTransfer) return;
    drag.preventDefault();
    depth = 0;
    const at = position(drag);
    void droppedItems(drag.dataTransfer)
      .then(onDrop)
      .then((paths) => handler({ type: 'drop', paths, position: at }));
  };

  target.addEventListener('dragenter', onEnter);
  target.addEventListener('dragover', onOver);
  target.addEventListener('dragleave', onLeave);
  target.addEventListener('drop', onDropEvent);
  return () => {
    target.removeEventListener('dragenter', onEnter);
    target.removeEventListener('dragover', onOver);
    target.removeEventListener('dragleave', onLeave);
    target.removeEventListener('drop', onDropEvent);
  };
}
