// The converted copy as it is made: the engine's 10 header bytes, the copy's
// blocks deflated by the deflate workers side by side and joined in the
// copy's order, and the engine's trailer (whose CRC-32 the engine joins from
// the blocks' own, as each block is joined here). At most four blocks per
// worker are out at a time, and their buffers come back to carry the next
// ones, so memory stays bounded however long the copy; the deflated bytes
// are gathered into Blobs a few MiB at a time (the browser keeps those, on
// disk when large).
import { BlockCheckFailed, BlockOutOfMemory, type BlockDeflaters, type DeflatedBlock } from './deflateProtocol';

const FOLD_BYTES = 4 * 1024 * 1024;
/** Blocks out at once per deflate worker: enough that none waits for the next. */
const BLOCKS_PER_WORKER = 4;

/** One block of the copy's text, as the engine hands it out. */
export interface CopyBlock {
  /** The block's dictionary, then its text. */
  bytes: Uint8Array<ArrayBuffer>;
  dictionarySize: number;
  last: boolean;
}

/** A block of the copy could not be compressed. */
export class CopyWriteError extends Error {}
/** The copy's last block could not be compressed. */
export class CopyFinalizeError extends Error {}
/** A block of the copy did not pass its check: the copy is not to be published. */
export class CopyCheckError extends Error {}

interface InFlight {
  deflated: Promise<DeflatedBlock>;
  textSize: number;
  last: boolean;
}

export class CopyCollector {
  private readonly inFlight: InFlight[] = [];
  private readonly parts: Blob[] = [];
  private pending: Uint8Array<ArrayBuffer>[] = [];
  private pendingBytes = 0;
  private failure: unknown = null;
  private discarded = false;

  /**
   * `blockDeflated` hears each block's CRC-32 and text length, in the
   * copy's order; `reuse` gets each block's buffer back once it is deflated.
   */
  constructor(
    private readonly pool: BlockDeflaters,
    private readonly header: Uint8Array<ArrayBuffer>,
    private readonly blockDeflated: (crc: number, textSize: number) => void,
    private readonly reuse: (buffer: ArrayBuffer) => void = () => undefined,
  ) {}

  /**
   * Sends a block to be deflated (its bytes are transferred away); waits
   * while the workers are behind. A failure is kept for finish().
   */
  async add(block: CopyBlock): Promise<void> {
    if (this.discarded || this.failure) return;
    // Measured before the bytes are transferred away.
    const textSize = block.bytes.length - block.dictionarySize;
    const deflated = this.pool.deflate(block.bytes, block.dictionarySize, block.last);
    // Its failure is taken when it is joined; until then it is not unhandled.
    deflated.catch(() => undefined);
    this.inFlight.push({ deflated, textSize, last: block.last });
    await this.joinWhile(() => this.inFlight.length >= BLOCKS_PER_WORKER * this.pool.size);
  }

  /** Joins blocks in the copy's order while `more()`; a failure is kept. */
  private async joinWhile(more: () => boolean): Promise<void> {
    try {
      while (!this.failure && more()) await this.joinFirst();
    } catch (error) {
      this.failure = error;
    }
  }

  private async joinFirst(): Promise<void> {
    const first = this.inFlight.shift()!;
    let block: DeflatedBlock;
    try {
      block = await first.deflated;
    } catch (error) {
      if (error instanceof BlockCheckFailed) throw new CopyCheckError(error.message);
      if (!(error instanceof BlockOutOfMemory)) throw error;
      throw first.last ? new CopyFinalizeError(error.message) : new CopyWriteError(error.message);
    }
    this.reuse(block.spent);
    if (this.discarded) return;
    this.blockDeflated(block.crc, first.textSize);
    this.pending.push(block.deflated);
    this.pendingBytes += block.deflated.length;
    if (this.pendingBytes >= FOLD_BYTES) {
      this.parts.push(new Blob(this.pending));
      this.pending = [];
      this.pendingBytes = 0;
    }
  }

  /**
   * Joins the remaining blocks; the whole copy as one Blob, ended by
   * `trailer()` once every block is joined. Throws CompressorUnavailable,
   * CopyWriteError, CopyFinalizeError or CopyCheckError.
   */
  async finish(trailer: () => Uint8Array<ArrayBuffer>): Promise<Blob> {
    await this.joinWhile(() => this.inFlight.length > 0);
    if (this.failure) throw this.failure;
    return new Blob([this.header, ...this.parts, ...this.pending, trailer()]);
  }

  /** No copy will be published: drop what was made and what is still coming. */
  discard(): void {
    this.discarded = true;
    this.inFlight.length = 0;
    this.parts.length = 0;
    this.pending = [];
  }
}
