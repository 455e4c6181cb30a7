// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { FolderAccess, type FolderAnswer } from '../../src/browser/folderAccess';
import { MemoryFolder } from '../support/memoryFolder';

/** A granted folder that holds the files named in `layout` (path parts below it). */
function folder(name: string, layout: Map<FileSystemFileHandle, string[]>): FileSystemDirectoryHandle {
  const directory = (dirName: string): FileSystemDirectoryHandle =>
    ({
      name: dirName,
      resolve: async (handle: FileSystemFileHandle) => layout.get(handle) ?? null,
      getDirectoryHandle: async (part: string) => directory(part),
    }) as unknown as FileSystemDirectoryHandle;
  return directory(name);
}

/** Folder access in a window whose private file system's move() replaces files or refuses to. */
function access(answers: FolderAnswer[], picked?: FileSystemDirectoryHandle, { moveReplaces = false } = {}) {
  const ask = vi.fn(async () => answers.shift() ?? 'download');
  const showDirectoryPicker = vi.fn(async () => {
    if (!picked) throw new DOMException('closed', 'AbortError');
    return picked;
  });
  const privateFiles = new MemoryFolder({ moveReplaces });
  const win = { showDirectoryPicker, navigator: { storage: { getDirectory: async () => privateFiles.handle } } } as unknown as Window;
  return { folders: new FolderAccess(win, ask), ask, showDirectoryPicker };
}

describe('folder access', () => {
  const inSub = {} as FileSystemFileHandle;
  const elsewhere = {} as FileSystemFileHandle;
  const projects = folder('Projects', new Map([[inSub, ['Sub', 'a.vtproj']]]));

  it('asks once, opens the folder picker at the first file outside, then writes beside files within the folder', async () => {
    const { folders, ask, showDirectoryPicker } = access(['choose'], projects);
    await folders.prepare([inSub]);
    expect(ask).toHaveBeenCalledTimes(1);
    expect(showDirectoryPicker).toHaveBeenCalledWith(expect.objectContaining({ mode: 'readwrite', startIn: inSub }));

    const target = await folders.locate(inSub);
    expect(target?.shownFolder).toBe('Projects/Sub');
    expect(target?.directory.name).toBe('Sub');
    await folders.prepare([inSub]);
    expect(ask).toHaveBeenCalledTimes(1);
    await expect(folders.locate(elsewhere)).resolves.toBeNull();
  });

  it('does not ask again once the user chose downloads', async () => {
    const { folders, ask, showDirectoryPicker } = access(['download']);
    await folders.prepare([inSub]);
    await folders.prepare([elsewhere]);
    expect(ask).toHaveBeenCalledTimes(1);
    expect(showDirectoryPicker).not.toHaveBeenCalled();
  });

  it('asks nothing for files without handles or in a browser without folder access', async () => {
    const { folders, ask } = access(['choose'], projects);
    await folders.prepare([undefined]);
    const bare = new FolderAccess({} as Window, ask);
    await expect(bare.supported()).resolves.toBe(false);
    await bare.prepare([inSub]);
    expect(ask).not.toHaveBeenCalled();
  });

  it('asks again next time when the folder picker was closed', async () => {
    const { folders, ask } = access(['choose', 'choose']);
    await folders.prepare([inSub]);
    await folders.prepare([inSub]);
    expect(ask).toHaveBeenCalledTimes(2);
  });

  it('never asks where move() replaces an existing file, so no copy is written beside its input there', async () => {
    const { folders, ask, showDirectoryPicker } = access(['choose'], projects, { moveReplaces: true });
    await expect(folders.supported()).resolves.toBe(false);
    await folders.prepare([inSub]);
    expect(ask).not.toHaveBeenCalled();
    expect(showDirectoryPicker).not.toHaveBeenCalled();
  });
});
