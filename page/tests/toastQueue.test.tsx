import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ToastArea, ToastQueue, type ToastOptions } from '../src/ui';
import { advance } from './support/flush';

let queue: ToastQueue;

beforeEach(() => {
  vi.useFakeTimers();
  queue = new ToastQueue();
  render(<ToastArea queue={queue} />);
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

const shownTexts = () => screen.queryAllByTestId('toast-text').map((node) => node.textContent);
const area = () => screen.getByTestId('toast-area');

async function post(text: string, options: ToastOptions = {}) {
  const close = queue.info(text, options);
  await advance(0);
  return close;
}

describe('how long a notification stays', () => {
  const NEVER = null;
  const cases: { name: string; options: ToastOptions; closesAfter: number | null }[] = [
    { name: 'a timeout under 5000 ms counts as 5000 ms', options: { timeout: 3000 }, closesAfter: 5000 },
    { name: 'a zero timeout counts as 5000 ms', options: { timeout: 0 }, closesAfter: 5000 },
    { name: 'a timeout of 5000 ms is kept', options: { timeout: 5000 }, closesAfter: 5000 },
    { name: 'a longer timeout is kept', options: { timeout: 6000 }, closesAfter: 6000 },
    { name: 'without timeout it stays', options: {}, closesAfter: NEVER },
    { name: 'with an action it stays whatever the timeout', options: { timeout: 3000, actionLabel: 'Go', onAction: () => {} }, closesAfter: NEVER },
    { name: 'an offer that lapses closes with its action', options: { timeout: 8000, actionLabel: 'Undo', actionLapses: true }, closesAfter: 8000 },
  ];

  it.each(cases)('$name', async ({ options, closesAfter }) => {
    await post('note', options);
    if (closesAfter === NEVER) {
      await advance(10 * 60 * 1000);
      expect(shownTexts()).toEqual(['note']);
      return;
    }
    await advance(closesAfter - 1);
    expect(shownTexts()).toEqual(['note']);
    await advance(1);
    expect(shownTexts()).toEqual([]);
  });
});

describe('notification area', () => {
  it('shows all notifications at once, newest last (nearest the bottom edge), failures announced at once, others politely', async () => {
    queue.positive('first', { timeout: 6000 });
    queue.negative('second');
    queue.info('third', { timeout: 5000 });
    await advance(0);

    expect(shownTexts()).toEqual(['first', 'second', 'third']);
    expect(screen.getAllByTestId('toast').map((node) => node.dataset.variant)).toEqual(['positive', 'negative', 'info']);
    const announced = (role: string) =>
      within(area()).getAllByRole(role).map((node) => within(node).getByTestId('toast-text').textContent);
    expect(announced('status')).toEqual(['first', 'third']);
    expect(announced('alert')).toEqual(['second']);
  });

  it('runs the action without closing the notification', async () => {
    const onAction = vi.fn();
    await post('done', { timeout: 6000, actionLabel: 'Reveal', onAction });

    fireEvent.click(screen.getByTestId('toast-action'));
    fireEvent.click(screen.getByTestId('toast-action'));
    await advance(60_000);

    expect(onAction).toHaveBeenCalledTimes(2);
    expect(screen.getByTestId('toast-action').textContent).toBe('Reveal');
    expect(shownTexts()).toEqual(['done']);
  });

  it('tells its poster once it has closed, whether by the user or by itself', async () => {
    const closedByUser = vi.fn();
    const closedByItself = vi.fn();
    await post('pressed', { onClose: closedByUser });
    await post('timed', { timeout: 5000, onClose: closedByItself });

    fireEvent.click(screen.getAllByTestId('toast-close')[0]);
    await advance(0);
    expect(closedByUser).toHaveBeenCalledTimes(1);
    expect(closedByItself).not.toHaveBeenCalled();
    await advance(5000);
    expect(closedByItself).toHaveBeenCalledTimes(1);
    expect(closedByUser).toHaveBeenCalledTimes(1);
  });

  it('closes by the close button or the returned close function', async () => {
    const closeFirst = await post('first');
    await post('second');

    closeFirst();
    await advance(0);
    expect(shownTexts()).toEqual(['second']);

    fireEvent.click(screen.getByTestId('toast-close'));
    await advance(0);
    expect(shownTexts()).toEqual([]);
  });
});

describe('what a notification shows', () => {
  it('shows the name it is about apart from its text, and a note added later', async () => {
    const close = queue.negative('The file is damaged', { name: 'Scene 1.vtproj' });
    await advance(0);
    const toast = screen.getByTestId('toast');
    expect(within(toast).getByTestId('toast-name').textContent).toBe('Scene 1.vtproj');
    expect(within(toast).getByTestId('toast-text').textContent).toBe('The file is damaged');
    expect(within(toast).getByTestId('toast-close').getAttribute('aria-label')).toBe('Close: Scene 1.vtproj: The file is damaged');

    const id = queue.list()[0].id;
    queue.update(id, { actionLabel: 'Again', note: 'Saved' });
    await advance(0);
    expect(within(screen.getByTestId('toast')).getByTestId('toast-note').textContent).toBe('Saved');
    close();
  });

  it('puts one that takes a closed notification\'s place where that one was, with the focus on its button', async () => {
    await post('first');
    // Closing the second posts what stands in for it, as an Undo offer does.
    await post('second', {
      onClose: (id) => queue.info('stand-in', { standsFor: id, actionLabel: 'Undo', onAction: () => {} }),
    });
    await post('third');
    const closeSecond = screen.getAllByTestId('toast-close')[1];
    closeSecond.focus();
    fireEvent.keyDown(closeSecond, { key: 'Escape' });
    await advance(0);
    expect(shownTexts()).toEqual(['first', 'stand-in', 'third']);
    expect(document.activeElement?.textContent).toBe('Undo');
  });
});

describe('pausing the countdown', () => {
  it('pauses while the pointer is over the area and resumes with the time left', async () => {
    await post('note', { timeout: 5000 });
    await advance(3000);

    fireEvent.mouseEnter(area());
    await advance(60_000);
    expect(shownTexts()).toEqual(['note']);

    fireEvent.mouseLeave(area());
    await advance(1999);
    expect(shownTexts()).toEqual(['note']);
    await advance(1);
    expect(shownTexts()).toEqual([]);
  });

  it('does not start the countdown of a notification posted while paused', async () => {
    fireEvent.mouseEnter(area());
    await post('early', { timeout: 5000 });
    await advance(0);
    await post('late', { timeout: 5000 });
    await advance(30_000);

    fireEvent.mouseLeave(area());
    await advance(4999);
    expect(shownTexts()).toEqual(['early', 'late']);
    await advance(1);
    expect(shownTexts()).toEqual([]);
  });

  it('pauses while focus is inside the area and resumes when it leaves', async () => {
    await post('sticky');
    await post('note', { timeout: 5000 });
    await advance(1000);

    screen.getAllByTestId('toast-close')[0].focus();
    await advance(60_000);
    expect(shownTexts()).toEqual(['sticky', 'note']);

    screen.getAllByTestId('toast-close')[0].blur();
    await advance(3999);
    expect(shownTexts()).toEqual(['sticky', 'note']);
    await advance(1);
    expect(shownTexts()).toEqual(['sticky']);
  });

  it('resumes when the focused notification is closed by its poster and takes the focus with it', async () => {
    const closeSticky = await post('sticky');
    await post('note', { timeout: 5000 });

    screen.getAllByTestId('toast-close')[0].focus();
    await act(() => closeSticky());
    await advance(4999);
    expect(shownTexts()).toEqual(['note']);
    await advance(1);
    expect(shownTexts()).toEqual([]);
  });
});
