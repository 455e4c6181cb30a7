// The page's deflate workers: blocks of a copy are spread over several (one
// per core the page may use, at most eight) and deflated side by side. The
// page starts them, not the conversion worker: a worker a worker starts is
// not always started in every browser (Firefox now and then hangs creating
// one). Every wait has an end:
// - a worker that never says it listens (a browser now and then never runs
//   a new worker's script) is replaced, a few times, and its blocks go to
//   the replacement;
// - a worker whose script did not load (a deploy that lost it), whose
//   WebAssembly could not be loaded, or that failed answers nothing more:
//   its blocks, those waiting and those sent later, fail as
//   CompressorUnavailable, and the relay starts new workers for what comes
//   next.
import {
  CompressorUnavailable,
  settle,
  type BlockDeflaters,
  type DeflateAnswer,
  type DeflatedBlock,
  type DeflateRequest,
  type DeflateWorkerReady,
} from './worker/deflateProtocol';

/** The most deflate workers, whatever the number of cores. */
export const MAX_DEFLATE_WORKERS = 8;
/** How long a new worker has to say it listens, and how many are tried. */
export const DEFLATE_WORKER_START_WAIT_MS = 5_000;
export const DEFLATE_WORKER_STARTS = 3;

/** One deflate worker as the pool uses it (a Worker, or a stand-in in tests). */
export interface DeflateWorker {
  postMessage(message: DeflateRequest, transfer: Transferable[]): void;
  addEventListener(type: 'message', listener: (event: MessageEvent<DeflateAnswer | DeflateWorkerReady>) => void): void;
  addEventListener(type: 'error', listener: (event: ErrorEvent) => void): void;
  terminate(): void;
}

interface Pending {
  request: DeflateRequest;
  resolve(block: DeflatedBlock): void;
  reject(error: Error): void;
}

/** One place in the pool: a worker, replaced while it does not start. */
class Deflater {
  readonly pending = new Map<number, Pending>();
  failure: string | null = null;
  private worker: DeflateWorker | null = null;
  private ready = false;

  constructor(private readonly startWorker: () => DeflateWorker) {
    this.launch(1);
  }

  private launch(attempt: number): void {
    const worker = this.startWorker();
    this.worker = worker;
    this.ready = false;
    const startWait = setTimeout(() => {
      if (this.worker !== worker || this.ready) return;
      worker.terminate();
      if (attempt >= DEFLATE_WORKER_STARTS) {
        this.fail(`no deflate worker started in ${DEFLATE_WORKER_STARTS} tries`);
      } else {
        this.launch(attempt + 1);
      }
    }, DEFLATE_WORKER_START_WAIT_MS);
    worker.addEventListener('message', (event) => {
      if (this.worker !== worker) return;
      const answer = event.data;
      if ('ready' in answer) {
        clearTimeout(startWait);
        this.ready = true;
        for (const { request } of this.pending.values()) this.post(request);
        return;
      }
      const waiting = this.pending.get(answer.id);
      if (!waiting) return;
      this.pending.delete(answer.id);
      settle(answer, waiting.resolve, waiting.reject);
      if ('unavailable' in answer) this.fail(answer.unavailable);
    });
    worker.addEventListener('error', (event) => {
      if (this.worker !== worker) return;
      event.preventDefault();
      clearTimeout(startWait);
      this.fail(event.message || 'the compressor could not be started');
    });
  }

  private post(request: DeflateRequest): void {
    this.worker?.postMessage(request, [request.bytes.buffer]);
  }

  deflate(request: DeflateRequest): Promise<DeflatedBlock> {
    if (this.failure !== null) return Promise.reject(new CompressorUnavailable(this.failure));
    return new Promise<DeflatedBlock>((resolve, reject) => {
      this.pending.set(request.id, { request, resolve, reject });
      // Held (bytes and all) until the worker listens.
      if (this.ready) this.post(request);
    });
  }

  fail(message: string, quietly = false): void {
    if (this.failure === null && !quietly) console.error('A deflate worker failed:', message);
    this.failure ??= message;
    for (const waiting of this.pending.values()) waiting.reject(new CompressorUnavailable(this.failure));
    this.pending.clear();
  }

  terminate(): void {
    this.fail('ended', true);
    this.worker?.terminate();
    this.worker = null;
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
