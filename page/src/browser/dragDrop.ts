// Files dragged onto the page, reported as the window shell reports drops:
// "enter", "over", "leave" and "drop" with the files' path texts.
import type { DragDropEvent } from '../shell';
import { pickedFile, type PickedFile } from './fileRegistry';

/** A drop's files, and their handles where the browser gives them (File System Access). */
async function droppedFiles(transfer: DataTransfer): Promise<PickedFile[]> {
  const files = Array.from(transfer.files);
  // Handles must be asked for while the drop event is being handled.
  const items = Array.from(transfer.items).filter((item) => item.kind === 'file');
  const handleRequests = items.map((item) =>
    typeof item.getAsFileSystemHandle === 'function' ? item.getAsFileSystemHandle().catch(() => null) : Promise.resolve(null),
  );
  const handles = await Promise.all(handleRequests);
  return files.map((file, index) => {
    const handle = handles[index];
    return pickedFile(file, handle && handle.kind === 'file' ? (handle as FileSystemFileHandle) : undefined);
  });
}

function carriesFiles(event: DragEvent): boolean {
  return event.dataTransfer?.types.includes('Files') ?? false;
}

/**
 * Listens for file drags over `target`. `onDrop` turns the dropped files into
 * path texts (and may wait, e.g. for folder access) before the handler hears
 * of the drop.
 */
export function listenForDrops(
  target: EventTarget,
  handler: (event: DragDropEvent) => void,
  onDrop: (files: PickedFile[]) => Promise<string[]>,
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
    void droppedFiles(drag.dataTransfer)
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
