// The page's deflate workers with stand-in workers the test drives: every
// block is answered or fails, whatever the workers do.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { DeflateRelay } from '../../src/browser/deflateRelay';
import {
  DEFLATE_SILENCE_MS,
  DeflaterPool,
  deflateWorkerCount,
  deflateWorkersAsked,
} from '../../src/browser/deflaterPool';
import {
  BlockCheckFailed,
  BlockOutOfMemory,
  CompressorUnavailable,
  type DeflateAnswer,
  type DeflateRequest,
} from '../../src/browser/worker/deflateProtocol';
import { FakeWorker } from '../support/fakeWorker';

/** A stand-in deflate worker that can also answer a block with itself, as if deflated. */
class FakeDeflateWorker extends FakeWorker<DeflateRequest, DeflateAnswer> {
  answer(answer: DeflateAnswer): void {
    this.say(answer);
  }
  echo(request: DeflateRequest = this.received[this.received.length - 1]): void {
    this.answer({ id: request.id, deflated: request.bytes, crc: request.id, spent: request.bytes.buffer });
  }
}

let started: FakeDeflateWorker[];
const start = () => {
  const worker = new FakeDeflateWorker();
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
  it('sends each block to the least busy worker once it listens, transferred, and resolves it with its answer', async () => {
    const pool = new DeflaterPool(2, start);
    const sent = block();
    const first = pool.deflate(sent, 0, false);
    const second = pool.deflate(block(), 0, true);
    // Held until the workers say they listen.
    expect(started.map((worker) => worker.received.length)).toEqual([0, 0]);
    started.forEach((worker) => worker.ready());
    expect(started.map((worker) => worker.received.length)).toEqual([1, 1]);
    // The block went itself, not a clone: the page's side of it is detached.
    expect(sent.byteLength).toBe(0);
    expect([...started[0].received[0].bytes]).toEqual([...block()]);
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
  it('a worker that holds blocks and says nothing for a minute is replaced, and its blocks go to the replacement', async () => {
    const pool = new DeflaterPool(1, start);
    started[0].ready();
    const first = pool.deflate(block(), 0, false);
    const second = pool.deflate(block(), 0, false);
    await vi.advanceTimersByTimeAsync(DEFLATE_SILENCE_MS - 1);
    started[0].echo(started[0].received[0]);
    await expect(first).resolves.toBeDefined();
    // Each answer starts the wait again.
    await vi.advanceTimersByTimeAsync(DEFLATE_SILENCE_MS - 1);
    expect(started).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(started).toHaveLength(2);
    expect(started[0].terminated).toBe(true);
    started[1].ready();
    expect(started[1].received.map((request) => [...request.bytes])).toEqual([[...block()]]);
    started[1].echo();
    await expect(second).resolves.toBeDefined();
    expect(pool.failed).toBe(false);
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
    await vi.waitFor(() => expect(answers).toEqual([{ id: 7, unavailable: expect.stringContaining('script not found') }]));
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
