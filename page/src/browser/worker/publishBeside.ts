// Writing a finished copy beside its input, in a folder the user granted:
// never replacing or deleting anything this page did not create.
//
// The copy is written into a temporary entry of a name nobody else uses,
// and moved to its own name only once it is complete. That move is the one
// step that could replace another program's file which appeared at that
// name a moment before: the File System Access API has no "create only if
// absent" and its move() replaces an existing file in the browsers measured
// (Chromium 156, Firefox 153). So the page writes beside the input only
// where the browser is seen to refuse a move onto an existing file
// (`moveKeepsExisting`); anywhere else the copy is offered as a download.
import { errorText } from '../../common/errorText';
import { PublishOutcome } from './engine';

/** The input's folder, as granted to the page. */
export interface FolderTarget {
  /** The folder, writable. */
  directory: FileSystemDirectoryHandle;
  /** How the folder is shown in messages: the granted folder's name and the way down to the input. */
  shownFolder: string;
}

/** What became of the copy: an outcome for the engine, or the answer that it must be downloaded instead. */
export type PublishResult = { outcome: PublishOutcome; detail: string } | { downloadInstead: true };

/** FileSystemFileHandle.move(), which the DOM typings do not know yet. */
type Movable = FileSystemFileHandle & { move?(name: string): Promise<void> };

const isNotFound = (error: unknown) => error instanceof DOMException && error.name === 'NotFoundError';

/** Whether anything is at `name` in `directory`; a folder of that name, or an answer other than "not found", counts too. */
export async function entryExists(directory: FileSystemDirectoryHandle, name: string): Promise<boolean> {
  try {
    await directory.getFileHandle(name);
    return true;
  } catch (error) {
    if (!isNotFound(error)) return true;
  }
  try {
    await directory.getDirectoryHandle(name);
    return true;
  } catch (error) {
    return !isNotFound(error);
  }
}

/** A name for an entry of this page's own, which no other program uses. */
function privateName(purpose: string): string {
  return `.vtproj-${purpose}-${crypto.randomUUID()}.part`;
}

/**
 * Creates a file of the given name that was absent a moment before (its name
 * is the page's own, so nobody else creates it in between) and writes
 * `content` into it. Returns its handle, or throws; whatever it created is
 * removed again on failure.
 */
async function createPrivateFile(directory: FileSystemDirectoryHandle, name: string, content: Blob | string): Promise<FileSystemFileHandle> {
  if (await entryExists(directory, name)) throw new DOMException(`${name} exists`, 'InvalidModificationError');
  const handle = await directory.getFileHandle(name, { create: true });
  try {
    const writable = await handle.createWritable({ keepExistingData: false });
    try {
      await writable.write(content);
    } catch (error) {
      await writable.abort().catch(() => undefined);
      throw error;
    }
    await writable.close();
    return handle;
  } catch (error) {
    await directory.removeEntry(name).catch(() => undefined);
    throw error;
  }
}

/**
 * Whether this browser's move() refuses to replace an existing file, tried
 * in `directory` with two files of the page's own (both removed again).
 * False when it replaces, when move() is missing, or when the trial fails.
 */
export async function moveKeepsExisting(directory: FileSystemDirectoryHandle): Promise<boolean> {
  const moved = privateName('probe');
  const kept = privateName('probe');
  try {
    const source = (await createPrivateFile(directory, moved, 'moved')) as Movable;
    await createPrivateFile(directory, kept, 'kept');
    if (typeof source.move !== 'function') return false;
    try {
      await source.move(kept);
    } catch {
      // Refused: the file at `kept` must still be the one written there.
    }
    const survivor = await (await directory.getFileHandle(kept)).getFile();
    return (await survivor.text()) === 'kept';
  } catch {
    return false;
  } finally {
    await directory.removeEntry(moved).catch(() => undefined);
    await directory.removeEntry(kept).catch(() => undefined);
  }
}

/**
 * Writes the copy beside the input under `name`, through a temporary entry
 * of the page's own. Nothing at `name` is ever replaced, and on any failure
 * only the temporary entry is removed. Where the browser cannot be relied on
 * to refuse a move onto an existing file, nothing is written and the answer
 * is to download the copy instead.
 */
export async function publishBeside(folder: FolderTarget, name: string, copy: Blob): Promise<PublishResult> {
  const { directory } = folder;
  const shownPath = `${folder.shownFolder}/${name}`;
  if (!(await moveKeepsExisting(directory))) return { downloadInstead: true };
  if (await entryExists(directory, name)) return { outcome: PublishOutcome.Exists, detail: shownPath };

  const temporary = privateName('copy');
  let handle: Movable;
  try {
    handle = await createPrivateFile(directory, temporary, copy);
  } catch (error) {
    return { outcome: PublishOutcome.WriteFailed, detail: errorText(error) };
  }
  try {
    await handle.move!(name);
  } catch (error) {
    await directory.removeEntry(temporary).catch(() => undefined);
    // Refused because something took the name meanwhile: that one stays.
    if (await entryExists(directory, name)) return { outcome: PublishOutcome.Exists, detail: shownPath };
    return { outcome: PublishOutcome.FinalizeFailed, detail: errorText(error) };
  }
  return { outcome: PublishOutcome.Written, detail: shownPath };
}
