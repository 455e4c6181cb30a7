// A stand-in for a worker the page starts: it records what it is sent and
// terminate(); the test makes it speak, or break, as a browser's would.
import type { WorkerPort } from '../../src/browser/supervisedWorker';

export class FakeWorker<Message = unknown, Answer = unknown> implements WorkerPort<Message, Answer> {
  readonly received: Message[] = [];
  terminated = false;
  private readonly listeners = new Map<string, ((event: never) => void)[]>();

  /** What is transferred goes as a browser sends it: the sender's buffers are left detached. */
  postMessage(message: Message, transfer: Transferable[] = []): void {
    this.received.push(transfer.length > 0 ? structuredClone(message, { transfer }) : message);
  }
  addEventListener(type: string, listener: (event: never) => void): void {
    this.listeners.set(type, [...(this.listeners.get(type) ?? []), listener]);
  }
  terminate(): void {
    this.terminated = true;
  }
  private emit(type: string, event: unknown): void {
    for (const listener of this.listeners.get(type) ?? []) listener(event as never);
  }
  say(data: unknown): void {
    this.emit('message', { data });
  }
  /** Its script ran and its WebAssembly is instantiated. */
  ready(): void {
    this.say({ started: true });
    this.say({ ready: true });
  }
  /** An "error" event, as for a script that did not load. */
  fail(message = 'script not found'): void {
    this.emit('error', Object.assign(new Event('error', { cancelable: true }), { message }));
  }
  messageError(): void {
    this.emit('messageerror', new Event('messageerror', { cancelable: true }));
  }
}

/** Starts fake workers, each ready at once unless `silent(index)`; `started` lists them. */
export function fakeWorkers<Message = unknown, Answer = unknown>(silent: (index: number) => boolean = () => true) {
  const started: FakeWorker<Message, Answer>[] = [];
  const start = () => {
    const worker = new FakeWorker<Message, Answer>();
    const index = started.length;
    started.push(worker);
    if (!silent(index)) queueMicrotask(() => worker.ready());
    return worker;
  };
  return { started, start };
}
