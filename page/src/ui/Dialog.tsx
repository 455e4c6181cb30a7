import { toChildArray, type ComponentChildren } from 'preact';
import { useEffect, useId, useRef } from 'preact/hooks';
import { tabbables } from './focus';


interface DialogContainerProps {
  /** Called when the user dismisses the dialog with the Escape key. */
  onDismiss: () => void;
  /** The dialog to show; nothing is shown without one. */
  children?: ComponentChildren;
}

/**
 * Shows its dialog modally above the page. Escape reports a dismissal; a click
 * on the page behind does nothing. Focus moves into the dialog, stays there
 * while it is open and goes back where it was when it closes.
 */
export function DialogContainer({ onDismiss, children }: DialogContainerProps) {
  if (toChildArray(children).length === 0) return null;
  return <ModalLayer onDismiss={onDismiss}>{children}</ModalLayer>;
}

function ModalLayer({ onDismiss, children }: { onDismiss: () => void; children: ComponentChildren }) {
  const layer = useRef<HTMLDivElement>(null);
  const dismiss = useRef(onDismiss);
  dismiss.current = onDismiss;

  useEffect(() => {
    const root = layer.current!;
    const previous = document.activeElement as HTMLElement | null;
    const dialog = root.querySelector<HTMLElement>('[role="dialog"]') ?? root;
    (tabbables(dialog)[0] ?? dialog).focus();

    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        event.stopPropagation();
        dismiss.current();
        return;
      }
      if (event.key !== 'Tab') return;
      const items = tabbables(dialog);
      if (items.length === 0) {
        event.preventDefault();
        dialog.focus();
        return;
      }
      const first = items[0];
      const last = items[items.length - 1];
      const active = document.activeElement;
      const outside = !dialog.contains(active);
      if (event.shiftKey && (active === first || active === dialog || outside)) {
        event.preventDefault();
        last.focus();
      } else if (!event.shiftKey && (active === last || outside)) {
        event.preventDefault();
        first.focus();
      }
    };
    // Focus that escapes the dialog some other way is pulled back in.
    const onFocusIn = (event: FocusEvent) => {
      if (!root.contains(event.target as Node)) {
        (tabbables(dialog)[0] ?? dialog).focus();
      }
    };
    document.addEventListener('keydown', onKeyDown, true);
    document.addEventListener('focusin', onFocusIn);
    return () => {
      document.removeEventListener('keydown', onKeyDown, true);
      document.removeEventListener('focusin', onFocusIn);
      if (previous && previous.isConnected) previous.focus();
    };
  }, []);

  return (
    <div ref={layer} class="ds-modal">
      <div class="ds-modal__underlay" data-testid="modal-underlay" />
      <div class="ds-modal__wrapper">{children}</div>
    </div>
  );
}

interface DialogProps {
  /** Shown as the dialog's level-2 heading and used as its accessible name. */
  title: ComponentChildren;
  size?: 'S' | 'M' | 'L';
  testId?: string;
  children?: ComponentChildren;
}

export function Dialog({ title, size = 'M', testId, children }: DialogProps) {
  const headingId = useId();
  return (
    <section
      role="dialog"
      aria-modal="true"
      aria-labelledby={headingId}
      tabIndex={-1}
      class={`ds-dialog ds-dialog--${size}`}
      data-testid={testId}
    >
      <h2 id={headingId} class="ds-heading ds-heading--2 ds-dialog__heading">
        {title}
      </h2>
      {children}
    </section>
  );
}

export function ButtonGroup({ align = 'end', children }: { align?: 'start' | 'end'; children?: ComponentChildren }) {
  return <div class={`ds-button-group ds-button-group--${align}`}>{children}</div>;
}
