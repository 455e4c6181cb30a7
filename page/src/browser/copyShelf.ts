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
import type { WebTexts } from './webTexts';

export interface ShelvedCopy {
  blob: Blob;
  /** The name it is offered under. */
  name: string;
}

/** `name` with " (2)", " (3)"... before its extension until no earlier entry has it. */
function distinctName(name: string, taken: Set<string>): string {
  const dot = name.lastIndexOf('.');
  const [stem, extension] = dot > 0 ? [name.slice(0, dot), name.slice(dot)] : [name, ''];
  let candidate = name;
  for (let count = 2; taken.has(candidate.toLowerCase()); count++) candidate = `${stem} (${count})${extension}`;
  taken.add(candidate.toLowerCase());
  return candidate;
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

  /** A button that saves `blob` as `name` and lets `saved` go from the unsaved work. */
  private button(label: string, blob: Blob, name: string, saved: object, release?: () => void): NoticeAction {
    this.unsaved.add(saved);
    return {
      label,
      run: () => {
        this.unsaved.delete(saved);
        this.download(blob, name);
      },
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
      return this.button(this.texts.button_download, copy.blob, copy.name, copy, letGo);
    }
    const taken = new Set<string>();
    const entries = copies.map((copy) => ({ input: copy.blob, name: distinctName(copy.name, taken), lastModified: new Date() }));
    const archive = await downloadZip(entries).blob();
    // From here on the archive stands for its copies.
    const action = this.button(this.texts.button_download_all, archive, this.texts.download_all_name, archive);
    letGo();
    return action;
  }
}
