// The converted copy as it is made: the engine's 10 header bytes, the text
// deflated by the deflate worker (deflate.worker.ts), and the engine's
// trailer. Text is sent on in batches of a few hundred KiB, and at most a few
// batches are ever waiting to be compressed, so memory stays bounded while
// inflating and deflating run side by side on two threads.
import { EVERY_COPY, type DeflateAnswer, type DeflateRequest } from './deflateProtocol';

const BATCH_BYTES = 256 * 1024;
const MAX_WAITING_BATCHES = 4;

/** The copy ended without being compressed whole. */
export class CopyWriteError extends Error {}

/**
 * The compressor could not run (its worker's script did not load, it failed,
 * or the browser lacks CompressionStream): the converter's failure, not the
 * file's.
 */
export class CompressorUnavailable extends Error {}

/** The deflate worker as the collector uses it (a Worker, or a stand-in). */
export interface DeflatePort {
  postMessage(message: DeflateRequest, transfer?: Transferable[]): void;
  addEventListener(type: 'message', listener: (event: MessageEvent<DeflateAnswer>) => void): void;
  removeEventListener(type: 'message', listener: (event: MessageEvent<DeflateAnswer>) => void): void;
}

let nextId = 1;

export class CopyCollector {
  private readonly id = nextId++;
  private batch = new Uint8Array(BATCH_BYTES);
  private batchBytes = 0;
  private waiting = 0;
  private wakeUp: (() => void) | null = null;
  private ended: ((answer: DeflateAnswer) => void) | null = null;
  private discarded = false;
  /** The deflater's failure, once it failed before the end. */
  private failure: DeflateAnswer | null = null;

  constructor(
    private readonly deflater: DeflatePort,
    private readonly header: Uint8Array<ArrayBuffer>,
  ) {
    deflater.addEventListener('message', this.onAnswer);
  }

  private readonly onAnswer = (event: MessageEvent<DeflateAnswer>): void => {
    const answer = event.data;
    if (answer.id !== this.id && answer.id !== EVERY_COPY) return;
    if (answer.type === 'failed' && !this.ended) {
      // Stop waiting: finish() reports it.
      this.failure = answer;
      this.wakeUp?.();
      this.wakeUp = null;
    } else if (answer.type === 'ack') {
      this.waiting -= 1;
      this.wakeUp?.();
      this.wakeUp = null;
    } else {
      this.ended?.(answer);
    }
  };

  private send(): void {
    if (this.batchBytes === 0) return;
    const text = this.batchBytes === this.batch.length ? this.batch : this.batch.slice(0, this.batchBytes);
    this.batch = new Uint8Array(BATCH_BYTES);
    this.batchBytes = 0;
    this.waiting += 1;
    this.deflater.postMessage({ type: 'data', id: this.id, text }, [text.buffer]);
  }

  /**
   * Takes the next bytes of the copy's text (copied at once, so they may be a
   * view into memory that changes later); waits while the deflater is behind.
   */
  async write(text: Uint8Array<ArrayBuffer>): Promise<void> {
    let from = 0;
    while (!this.discarded && from < text.length) {
      const taken = Math.min(text.length - from, this.batch.length - this.batchBytes);
      this.batch.set(text.subarray(from, from + taken), this.batchBytes);
      this.batchBytes += taken;
      from += taken;
      if (this.batchBytes === this.batch.length) this.send();
    }
    while (!this.discarded && !this.failure && this.waiting >= MAX_WAITING_BATCHES) {
      await new Promise<void>((resolve) => (this.wakeUp = resolve));
    }
  }

  /**
   * Ends the deflate stream; the whole copy as one Blob. Throws
   * CompressorUnavailable when the compressor failed.
   */
  async finish(trailer: Uint8Array<ArrayBuffer>): Promise<Blob> {
    this.send();
    const answer =
      this.failure ??
      (await new Promise<DeflateAnswer>((resolve) => {
        this.ended = resolve;
        this.deflater.postMessage({ type: 'finish', id: this.id });
      }));
    this.deflater.removeEventListener('message', this.onAnswer);
    if (answer.type === 'failed') throw new CompressorUnavailable(answer.message);
    if (answer.type !== 'done') throw new CopyWriteError('no copy');
    return new Blob([this.header, answer.deflated, trailer]);
  }

  /** No copy will be published: stop compressing and drop what was made. */
  discard(): void {
    if (this.discarded) return;
    this.discarded = true;
    this.batchBytes = 0;
    this.deflater.postMessage({ type: 'discard', id: this.id });
    this.deflater.removeEventListener('message', this.onAnswer);
    this.wakeUp?.();
  }
}
