// The deflate worker as the copy collectors use it. A worker whose script
// did not load (a deploy that lost it) or that failed answers nothing more;
// this port turns that into a `failed` answer for every copy, those waiting
// now and those started later, so no conversion waits for it for ever.
import type { DeflatePort } from './copyCollector';
import { EVERY_COPY, type DeflateAnswer, type DeflateRequest } from './deflateProtocol';

type Listener = (event: MessageEvent<DeflateAnswer>) => void;

export class DeflateWorkerPort implements DeflatePort {
  private readonly listeners = new Set<Listener>();
  private failure: string | null = null;

  constructor(private readonly worker: Worker) {
    worker.addEventListener('message', (event: MessageEvent<DeflateAnswer>) => {
      for (const listener of [...this.listeners]) listener(event);
    });
    worker.addEventListener('error', (event: ErrorEvent) => {
      event.preventDefault();
      console.error('The deflate worker failed:', event.message);
      this.failure ??= event.message || 'the compressor could not be started';
      for (const listener of [...this.listeners]) this.tellFailure(listener);
    });
  }

  private tellFailure(listener: Listener): void {
    const answer: DeflateAnswer = { type: 'failed', id: EVERY_COPY, message: this.failure ?? '' };
    listener(new MessageEvent('message', { data: answer }));
  }

  /** Whether the worker has stopped answering (a new one is needed). */
  get failed(): boolean {
    return this.failure !== null;
  }

  /** Ends the worker. */
  terminate(): void {
    this.worker.terminate();
  }

  postMessage(message: DeflateRequest, transfer: Transferable[] = []): void {
    if (this.failure === null) this.worker.postMessage(message, transfer);
  }

  addEventListener(_type: 'message', listener: Listener): void {
    this.listeners.add(listener);
    if (this.failure !== null) queueMicrotask(() => this.listeners.has(listener) && this.tellFailure(listener));
  }

  removeEventListener(_type: 'message', listener: Listener): void {
    this.listeners.delete(listener);
  }
}
