// Converted copies waiting to be saved. A page may start a download by
// itself only once: Chromium blocks a page's later automatic downloads
// (headless silently), so a batch's copies would be lost while the page
// said they were downloaded. Every copy is therefore saved from a press of
// the notification's button, which every browser allows: one file as
// itself, several as one archive. The copies stay here, in the tab's memory
// (or wherever the browser keeps large Blobs), until their notification
// closes; until then, those never saved count as unsaved work.
import { downloadZip } from 'client-zip';
import type { NoticeAction } from '../shell';
import { copyName } from './worker/downloadName';
import type { WebTexts } from './webTexts';

export interface ShelvedCopy {
  blob: Blob;
  /** The name it is offered under on its own. */
  name: string;
  /** The engine's name for it, from which the archive numbers equal names. */
  outputName: string;
  /** The name of the file it was converted from. */
  inputName: string;
  /** Its input's folder relative to what the user dropped or picked, already made safe; "" for none. */
  folder: string;
}

/**
 * The archive's entry names: each copy in its input's folder, and equal
 * names in one folder (ignoring case, as Windows and macOS do) numbered
 * " (2)", " (3)"..., the stem cut so that every name still fits.
 */
export function archiveNames(copies: readonly ShelvedCopy[]): string[] {
  const taken = new Set<string>();
  return copies.map((copy) => {
    const prefix = copy.folder === '' ? '' : `${copy.folder}/`;
    for (let number = 1; ; number++) {
      const entry = `${prefix}${copyName(copy.outputName, copy.inputName, number)}`;
      if (taken.has(entry.toLowerCase())) continue;
      taken.add(entry.toLowerCase());
      return entry;
    }
  });
}

export class CopyShelf {
  private readonly copies = new Map<string, ShelvedCopy>();
  /** Copies (or archives of copies) not yet saved nor let go. */
  private readonly unsaved = new Set<object>();
  private next = 1;

  constructor(
    private readonly texts: WebTexts,
    /** Starts a download; called only from the user's press. */
    private readonly download: (blob: Blob, name: string) => void,
  ) {}

  /** Keeps a copy; returns the output path that stands for it (a number, a slash and its name). */
  put(copy: ShelvedCopy): string {
    const path = `${this.next++}/${copy.name}`;
    this.copies.set(path, copy);
    this.unsaved.add(copy);
    return path;
  }

  /** Copies kept now. */
  get size(): number {
    return this.copies.size;
  }

  /** Whether some copy was never saved and its notification is still open. */
  get holdsUnsaved(): boolean {
    return this.unsaved.size > 0;
  }

  /**
   * A button that saves `blob` as `name` and lets `saved` go from the unsaved
   * work; closing its notice before then asks for an Undo with `closedText`.
   */
  private button(label: string, blob: Blob, name: string, saved: object, closedText: string, release?: () => void): NoticeAction {
    this.unsaved.add(saved);
    return {
      label,
      run: () => {
        this.unsaved.delete(saved);
        this.download(blob, name);
      },
      saved: { label: this.texts.button_download_again, note: this.texts.download_saved },
      closing: () => (this.unsaved.has(saved) ? { text: closedText, undoLabel: this.texts.button_undo } : null),
      release: () => {
        this.unsaved.delete(saved);
        release?.();
      },
    };
  }

  /**
   * The button that saves the copies at `paths`: "Download" for one, "Download
   * All" for several (the archive is made now, so that the press starts the
   * download at once, while the browser still counts it as the user's).
   * Null when none of them is here.
   */
  async action(paths: readonly string[]): Promise<NoticeAction | null> {
    const kept = paths.filter((path) => this.copies.has(path));
    if (kept.length === 0) return null;
    const copies = kept.map((path) => this.copies.get(path)!);
    const letGo = () =>
      kept.forEach((path, index) => {
        this.copies.delete(path);
        this.unsaved.delete(copies[index]);
      });
    if (kept.length === 1) {
      const [copy] = copies;
      return this.button(this.texts.button_download, copy.blob, copy.name, copy, this.texts.closed_unsaved_copy, letGo);
    }
    const names = archiveNames(copies);
    const entries = copies.map((copy, index) => ({ input: copy.blob, name: names[index], lastModified: new Date() }));
    const archive = await downloadZip(entries).blob();
    // From here on the archive stands for its copies.
    const action = this.button(
      this.texts.button_download_all,
      archive,
      this.texts.download_all_name,
      archive,
      this.texts.closed_unsaved_copies,
    );
    letGo();
    return action;
  }
}
