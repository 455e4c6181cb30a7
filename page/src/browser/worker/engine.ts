// The WebAssembly engine as the worker uses it: typed calls over the module's
// exported functions, with bytes and texts passed through its memory.
// native/src/web/engine_exports.cpp is the other side.

/** The exported functions of the engine module (emscripten's naming). */
export interface EngineModule {
  HEAPU8: Uint8Array<ArrayBuffer>;
  _vt_buffer(size: number): number;
  _vt_text(): number;
  _vt_text_size(): number;
  _vt_load_catalogue(size: number): number;
  _vt_output_name(size: number): number;
  _vt_begin(shownPathSize: number, exists: number): void;
  _vt_unreadable(kind: number, descriptionSize: number): number;
  _vt_header_feed(size: number): number;
  _vt_header_end(): void;
  _vt_header_status(): number;
  _vt_feed(size: number): number;
  _vt_output(): number;
  _vt_output_size(): number;
  _vt_output_taken(): void;
  _vt_finish(kind: number, size: number): number;
  _vt_second_pass(): number;
  _vt_copy_header(): number;
  _vt_copy_trailer(): number;
  _vt_published(outcome: number, detailSize: number): void;
}

export enum HeaderStatus {
  NeedMore = 0,
  Done = 1,
  Failed = 2,
}

/** How the text of a pass ended, for `finish`. */
export enum TextEnd {
  /** The body ended; the bytes after it (the trailer) are given. */
  Complete = 0,
  /** Reading or inflating failed with the given description. */
  Failed = 1,
  /** The gzip header was faulty (the engine has the description). */
  HeaderFault = 2,
  /** The input ended before the deflate body did. */
  Truncated = 3,
}

/** What the engine says after a pass. */
export enum FinishOutcome {
  ResultReady = 0,
  CopyWritten = 1,
  ReadAgain = 2,
}

/** What became of a complete copy. */
export enum PublishOutcome {
  Written = 0,
  Downloaded = 1,
  Exists = 2,
  CreateFailed = 3,
  WriteFailed = 4,
  FinalizeFailed = 5,
}

export enum Unreadable {
  Gone = 0,
  CannotOpen = 1,
}

const encoder = new TextEncoder();
const decoder = new TextDecoder();

export class Engine {
  constructor(private readonly module: EngineModule) {}

  /** Copies bytes into the module's buffer; returns their count. */
  private put(bytes: Uint8Array<ArrayBuffer>): number {
    const at = this.module._vt_buffer(bytes.length);
    this.module.HEAPU8.set(bytes, at);
    return bytes.length;
  }

  private putText(text: string): number {
    return this.put(encoder.encode(text));
  }

  /** The last text result. */
  text(): string {
    const at = this.module._vt_text();
    return decoder.decode(this.module.HEAPU8.subarray(at, at + this.module._vt_text_size()));
  }

  private bytes(size: number): Uint8Array<ArrayBuffer> {
    const at = this.module._vt_buffer(size);
    return this.module.HEAPU8.slice(at, at + size);
  }

  /** Loads the catalogue (its text, or the file's bytes as read); its page texts as JSON, or throws the failure text. */
  loadCatalogue(toml: string | Uint8Array<ArrayBuffer>): string {
    const size = typeof toml === 'string' ? this.putText(toml) : this.put(toml);
    const failed = this.module._vt_load_catalogue(size) !== 0;
    if (failed) throw new Error(this.text());
    return this.text();
  }

  /** The copy's file name, or the result for a file that is not a project. */
  outputName(fileName: string): { name: string } | { result: string } {
    const refused = this.module._vt_output_name(this.putText(fileName)) !== 0;
    return refused ? { result: this.text() } : { name: this.text() };
  }

  begin(shownPath: string, exists: boolean): void {
    this.module._vt_begin(this.putText(shownPath), exists ? 1 : 0);
  }

  /** The result for a file that cannot be read at all. */
  unreadable(kind: Unreadable, description: string): string {
    this.module._vt_unreadable(kind, this.putText(description));
    return this.text();
  }

  /** Feeds header bytes; returns how many belong to the header. */
  headerFeed(bytes: Uint8Array<ArrayBuffer>): number {
    return this.module._vt_header_feed(this.put(bytes));
  }

  headerEnd(): void {
    this.module._vt_header_end();
  }

  headerStatus(): HeaderStatus {
    return this.module._vt_header_status();
  }

  /**
   * Feeds decompressed text; returns the copy's new bytes, or null when no
   * copy is made. The bytes are a view into the engine's memory, valid until
   * the next call into the engine.
   */
  feed(text: Uint8Array<ArrayBuffer>): Uint8Array<ArrayBuffer> | null {
    // The bytes handed out last time have been used by now.
    this.module._vt_output_taken();
    const copying = this.module._vt_feed(this.put(text)) !== 0;
    if (!copying) return null;
    const at = this.module._vt_output();
    return this.module.HEAPU8.subarray(at, at + this.module._vt_output_size());
  }

  finish(end: TextEnd, detail: Uint8Array<ArrayBuffer> | string = new Uint8Array(0)): FinishOutcome {
    const size = typeof detail === 'string' ? this.putText(detail) : this.put(detail);
    return this.module._vt_finish(end, size);
  }

  /** Opens the copy for a second pass; false when that failed (the text is the result). */
  secondPass(): boolean {
    return this.module._vt_second_pass() !== 0;
  }

  copyHeader(): Uint8Array<ArrayBuffer> {
    return this.bytes(this.module._vt_copy_header());
  }

  copyTrailer(): Uint8Array<ArrayBuffer> {
    return this.bytes(this.module._vt_copy_trailer());
  }

  /** The file's result once the copy was published or failed to be. */
  published(outcome: PublishOutcome, detail: string): string {
    this.module._vt_published(outcome, this.putText(detail));
    return this.text();
  }
}
