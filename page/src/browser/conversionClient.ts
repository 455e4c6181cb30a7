// The page's side of the conversion worker (its protocol is
// worker/conversionProtocol.ts): one request at a time, each answered with
// the worker's reply. The worker is started and watched over by a
// SupervisedWorker; a worker that cannot start or breaks rejects what waits
// on it, and so does one that says nothing about a file for a minute (it
// reports how far it has read now and then). Such a worker is ended, and
// the next request starts a fresh one. Stop ends the worker the same way,
// rejecting the file it works on with a ConversionStopped.
import type { DeflateRelay } from './deflateRelay';
import { SupervisedWorker, WORKER_START, type WorkerPort } from './supervisedWorker';
import type {
  ConversionReply,
  ConversionRequest,
  CopyDestination,
  PageMessage,
  WorkerAnswer,
  WorkerFailure,
} from './worker/conversionProtocol';

export type ConversionWorker = WorkerPort<PageMessage, WorkerAnswer>;

/** A conversion the worker could not carry out; `message` is the WorkerFailure. */
export class ConversionFailure extends Error {
  constructor(readonly kind: WorkerFailure) {
    super(kind);
  }
}

/** The conversion was ended by stop(): the file was not converted, and nothing of its copy is kept. */
export class ConversionStopped extends Error {
  constructor() {
    super('the conversion was stopped');
  }
}

/** How long the worker may say nothing about a file it works on. */
export const ANSWER_SILENCE_MS = 60_000;

interface Waiting {
  resolve(reply: ConversionReply): void;
  reject(error: Error): void;
  timer: ReturnType<typeof setTimeout>;
  /** Hears how many of the file's bytes the worker has read. */
  read(bytes: number): void;
}

export class ConversionClient {
  private next = 1;
  private worker: SupervisedWorker<PageMessage, WorkerAnswer> | null = null;
  private readonly waiting = new Map<number, Waiting>();

  constructor(
    /** Starts a conversion worker. */
    private readonly startWorker: () => ConversionWorker,
    /** Deflates the worker's blocks. */
    private readonly deflating: DeflateRelay,
    private readonly silenceMs = ANSWER_SILENCE_MS,
  ) {}

  private start(): SupervisedWorker<PageMessage, WorkerAnswer> {
    const worker: SupervisedWorker<PageMessage, WorkerAnswer> = new SupervisedWorker(
      this.startWorker,
      { name: 'conversion worker', ...WORKER_START },
      {
        heard: () => this.restartDeadlines(),
        answered: (answer) => this.answered(worker, answer),
        failed: (reason) => this.abandon(worker, reason),
      },
    );
    return worker;
  }

  private answered(worker: SupervisedWorker<PageMessage, WorkerAnswer>, answer: WorkerAnswer): void {
    if ('deflate' in answer) {
      this.deflating.deflate(answer.deflate, (deflated, transfer) => {
        // A block deflated is the file's progress too, while the worker waits for it.
        this.restartDeadlines();
        worker.post({ deflated }, transfer);
      });
      return;
    }
    if (!('id' in answer)) return;
    const pending = this.waiting.get(answer.id);
    if (!pending) return;
    if ('read' in answer) {
      pending.read(answer.read);
      return;
    }
    this.settle(answer.id);
    if ('reply' in answer) pending.resolve(answer.reply);
    else pending.reject(new ConversionFailure(answer.failure));
  }

  private deadline(): ReturnType<typeof setTimeout> {
    return setTimeout(
      () => this.abandon(this.worker, `the conversion worker said nothing for ${this.silenceMs} ms`),
      this.silenceMs,
    );
  }

  /** The worker was heard: each file's wait on it starts again. */
  private restartDeadlines(): void {
    for (const waiting of this.waiting.values()) {
      clearTimeout(waiting.timer);
      waiting.timer = this.deadline();
    }
  }

  private settle(id: number): void {
    clearTimeout(this.waiting.get(id)?.timer);
    this.waiting.delete(id);
  }

  /** Ends the worker and rejects everything that waited on it. */
  private abandon(worker: SupervisedWorker<PageMessage, WorkerAnswer> | null, reason: string | ConversionStopped): void {
    if (!worker || this.worker !== worker) return;
    this.worker = null;
    worker.terminate();
    for (const [id, { reject }] of [...this.waiting.entries()]) {
      this.settle(id);
      reject(typeof reason === 'string' ? new Error(reason) : reason);
    }
  }

  /** Ends the conversions under way at once (their worker with them); the next request starts a fresh worker. */
  stop(): void {
    this.abandon(this.worker, new ConversionStopped());
  }

  convert(file: File | null, destination: CopyDestination, read: (bytes: number) => void = () => undefined): Promise<ConversionReply> {
    const id = this.next++;
    this.worker ??= this.start();
    const worker = this.worker;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject, timer: this.deadline(), read });
      worker.post({ id, file, destination, deflateWorkers: this.deflating.size } satisfies ConversionRequest);
    });
  }
}
