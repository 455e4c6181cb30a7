// The files the user handed to the page. The page's components know files
// only by path text; in a browser there are no paths, so each file gets a
// name of its own here: a number, a slash and the file's name (so the page's
// ".vtproj" test on the path's end still reads the real name). A dropped
// folder gets one the same way, until the page has asked what is in it.

/** A file the page may convert, with its handle where the browser gave one. */
export interface PickedFile {
  file: File;
  handle?: FileSystemFileHandle;
  /**
   * Its path relative to what the user picked or dropped ("Season/Extras/Ep2.vtproj"),
   * where the browser gave one; a converted copy keeps its folder in "Download All".
   */
  relativePath?: string;
}

/** The folder part of a picked file's relative path; "" when it has none. */
export function relativeFolder(entry: PickedFile): string {
  const relative = entry.relativePath ?? '';
  const slash = relative.lastIndexOf('/');
  return slash > 0 ? relative.slice(0, slash) : '';
}

/** A file as picked, with the relative path the browser gave it (a folder's files, `webkitRelativePath`). */
export function pickedFile(file: File, handle?: FileSystemFileHandle): PickedFile {
  const relativePath = file.webkitRelativePath;
  return {
    file,
    ...(handle && { handle }),
    ...(relativePath && { relativePath: relativePath.replace(/^\/+/, '') }),
  };
}

/** A folder dropped on the page, to be looked through (folderWalk.ts). */
export interface DroppedFolder {
  folder: FileSystemDirectoryEntry;
}

/** What arrives together: files, and in a drop, folders. */
export type Arrival = PickedFile | DroppedFolder;

export function isDroppedFolder(arrival: Arrival): arrival is DroppedFolder {
  return 'folder' in arrival;
}

export class FileRegistry {
  private readonly files = new Map<string, PickedFile>();
  private readonly folders = new Map<string, FileSystemDirectoryEntry>();
  private next = 1;

  /** Registers the files and folders; returns the path text that stands for each, in order. */
  add(arrivals: readonly Arrival[]): string[] {
    return arrivals.map((arrival) => {
      if (isDroppedFolder(arrival)) {
        const path = `${this.next++}/${arrival.folder.name}`;
        this.folders.set(path, arrival.folder);
        return path;
      }
      const path = `${this.next++}/${arrival.file.name}`;
      this.files.set(path, arrival);
      return path;
    });
  }

  /** The folder a path stands for, given out once: the page looks into a folder once. */
  takeFolder(path: string): FileSystemDirectoryEntry | undefined {
    const folder = this.folders.get(path);
    this.folders.delete(path);
    return folder;
  }

  /** The file a path stands for; undefined for a path this page never gave out. */
  get(path: string): PickedFile | undefined {
    return this.files.get(path);
  }

  /** Forgets a file once it has been converted, so the page holds no file for longer than it needs. */
  release(path: string): void {
    this.files.delete(path);
  }
}
