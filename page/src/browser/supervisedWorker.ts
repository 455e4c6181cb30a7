// Every worker the page starts, started the same way: messages are held
// until the worker is ready (its WebAssembly instantiated, not only its
// script run), a worker that stays silent while it starts is replaced a few
// times, and the first failure ends it for good, once. The waits are on
// silence, never on a total: a script is given longer on each try (a slow
// script and one a browser never runs look the same from here; Firefox now
// and then never runs a new module worker's script), and once it runs, its
// WebAssembly may take as long as it keeps arriving. What the worker is
// asked, and when its answers are late, is its client's business
// (conversionClient.ts, deflaterPool.ts); a client whose worker stops
// answering calls replace() and sends again what was out.
import { isWorkerStart, type WorkerStart } from './worker/workerStart';

/** A worker as the supervisor uses it (a Worker, or a stand-in in tests). */
export interface WorkerPort<Message, Answer> {
  postMessage(message: Message, transfer?: Transferable[]): void;
  addEventListener(type: 'message', listener: (event: MessageEvent<Answer | WorkerStart>) => void): void;
  addEventListener(type: 'error' | 'messageerror', listener: (event: Event) => void): void;
  terminate(): void;
}

export interface StartLimits {
  /** What the worker is called in failures (for the console). */
  name: string;
  /** How many workers are started before it counts as unable to run. */
  starts: number;
  /** How long the first worker's script may take to run; each further try doubles it. */
  scriptWaitMs: number;
  /** How long a running script may go without a word while its WebAssembly loads. */
  loadSilenceMs: number;
}

/** The start limits of the page's workers. */
export const WORKER_START: Omit<StartLimits, 'name'> = { starts: 3, scriptWaitMs: 10_000, loadSilenceMs: 10_000 };

export interface Supervision<Answer> {
  /** Each answer of the current worker, once it is ready. */
  answered(answer: Answer): void;
  /** Anything heard from the current worker, its start included: it is alive. */
  heard?(): void;
  /** The worker could not start, broke, or was replaced too often; called once, after which posts are dropped. */
  failed(reason: string): void;
}

export class SupervisedWorker<Message, Answer extends object> {
  private worker: WorkerPort<Message, Answer> | null = null;
  /** Messages for a worker that is not ready yet. */
  private held: [Message, Transferable[]][] = [];
  private ready = false;
  private timer: ReturnType<typeof setTimeout> | undefined;
  private tries = 0;
  private failure: string | null = null;

  constructor(
    private readonly startWorker: () => WorkerPort<Message, Answer>,
    private readonly limits: StartLimits,
    private readonly supervision: Supervision<Answer>,
  ) {
    this.launch();
  }

  /** Whether it has failed for good. */
  get failed(): boolean {
    return this.failure !== null;
  }

  /** Sends a message now, or once the worker is ready. */
  post(message: Message, transfer: Transferable[] = []): void {
    if (this.failure !== null) return;
    if (this.ready) this.worker!.postMessage(message, transfer);
    else this.held.push([message, transfer]);
  }

  /**
   * Ends a worker that stopped answering and starts another in its place
   * (a try like a silent start); what it was sent is lost, and held
   * messages are dropped: the client sends again what it still waits for.
   */
  replace(reason: string): void {
    if (this.failure !== null) return;
    this.held = [];
    this.retry(reason);
  }

  /** Ends the worker; nothing more is heard or sent. */
  terminate(): void {
    this.end();
    this.failure ??= 'ended';
  }

  private launch(): void {
    this.tries += 1;
    const worker = this.startWorker();
    this.worker = worker;
    this.ready = false;
    this.wait(this.limits.scriptWaitMs * 2 ** (this.tries - 1), 'its script did not run');
    worker.addEventListener('message', (event) => {
      if (this.worker === worker) this.heard(event.data);
    });
    const broken = (event: Event) => {
      if (this.worker !== worker) return;
      event.preventDefault();
      const detail = (event as ErrorEvent).message;
      this.fail(`the ${this.limits.name} failed (${event.type}${detail ? `: ${detail}` : ''})`);
    };
    worker.addEventListener('error', broken);
    worker.addEventListener('messageerror', broken);
  }

  private heard(message: Answer | WorkerStart): void {
    this.supervision.heard?.();
    if (!isWorkerStart(message)) {
      if (this.ready) this.supervision.answered(message);
      return;
    }
    if ('startFailed' in message) {
      this.fail(message.startFailed);
    } else if ('ready' in message) {
      clearTimeout(this.timer);
      this.ready = true;
      const held = this.held;
      this.held = [];
      for (const [waiting, transfer] of held) this.worker!.postMessage(waiting, transfer);
    } else {
      this.wait(this.limits.loadSilenceMs, 'its WebAssembly stopped arriving');
    }
  }

  private wait(ms: number, silence: string): void {
    clearTimeout(this.timer);
    this.timer = setTimeout(() => this.retry(silence), ms);
  }

  private retry(reason: string): void {
    this.end();
    if (this.tries >= this.limits.starts) {
      this.fail(`no ${this.limits.name} started in ${this.limits.starts} tries (the last: ${reason})`);
    } else {
      this.launch();
    }
  }

  private end(): void {
    clearTimeout(this.timer);
    this.worker?.terminate();
    this.worker = null;
    this.ready = false;
  }

  private fail(reason: string): void {
    if (this.failure !== null) return;
    this.end();
    this.held = [];
    this.failure = reason;
    this.supervision.failed(reason);
  }
}
