import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { PageRoot } from '../src/app/PageRoot';
import { toasts } from '../src/ui';
import { deferred, installFakeShell, type FakeShell } from './support/fakeShell';
import { settle } from './support/flush';
import { testTexts } from './support/texts';

let shell: FakeShell;
let texts: ReturnType<typeof deferred<unknown>>;

beforeEach(() => {
  shell = installFakeShell();
  texts = deferred<unknown>();
  shell.uiMessages = () => texts.promise;
});

afterEach(() => {
  cleanup();
  toasts.clear();
});

async function start() {
  const view = render(<PageRoot />);
  await settle();
  return view;
}

async function textsArrive() {
  texts.resolve({ ...testTexts });
  await settle();
}

const aboutDialog = () => screen.queryByTestId('about-dialog');

describe('loading', () => {
  it('shows only the loading screen until the texts arrive, then the tool', async () => {
    await start();
    expect(screen.getByRole('heading').textContent).toBe('Loading...');
    expect(screen.getByRole('progressbar', { name: 'Loading…' }).hasAttribute('aria-valuenow')).toBe(false);
    expect(screen.queryByTestId('drop-zone')).toBeNull();
    expect(screen.queryByTestId('toast-area')).toBeNull();

    // Nothing listens for files yet: these are lost, not kept for later.
    shell.emit('menu-open');
    shell.dragDrop({ type: 'drop', paths: ['/p/early.vtproj'] });
    await textsArrive();
    expect(shell.bridge.openFileDialog).not.toHaveBeenCalled();

    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe(testTexts.app_title);
    expect(screen.getByText(testTexts.app_description)).toBeTruthy();
    expect(screen.getByText(testTexts.app_instructions)).toBeTruthy();
    expect(screen.getByTestId('drop-zone')).toBeTruthy();
    expect(screen.getByTestId('toast-area')).toBeTruthy();
    expect(screen.queryByText('Loading...')).toBeNull();
    expect(shell.bridge.invoke.mock.calls).toEqual([['get_ui_messages']]);
  });

  it('logs a failed texts request and stays on the loading screen', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => {});
    const failure = new Error('bridge down');
    await start();

    texts.reject(failure);
    await settle();

    expect(logged).toHaveBeenCalledWith('Failed to load UI messages:', failure);
    expect(screen.getByRole('heading').textContent).toBe('Loading...');
    expect(shell.bridge.invoke).toHaveBeenCalledTimes(1);
  });
});

describe('About dialog', () => {
  it('opens once the texts arrive when About was chosen while loading', async () => {
    await start();
    shell.emit('menu-about');
    await settle();
    expect(aboutDialog()).toBeNull();

    await textsArrive();

    const dialog = aboutDialog()!;
    expect(within(dialog).getByRole('heading', { level: 2 }).textContent).toBe(testTexts.app_title);
    expect(dialog.textContent).toContain('Version: 0.1.1');
    expect(dialog.textContent).toContain(testTexts.app_description);
    expect(dialog.textContent).toContain('©');
  });

  it.each([
    { how: 'the OK button', close: () => fireEvent.click(screen.getByTestId('about-ok')) },
    { how: 'the Escape key', close: () => fireEvent.keyDown(document.activeElement ?? document.body, { key: 'Escape' }) },
  ])('closes by $how and opens again from the menu', async ({ close }) => {
    await start();
    await textsArrive();
    shell.emit('menu-about');
    shell.emit('menu-about');
    await settle();
    expect(screen.getAllByTestId('about-dialog')).toHaveLength(1);

    close();
    await settle();
    expect(aboutDialog()).toBeNull();

    shell.emit('menu-about');
    await settle();
    expect(aboutDialog()).not.toBeNull();
  });

  it('does not close on a click on the page behind it', async () => {
    await start();
    await textsArrive();
    shell.emit('menu-about');
    await settle();

    fireEvent.click(screen.getByTestId('modal-underlay'));
    await settle();
    expect(aboutDialog()).not.toBeNull();
  });

  it('stops listening to the menu when the page is removed', async () => {
    const view = await start();
    await textsArrive();
    await act(() => view.unmount());
    expect(shell.unlistened).toEqual(expect.arrayContaining(['menu-about', 'menu-open', 'drag-drop']));
  });
});
