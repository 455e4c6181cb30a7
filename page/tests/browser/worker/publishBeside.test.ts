// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { PublishOutcome } from '../../../src/browser/worker/engine';
import { moveKeepsExisting, publishBeside } from '../../../src/browser/worker/publishBeside';
import { MemoryFolder } from '../../support/memoryFolder';

const copy = new Blob(['the copy']);
const target = (folder: MemoryFolder) => ({ directory: folder.handle, shownFolder: 'Projects' });

describe('writing a copy beside its input', () => {
  it.each([
    ['replaces a file at the name', true, false],
    ['refuses to replace it', false, true],
  ])('learns whether move() keeps an existing file: a browser whose move %s', async (_case, moveReplaces, keeps) => {
    const folder = new MemoryFolder({ moveReplaces });
    folder.files.set('notes.txt', 'mine');
    await expect(moveKeepsExisting(folder.handle)).resolves.toBe(keeps);
    expect([...folder.files]).toEqual([['notes.txt', 'mine']]);
  });

  it('writes nothing where move() replaces files, and answers that the copy is to be downloaded', async () => {
    const folder = new MemoryFolder({ moveReplaces: true });
    folder.files.set('Scene.vtproj', 'input');
    await expect(publishBeside(target(folder), 'Scene_fixed.vtproj', copy)).resolves.toEqual({ downloadInstead: true });
    expect([...folder.files.keys()]).toEqual(['Scene.vtproj']);
  });

  it('moves the finished copy to its name, leaving no temporary entry', async () => {
    const folder = new MemoryFolder({ moveReplaces: false });
    await expect(publishBeside(target(folder), 'Scene_fixed.vtproj', copy)).resolves.toEqual({
      outcome: PublishOutcome.Written,
      detail: 'Projects/Scene_fixed.vtproj',
    });
    expect([...folder.files]).toEqual([['Scene_fixed.vtproj', 'the copy']]);
  });

  it.each([
    ['was there before', (folder: MemoryFolder) => folder.files.set('Scene_fixed.vtproj', 'theirs'), undefined],
    [
      'appears just before the move',
      () => undefined,
      (folder: MemoryFolder) => (name: string) => {
        if (name === 'Scene_fixed.vtproj') folder.files.set(name, 'theirs');
      },
    ],
  ])('keeps a file of the copy\'s name that %s, and removes only its own temporary entry', async (_case, before, hook) => {
    const options: { moveReplaces: boolean; beforeMove?: (name: string) => void } = { moveReplaces: false };
    const folder = new MemoryFolder(options);
    before(folder);
    if (hook) options.beforeMove = hook(folder);
    await expect(publishBeside(target(folder), 'Scene_fixed.vtproj', copy)).resolves.toEqual({
      outcome: PublishOutcome.Exists,
      detail: 'Projects/Scene_fixed.vtproj',
    });
    expect([...folder.files]).toEqual([['Scene_fixed.vtproj', 'theirs']]);
  });

  it('removes only its temporary entry when writing fails, never the name of the copy', async () => {
    const folder = new MemoryFolder({
      moveReplaces: false,
      failWrite: (name) => (name.includes('-copy-') ? new DOMException('disk full', 'QuotaExceededError') : undefined),
    });
    const result = await publishBeside(target(folder), 'Scene_fixed.vtproj', copy);
    expect(result).toEqual({ outcome: PublishOutcome.WriteFailed, detail: 'disk full' });
    expect([...folder.files]).toEqual([]);
  });
});
