import { cleanup, fireEvent, render, screen } from '@testing-library/preact';
import { useState } from 'preact/hooks';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { Button, ButtonGroup, Dialog, DialogContainer } from '../src/ui';
import { settle } from './support/flush';

let dismissals: ReturnType<typeof vi.fn>;

function Harness() {
  const [open, setOpen] = useState(false);
  const close = () => {
    dismissals();
    setOpen(false);
  };
  return (
    <>
      <button type="button" onClick={() => setOpen(true)}>
        Open
      </button>
      <DialogContainer onDismiss={close}>
        {open && (
          <Dialog title="About" size="L" testId="dialog">
            <ButtonGroup>
              <Button variant="secondary">More</Button>
              <Button variant="primary" onPress={() => setOpen(false)}>
                OK
              </Button>
            </ButtonGroup>
          </Dialog>
        )}
      </DialogContainer>
    </>
  );
}

async function openDialog() {
  const opener = screen.getByText('Open');
  opener.focus();
  fireEvent.click(opener);
  await settle();
  return opener;
}

beforeEach(() => {
  dismissals = vi.fn();
  render(<Harness />);
});

afterEach(cleanup);

describe('modal dialog', () => {
  it('is a labelled modal dialog with its title as a level-2 heading', async () => {
    await openDialog();
    const dialog = screen.getByRole('dialog', { name: 'About' });
    expect(dialog.getAttribute('aria-modal')).toBe('true');
    expect(screen.getByRole('heading', { level: 2 }).textContent).toBe('About');
  });

  it('closes on Escape, reports the dismissal and gives focus back', async () => {
    const opener = await openDialog();
    expect(document.activeElement?.textContent).toBe('More');

    fireEvent.keyDown(document.activeElement!, { key: 'Escape' });
    await settle();

    expect(dismissals).toHaveBeenCalledTimes(1);
    expect(screen.queryByTestId('dialog')).toBeNull();
    expect(document.activeElement).toBe(opener);
  });

  it('stays open on a click outside it', async () => {
    await openDialog();
    fireEvent.mouseDown(screen.getByTestId('modal-underlay'));
    fireEvent.click(screen.getByTestId('modal-underlay'));
    await settle();

    expect(dismissals).not.toHaveBeenCalled();
    expect(screen.getByTestId('dialog')).toBeTruthy();
  });

  it('keeps Tab and Shift+Tab inside the dialog', async () => {
    await openDialog();
    const more = screen.getByText('More');
    const ok = screen.getByText('OK');

    ok.focus();
    fireEvent.keyDown(ok, { key: 'Tab' });
    expect(document.activeElement).toBe(more);

    fireEvent.keyDown(more, { key: 'Tab', shiftKey: true });
    expect(document.activeElement).toBe(ok);
  });

  it('pulls focus that escapes back into the dialog', async () => {
    const opener = await openDialog();
    opener.focus();
    expect(screen.getByTestId('dialog').contains(document.activeElement)).toBe(true);
  });
});
