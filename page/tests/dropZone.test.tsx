import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest';
import type { Outcome } from '../src/app/batch';
import type { FolderListing } from '../src/generated/pageContract';
import { DropZone } from '../src/app/DropZone';
import { ToastArea, toasts } from '../src/ui';
import { deferred, installFakeShell, type Deferred, type FakeShell } from './support/fakeShell';
import { advance, settle } from './support/flush';
import { testTexts } from './support/texts';

let shell: FakeShell;
let shown: MockInstance<typeof toasts.show>;
let logged: MockInstance<typeof console.log>;
let errors: MockInstance<typeof console.error>;

beforeEach(async () => {
  vi.useFakeTimers();
  shell = installFakeShell();
  shown = vi.spyOn(toasts, 'show');
  logged = vi.spyOn(console, 'log').mockImplementation(() => {});
  errors = vi.spyOn(console, 'error').mockImplementation(() => {});
  render(
    <>
      <ToastArea />
      <DropZone texts={testTexts} />
    </>,
  );
  await settle();
});

afterEach(() => {
  cleanup();
  toasts.clear();
  vi.useRealTimers();
});

// ---- helpers -------------------------------------------------------------

interface PostedNotice {
  variant: string;
  name?: string;
  text: string;
  timeout?: number;
  action?: string;
}

/** Every notification the drop zone asked for, in order, as asked. */
function notices(): PostedNotice[] {
  return shown.mock.calls.map(([variant, text, options = {}]) => ({
    variant,
    ...(options.name !== undefined && { name: options.name }),
    text,
    ...(options.timeout !== undefined && { timeout: options.timeout }),
    ...(options.actionLabel !== undefined && { action: options.actionLabel }),
  }));
}

async function drop(paths?: string[]) {
  shell.dragDrop({ type: 'drop', paths, position: { x: 1, y: 1 } });
  await settle();
}

/** A host's reply: a result record (of any status: an unknown one too), a rejection, or a rejection's text. */
type Reply = Outcome | { status: string; message: string } | Error | string;

/** Answers the conversion command from a table of outcomes by path. */
function convertWith(outcomes: Record<string, Reply>) {
  shell.convert = (path) => {
    const outcome = outcomes[path];
    return outcome instanceof Error || typeof outcome === 'string'
      ? Promise.reject(outcome)
      : Promise.resolve(outcome as Outcome);
  };
}

/** Makes every conversion wait until the test answers it. */
function convertByHand(): Deferred<Outcome>[] {
  const pending: Deferred<Outcome>[] = [];
  shell.convert = () => {
    const call = deferred<Outcome>();
    pending.push(call);
    return call.promise;
  };
  return pending;
}

const heading = () => screen.getByTestId('drop-zone-heading').textContent;
const progress = () => screen.queryByRole('progressbar');
const progressLine = () => screen.queryByTestId('progress-line')?.textContent ?? null;
const selectButton = () => screen.queryByTestId('select-files');

const fixed = (name: string): Outcome => ({ status: 'fixed', message: 'Converted as', output_path: `/out/${name}_fixed.vtproj` });
const already = (name: string): Outcome => ({ status: 'already_fixed', message: `${name} is fine` });
const failed = (name: string): Outcome => ({ status: 'error', message: `${name} failed` });

/** How the box looks, as its classes give it. */
function boxLook(): Record<string, string> {
  const box = getComputedStyle(screen.getByTestId('drop-zone'));
  const keys = ['background-color', 'border', 'box-shadow', 'transform'];
  return Object.fromEntries(keys.map((name) => [name, box.getPropertyValue(name)]));
}

// ---- views ---------------------------------------------------------------

describe('which view the drop zone shows', () => {
  const cases = [
    { state: 'idle', dragging: false, batch: 0, heading: 'Drop projects here', button: true, percent: null, line: null },
    { state: 'dragging', dragging: true, batch: 0, heading: 'Drop now', button: false, percent: null, line: null },
    // The ring turns until the file's first count of bytes.
    { state: 'processing a batch of two', dragging: false, batch: 2, heading: 'Working', button: false, percent: null, line: '0 of 2' },
    { state: 'processing a batch of one', dragging: false, batch: 1, heading: 'Working', button: false, percent: null, line: null },
    { state: 'dragging while processing', dragging: true, batch: 2, heading: 'Drop now', button: false, percent: null, line: null },
  ];

  it.each(cases)('$state', async ({ dragging, batch, heading: expectedHeading, button, percent, line }) => {
    const resting = boxLook();
    convertByHand();
    if (batch > 0) await drop(Array.from({ length: batch }, (_, i) => `/p/${i}.vtproj`));
    if (dragging) {
      shell.dragDrop({ type: 'enter', paths: ['/p/x.vtproj'], position: { x: 0, y: 0 } });
      await settle();
    }

    expect(heading()).toBe(expectedHeading);
    expect(selectButton() !== null).toBe(button);
    expect(progress()?.getAttribute('aria-valuenow') ?? null).toBe(percent);
    expect(progressLine()).toBe(line);
    // Highlighted exactly while files are dragged over the window.
    if (dragging) expect(boxLook()).not.toEqual(resting);
    else expect(boxLook()).toEqual(resting);
  });

  it('shows the idle hint and labels the select button', () => {
    expect(screen.getByTestId('drop-zone-hint').textContent).toBe('or pick below');
    expect(selectButton()!.textContent).toBe('Pick files');
  });

  it('highlights on "over" and stops on "leave" or a drop', async () => {
    for (const [type, highlighted] of [['over', true], ['leave', false], ['enter', true], ['drop', false]] as const) {
      shell.dragDrop({ type, position: { x: 0, y: 0 } });
      await settle();
      expect(heading()).toBe(highlighted ? 'Drop now' : 'Drop projects here');
    }
  });
});

// ---- drops ---------------------------------------------------------------

describe('dropping files', () => {
  const cases = [
    {
      name: 'an upper-case project path with a text file keeps the project and tells about the other',
      paths: ['/p/A.VTPROJ', '/p/notes.txt'],
      converted: ['/p/A.VTPROJ'],
      notice: { variant: 'info', text: 'kept 1, ignored 1', timeout: 3000 },
    },
    {
      name: 'mixed paths keep their order',
      paths: ['/p/x.txt', '/p/b.vtproj', '/p/c.VtProj', '/p/d.vtproj.bak'],
      converted: ['/p/b.vtproj', '/p/c.VtProj'],
      notice: { variant: 'info', text: 'kept 2, ignored 2', timeout: 3000 },
    },
    {
      name: 'only project paths (a folder named like one included) start at once without a notice',
      paths: ['/p/a.vtproj', '/p/folder.vtproj'],
      converted: ['/p/a.vtproj', '/p/folder.vtproj'],
      notice: null,
    },
    {
      name: 'only other files give the negative notice and convert nothing',
      paths: ['/p/a.txt', '/p/vtproj'],
      converted: [],
      notice: { variant: 'negative', text: 'Projects only', timeout: 3000 },
    },
  ];

  it.each(cases)('$name', async ({ paths, converted, notice }) => {
    const pending = convertByHand();
    await drop(paths);

    expect(logged).toHaveBeenCalledWith('Dropped file paths:', paths);
    expect(notices()).toEqual(notice ? [notice] : []);
    expect(heading()).toBe(converted.length > 0 ? 'Working' : 'Drop projects here');
    for (const call of pending) {
      call.resolve(already('x'));
      await settle();
    }
    expect(shell.convertedPaths()).toEqual(converted);
  });

  it.each([
    { name: 'an empty path list', paths: [] as string[] },
    { name: 'no path list', paths: undefined },
  ])('ignores a drop with $name', async ({ paths }) => {
    shell.dragDrop({ type: 'enter', paths: ['/p/a.vtproj'] });
    await drop(paths);

    expect(heading()).toBe('Drop projects here');
    expect(notices()).toEqual([]);
    expect(logged).not.toHaveBeenCalled();
    expect(shell.convertedPaths()).toEqual([]);
  });
});

describe('dropping folders', () => {
  /** Answers the folder command from a table of listings by path; any other path is no folder. */
  function foldersAre(listings: Record<string, FolderListing>) {
    shell.listFolder = (path) => Promise.resolve(listings[path] ?? { folder: false });
  }

  it("converts a folder's files in its place, its unreadable parts as failures, other files left out", async () => {
    foldersAre({
      '/p/Season': {
        folder: true,
        entries: [
          { path: '/p/Season/Ep1.vtproj' },
          { path: '/p/Season/Extras/Ep2.vtproj' },
          { path: '/p/Season/Locked', failure: 'Permission denied (os error 13)' },
        ],
        bounded: false,
      },
    });
    convertWith({ '/p/a.vtproj': fixed('a'), '/p/Season/Ep1.vtproj': fixed('Ep1'), '/p/Season/Extras/Ep2.vtproj': already('Ep2') });
    await drop(['/p/a.vtproj', '/p/Season', '/p/notes.txt']);

    expect(shell.convertedPaths()).toEqual(['/p/a.vtproj', '/p/Season/Ep1.vtproj', '/p/Season/Extras/Ep2.vtproj']);
    expect(notices()).toEqual([
      { variant: 'info', text: 'kept 4, ignored 1', timeout: 3000 },
      { variant: 'positive', text: '4 files: 2 fixed, 1 unchanged, 1 error', timeout: 6000, action: 'Reveal' },
    ]);
    await advance(100);
    expect(notices().slice(2)).toEqual([
      { variant: 'negative', name: 'Locked', text: 'unreadable: Permission denied (os error 13)' },
    ]);
  });

  it.each([
    {
      name: 'a folder without projects gives one notice naming it, and no other',
      listing: { folder: true, entries: [], bounded: false },
      expected: [{ variant: 'negative', name: 'Empty', text: 'no projects in it', timeout: 5000 }],
    },
    {
      name: 'a folder looked through in part says so, naming it and the bounds, and stays',
      listing: { folder: true, entries: [], bounded: { entries: 100000, depth: 32 } },
      expected: [
        { variant: 'negative', name: 'Empty', text: 'no projects in it', timeout: 5000 },
        { variant: 'info', name: 'Empty', text: 'only part: 100000 entries, 32 deep' },
      ],
    },
  ])('$name', async ({ listing, expected }) => {
    foldersAre({ '/p/Empty/': listing as FolderListing });
    await drop(['/p/Empty/']);

    expect(notices()).toEqual(expected);
    expect(shell.convertedPaths()).toEqual([]);
    expect(heading()).toBe('Drop projects here');
  });

  it('takes drops in their order, a folder still being looked into holding back the next drop', async () => {
    const listing = deferred<FolderListing>();
    shell.listFolder = () => listing.promise;
    await drop(['/p/Season']);
    await drop(['/p/later.vtproj']);
    expect(shell.convertedPaths()).toEqual([]);

    listing.resolve({ folder: true, entries: [{ path: '/p/Season/Ep1.vtproj' }], bounded: false });
    await settle();
    await settle();
    expect(shell.convertedPaths()).toEqual(['/p/Season/Ep1.vtproj', '/p/later.vtproj']);
  });
});

// ---- one file ------------------------------------------------------------

describe('notifications for a single file', () => {
  const cases = [
    {
      status: 'error',
      reply: failed('a') as Reply,
      notice: { variant: 'negative', name: 'a.vtproj', text: 'a failed', timeout: 4000 },
    },
    {
      status: 'fixed',
      reply: fixed('a'),
      notice: { variant: 'positive', text: 'a.vtproj became a_fixed.vtproj', timeout: 6000, action: 'Reveal' },
    },
    {
      status: 'already_fixed',
      reply: already('a'),
      notice: { variant: 'info', name: 'a.vtproj', text: 'a is fine', timeout: 4000 },
    },
    {
      status: 'an unknown status',
      reply: { status: 'mystery', message: 'odd reply' },
      notice: { variant: 'info', name: 'a.vtproj', text: 'odd reply', timeout: 4000 },
    },
    {
      status: 'a rejected call',
      reply: new Error('bridge refused'),
      notice: { variant: 'negative', name: 'a.vtproj', text: 'bridge refused', timeout: 4000 },
    },
    {
      status: 'a call rejected with plain text',
      reply: 'not allowed',
      notice: { variant: 'negative', name: 'a.vtproj', text: 'not allowed', timeout: 4000 },
    },
  ];

  it.each(cases)('$status', async ({ reply, notice }) => {
    convertWith({ '/p/a.vtproj': reply });
    await drop(['/p/a.vtproj']);
    await advance(1000);

    expect(notices()).toEqual([notice]);
    expect(heading()).toBe('Drop projects here');
    if (typeof reply === 'string' || reply instanceof Error) {
      expect(errors).toHaveBeenCalledWith('Unexpected error processing file:', reply);
    } else {
      expect(errors).not.toHaveBeenCalled();
    }
  });

  it('reveals the one written copy and keeps the notification open', async () => {
    convertWith({ '/p/a.vtproj': fixed('a') });
    await drop(['/p/a.vtproj']);

    fireEvent.click(screen.getByTestId('toast-action'));
    await advance(60_000);

    expect(shell.bridge.reveal).toHaveBeenCalledWith(['/out/a_fixed.vtproj']);
    expect(screen.getAllByTestId('toast-text').map((node) => node.textContent)).toEqual(['a.vtproj became a_fixed.vtproj']);
  });

  it.each([
    { batch: ['/p/a.vtproj'], log: 'Failed to reveal file:' },
    { batch: ['/p/a.vtproj', '/p/b.vtproj'], log: 'Failed to reveal files:' },
  ])('only logs a failed reveal ($log)', async ({ batch, log }) => {
    const failure = new Error('no file manager');
    shell.bridge.reveal.mockRejectedValue(failure);
    convertWith({ '/p/a.vtproj': fixed('a'), '/p/b.vtproj': fixed('b') });
    await drop(batch);

    fireEvent.click(screen.getByTestId('toast-action'));
    await settle();

    expect(errors).toHaveBeenCalledWith(log, failure);
    expect(notices()).toHaveLength(1);
    expect(screen.getAllByTestId('toast')).toHaveLength(1);
  });
});

describe('copies handed over as downloads (the browser edition)', () => {
  it.each([
    { batch: ['/p/a.vtproj'], paths: [['/out/a_fixed.vtproj']] },
    { batch: ['/p/a.vtproj', '/p/b.vtproj'], paths: [['/out/a_fixed.vtproj', '/out/b_fixed.vtproj']] },
  ])('carry the shell\'s button, which a press runs and the notice\'s closing lets go ($batch)', async ({ batch, paths }) => {
    const run = vi.fn();
    const release = vi.fn();
    const bridge = shell.bridge as typeof shell.bridge & { copiesAction?: unknown };
    Reflect.deleteProperty(bridge, 'reveal');
    bridge.copiesAction = vi.fn(async () => ({ label: 'Save', run, release }));
    convertWith({ '/p/a.vtproj': fixed('a'), '/p/b.vtproj': fixed('b') });
    await drop(batch);

    expect(bridge.copiesAction).toHaveBeenCalledWith(...paths);
    expect(notices()[0].action).toBe('Save');
    fireEvent.click(screen.getByTestId('toast-action'));
    expect(run).toHaveBeenCalledTimes(1);
    expect(release).not.toHaveBeenCalled();
    fireEvent.click(screen.getByTestId('toast-close'));
    await settle();
    expect(release).toHaveBeenCalledTimes(1);
  });
});

describe('copies never saved, in the browser edition', () => {
  /** A shell whose button saves copies and tells when closing would lose some. */
  function downloadingShell() {
    let unsaved = true;
    const run = vi.fn(() => {
      unsaved = false;
    });
    const release = vi.fn();
    const bridge = shell.bridge as typeof shell.bridge & { copiesAction?: unknown };
    Reflect.deleteProperty(bridge, 'reveal');
    bridge.copiesAction = vi.fn(async () => ({
      label: 'Save',
      run,
      release,
      saved: { label: 'Save again', note: 'Saved' },
      closing: () => (unsaved ? { text: 'Closed unsaved', undoLabel: 'Undo' } : null),
    }));
    convertWith({ '/p/a.vtproj': fixed('a'), '/p/b.vtproj': failed('b') });
    return { run, release };
  }
  const shownToasts = () =>
    screen.queryAllByTestId('toast').map((toast) => ({
      text: toast.querySelector('[data-testid="toast-text"]')!.textContent,
      action: toast.querySelector('[data-testid="toast-action"]')?.textContent ?? null,
      note: toast.querySelector('[data-testid="toast-note"]')?.textContent ?? null,
    }));

  it('says so once saved, and its button saves again', async () => {
    const { run } = downloadingShell();
    await drop(['/p/a.vtproj']);
    fireEvent.click(screen.getByTestId('toast-action'));
    await settle();
    expect(shownToasts()).toEqual([{ text: 'a.vtproj became a_fixed.vtproj', action: 'Save again', note: 'Saved' }]);
    fireEvent.click(screen.getByTestId('toast-action'));
    expect(run).toHaveBeenCalledTimes(2);
  });

  it('closed unsaved, offers Undo in its place for a few seconds, then lets the copies go', async () => {
    const { release } = downloadingShell();
    await drop(['/p/a.vtproj', '/p/b.vtproj']);
    await advance(100);
    const summary = shownToasts()[0];
    fireEvent.click(screen.getAllByTestId('toast-close')[0]);
    await settle();

    // The Undo offer stands where the summary was, above the failure.
    expect(shownToasts().map((toast) => toast.text)).toEqual(['Closed unsaved', 'b failed']);
    expect(release).not.toHaveBeenCalled();
    fireEvent.click(screen.getAllByTestId('toast-action')[0]);
    await settle();
    expect(shownToasts()).toEqual([summary, { text: 'b failed', action: null, note: null }]);

    fireEvent.click(screen.getAllByTestId('toast-close')[0]);
    await advance(7000);
    expect(release).not.toHaveBeenCalled();
    await advance(1000);
    expect(release).toHaveBeenCalledTimes(1);
    expect(shownToasts().map((toast) => toast.text)).toEqual(['b failed']);
  });

  it('closed after saving, closes at once', async () => {
    const { release } = downloadingShell();
    await drop(['/p/a.vtproj']);
    fireEvent.click(screen.getByTestId('toast-action'));
    fireEvent.click(screen.getByTestId('toast-close'));
    await settle();
    expect(shownToasts()).toEqual([]);
    expect(release).toHaveBeenCalledTimes(1);
  });
});

// ---- batches -------------------------------------------------------------

describe('notifications for a batch', () => {
  const cases = [
    {
      mix: 'converted only',
      replies: [fixed('a'), fixed('b')],
      summary: { variant: 'positive', text: '2 files: 2 fixed', timeout: 6000, action: 'Reveal' },
      revealed: ['/out/a_fixed.vtproj', '/out/b_fixed.vtproj'],
      failures: [],
    },
    {
      mix: 'converted, needed none and failed',
      replies: [fixed('a'), already('b'), failed('c')],
      summary: { variant: 'positive', text: '3 files: 1 fixed, 1 unchanged, 1 error', timeout: 6000, action: 'Reveal' },
      revealed: ['/out/a_fixed.vtproj'],
      failures: [['2.vtproj', 'c failed']],
    },
    {
      mix: 'needed none only',
      replies: [already('a'), already('b')],
      summary: { variant: 'info', text: '2 files: 2 unchanged', timeout: 6000 },
      revealed: null,
      failures: [],
    },
    {
      mix: 'failed only',
      replies: [failed('a'), failed('b')],
      summary: { variant: 'negative', text: '2 files: 2 errors', timeout: 6000 },
      revealed: null,
      failures: [['0.vtproj', 'a failed'], ['1.vtproj', 'b failed']],
    },
    {
      mix: 'needed none and failed',
      replies: [failed('a'), already('b')],
      summary: { variant: 'negative', text: '2 files: 1 unchanged, 1 error', timeout: 6000 },
      revealed: null,
      failures: [['0.vtproj', 'a failed']],
    },
    {
      mix: 'replies with none of the three statuses',
      replies: [{ status: 'mystery', message: 'x' }, { status: 'other', message: 'y' }],
      summary: { variant: 'info', text: '2 files, nothing to report', timeout: 6000 },
      revealed: null,
      failures: [],
    },
  ];

  it.each(cases)('$mix', async ({ replies, summary, revealed, failures }) => {
    const paths = replies.map((_, i) => `/p/${i}.vtproj`);
    convertWith(Object.fromEntries(paths.map((path, i) => [path, replies[i]])));
    await drop(paths);

    expect(notices()).toEqual([summary]);
    await advance(99);
    expect(notices()).toHaveLength(1);
    await advance(1);
    expect(notices().slice(1)).toEqual(failures.map(([name, text]) => ({ variant: 'negative', name, text })));

    if (revealed) {
      fireEvent.click(screen.getByTestId('toast-action'));
      await settle();
      expect(shell.bridge.reveal.mock.calls).toEqual([[revealed]]);
    } else {
      expect(screen.queryByTestId('toast-action')).toBeNull();
    }
  });

  it('turns a rejected call into a failure and goes on with the next file', async () => {
    const refusal = new Error('refused');
    convertWith({ '/p/a.vtproj': refusal, '/p/b.vtproj': fixed('b') });
    await drop(['/p/a.vtproj', '/p/b.vtproj']);
    await advance(100);

    expect(errors).toHaveBeenCalledWith('Unexpected error processing file:', refusal);
    expect(shell.convertedPaths()).toEqual(['/p/a.vtproj', '/p/b.vtproj']);
    expect(notices()).toEqual([
      { variant: 'positive', text: '2 files: 1 fixed, 1 error', timeout: 6000, action: 'Reveal' },
      { variant: 'negative', name: 'a.vtproj', text: 'refused' },
    ]);
  });

  it('converts strictly one file after another and shows the progress of a batch of four', async () => {
    const pending = convertByHand();
    const paths = ['/p/1.vtproj', '/p/2.vtproj', '/p/3.vtproj', '/p/4.vtproj'];
    await drop(paths);

    for (const done of [0, 1, 2, 3]) {
      expect(shell.convertedPaths()).toEqual(paths.slice(0, done + 1));
      expect(screen.getByTestId('progress-file').textContent).toBe(`file ${done + 1}/4 ${done + 1}.vtproj`);
      expect(progressLine()).toBe(`${done} of 4`);
      pending[done].resolve(already(String(done)));
      await settle();
    }

    expect(progress()).toBeNull();
    expect(heading()).toBe('Drop projects here');
    expect(notices()).toEqual([{ variant: 'info', text: '4 files: 4 unchanged', timeout: 6000 }]);
  });
});

// ---- the file dialog -----------------------------------------------------

describe('selecting files in the dialog', () => {
  const dialogOptions = { filters: [{ name: 'Projects', extensions: ['vtproj'] }], multiple: true };

  const cases = [
    { name: 'cancelling does nothing', result: null as string[] | string | null, converted: [] as string[], notice: null },
    { name: 'a single path is a batch of one, not filtered again', result: '/p/one.txt', converted: ['/p/one.txt'], notice: { variant: 'info', name: 'one.txt', text: '/p/one.txt is fine', timeout: 4000 } },
    { name: 'a list is the batch', result: ['/p/a.vtproj', '/p/b.vtproj'], converted: ['/p/a.vtproj', '/p/b.vtproj'], notice: { variant: 'info', text: '2 files: 2 unchanged', timeout: 6000 } },
    { name: 'an empty selection is an empty batch', result: [], converted: [], notice: { variant: 'info', text: '0 files, nothing to report', timeout: 6000 } },
  ];

  it.each(cases)('$name', async ({ result, converted, notice }) => {
    shell.bridge.openFileDialog.mockResolvedValue(result);
    fireEvent.click(selectButton()!);
    await settle();

    expect(shell.bridge.openFileDialog).toHaveBeenCalledWith(dialogOptions);
    expect(shell.convertedPaths()).toEqual(converted);
    expect(notices()).toEqual(notice ? [notice] : []);
    expect(heading()).toBe('Drop projects here');
  });

  it('shows a failing dialog as a negative notification', async () => {
    shell.bridge.openFileDialog.mockRejectedValue(new Error('dialog broke'));
    fireEvent.click(selectButton()!);
    await settle();

    expect(notices()).toEqual([{ variant: 'negative', text: 'dialog broke', timeout: 5000 }]);
    expect(shell.convertedPaths()).toEqual([]);
  });

  it('opens the same dialog from the menu', async () => {
    shell.bridge.openFileDialog.mockResolvedValue(['/p/m.vtproj']);
    shell.emit('menu-open');
    await settle();

    expect(shell.bridge.openFileDialog).toHaveBeenCalledWith(dialogOptions);
    expect(shell.convertedPaths()).toEqual(['/p/m.vtproj']);
  });
});

// ---- files arriving while a batch runs -------------------------------------

describe('files arriving while a batch runs', () => {
  it.each([
    { source: 'a drop', arrive: () => drop(['/p/late.vtproj']) },
    {
      source: 'the menu',
      arrive: async () => {
        shell.bridge.openFileDialog.mockResolvedValue(['/p/late.vtproj']);
        shell.emit('menu-open');
        await settle();
      },
    },
  ])('wait for the running batch and then run as the next one, arriving by $source', async ({ arrive }) => {
    const pending = convertByHand();
    await drop(['/p/a.vtproj', '/p/b.vtproj']);
    await arrive();

    expect(notices()).toEqual([{ variant: 'info', text: 'queued 1', timeout: 3000 }]);
    expect(progressLine()).toBe('0 of 2');

    pending[0].resolve(already('a'));
    await settle();
    expect(progressLine()).toBe('1 of 2');
    expect(shell.convertedPaths()).toEqual(['/p/a.vtproj', '/p/b.vtproj']);

    pending[1].resolve(already('b'));
    await settle();
    expect(notices()[1]).toEqual({ variant: 'info', text: '2 files: 2 unchanged', timeout: 6000 });
    expect(shell.convertedPaths()).toEqual(['/p/a.vtproj', '/p/b.vtproj', '/p/late.vtproj']);
    expect(heading()).toBe('Working');
    expect(progressLine()).toBeNull();

    pending[2].resolve(fixed('late'));
    await settle();
    expect(notices()[2]).toEqual({ variant: 'positive', text: 'late.vtproj became late_fixed.vtproj', timeout: 6000, action: 'Reveal' });
    expect(heading()).toBe('Drop projects here');
  });
});

// ---- progress of the running file, and Stop --------------------------------

const bytesLine = () => screen.queryByTestId('progress-bytes')?.textContent ?? null;
const fileLine = () => screen.queryByTestId('progress-file')?.textContent ?? null;
const stopButton = () => screen.queryByTestId('stop-button');
const commands = () => shell.bridge.invoke.mock.calls.map(([command]) => command);

describe('the running file’s progress', () => {
  it('shows the name, the place in the batch and the bytes the shell reports for the running file only', async () => {
    convertByHand();
    await drop(['/p/Big.vtproj', '/p/Small.vtproj']);
    expect(fileLine()).toBe('file 1/2 Big.vtproj');
    expect(bytesLine()).toBeNull();
    expect(progress()!.getAttribute('aria-valuenow')).toBeNull();

    // Table: what the shell reports, and what the page shows for it.
    for (const [event, shownBytes, ring] of [
      [{ path: '/p/Big.vtproj', read: 0, size: null, waiting_for_writer: true }, 'waiting for a writer', null],
      [{ path: '/p/Big.vtproj', read: 1536, size: 4096, waiting_for_writer: false }, '1.5 KiB of 4.0 KiB, 38%', '37.5'],
      [{ path: '/p/Small.vtproj', read: 4000, size: 4096 }, '1.5 KiB of 4.0 KiB, 38%', '37.5'],
      [{ path: '/p/Big.vtproj', read: 3 * 1024 ** 3, size: null }, '3.0 GiB so far', null],
      [{ path: '/p/Big.vtproj', read: 0, size: 0 }, '0 B of 0 B, 100%', '100'],
    ] as const) {
      shell.emit('conversion-progress', event);
      await settle();
      expect(bytesLine()).toBe(shownBytes);
      expect(progress()!.getAttribute('aria-valuenow')).toBe(ring);
    }
    expect(progressLine()).toBe('0 of 2');
  });
});

describe('Stop', () => {
  it('ends the batch at the running file: copies made stay, the rest is counted once as stopped', async () => {
    const pending = convertByHand();
    await drop(['/p/a.vtproj', '/p/b.vtproj', '/p/c.vtproj']);
    expect(commands()).toContain('batch_started');
    pending[0].resolve(fixed('a'));
    await settle();

    fireEvent.click(stopButton()!);
    await settle();
    expect(commands().filter((command) => command === 'stop_conversions')).toHaveLength(1);
    expect(heading()).toBe('Halting');
    expect(stopButton()).toBeNull();

    // The host ends the stopped call with a rejection.
    pending[1].reject(new Error('the conversion was stopped'));
    await settle();
    expect(shell.convertedPaths()).toEqual(['/p/a.vtproj', '/p/b.vtproj']);
    expect(notices()).toEqual([{ variant: 'positive', text: '3 files: 1 fixed, 2 halted', timeout: 6000, action: 'Reveal' }]);
    expect(errors).not.toHaveBeenCalledWith('Unexpected error processing file:', expect.anything());
    expect(heading()).toBe('Drop projects here');
    expect(commands().at(-1)).toBe('batch_ended');
  });

  it('keeps the outcome of a file that ended before the stop reached it', async () => {
    const pending = convertByHand();
    await drop(['/p/a.vtproj', '/p/b.vtproj']);
    fireEvent.click(stopButton()!);
    pending[0].resolve(fixed('a'));
    await settle();
    expect(shell.convertedPaths()).toEqual(['/p/a.vtproj']);
    expect(notices()).toEqual([{ variant: 'positive', text: '2 files: 1 fixed, 1 halted', timeout: 6000, action: 'Reveal' }]);
  });

  it('is Escape while a batch runs, for the batch waiting behind it too; a stopped file alone is named', async () => {
    const pending = convertByHand();
    await drop(['/p/a.vtproj']);
    await drop(['/p/late.vtproj', '/p/later.vtproj']);
    fireEvent.keyDown(window, { key: 'Escape' });
    pending[0].reject(new Error('the conversion was stopped'));
    await settle();
    expect(shell.convertedPaths()).toEqual(['/p/a.vtproj']);
    expect(notices().slice(1)).toEqual([
      { variant: 'info', name: 'a.vtproj', text: 'was halted', timeout: 4000 },
      { variant: 'info', text: '2 files: 2 halted', timeout: 6000 },
    ]);
    expect(commands().filter((command) => command === 'batch_started')).toHaveLength(1);
    expect(commands().filter((command) => command === 'batch_ended')).toHaveLength(1);

    // Idle again: Escape stops nothing, and the next batch runs.
    fireEvent.keyDown(window, { key: 'Escape' });
    await drop(['/p/next.vtproj']);
    pending[1].resolve(already('next'));
    await settle();
    expect(commands().filter((command) => command === 'stop_conversions')).toHaveLength(1);
    expect(notices().at(-1)).toEqual({ variant: 'info', name: 'next.vtproj', text: 'next is fine', timeout: 4000 });
  });
});
