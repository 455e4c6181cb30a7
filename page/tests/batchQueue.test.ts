import { describe, expect, it } from 'vitest';
import { BatchQueue } from '../src/app/batchQueue';
import { deferred, type Deferred } from './support/fakeShell';

/** Lets every settled promise run its reactions. */
async function flush(): Promise<void> {
  for (let i = 0; i < 10; i += 1) await Promise.resolve();
}

/**
 * A queue whose batches end when the test says so. `log` records starts and
 * ends in order; `end(i)` finishes the i-th batch handed over, `fail(i)` makes
 * it throw.
 */
function queueByHand() {
  const log: string[] = [];
  const running = new Map<string, Deferred<void>>();
  const queue = new BatchQueue((paths) => {
    const name = paths.join('+');
    log.push(`start ${name}`);
    const batch = deferred<void>();
    running.set(name, batch);
    return batch.promise;
  });
  const results: string[] = [];
  const enqueue = (name: string) => {
    queue
      .enqueue(name.split('+'))
      .then(
        () => results.push(`${name} ok`),
        (error: Error) => results.push(`${name} failed: ${error.message}`),
      );
  };
  const end = async (name: string, error?: Error) => {
    const batch = running.get(name)!;
    if (error) batch.reject(error);
    else batch.resolve();
    await flush();
  };
  return { queue, log, results, enqueue, end };
}

describe('running batches one after another', () => {
  // Each step hands a batch over ("+a") or ends the running one ("a ok",
  // "a fails"); after it the batches started so far and the busy flag are checked.
  const cases = [
    {
      name: 'one batch starts at once and the queue is idle after it',
      steps: [
        { do: '+a', started: ['a'], busy: true },
        { do: 'a ok', started: ['a'], busy: false },
      ],
      results: ['a ok'],
    },
    {
      name: 'a batch handed over during another waits for it',
      steps: [
        { do: '+a', started: ['a'], busy: true },
        { do: '+b', started: ['a'], busy: true },
        { do: 'a ok', started: ['a', 'b'], busy: true },
        { do: 'b ok', started: ['a', 'b'], busy: false },
      ],
      results: ['a ok', 'b ok'],
    },
    {
      name: 'waiting batches keep their order',
      steps: [
        { do: '+a', started: ['a'], busy: true },
        { do: '+b+c', started: ['a'], busy: true },
        { do: '+d', started: ['a'], busy: true },
        { do: 'a ok', started: ['a', 'b+c'], busy: true },
        { do: 'b+c ok', started: ['a', 'b+c', 'd'], busy: true },
        { do: 'd ok', started: ['a', 'b+c', 'd'], busy: false },
      ],
      results: ['a ok', 'b+c ok', 'd ok'],
    },
    {
      name: 'a failing batch reports its error and the next one still runs',
      steps: [
        { do: '+a', started: ['a'], busy: true },
        { do: '+b', started: ['a'], busy: true },
        { do: 'a fails', started: ['a', 'b'], busy: true },
        { do: 'b ok', started: ['a', 'b'], busy: false },
      ],
      results: ['a failed: broken', 'b ok'],
    },
    {
      name: 'a batch handed over after the queue went idle starts at once',
      steps: [
        { do: '+a', started: ['a'], busy: true },
        { do: 'a fails', started: ['a'], busy: false },
        { do: '+b', started: ['a', 'b'], busy: true },
        { do: 'b ok', started: ['a', 'b'], busy: false },
      ],
      results: ['a failed: broken', 'b ok'],
    },
  ];

  it.each(cases)('$name', async ({ steps, results }) => {
    const run = queueByHand();
    for (const step of steps) {
      if (step.do.startsWith('+')) run.enqueue(step.do.slice(1));
      else {
        const [name, how] = step.do.split(' ');
        await run.end(name, how === 'fails' ? new Error('broken') : undefined);
      }
      await flush();
      expect(run.log, step.do).toEqual(step.started.map((name) => `start ${name}`));
      expect(run.queue.busy, step.do).toBe(step.busy);
    }
    expect(run.results).toEqual(results);
  });
});
