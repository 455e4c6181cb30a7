// Looking through a folder dropped on the page, as the desktop looks through
// one dropped on its window (native/src/vtproj/files/folder_walk.h): depth
// first, each folder's names in byte order of their UTF-8 (code point order),
// subfolders where they sort; project files (extension exactly "vtproj")
// kept except the "_fixed.vtproj" copies; anything else left out without a
// word; a folder that cannot be listed or a file that cannot be read
// reported in its place. The browser's entries (webkitGetAsEntry) give no
// links, so there is none to follow. The walk is bounded as the desktop's
// is: names read in all, and levels entered below the dropped folder.
import { DroppedFolderBounds } from '../generated/pageContract';

export type FolderWalkBounds = { entries: number; depth: number };

/** A project file found, or a part that could not be read, with its path relative to what was dropped ("Season/Extras/Ep2.vtproj"). */
export type WalkedEntry =
  | { kind: 'file'; file: File; relativePath: string }
  | { kind: 'failure'; relativePath: string; error: string };

export interface WalkedFolder {
  entries: WalkedEntry[];
  /** A bound left part of the folder unread. */
  bounded: boolean;
}

export function isProjectName(name: string): boolean {
  const dot = name.lastIndexOf('.');
  return dot > 0 && name.slice(dot + 1) === 'vtproj' && !name.endsWith('_fixed.vtproj');
}

/** Orders names by code point, which is the byte order of their UTF-8 (the desktop's order). */
export function byCodePoint(a: string, b: string): number {
  const left = Array.from(a);
  const right = Array.from(b);
  for (let i = 0; i < Math.min(left.length, right.length); i += 1) {
    const difference = left[i].codePointAt(0)! - right[i].codePointAt(0)!;
    if (difference !== 0) return difference;
  }
  return left.length - right.length;
}

function describe(error: unknown): string {
  if (error instanceof DOMException) return `${error.name}: ${error.message}`;
  return error instanceof Error ? error.message : String(error);
}

interface Budget {
  left: number;
  spent: boolean;
}

/** The folder's entries that matter (folders and project files), sorted; every name read counts against the budget. */
async function listFolder(folder: FileSystemDirectoryEntry, budget: Budget): Promise<FileSystemEntry[]> {
  const reader = folder.createReader();
  const kept: FileSystemEntry[] = [];
  // readEntries gives a folder in pieces (Chromium: 100 at a time) until it gives none.
  for (;;) {
    const piece = await new Promise<FileSystemEntry[]>((resolve, reject) => reader.readEntries(resolve, reject));
    if (piece.length === 0) break;
    for (const entry of piece) {
      if (budget.left === 0) {
        budget.spent = true;
        return kept.sort((a, b) => byCodePoint(a.name, b.name));
      }
      budget.left -= 1;
      if (entry.isDirectory || (entry.isFile && isProjectName(entry.name))) kept.push(entry);
    }
  }
  return kept.sort((a, b) => byCodePoint(a.name, b.name));
}

function fileOf(entry: FileSystemFileEntry): Promise<File> {
  return new Promise((resolve, reject) => entry.file(resolve, reject));
}

/** Walks the dropped folder without recursion, one level per folder on the way down. */
export async function walkDroppedFolder(
  root: FileSystemDirectoryEntry,
  bounds: FolderWalkBounds = DroppedFolderBounds,
): Promise<WalkedFolder> {
  const budget: Budget = { left: bounds.entries, spent: false };
  const found: WalkedEntry[] = [];
  let bounded = false;
  const levels: { entries: FileSystemEntry[]; next: number; path: string }[] = [];

  async function enter(folder: FileSystemDirectoryEntry, path: string): Promise<void> {
    try {
      levels.push({ entries: await listFolder(folder, budget), next: 0, path });
    } catch (error) {
      found.push({ kind: 'failure', relativePath: path, error: describe(error) });
    }
    if (budget.spent) bounded = true;
  }

  await enter(root, root.name);
  while (levels.length > 0) {
    const level = levels[levels.length - 1];
    if (level.next === level.entries.length) {
      levels.pop();
      continue;
    }
    const entry = level.entries[level.next++];
    const path = `${level.path}/${entry.name}`;
    if (entry.isDirectory) {
      // Past a bound no further folder is read: once the names are spent,
      // none at all; below the deepest level, none deeper.
      if (budget.spent || levels.length > bounds.depth) {
        bounded = true;
        continue;
      }
      await enter(entry as FileSystemDirectoryEntry, path);
      continue;
    }
    try {
      found.push({ kind: 'file', file: await fileOf(entry as FileSystemFileEntry), relativePath: path });
    } catch (error) {
      found.push({ kind: 'failure', relativePath: path, error: describe(error) });
    }
  }
  return { entries: found, bounded };
}
