import { describe, expect, it } from 'vitest';
import { byCodePoint, isProjectName, walkDroppedFolder } from '../../src/browser/folderWalk';

// A tree of the shape the browser's entries have (FileSystemDirectoryEntry,
// FileSystemFileEntry): folders are objects, files are text (their content),
// and a value of `null` is a file that cannot be read. The browser's own
// entries are used in the real-browser tests (native/tests/web/folderDrop.test.mjs);
// these hold the walk's order, bounds and failures, which no browser makes on demand.
type Tree = { [name: string]: Tree | string | null };

function directory(name: string, tree: Tree, piece = 2): FileSystemDirectoryEntry {
  const children = Object.entries(tree).map(([child, value]) =>
    value !== null && typeof value === 'object' ? directory(child, value, piece) : file(child, value),
  );
  return {
    isDirectory: true,
    isFile: false,
    name,
    createReader: () => {
      let at = 0;
      return {
        // In pieces, as Chromium gives 100 at a time.
        readEntries: (success: (entries: FileSystemEntry[]) => void) => {
          const next = children.slice(at, at + piece);
          at += next.length;
          queueMicrotask(() => success(next));
        },
      };
    },
  } as unknown as FileSystemDirectoryEntry;
}

function file(name: string, content: string | null): FileSystemFileEntry {
  return {
    isDirectory: false,
    isFile: true,
    name,
    file: (success: (file: File) => void, failure: (error: DOMException) => void) =>
      queueMicrotask(() =>
        content === null ? failure(new DOMException('gone', 'NotFoundError')) : success(new File([content], name)),
      ),
  } as unknown as FileSystemFileEntry;
}

const season: Tree = {
  'b.vtproj': 'b',
  'Extras': { 'Ep2.vtproj': 'e', 'Deeper': { 'Scene 1.vtproj': 's' } },
  'a.vtproj': 'a',
  'a_fixed.vtproj': 'copy',
  'notes.txt': 'n',
  'UPPER.VTPROJ': 'u',
  'Gone.vtproj': null,
  'é.vtproj': 'accent',
  '😀.vtproj': 'emoji',
  '\uFFFD.vtproj': 'replacement',
};

async function walk(tree: Tree, bounds?: { entries: number; depth: number }) {
  const walked = await walkDroppedFolder(directory('Season', tree), bounds);
  return {
    entries: walked.entries.map((entry) => (entry.kind === 'file' ? entry.relativePath : `${entry.relativePath} failed: ${entry.error}`)),
    bounded: walked.bounded,
  };
}

describe('looking through a dropped folder', () => {
  it('sorts names by code point, enters folders where they sort, keeps only projects, and reports what cannot be read', async () => {
    expect(await walk(season)).toEqual({
      entries: [
        'Season/Extras/Deeper/Scene 1.vtproj',
        'Season/Extras/Ep2.vtproj',
        'Season/Gone.vtproj failed: NotFoundError: gone',
        'Season/a.vtproj',
        'Season/b.vtproj',
        'Season/é.vtproj',
        'Season/\uFFFD.vtproj',
        'Season/😀.vtproj',
      ],
      bounded: false,
    });
  });

  it.each([
    // Names read: Season 10, Extras 2, Deeper 1.
    { name: 'exactly enough names', bounds: { entries: 13, depth: 32 }, found: 7, bounded: false },
    { name: 'one name short: the deepest folder reads none', bounds: { entries: 12, depth: 32 }, found: 6, bounded: true },
    { name: 'no names at all', bounds: { entries: 0, depth: 32 }, found: 0, bounded: true },
    { name: 'depth 1: Deeper is not entered', bounds: { entries: 100, depth: 1 }, found: 6, bounded: true },
    { name: 'depth 0: no subfolder is entered', bounds: { entries: 100, depth: 0 }, found: 5, bounded: true },
    { name: 'depth 2, the deepest there is', bounds: { entries: 100, depth: 2 }, found: 7, bounded: false },
  ])('within bounds: $name', async ({ bounds, found, bounded }) => {
    const walked = await walk(season, bounds);
    expect(walked.entries.filter((entry) => !entry.includes('failed')).length).toBe(found);
    expect(walked.bounded).toBe(bounded);
  });

  it('takes a project name as the desktop does: extension exactly "vtproj", not a "_fixed" copy', () => {
    expect(['a.vtproj', '.vtproj', 'a.VTPROJ', 'a_fixed.vtproj', 'a.vtproj.bak', 'a.b.vtproj'].map(isProjectName)).toEqual([
      true,
      false,
      false,
      false,
      false,
      true,
    ]);
    expect(['b', 'a', '😀', '\uFFFD', 'é'].sort(byCodePoint)).toEqual(['a', 'b', 'é', '\uFFFD', '😀']);
  });
});
