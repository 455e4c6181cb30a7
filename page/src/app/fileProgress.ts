import { fillTemplate, fillWithNames, type UiTexts } from '../texts';

/** How far the file being converted has come, as the drop zone shows it. */
export interface CurrentFile {
  /** The path the conversion was asked for. */
  path: string;
  /** Its place in the batch, from 1. */
  position: number;
  /** Compressed bytes read so far; null until the first count. */
  read: number | null;
  /** The file's size; null where it has none (a pipe). */
  size: number | null;
  /** Seconds still needed, once the rate is steady; null before. */
  secondsLeft: number | null;
  /** The file, a named pipe, waits for a program to open it for writing. */
  waitingForWriter?: boolean;
}

/** How long counts must have come in before the time left is shown. */
export const STEADY_AFTER_MS = 3000;

/**
 * The time left from the counts of one file: the rate is taken since the
 * first count, and given only once counts have come in for STEADY_AFTER_MS.
 * A count below the last one (a second reading from the file's start)
 * starts the estimate again.
 */
export class TimeLeft {
  private first: { read: number; at: number } | null = null;
  private last = 0;

  /** Takes the count `read` at `now` (ms); the seconds left of `size`, or null. */
  add(read: number, size: number | null, now: number): number | null {
    if (this.first === null || read < this.last) this.first = { read, at: now };
    this.last = read;
    const elapsed = now - this.first.at;
    const gained = read - this.first.read;
    if (size === null || elapsed < STEADY_AFTER_MS || gained <= 0) return null;
    return Math.max(0, ((size - read) * elapsed) / gained / 1000);
  }
}

/** "512 B", "3.4 KiB", "12.0 MiB", "1.5 GiB", as the command line's progress line writes sizes. */
export function byteSize(bytes: number): string {
  const units = ['KiB', 'MiB', 'GiB', 'TiB'];
  if (bytes < 1024) return `${Math.round(bytes)} B`;
  let value = bytes;
  let unit = -1;
  while (value >= 1024 && unit < units.length - 1) {
    value /= 1024;
    unit += 1;
  }
  return `${value.toFixed(1)} ${units[unit]}`;
}

/** "45 s", "3 min 5 s", "2 h 7 min", as the command line's progress line writes the time left. */
export function duration(seconds: number): string {
  const whole = Math.ceil(seconds);
  if (whole < 60) return `${whole} s`;
  if (whole < 3600) return `${Math.floor(whole / 60)} min ${whole % 60} s`;
  return `${Math.floor(whole / 3600)} h ${Math.floor(whole / 60) % 60} min`;
}

/** The share of the file read, 0 to 100; null where it cannot be told. */
export function percentRead(file: CurrentFile): number | null {
  if (file.read === null || file.size === null) return null;
  if (file.size === 0) return 100;
  return Math.min(100, (file.read / file.size) * 100);
}

/** The line naming the file: its place in a batch of more than one, and its name. */
export function fileLine(file: CurrentFile, name: string, total: number, texts: UiTexts): string {
  if (total <= 1) return name;
  return fillWithNames(texts.status_current_file, [
    ['current', file.position],
    ['total', total],
    ['name', name],
  ]);
}

/** The line of bytes read, of the size with a share and, once steady, the time left; null before the first count. */
export function bytesLine(file: CurrentFile, texts: UiTexts): string | null {
  if (file.waitingForWriter) return texts.status_waiting_for_writer;
  if (file.read === null) return null;
  const read = byteSize(file.read);
  const percent = percentRead(file);
  if (file.size === null || percent === null) return fillTemplate(texts.status_bytes_read, [['read', read]]);
  const shared: [string, string | number][] = [
    ['read', read],
    ['size', byteSize(file.size)],
    ['percent', Math.round(percent)],
  ];
  if (file.secondsLeft === null) return fillTemplate(texts.status_bytes_of_size, shared);
  return fillTemplate(texts.status_bytes_of_size_left, [...shared, ['time', duration(file.secondsLeft)]]);
}
