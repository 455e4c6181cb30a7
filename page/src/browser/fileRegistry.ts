// The files the user handed to the page. The page's components know files
// only by path text; in a browser there are no paths, so each file gets a
// name of its own here: a number, a slash and the file's name (so the page's
// ".vtproj" test on the path's end still reads the real name).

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

export class FileRegistry {
  private readonly files = new Map<string, PickedFile>();
  private next = 1;

  /** Registers the files; returns the path text that stands for each, in order. */
  add(picked: readonly PickedFile[]): string[] {
    return picked.map((entry) => {
      const path = `${this.next++}/${entry.file.name}`;
      this.files.set(path, entry);
      return path;
    });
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
