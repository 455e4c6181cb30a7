// The page's side of the conversion worker: one request at a time, each
// answered with the worker's reply.
import type { ConversionReply, CopyDestination } from './worker/convertFile';

/** What the page asks of the worker for one file; no file stands for one that is gone. */
export interface ConversionRequest {
  id: number;
  file: File | null;
  destination: CopyDestination;
}

/**
 * Why the worker could not convert a file: its engine could not be loaded,
 * or it failed during the conversion (the details are in the worker's
 * console, never shown).
 */
export type WorkerFailure = 'engine-unavailable' | 'engine-failed';

/** A conversion the worker could not carry out; `message` is the WorkerFailure. */
export class ConversionFailure extends Error {
  constructor(readonly kind: WorkerFailure) {
    super(kind);
  }
}

export type WorkerAnswer = { id: number; reply: ConversionReply } | { id: number; failure: WorkerFailure };

/** The worker's interface as this client uses it (a Worker, or a stand-in in tests). */
export interface WorkerPort {
  postMessage(message: ConversionRequest): void;
  addEventListener(type: 'message', listener: (event: MessageEvent<WorkerAnswer>) => void): void;
}

export class ConversionClient {
  private next = 1;
  private readonly waiting = new Map<number, { resolve(reply: ConversionReply): void; reject(error: Error): void }>();

  constructor(private readonly worker: WorkerPort) {
    worker.addEventListener('message', (event) => {
      const answer = event.data;
      const pending = this.waiting.get(answer.id);
      if (!pending) return;
      this.waiting.delete(answer.id);
      if ('reply' in answer) pending.resolve(answer.reply);
      else pending.reject(new ConversionFailure(answer.failure));
    });
  }

  convert(file: File | null, destination: CopyDestination): Promise<ConversionReply> {
    const id = this.next++;
    return new Promise((resolve, reject) => {
      this.waiting.set(id, { resolve, reject });
      this.worker.postMessage({ id, file, destination });
    });
  }
}
