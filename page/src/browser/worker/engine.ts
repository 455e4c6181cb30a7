// The WebAssembly engine as the worker uses it: typed calls over the module's
// exported functions, with bytes and texts passed through its memory.
// native/src/web/engine_exports.cpp is the other side.
import {
  Answer,
  BlockBufferBytes,
  BlockKind,
  PublishOutcome,
  Step,
  Unreadable,
  type EngineModule,
} from '../../generated/engineInterface';
import type { CopyBlock } from './copyCollector';

// The engine's codes, declared once in native/src/web/engine_interface.h.
export { PublishOutcome, Step, Unreadable, type EngineModule } from '../../generated/engineInterface';

const encoder = new TextEncoder();
const decoder = new TextDecoder();

export class Engine {
  /**
   * Buffers blocks went out in, back from the deflate workers: never more
   * than the blocks that were out at once.
   */
  private readonly spare: ArrayBuffer[] = [];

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
    const failed = this.module._vt_load_catalogue(size) !== Answer.Done;
    if (failed) throw new Error(this.text());
    return this.text();
  }

  /** The copy's file name, or the result for a file that is not a project. */
  outputName(fileName: string): { name: string } | { result: string } {
    const refused = this.module._vt_output_name(this.putText(fileName)) !== Answer.Done;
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

  /** Reads on after `OutputReady`, once the ready blocks were taken. */
  run(): Step {
    return this.module._vt_run();
  }

  /** Reading the file failed with the browser's description. */
  inputFailed(description: string): Step {
    return this.module._vt_input_failed(this.putText(description));
  }

  /**
   * The copy's next block, copied out of the engine into a buffer given
   * back (`reuse()`) or a new one, or null when none is ready.
   */
  takeBlock(): CopyBlock | null {
    const kind = this.module._vt_block();
    if (kind === BlockKind.None) return null;
    const at = this.module._vt_block_data();
    const size = this.module._vt_block_size();
    const spare = this.spare.findIndex((buffer) => buffer.byteLength >= size);
    const buffer = spare >= 0 ? this.spare.splice(spare, 1)[0] : new ArrayBuffer(Math.max(size, BlockBufferBytes));
    const bytes = new Uint8Array(buffer, 0, size);
    bytes.set(this.module.HEAPU8.subarray(at, at + size));
    const dictionarySize = this.module._vt_block_dictionary_size();
    this.module._vt_block_taken();
    return { bytes, dictionarySize, last: kind === BlockKind.Last };
  }

  /** A block's buffer, free to take another block. */
  reuse(buffer: ArrayBuffer): void {
    this.spare.push(buffer);
  }

  /** A block was deflated: the CRC-32 and length of its text, in the copy's order. */
  blockDeflated(crc: number, textSize: number): void {
    this.module._vt_block_deflated(crc, textSize);
  }

  /** Opens the copy for a second pass; false when that failed (the text is the result). */
  secondPass(): boolean {
    return this.module._vt_second_pass() === Answer.Done;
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
