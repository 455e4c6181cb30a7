// Writing a finished copy beside its input, in a folder the user granted:
// never replacing anything, and leaving nothing behind when writing fails.
import { errorText } from '../../app/errorText';
import { PublishOutcome } from './engine';

/** The input's folder, as granted to the page. */
export interface FolderTarget {
  /** The folder, writable. */
  directory: FileSystemDirectoryHandle;
  /** How the folder is shown in messages: the granted folder's name and the way down to the input. */
  shownFolder: string;
}

/** Whether anything is at `name` in `directory`; a folder of that name counts too. */
export async function entryExists(directory: FileSystemDirectoryHandle, name: string): Promise<boolean> {
  try {
    await directory.getFileHandle(name);
    return true;
  } catch (error) {
    if (!(error instanceof DOMException) || error.name !== 'NotFoundError') return true;
  }
  try {
    await directory.getDirectoryHandle(name);
    return true;
  } catch (error) {
    return !(error instanceof DOMException) || error.name !== 'NotFoundError';
  }
}


/**
 * Creates `name` in the folder and writes the copy into it. The browser
 * writes into a temporary file and moves it into place when the writable
 * closes; the entry created here is removed again if anything fails.
 */
export async function publishBeside(
  folder: FolderTarget,
  name: string,
  copy: Blob,
): Promise<{ outcome: PublishOutcome; detail: string }> {
  const shownPath = `${folder.shownFolder}/${name}`;
  // Checked again right before creating: something may have appeared while
  // the copy was made.
  if (await entryExists(folder.directory, name)) return { outcome: PublishOutcome.Exists, detail: shownPath };

  // Only an entry made here is ever removed.
  let created = false;
  const removeCreated = async () => {
    if (created) await folder.directory.removeEntry(name).catch(() => undefined);
  };
  let writable: FileSystemWritableFileStream;
  try {
    const handle = await folder.directory.getFileHandle(name, { create: true });
    created = true;
    writable = await handle.createWritable({ keepExistingData: false });
  } catch (error) {
    await removeCreated();
    return { outcome: PublishOutcome.CreateFailed, detail: errorText(error) };
  }
  try {
    await writable.write(copy);
  } catch (error) {
    await writable.abort().catch(() => undefined);
    await removeCreated();
    return { outcome: PublishOutcome.WriteFailed, detail: errorText(error) };
  }
  try {
    await writable.close();
  } catch (error) {
    await removeCreated();
    return { outcome: PublishOutcome.FinalizeFailed, detail: errorText(error) };
  }
  return { outcome: PublishOutcome.Written, detail: shownPath };
}
