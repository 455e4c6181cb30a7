// How every worker the page starts is started: one table of start-ups
// against one stand-in worker, on fake timers.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { SupervisedWorker, WORKER_START } from '../../src/browser/supervisedWorker';
import { FakeWorker, fakeWorkers } from '../support/fakeWorker';

const { starts, scriptWaitMs, loadSilenceMs } = WORKER_START;

/** What a step of a start-up does: wait, or make the newest worker say something or break. */
type Step = number | 'started' | 'loading' | 'ready' | 'error' | 'messageerror' | 'startFailed' | 'replace';

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function supervise() {
  const workers = fakeWorkers<string, { answer: string }>();
  const answers: string[] = [];
  const failures: string[] = [];
  const supervised = new SupervisedWorker<string, { answer: string }>(workers.start, { name: 'test worker', ...WORKER_START }, {
    answered: (answer) => answers.push(answer.answer),
    failed: (reason) => failures.push(reason),
  });
  return { ...workers, answers, failures, supervised };
}

async function play(steps: Step[], { started, supervised }: ReturnType<typeof supervise>) {
  for (const step of steps) {
    const newest = started[started.length - 1] as FakeWorker<string>;
    if (typeof step === 'number') await vi.advanceTimersByTimeAsync(step);
    else if (step === 'error') newest.fail();
    else if (step === 'messageerror') newest.messageError();
    else if (step === 'replace') supervised.replace('it stopped answering');
    else if (step === 'loading') newest.say({ loading: 1000 });
    else if (step === 'startFailed') newest.say({ startFailed: 'no WebAssembly' });
    else newest.say({ [step]: true });
  }
}

describe('a supervised worker', () => {
  it.each<[string, Step[], { workers: number; delivered: boolean; failure?: RegExp; sentBefore?: number }]>([
    ['is sent what waited once it is ready', ['started', 'ready'], { workers: 1, delivered: true }],
    ['is sent nothing while only its script runs', ['started', loadSilenceMs - 1], { workers: 1, delivered: false }],
    ['whose script never runs is replaced', [scriptWaitMs, 'started', 'ready'], { workers: 2, delivered: true }],
    [
      'is given twice as long for its script on each further try (a slow download is not cut short)',
      [scriptWaitMs, 2 * scriptWaitMs - 1, 'started', 'ready'],
      { workers: 2, delivered: true },
    ],
    [
      'may load its WebAssembly as long as it keeps arriving',
      ['started', ...Array.from({ length: 10 }, () => [loadSilenceMs - 1, 'loading'] as Step[]).flat(), 'ready'],
      { workers: 1, delivered: true },
    ],
    [
      'whose WebAssembly stops arriving is replaced',
      ['started', 'loading', loadSilenceMs, 'started', 'ready'],
      { workers: 2, delivered: true },
    ],
    [
      `fails after ${starts} silent starts`,
      [scriptWaitMs * (2 ** starts - 1)],
      { workers: starts, delivered: false, failure: /no test worker started in 3 tries \(the last: its script did not run\)/ },
    ],
    ['fails on an error event', ['error'], { workers: 1, delivered: false, failure: /test worker failed \(error: script not found\)/ }],
    ['fails on a message it cannot read', ['messageerror'], { workers: 1, delivered: false, failure: /messageerror/ }],
    ['fails when its WebAssembly cannot be loaded', ['started', 'startFailed'], { workers: 1, delivered: false, failure: /no WebAssembly/ }],
    [
      'that stopped answering is replaced, without what it was sent',
      ['started', 'ready', 'replace', 'started', 'ready'],
      { workers: 2, delivered: false, sentBefore: 1 },
    ],
    [
      `fails when replaced after ${starts} tries`,
      ['ready', 'replace', 'ready', 'replace', 'ready', 'replace'],
      { workers: 3, delivered: false, sentBefore: 1, failure: /the last: it stopped answering/ },
    ],
  ])('%s', async (_case, steps, expected) => {
    const supervision = supervise();
    supervision.supervised.post('work');
    await play(steps, supervision);
    const { started, failures, supervised } = supervision;
    expect(started).toHaveLength(expected.workers);
    expect(started.slice(0, -1).every((worker) => worker.terminated)).toBe(true);
    // Sent once: to the first worker, which was ready (sentBefore), or to the last.
    expect(started.flatMap((worker) => worker.received)).toHaveLength(expected.delivered || expected.sentBefore ? 1 : 0);
    expect(started[0].received).toHaveLength(expected.sentBefore ?? (expected.delivered && expected.workers === 1 ? 1 : 0));
    expect(started[started.length - 1].received).toEqual(expected.delivered ? ['work'] : []);
    if (expected.failure) {
      expect(failures).toHaveLength(1);
      expect(failures[0]).toMatch(expected.failure);
      expect(started[started.length - 1].terminated).toBe(true);
      supervised.post('later');
      await vi.advanceTimersByTimeAsync(scriptWaitMs * 8);
      expect(started).toHaveLength(expected.workers);
      expect(failures).toHaveLength(1);
    } else {
      expect(failures).toEqual([]);
      expect(supervised.failed).toBe(false);
    }
  });

  it('hands on the answers of the worker it runs, and none of one it ended', async () => {
    const supervision = supervise();
    const { started, answers, supervised } = supervision;
    await play(['ready'], supervision);
    started[0].say({ answer: 'one' });
    supervised.replace('it stopped answering');
    started[0].say({ answer: 'late' });
    await play(['ready'], supervision);
    started[1].say({ answer: 'two' });
    expect(answers).toEqual(['one', 'two']);
  });

  it('ends its worker for good on terminate()', async () => {
    const supervision = supervise();
    supervision.supervised.terminate();
    await vi.advanceTimersByTimeAsync(scriptWaitMs * 8);
    expect(supervision.started).toHaveLength(1);
    expect(supervision.started[0].terminated).toBe(true);
    expect(supervision.failures).toEqual([]);
  });
});
