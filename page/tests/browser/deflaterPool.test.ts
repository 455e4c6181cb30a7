// The page's deflate workers with stand-in workers the test drives: every
// block is answered or fails, whatever the workers do.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DeflateRelay } from '../../src/browser/deflateRelay';
import {
  DEFLATE_WORKER_START_WAIT_MS,
  DEFLATE_WORKER_STARTS,
  DeflaterPool,
  deflateWorkerCount,
  deflateWorkersAsked,
  type DeflateWorker,
} from '../../src/browser/deflaterPool';
import {
  BlockCheckFailed,
  BlockOutOfMemory,
  CompressorUnavailable,
  type DeflateAnswer,
  type DeflateRequest,
} from '../../src/browser/worker/deflateProtocol';

/** A stand-in worker: it records what it is sent; the test makes it speak. */
class FakeWorker implements DeflateWorker {
  readonly received: DeflateRequest[] = [];
  terminated = false;
  private readonly listeners = new Map<string, ((event: never) => void)[]>();

  postMessage(message: DeflateRequest): void {
    this.received.push(message);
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
  ready(): void {
    this.emit('message', { data: { ready: true } });
  }
  answer(answer: DeflateAnswer): void {
    this.emit('message', { data: answer });
  }
  /** The whole block back, as if deflated. */
  echo(request: DeflateRequest = this.received[this.received.length - 1]): void {
    this.answer({ id: request.id, deflated: request.bytes, crc: request.id, spent: request.bytes.buffer });
  }
  fail(message = 'script not found'): void {
    this.emit('error', Object.assign(new Event('error', { cancelable: true }), { message }));
  }
}

let started: FakeWorker[];
const start = () => {
  const worker = new FakeWorker();
  started.push(worker);
  return worker;
};
const block = (size = 4) => new Uint8Array(size).fill(1);

beforeEach(() => {
  started = [];
  vi.useFakeTimers();
  vi.spyOn(console, 'error').mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
});

describe('the pool spreads blocks and hears each answer', () => {
  it('sends each block to the least busy worker once it listens, and resolves it with its answer', async () => {
    const pool = new DeflaterPool(2, start);
    const first = pool.deflate(block(), 0, false);
    const second = pool.deflate(block(), 0, true);
    // Held until the workers say they listen.
    expect(started.map((worker) => worker.received.length)).toEqual([0, 0]);
    started.forEach((worker) => worker.ready());
    expect(started.map((worker) => worker.received.length)).toEqual([1, 1]);
    expect(started[1].received[0].last).toBe(true);
    started[1].echo();
    started[0].echo();
    await expect(first).resolves.toMatchObject({ crc: started[0].received[0].id });
    await expect(second).resolves.toMatchObject({ crc: started[1].received[0].id });
  });

  it.each([
    ['out of memory', (id: number) => ({ id, outOfMemory: true as const }), BlockOutOfMemory, false],
    ['it failed its check', (id: number) => ({ id, checkFailed: true as const }), BlockCheckFailed, false],
    ['its WebAssembly did not load', (id: number) => ({ id, unavailable: 'no module' }), CompressorUnavailable, true],
  ])('a block the worker could not deflate (%s) fails', async (_name, answer, kind, poolFailed) => {
    const pool = new DeflaterPool(1, start);
    started[0].ready();
    const deflating = pool.deflate(block(), 0, false);
    started[0].answer(answer(started[0].received[0].id));
    await expect(deflating).rejects.toBeInstanceOf(kind);
    expect(pool.failed).toBe(poolFailed);
  });
});

describe('a worker that does not start or fails ends no conversion in a wait', () => {
  it('a worker that never says it listens is replaced, and its blocks go to the replacement', async () => {
    const pool = new DeflaterPool(1, start);
    const deflating = pool.deflate(block(), 0, false);
    await vi.advanceTimersByTimeAsync(DEFLATE_WORKER_START_WAIT_MS);
    expect(started).toHaveLength(2);
    expect(started[0].terminated).toBe(true);
    started[1].ready();
    expect(started[1].received).toHaveLength(1);
    started[1].echo();
    await expect(deflating).resolves.toBeDefined();
  });

  it(`after ${DEFLATE_WORKER_STARTS} workers that never listen, the block fails`, async () => {
    const pool = new DeflaterPool(1, start);
    const deflating = pool.deflate(block(), 0, false);
    const failed = expect(deflating).rejects.toBeInstanceOf(CompressorUnavailable);
    await vi.advanceTimersByTimeAsync(DEFLATE_WORKER_START_WAIT_MS * DEFLATE_WORKER_STARTS);
    await failed;
    expect(started).toHaveLength(DEFLATE_WORKER_STARTS);
    expect(pool.failed).toBe(true);
  });

  it('a worker that fails (its script missing) fails the blocks it holds and those sent to it later', async () => {
    const pool = new DeflaterPool(1, start);
    const held = pool.deflate(block(), 0, false);
    started[0].fail();
    await expect(held).rejects.toBeInstanceOf(CompressorUnavailable);
    await expect(pool.deflate(block(), 0, false)).rejects.toBeInstanceOf(CompressorUnavailable);
  });

  it('after a failure, the relay answers the failed block and starts new workers for the next', async () => {
    const relay = new DeflateRelay(1, start);
    const answers: DeflateAnswer[] = [];
    const request = (id: number): DeflateRequest => ({ id, bytes: block(), dictionarySize: 0, last: false });
    relay.deflate(request(7), (answer) => answers.push(answer));
    started[0].fail();
    await vi.waitFor(() => expect(answers).toEqual([{ id: 7, unavailable: 'script not found' }]));
    relay.deflate(request(8), (answer) => answers.push(answer));
    expect(started).toHaveLength(2);
    expect(started[0].terminated).toBe(true);
    started[1].ready();
    started[1].echo();
    await vi.waitFor(() => expect(answers[1]).toMatchObject({ id: 8 }));
  });
});

describe('how many deflate workers', () => {
  it.each([
    ['', 2, 2],
    ['', 16, 8],
    ['', 0, 2],
    ['?deflate-workers=1', 16, 1],
    ['?deflate-workers=3', 2, 3],
    ['?deflate-workers=40', 2, 8],
    ['?deflate-workers=0', 4, 4],
    ['?deflate-workers=two', 4, 4],
    ['?deflate-workers=1.5', 4, 4],
  ])('address %j on %i cores: %i', (search, cores, expected) => {
    expect(deflateWorkerCount(deflateWorkersAsked(search), cores)).toBe(expected);
  });
});
