// The converted copy as it is made: the engine's 10 header bytes, the text
// deflated by the deflate worker (deflate.worker.ts), and the engine's
// trailer. Text is sent on in batches of a few hundred KiB, and at most a few
// batches are ever waiting to be compressed, so memory stays bounded while
// inflating and deflating run side by side on two threads.
import type { DeflateAnswer, DeflateRequest } from './deflateProtocol';

const BATCH_BYTES = 256 * 1024;
const MAX_WAITING_BATCHES = 4;

/** A failure of the compressor while the copy was written. */
export class CopyWriteError extends Error {}

/** The compressor cannot run at all: its worker did not load, or the browser lacks what it needs. */
export class CompressorUnavailable extends Error {}

/** The deflate worker as the collector uses it (a Worker, or a stand-in). */
export interface DeflatePort {
  postMessage(message: DeflateRequest, transfer?: Transferable[]): void;
  addEventListener(type: 'message', listener: (event: MessageEvent<DeflateAnswer>) => void): void;
  addEventListener(type: 'error', listener: (event: Event) => void): void;
  removeEventListener(type: 'message', listener: (event: MessageEvent<DeflateAnswer>) => void): void;
  removeEventListener(type: 'error', listener: (event: Event) => void): void;
}

/**
 * The deflate worker as the collectors share it, remembering a failure: a
 * worker whose script did not load says so once, often before any copy
 * listens, and every copy after that must hear it too.
 */
export class WatchedDeflater implements DeflatePort {
  private failure: Event | null = null;

  constructor(private readonly worker: Worker) {
    worker.addEventListener('error', (event) => {
      this.failure = event;
    });
  }

  postMessage(message: DeflateRequest, transfer: Transferable[] = []): void {
    this.worker.postMessage(message, transfer);
  }

  addEventListener(type: 'message' | 'error', listener: (event: never) => void): void {
    this.worker.addEventListener(type, listener as EventListener);
    const failure = this.failure;
    if (type === 'error' && failure) queueMicrotask(() => (listener as (event: Event) => void)(failure));
  }

  removeEventListener(type: 'message' | 'error', listener: (event: never) => void): void {
    this.worker.removeEventListener(type, listener as EventListener);
  }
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
  private unavailable: CompressorUnavailable | null = null;

  constructor(
    private readonly deflater: DeflatePort,
    private readonly header: Uint8Array<ArrayBuffer>,
  ) {
    deflater.addEventListener('message', this.onAnswer);
    deflater.addEventListener('error', this.onBroken);
  }

  /** The compressor cannot run: every wait ends, and every later call throws. */
  private giveUp(message: string): void {
    this.unavailable ??= new CompressorUnavailable(message);
    this.wakeUp?.();
    this.wakeUp = null;
    this.ended?.({ type: 'unavailable', id: this.id, message });
  }

  private readonly onBroken = (event: Event): void => {
    this.giveUp(`the deflate worker failed: ${(event as ErrorEvent).message ?? event.type}`);
  };

  private readonly onAnswer = (event: MessageEvent<DeflateAnswer>): void => {
    const answer = event.data;
    if (answer.id !== this.id) return;
    if (answer.type === 'unavailable') {
      this.giveUp(answer.message);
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
    if (this.unavailable) throw this.unavailable;
    let from = 0;
    while (!this.discarded && from < text.length) {
      const taken = Math.min(text.length - from, this.batch.length - this.batchBytes);
      this.batch.set(text.subarray(from, from + taken), this.batchBytes);
      this.batchBytes += taken;
      from += taken;
      if (this.batchBytes === this.batch.length) this.send();
    }
    while (!this.discarded && !this.unavailable && this.waiting >= MAX_WAITING_BATCHES) {
      await new Promise<void>((resolve) => (this.wakeUp = resolve));
    }
    if (this.unavailable) throw this.unavailable;
  }

  /** Ends the deflate stream; the whole copy as one Blob. Throws CopyWriteError when deflating failed. */
  async finish(trailer: Uint8Array<ArrayBuffer>): Promise<Blob> {
    if (this.unavailable) throw this.unavailable;
    this.send();
    const answer = await new Promise<DeflateAnswer>((resolve) => {
      this.ended = resolve;
      this.deflater.postMessage({ type: 'finish', id: this.id });
    });
    this.stopListening();
    if (answer.type === 'unavailable') throw this.unavailable ?? new CompressorUnavailable(answer.message);
    if (answer.type !== 'done') throw new CopyWriteError(answer.type === 'failed' ? answer.message : 'no copy');
    return new Blob([this.header, answer.deflated, trailer]);
  }

  /** No copy will be published: stop compressing and drop what was made. */
  discard(): void {
    if (this.discarded) return;
    this.discarded = true;
    this.batchBytes = 0;
    this.deflater.postMessage({ type: 'discard', id: this.id });
    this.stopListening();
    this.wakeUp?.();
  }

  private stopListening(): void {
    this.deflater.removeEventListener('message', this.onAnswer);
    this.deflater.removeEventListener('error', this.onBroken);
  }
}
