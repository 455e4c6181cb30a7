import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/preact';
import axe from 'axe-core';
import pageDocument from '../index.html?raw';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { Outcome } from '../src/app/batch';
import { PageRoot } from '../src/app/PageRoot';
import { shortenedText, toasts } from '../src/ui';
import { deferred, installFakeShell, type Deferred, type FakeShell } from './support/fakeShell';
import { settle } from './support/flush';

let shell: FakeShell;

beforeEach(async () => {
  shell = installFakeShell();
  vi.spyOn(console, 'log').mockImplementation(() => {});
  render(<PageRoot />);
  await settle();
});

afterEach(() => {
  cleanup();
  toasts.clear();
});

// ---- helpers -------------------------------------------------------------

const focused = () => document.activeElement as HTMLElement;
const selectButton = () => screen.getByTestId('select-files');
const closeButtons = () => screen.queryAllByTestId('toast-close');

/** Presses a key on the focused element, as the keyboard would send it. */
async function press(key: string, options: { shiftKey?: boolean } = {}) {
  const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...options });
  await act(() => {
    focused().dispatchEvent(event);
  });
  await settle();
  return event;
}

async function post(...texts: string[]) {
  await act(() => {
    for (const text of texts) toasts.negative(text);
  });
  await settle();
}

/** Starts a batch whose conversions wait for the test. */
async function startBatch(count: number): Promise<Deferred<Outcome>[]> {
  const pending: Deferred<Outcome>[] = [];
  shell.convert = () => {
    const call = deferred<Outcome>();
    pending.push(call);
    return call.promise;
  };
  shell.dragDrop({ type: 'drop', paths: Array.from({ length: count }, (_, i) => `/p/${i}.vtproj`) });
  await settle();
  return pending;
}

/** The page's headings as "h<level> text", in document order. */
function headings(): string[] {
  return Array.from(document.querySelectorAll('h1, h2, h3, h4, h5, h6')).map(
    (heading) => `${heading.tagName.toLowerCase()} ${heading.textContent}`,
  );
}

// ---- focus ---------------------------------------------------------------

describe('Tab and Shift+Tab stay inside the page', () => {
  // The controls in Tab order are: the two notifications' close buttons, then
  // Select Files. The browser moves focus between neighbours itself; the page
  // turns it round at both ends, so it never leaves for the window's chrome.
  const cases = [
    { name: 'Tab on the last control goes to the first', from: 'select', shift: false, to: 'close 0', turned: true },
    { name: 'Shift+Tab on the first control goes to the last', from: 'close 0', shift: true, to: 'select', turned: true },
    { name: 'Tab with nothing focused starts at the first', from: 'page', shift: false, to: 'close 0', turned: true },
    { name: 'Shift+Tab with nothing focused starts at the last', from: 'page', shift: true, to: 'select', turned: true },
    { name: 'Tab between neighbours is left to the browser', from: 'close 0', shift: false, to: 'close 0', turned: false },
    { name: 'Shift+Tab between neighbours is left to the browser', from: 'select', shift: true, to: 'select', turned: false },
  ];

  const element = (name: string) =>
    name === 'select' ? selectButton() : name === 'page' ? document.body : closeButtons()[Number(name.split(' ')[1])];

  it.each(cases)('$name', async ({ from, shift, to, turned }) => {
    await post('first', 'second');
    element(from).focus();

    const event = await press('Tab', { shiftKey: shift });

    expect(event.defaultPrevented).toBe(turned);
    expect(focused()).toBe(element(to));
  });

  it('leaves Tab to the About dialog while it is open', async () => {
    shell.emit('menu-about');
    await settle();
    const ok = screen.getByTestId('about-ok');
    expect(focused()).toBe(ok);

    await press('Tab');
    expect(focused()).toBe(ok);
  });
});

describe('closing notifications from the keyboard', () => {
  const cases = [
    { name: 'Escape on the oldest moves focus to the next one', close: 0, left: ['b', 'c'], then: 'close b' },
    { name: 'Escape on one in the middle moves focus to the next one', close: 1, left: ['a', 'c'], then: 'close c' },
    { name: 'Escape on the newest moves focus to the one before it', close: 2, left: ['a', 'b'], then: 'close b' },
  ];

  it.each(cases)('$name', async ({ close, left, then }) => {
    await post('a', 'b', 'c');
    selectButton().focus();
    closeButtons()[close].focus();

    await press('Escape');

    expect(screen.getAllByTestId('toast-text').map((node) => node.textContent)).toEqual(left);
    expect(focused().getAttribute('aria-label')).toBe(then.replace('close ', 'Close: '));
  });

  it('moves focus back to where it was when the last one closes', async () => {
    await post('only');
    selectButton().focus();
    closeButtons()[0].focus();

    await press('Escape');

    expect(closeButtons()).toHaveLength(0);
    expect(focused()).toBe(selectButton());
  });

  it('moves focus to the first control when what had it is gone', async () => {
    const pending = await startBatch(1);
    await post('only');
    closeButtons()[0].focus();
    pending[0].resolve({ status: 'error', message: 'broken' });
    await settle();

    // The batch's own notification is next in line; closing both leaves
    // nothing to go back to but the page's first control.
    await press('Escape');
    expect(focused().getAttribute('aria-label')).toBe('Close: 0.vtproj: broken');
    await press('Escape');
    expect(focused()).toBe(selectButton());
  });

  it('moves focus the same way when the close button is pressed', async () => {
    await post('a', 'b');
    closeButtons()[0].focus();

    fireEvent.click(closeButtons()[0]);
    await settle();

    expect(focused().getAttribute('aria-label')).toBe('Close: b');
  });
});

// ---- names and roles -----------------------------------------------------

describe("close buttons' names", () => {
  it.each([
    { text: 'Short text', name: 'Close: Short text' },
    { text: '  spread\nover   lines ', name: 'Close: spread over lines' },
    { text: 'The converted copy could not be written: No space left on device', name: 'Close: The converted copy could not be…' },
    { text: 'x'.repeat(60), name: `Close: ${'x'.repeat(40)}…` },
  ])('$name', async ({ text, name }) => {
    await post(text);
    expect(screen.getByRole('button', { name })).toBe(closeButtons()[0]);
  });

  it('shortens at a word where one is near the end', () => {
    expect(shortenedText('one two three four', 10)).toBe('one two…');
    expect(shortenedText('one twothreefour', 10)).toBe('one twothr…');
  });
});

describe('landmarks, headings and the progress indicator', () => {
  it('has one main landmark and headings without gaps', () => {
    expect(screen.getAllByRole('main')).toHaveLength(1);
    expect(headings()).toEqual(['h1 Test Title', 'h2 Drop projects here']);
  });

  it('names the progress indicator by what is being done and how far it is', async () => {
    const pending = await startBatch(4);
    expect(screen.getByRole('progressbar', { name: 'Working file 1/4 0.vtproj 0 of 4' })).toBeTruthy();

    pending[0].resolve({ status: 'already_fixed', message: 'fine' });
    await settle();
    expect(screen.getByRole('progressbar', { name: 'Working file 2/4 1.vtproj 1 of 4' })).toBeTruthy();
    expect(headings()).toEqual(['h1 Test Title', 'h2 Working']);
  });

  it('names the progress of a single file by what is being done', async () => {
    await startBatch(1);
    expect(screen.getByRole('progressbar', { name: 'Working 0.vtproj' })).toBeTruthy();
  });
});

// ---- automated check -----------------------------------------------------

describe('automated accessibility check', () => {
  const states = [
    { state: 'idle', reach: async () => {} },
    {
      state: 'dragging',
      reach: async () => {
        shell.dragDrop({ type: 'enter', paths: ['/p/a.vtproj'] });
        await settle();
      },
    },
    { state: 'processing', reach: async () => void (await startBatch(3)) },
    {
      state: 'notifications',
      reach: async () => {
        await act(() => {
          toasts.positive('a_fixed.vtproj: done', { actionLabel: 'Reveal', onAction: () => {} });
          toasts.negative('failed');
          toasts.info('fine', { timeout: 5000 });
        });
        await settle();
      },
    },
    {
      state: 'About',
      reach: async () => {
        shell.emit('menu-about');
        await settle();
      },
    },
  ];

  // The page's own document gives the language and title.
  const page = new DOMParser().parseFromString(pageDocument, 'text/html');

  it.each(states)('finds no violations: $state', async ({ reach }) => {
    // jsdom has no canvas; axe only uses one to measure icon fonts.
    vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
    document.documentElement.lang = page.documentElement.lang;
    document.title = page.title;
    await reach();
    // Colours need a layout engine; the real-window check covers contrast.
    const result = await axe.run(document, { rules: { 'color-contrast': { enabled: false } } });
    expect(result.violations.map((violation) => `${violation.id}: ${violation.nodes.map((node) => node.html).join(' | ')}`)).toEqual([]);
    expect(within(document.body).queryAllByRole('main')).toHaveLength(1);
  });
});
