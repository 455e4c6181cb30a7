// The page's side of the conversion worker: one request at a time, each
// answered with the worker's reply. Every wait has an end: a worker that
// fails to load or breaks (its script missing, an error it does not catch)
// rejects what waits on it, and so does one that has not answered within a
// time generous for the file's size; such a worker is ended, and the next
// request starts a fresh one. The worker's blocks to deflate are handed to
// the page's deflate workers (deflateRelay.ts) and their answers sent back.
import type { DeflateRelay } from './deflateRelay';
import type { ConversionReply, CopyDestination } from './worker/convertFile';
import type { DeflateAnswer, DeflateRequest } from './worker/deflateProtocol';

/** What the page asks of the worker for one file; no file stands for one that is gone. */
export interface ConversionRequest {
  id: number;
  file: File | null;
  destination: CopyDestination;
  /** How many deflate workers the page runs for the copy. */
  deflateWorkers: number;
}

/** What the page sends the worker: a file's request, or a deflated block. */
export type PageMessage = ConversionRequest | { deflated: DeflateAnswer };

/**
 * Why the worker could not convert a file: its engine could not be loaded,
 * it failed during the conversion, or the copy's compressor could not run
 * (the details are in the worker's console, never shown).
 */
export type WorkerFailure = 'engine-unavailable' | 'engine-failed' | 'compressor-unavailable';

/** A conversion the worker could not carry out; `message` is the WorkerFailure. */
export class ConversionFailure extends Error {
  constructor(readonly kind: WorkerFailure) {
    super(kind);
  }
}

export type WorkerAnswer =
  | { id: number; reply: ConversionReply }
  | { id: number; failure: WorkerFailure }
  /** The worker has started and listens. */
  | { ready: true }
  /** A block of a copy to deflate. */
  | { deflate: DeflateRequest };

/** The worker's interface as this client uses it (a Worker, or a stand-in in tests). */
export interface WorkerPort {
  postMessage(message: PageMessage, transfer?: Transferable[]): void;
  addEventListener(type: 'message', listener: (event: MessageEvent<WorkerAnswer>) => void): void;
  addEventListener(type: 'error' | 'messageerror', listener: (event: Event) => void): void;
  terminate(): void;
}

/**
 * How long a new worker may take to say it listens before another is
 * started in its place, and how many are started before the converter
 * counts as unable to run. (Firefox now and then never runs a new module
 * worker's script; a second one starts.)
 */
export const WORKER_START_WAIT_MS = 10_000;
const WORKER_STARTS = 3;

/** The longest wait for a file's answer: a minute, and a second more per MiB (many times what a conversion takes). */
export function answerDeadline(file: File | null): number {
  return 60_000 + Math.ceil((file?.size ?? 0) / 1024);
}

interface Waiting {
  resolve(reply: ConversionReply): void;
  reject(error: Error): void;
  timer: ReturnType<typeof setTimeout>;
}

export class ConversionClient {
  private next = 1;
  private worker: WorkerPort | null = null;
  /** Requests for a worker that has not yet said it listens. */
  private held: ConversionRequest[] | null = null;
  private readonly waiting = new Map<number, Waiting>();

  constructor(
    /** Starts a conversion worker. */
    private readonly startWorker: () => WorkerPort,
    /** Deflates the worker's blocks. */
    private readonly deflating: DeflateRelay,
    private readonly deadline: (file: File | null) => number = answerDeadline,
  ) {}

  private running(): WorkerPort {
    return this.worker ?? this.start(1);
  }

  /** Starts a worker; requests are held until it says it listens. */
  private start(attempt: number): WorkerPort {
    const worker = this.startWorker();
    this.worker = worker;
    this.held ??= [];
    const startWait = setTimeout(() => {
      if (this.worker !== worker || this.held === null) return;
      if (attempt >= WORKER_STARTS) {
        this.abandon(worker, `no conversion worker started in ${WORKER_STARTS} tries`);
        return;
      }
      worker.terminate();
      this.worker = null;
      this.start(attempt + 1);
    }, WORKER_START_WAIT_MS);
    worker.addEventListener('message', (event) => {
      const answer = event.data;
      if ('deflate' in answer) {
        this.deflating.deflate(answer.deflate, (deflated, transfer) => {
          if (this.worker === worker) worker.postMessage({ deflated }, transfer);
        });
        return;
      }
      if ('ready' in answer) {
        clearTimeout(startWait);
        if (this.worker !== worker || this.held === null) return;
        const held = this.held;
        this.held = null;
        for (const request of held) worker.postMessage(request);
        return;
      }
      const pending = this.waiting.get(answer.id);
      if (!pending) return;
      this.settle(answer.id);
      if ('reply' in answer) pending.resolve(answer.reply);
      else pending.reject(new ConversionFailure(answer.failure));
    });
    const broken = (event: Event) => {
      clearTimeout(startWait);
      const detail = (event as ErrorEvent).message;
      this.abandon(worker, `the conversion worker failed (${event.type}${detail ? `: ${detail}` : ''})`);
    };
    worker.addEventListener('error', broken);
    worker.addEventListener('messageerror', broken);
    return worker;
  }

  private settle(id: number): void {
    clearTimeout(this.waiting.get(id)?.timer);
    this.waiting.delete(id);
  }

  /** Ends the worker and rejects everything that waited on it. */
  private abandon(worker: WorkerPort | null, reason: string): void {
    if (!worker || this.worker !== worker) return;
    this.worker = null;
    this.held = null;
    worker.terminate();
    const pending = [...this.waiting.entries()];
    for (const [id, { reject }] of pending) {
      this.settle(id);
      reject(new Error(reason));
    }
  }

  convert(file: File | null, destination: CopyDestination): Promise<ConversionReply> {
    const id = this.next++;
    const worker = this.running();
    return new Promise((resolve, reject) => {
      const limit = this.deadline(file);
      const timer = setTimeout(
        () => this.abandon(this.worker, `the conversion worker did not answer within ${limit} ms`),
        limit,
      );
      this.waiting.set(id, { resolve, reject, timer });
      const request: ConversionRequest = { id, file, destination, deflateWorkers: this.deflating.size };
      if (this.held) this.held.push(request);
      else worker.postMessage(request);
    });
  }
}
