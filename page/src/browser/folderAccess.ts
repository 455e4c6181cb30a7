// Writing copies beside their inputs needs the inputs' folder: a browser
// with the File System Access API lets the user grant it once per page, and
// the copies of every file in it (or below it) are then written there. That
// is offered only where the browser refuses to move a file onto an existing
// one (worker/publishBeside.ts), tried once in the origin's private file
// system; files outside every granted folder, and all files in other
// browsers, are offered as downloads instead.
import { moveKeepsExisting, type FolderTarget } from './worker/publishBeside';

/** The user's answer to the question whether to grant a folder. */
export type FolderAnswer = 'choose' | 'download';

export class FolderAccess {
  private readonly granted: FileSystemDirectoryHandle[] = [];
  private declined = false;

  constructor(
    private readonly win: Window,
    /** Asks the user (with a button press, which lets the folder picker open). */
    private readonly ask: () => Promise<FolderAnswer>,
  ) {}

  private safeMove: Promise<boolean> | null = null;

  /** Whether this browser can write beside the input without risking to replace a file. */
  supported(): Promise<boolean> {
    if (typeof this.win.showDirectoryPicker !== 'function') return Promise.resolve(false);
    this.safeMove ??= (async () => {
      const storage = this.win.navigator.storage;
      if (typeof storage?.getDirectory !== 'function') return false;
      try {
        return await moveKeepsExisting(await storage.getDirectory());
      } catch {
        return false;
      }
    })();
    return this.safeMove;
  }

  /** The granted folder that holds the file, with the way down to the file's own folder; null when none does. */
  async locate(handle: FileSystemFileHandle | undefined): Promise<FolderTarget | null> {
    if (!handle) return null;
    for (const root of this.granted) {
      const parts = await root.resolve(handle).catch(() => null);
      if (!parts) continue;
      let directory = root;
      try {
        for (const part of parts.slice(0, -1)) directory = await directory.getDirectoryHandle(part);
      } catch {
        continue;
      }
      return { directory, shownFolder: [root.name, ...parts.slice(0, -1)].join('/') };
    }
    return null;
  }

  /**
   * Before a batch: when some of its files lie outside every granted folder,
   * asks once whether to grant their folder, and opens the folder picker if
   * the user wants to. The user who chose downloads is not asked again.
   */
  async prepare(handles: readonly (FileSystemFileHandle | undefined)[]): Promise<void> {
    if (this.declined || !(await this.supported())) return;
    const outside: FileSystemFileHandle[] = [];
    for (const handle of handles) {
      if (handle && !(await this.locate(handle))) outside.push(handle);
    }
    if (outside.length === 0) return;
    if ((await this.ask()) === 'download') {
      this.declined = true;
      return;
    }
    try {
      const folder = await this.win.showDirectoryPicker!({ id: 'vtproj-projects', mode: 'readwrite', startIn: outside[0] });
      this.granted.push(folder);
    } catch {
      // Closed without a choice: these files are downloaded; ask again next time.
    }
  }
}
