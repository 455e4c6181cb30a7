// A folder of the File System Access API kept in memory, for the parts of
// the browser edition that write beside the input. `moveReplaces` chooses
// what move() does with a name that is taken: replace the file there (as
// Chromium and Firefox do) or refuse. `beforeMove` runs just before a move
// takes effect, so a test can make a file appear at that moment.

export interface MemoryFolderOptions {
  moveReplaces: boolean;
  beforeMove?: (name: string) => void;
  /** A write into the named file fails with this error. */
  failWrite?: (name: string) => Error | undefined;
}

export class MemoryFolder {
  readonly files = new Map<string, string>();
  readonly name = 'Projects';

  constructor(private readonly options: MemoryFolderOptions) {}

  private notFound(name: string): DOMException {
    return new DOMException(`${name} not found`, 'NotFoundError');
  }

  /** The folder as the page sees it. */
  get handle(): FileSystemDirectoryHandle {
    const folder = this;
    const fileHandle = (name: string) => {
      let current = name;
      return {
        kind: 'file',
        get name() {
          return current;
        },
        async getFile() {
          if (!folder.files.has(current)) throw folder.notFound(current);
          return new File([folder.files.get(current)!], current);
        },
        async createWritable() {
          const target = current;
          let content = '';
          return {
            async write(data: Blob | string) {
              const failure = folder.options.failWrite?.(target);
              if (failure) throw failure;
              content += typeof data === 'string' ? data : await data.text();
            },
            async close() {
              if (!folder.files.has(target)) throw folder.notFound(target);
              folder.files.set(target, content);
            },
            async abort() {},
          };
        },
        async move(newName: string) {
          folder.options.beforeMove?.(newName);
          if (!folder.files.has(current)) throw folder.notFound(current);
          if (folder.files.has(newName) && !folder.options.moveReplaces) {
            throw new DOMException(`${newName} exists`, 'InvalidModificationError');
          }
          folder.files.set(newName, folder.files.get(current)!);
          folder.files.delete(current);
          current = newName;
        },
      };
    };
    return {
      kind: 'directory',
      name: folder.name,
      async getFileHandle(name: string, options?: { create?: boolean }) {
        if (!folder.files.has(name)) {
          if (!options?.create) throw folder.notFound(name);
          folder.files.set(name, '');
        }
        return fileHandle(name);
      },
      async getDirectoryHandle(name: string) {
        throw folder.notFound(name);
      },
      async removeEntry(name: string) {
        if (!folder.files.delete(name)) throw folder.notFound(name);
      },
    } as unknown as FileSystemDirectoryHandle;
  }
}
