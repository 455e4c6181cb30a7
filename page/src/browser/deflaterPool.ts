// The page's deflate workers: blocks of a copy are spread over several (one
// per core the page may use, at most eight) and deflated side by side. The
// page starts them, not the conversion worker: a worker a worker starts is
// not always started in every browser (Firefox now and then hangs creating
// one). Each is a SupervisedWorker, and every wait has an end: a worker
// that holds blocks and says nothing for a minute is replaced and its
// blocks are sent again; one that cannot start or fails answers nothing
// more: its blocks, those waiting and those sent later, fail as
// CompressorUnavailable, and the relay starts new workers for what comes
// next.
import { BlockBufferBytes } from '../generated/engineInterface';
import { SupervisedWorker, WORKER_START, type WorkerPort } from './supervisedWorker';
import {
  CompressorUnavailable,
  settle,
  type BlockDeflaters,
  type DeflateAnswer,
  type DeflatedBlock,
  type DeflateRequest,
} from './worker/deflateProtocol';

/** The most deflate workers, whatever the number of cores. */
export const MAX_DEFLATE_WORKERS = 8;
/** How long a worker holding blocks may say nothing before another takes its place. */
export const DEFLATE_SILENCE_MS = 60_000;

/** One deflate worker as the pool uses it (a Worker, or a stand-in in tests). */
export type DeflateWorker = WorkerPort<DeflateRequest, DeflateAnswer>;

interface Pending {
  /** The block as sent, its bytes the page's own copy (see `keep`). */
  request: DeflateRequest;
  resolve(block: DeflatedBlock): void;
  reject(error: Error): void;
}

/** One place in the pool: a supervised worker and the blocks it holds. */
class Deflater {
  readonly pending = new Map<number, Pending>();
  failure: string | null = null;
  /** Buffers of answered blocks' copies, for the next blocks' copies. */
  private readonly spare: ArrayBuffer[] = [];
  private readonly worker: SupervisedWorker<DeflateRequest, DeflateAnswer>;
  private silence: ReturnType<typeof setTimeout> | undefined;

  constructor(startWorker: () => DeflateWorker) {
    this.worker = new SupervisedWorker(startWorker, { name: 'deflate worker', ...WORKER_START }, {
      heard: () => this.watch(),
      answered: (answer) => this.answered(answer),
      failed: (reason) => this.fail(reason),
    });
  }

  private answered(answer: DeflateAnswer): void {
    const waiting = this.pending.get(answer.id);
    if (!waiting) return;
    this.pending.delete(answer.id);
    this.spare.push(waiting.request.bytes.buffer);
    settle(answer, waiting.resolve, waiting.reject);
    if ('unavailable' in answer) this.fail(answer.unavailable);
  }

  /** Starts the wait for the next word, while blocks are out. */
  private watch(): void {
    clearTimeout(this.silence);
    if (this.pending.size === 0 || this.failure !== null) return;
    this.silence = setTimeout(() => {
      this.worker.replace(`it said nothing for ${DEFLATE_SILENCE_MS} ms`);
      for (const { request } of this.pending.values()) {
        const bytes = request.bytes.slice();
        this.worker.post({ ...request, bytes }, [bytes.buffer]);
      }
      this.watch();
    }, DEFLATE_SILENCE_MS);
  }

  /**
   * The page's copy of a block, kept until the block is answered so that it
   * can be sent again to a worker that takes the place of a silent one. The
   * block itself goes to the worker transferred: a structured clone would
   * allocate every block anew on both sides, which at hundreds of blocks a
   * second costs more in collected garbage than the copy made here, into a
   * buffer that answered blocks hand back.
   */
  private keep(bytes: Uint8Array<ArrayBuffer>): Uint8Array<ArrayBuffer> {
    const spare = this.spare.findIndex((buffer) => buffer.byteLength >= bytes.length);
    const buffer = spare >= 0 ? this.spare.splice(spare, 1)[0] : new ArrayBuffer(Math.max(bytes.length, BlockBufferBytes));
    const kept = new Uint8Array(buffer, 0, bytes.length);
    kept.set(bytes);
    return kept;
  }

  deflate(request: DeflateRequest): Promise<DeflatedBlock> {
    if (this.failure !== null) return Promise.reject(new CompressorUnavailable(this.failure));
    return new Promise<DeflatedBlock>((resolve, reject) => {
      this.pending.set(request.id, { request: { ...request, bytes: this.keep(request.bytes) }, resolve, reject });
      this.worker.post(request, [request.bytes.buffer]);
      if (this.pending.size === 1) this.watch();
    });
  }

  fail(message: string, quietly = false): void {
    if (this.failure === null && !quietly) console.error('A deflate worker failed:', message);
    this.failure ??= message;
    clearTimeout(this.silence);
    for (const waiting of this.pending.values()) waiting.reject(new CompressorUnavailable(this.failure));
    this.pending.clear();
  }

  terminate(): void {
    this.fail('ended', true);
    this.worker.terminate();
  }
}

export class DeflaterPool implements BlockDeflaters {
  private readonly deflaters: Deflater[];
  private nextId = 1;

  /** Starts `count` workers with `startWorker`. */
  constructor(count: number, startWorker: () => DeflateWorker) {
    this.deflaters = Array.from({ length: count }, () => new Deflater(startWorker));
  }

  get size(): number {
    return this.deflaters.length;
  }

  /** Whether a worker has stopped answering (new workers are needed). */
  get failed(): boolean {
    return this.deflaters.some((deflater) => deflater.failure !== null);
  }

  /** Deflates a block on the least busy worker. */
  deflate(bytes: Uint8Array<ArrayBuffer>, dictionarySize: number, last: boolean): Promise<DeflatedBlock> {
    const deflater = this.deflaters.reduce((best, next) => (next.pending.size < best.pending.size ? next : best));
    return deflater.deflate({ id: this.nextId++, bytes, dictionarySize, last });
  }

  terminate(): void {
    for (const deflater of this.deflaters) deflater.terminate();
  }
}

/** The number of deflate workers for this browser: one per core, at most eight. */
export function deflateWorkerCount(asked: number | undefined, cores: number): number {
  const wanted = asked ?? (cores || 2);
  return Math.max(1, Math.min(MAX_DEFLATE_WORKERS, Math.floor(wanted)));
}

/**
 * The number of deflate workers the page's address asks for
 * (`?deflate-workers=N`, for measuring), if it asks for a sensible one.
 */
export function deflateWorkersAsked(search: string): number | undefined {
  const asked = new URLSearchParams(search).get('deflate-workers');
  const count = asked === null ? NaN : Number(asked);
  return Number.isInteger(count) && count >= 1 ? count : undefined;
}
