import { ResultStatus, type FolderListing } from '../generated/pageContract';
import { fillTemplate, type UiTexts } from '../texts';
import { fileName, isProjectPath, type BatchItem, type Notice } from './batch';

/** What a drop brings once its folders have been looked into. */
export interface ExpandedDrop {
  /** The batch, in the drop's order, each folder's files where the folder was. */
  items: BatchItem[];
  /** Dropped paths that are neither project files nor folders. */
  ignored: number;
  /** How many folders were dropped. */
  folders: number;
  /** One notice per folder with no project file in it, and per folder looked through only in part. */
  notices: Notice[];
}

/**
 * Turns a drop's paths into a batch: a path that ends in ".vtproj" is taken
 * as it is (the conversion decides what it is); any other is asked about,
 * and a folder gives its project files, found as the command line's -r
 * finds them, and its parts that could not be read, as failures in their
 * place. Other files, inside folders or dropped, are left out; only those
 * dropped are counted.
 */
export async function expandDrop(
  paths: readonly string[],
  texts: UiTexts,
  listFolder: (path: string) => Promise<FolderListing>,
): Promise<ExpandedDrop> {
  const expanded: ExpandedDrop = { items: [], ignored: 0, folders: 0, notices: [] };
  for (const path of paths) {
    if (isProjectPath(path)) {
      expanded.items.push(path);
      continue;
    }
    let listing: FolderListing;
    try {
      listing = await listFolder(path);
    } catch (error) {
      console.error('Failed to look into a dropped folder:', error);
      listing = { folder: false };
    }
    if (!listing.folder) {
      expanded.ignored += 1;
      continue;
    }
    expanded.folders += 1;
    const entries = listing.entries ?? [];
    for (const entry of entries) {
      expanded.items.push(
        entry.failure === undefined
          ? entry.path
          : {
              path: entry.path,
              outcome: { status: ResultStatus.Error, message: `${texts.failed_read_folder_entry}: ${entry.failure}` },
            },
      );
    }
    const name = fileName(path.replace(/[/\\]+$/, ''));
    if (entries.length === 0) {
      expanded.notices.push({ variant: 'negative', name, text: texts.toast_folder_without_projects, timeout: 5000 });
    }
    if (listing.bounded) {
      // Stays until closed: some of the user's files were not looked at.
      expanded.notices.push({
        variant: 'info',
        name,
        text: fillTemplate(texts.toast_folder_bounded, [
          ['entries', listing.bounded.entries],
          ['depth', listing.bounded.depth],
        ]),
      });
    }
  }
  return expanded;
}
