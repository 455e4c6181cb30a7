// The WebAssembly engine as the worker uses it: typed calls over the module's
// exported functions, with bytes and texts passed through its memory.
// native/src/web/engine_exports.cpp is the other side.
import type { CopyBlock } from './copyCollector';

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
  _vt_input(size: number): number;
  _vt_run(): number;
  _vt_input_failed(size: number): number;
  _vt_block(): number;
  _vt_block_data(): number;
  _vt_block_size(): number;
  _vt_block_dictionary_size(): number;
  _vt_block_taken(): void;
  _vt_block_deflated(crc: number, size: number): void;
  _vt_second_pass(): number;
  _vt_copy_header(): number;
  _vt_copy_trailer(): number;
  _vt_published(outcome: number, detailSize: number): void;
}

/** How far a pass over the file has come, after each call that reads. */
export enum Step {
  /** The file's result is ready (`text()`). */
  ResultReady = 0,
  /** The copy is complete: take its last blocks, then publish it. */
  CopyWritten = 1,
  /** Start the second pass and stream the file again from its first byte. */
  ReadAgain = 2,
  /** Every byte given so far is used: give the next ones. */
  NeedInput = 3,
  /** Take the copy's blocks (`takeBlock()`), then `run()`. */
  OutputReady = 4,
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

/** What `_vt_block()` says is ready. */
enum BlockKind {
  None = 0,
  Block = 1,
  Last = 2,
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

  /** The file's next bytes (null: the file has ended); reads as far as they go. */
  input(bytes: Uint8Array<ArrayBuffer> | null): Step {
    return this.module._vt_input(bytes ? this.put(bytes) : 0);
  }

  /** Reads on after `OutputReady`, once the output was taken. */
  run(): Step {
    return this.module._vt_run();
  }

  /** Reading the file failed with the browser's description. */
  inputFailed(description: string): Step {
    return this.module._vt_input_failed(this.putText(description));
  }

  /** The copy's next block, copied out of the engine, or null when none is ready. */
  takeBlock(): CopyBlock | null {
    const kind = this.module._vt_block();
    if (kind === BlockKind.None) return null;
    const at = this.module._vt_block_data();
    const bytes = this.module.HEAPU8.slice(at, at + this.module._vt_block_size());
    const dictionarySize = this.module._vt_block_dictionary_size();
    this.module._vt_block_taken();
    return { bytes, dictionarySize, last: kind === BlockKind.Last };
  }

  /** A block was deflated: the CRC-32 and length of its text, in the copy's order. */
  blockDeflated(crc: number, textSize: number): void {
    this.module._vt_block_deflated(crc, textSize);
  }

  /** Opens the copy for a second pass; false when that failed (the text is the result). */
  secondPass(): boolean {
    return this.module._vt_second_pass() !== 0;
  }

  copyHeader(): Uint8Array<ArrayBuffer> {
    return this.bytes(this.module._vt_copy_header());
  }

  /** The copy's trailer, once every block was deflated. */
  copyTrailer(): Uint8Array<ArrayBuffer> {
    return this.bytes(this.module._vt_copy_trailer());
  }

  /** The file's result once the copy was published or failed to be. */
  published(outcome: PublishOutcome, detail: string): string {
    this.module._vt_published(outcome, this.putText(detail));
    return this.text();
  }
}
