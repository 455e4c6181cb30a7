import { useEffect, useLayoutEffect, useRef, useState } from 'preact/hooks';
import { tabbables } from './focus';
import { toasts as pageToasts, type Toast, type ToastQueue, type ToastVariant } from './toastQueue';

const variantIcon: Record<ToastVariant, { label: string; glyph: string }> = {
  positive: { label: 'Success', glyph: '✓' },
  negative: { label: 'Error', glyph: '!' },
  info: { label: 'Information', glyph: 'i' },
};

/** Longest notification text quoted in a close button's name. */
const CLOSE_NAME_TEXT_LENGTH = 40;

/** The notification's text as its close button names it: cut at a word, marked with an ellipsis. */
export function shortenedText(text: string, limit = CLOSE_NAME_TEXT_LENGTH): string {
  const flat = text.replace(/\s+/g, ' ').trim();
  if (flat.length <= limit) return flat;
  const cut = flat.slice(0, limit);
  const lastSpace = cut.lastIndexOf(' ');
  return `${(lastSpace > limit / 2 ? cut.slice(0, lastSpace) : cut).trimEnd()}…`;
}

type ControlKind = 'action' | 'close';

/**
 * Shows the notification queue at the bottom centre of the window, all at
 * once, newest nearest the bottom edge; a stack taller than the window
 * scrolls. Hovering the area or moving focus into it pauses the
 * notifications' countdowns. Escape closes the focused notification; focus
 * then moves to the next one, or back to where it was before it entered the
 * area.
 */
export function ToastArea({ queue = pageToasts }: { queue?: ToastQueue }) {
  const [items, setItems] = useState<readonly Toast[]>(queue.list());
  const area = useRef<HTMLElement>(null);
  // Where focus was before it came into the notifications.
  const focusBefore = useRef<HTMLElement | null>(null);
  // Where focus goes once a notification that held it has gone.
  const pendingFocus = useRef<{ id: number | null; kind: ControlKind; closed: number } | null>(null);

  useEffect(() => {
    setItems(queue.list());
    const unsubscribe = queue.subscribe(() => setItems(queue.list()));
    return () => {
      unsubscribe();
      queue.resume('hover');
      queue.resume('focus');
    };
  }, [queue]);

  // The notification focus was last in, so that one taking its place when
  // it goes by other means than its close button (Undo) can take the focus.
  const lastFocused = useRef<number | null>(null);

  useLayoutEffect(() => {
    const gone = lastFocused.current;
    if (!pendingFocus.current && gone !== null && !items.some((item) => item.id === gone)) {
      lastFocused.current = null;
      const lost = !document.activeElement || document.activeElement === document.body;
      if (lost && items.some((item) => item.standsFor === gone)) {
        pendingFocus.current = { id: null, kind: 'action', closed: gone };
      }
    }
    const target = pendingFocus.current;
    if (!target) return;
    pendingFocus.current = null;
    // A notification that took the closed one's place (an Undo offer) takes its focus, on its button.
    const standIn = items.find((item) => item.standsFor === target.closed);
    if (standIn) {
      const control = area.current?.querySelector<HTMLElement>(`[data-toast-id="${standIn.id}"] [data-control="action"]`);
      if (control) {
        control.focus();
        return;
      }
    }
    const toast = target.id === null ? null : area.current?.querySelector(`[data-toast-id="${target.id}"]`);
    const control =
      toast?.querySelector<HTMLElement>(`[data-control="${target.kind}"]`) ??
      toast?.querySelector<HTMLElement>('[data-control="close"]');
    if (control) control.focus();
    else returnFocus();
  }, [items]);

  // A focused notification that is removed takes the focus with it without a
  // focusout in every engine, and an empty area cannot be hovered: release
  // pauses that no longer have anything to hold on to.
  useEffect(() => {
    if (items.length === 0) queue.resume('hover');
    if (!area.current?.contains(document.activeElement)) queue.resume('focus');
  }, [items, queue]);

  function returnFocus(): void {
    const before = focusBefore.current;
    focusBefore.current = null;
    if (before?.isConnected && !area.current?.contains(before)) {
      before.focus();
      if (document.activeElement === before) return;
    }
    // What was focused before has gone (the select button hides during a
    // batch): the page's first control, else its main area, takes focus.
    const fallback =
      tabbables(document).find((element) => !area.current?.contains(element)) ??
      document.querySelector<HTMLElement>('main');
    fallback?.focus();
  }

  function close(toast: Toast): void {
    const element = area.current?.querySelector(`[data-toast-id="${toast.id}"]`);
    const focused = document.activeElement as HTMLElement | null;
    if (element && focused && element.contains(focused)) {
      const index = items.findIndex((item) => item.id === toast.id);
      const next = items[index + 1] ?? items[index - 1] ?? null;
      pendingFocus.current = {
        id: next?.id ?? null,
        kind: (focused.dataset.control as ControlKind) ?? 'close',
        closed: toast.id,
      };
    }
    queue.close(toast.id);
  }

  return (
    <section
      ref={area}
      class="ds-toast-area"
      aria-label="Notifications"
      data-testid="toast-area"
      onMouseEnter={() => queue.pause('hover')}
      onMouseLeave={() => queue.resume('hover')}
      onFocusIn={(event: FocusEvent) => {
        queue.pause('focus');
        const holder = (event.target as HTMLElement | null)?.closest<HTMLElement>('[data-toast-id]');
        lastFocused.current = holder ? Number(holder.dataset.toastId) : null;
        // The stack scrolls inside its own area: bring what focus landed on into view there.
        (event.target as HTMLElement | null)?.scrollIntoView?.({ block: 'nearest' });
        const from = event.relatedTarget as HTMLElement | null;
        if (from && !area.current?.contains(from)) focusBefore.current = from;
      }}
      onFocusOut={(event: FocusEvent) => {
        if (!area.current?.contains(event.relatedTarget as Node | null)) {
          queue.resume('focus');
          lastFocused.current = null;
        }
      }}
    >
      <div class="ds-toast-area__list" data-testid="toast-list">
        {items.map((toast) => (
          <ToastItem key={toast.id} toast={toast} onClose={() => close(toast)} />
        ))}
      </div>
    </section>
  );
}

function ToastItem({ toast, onClose }: { toast: Toast; onClose: () => void }) {
  const icon = variantIcon[toast.variant];
  return (
    <div
      class={`ds-toast ds-toast--${toast.variant}`}
      data-testid="toast"
      data-variant={toast.variant}
      data-toast-id={toast.id}
      onKeyDown={(event: KeyboardEvent) => {
        if (event.key !== 'Escape') return;
        event.preventDefault();
        onClose();
      }}
    >
      {/* Failures interrupt a screen reader; other news waits its turn. */}
      <div class="ds-toast__message" role={toast.variant === 'negative' ? 'alert' : 'status'}>
        <span class="ds-toast__icon" role="img" aria-label={icon.label}>
          {icon.glyph}
        </span>
        <div class="ds-toast__body">
          {toast.name !== undefined && (
            <div class="ds-toast__name" data-testid="toast-name">
              {toast.name}
            </div>
          )}
          <div class="ds-toast__text" data-testid="toast-text">
            {toast.text}
          </div>
          {toast.note !== undefined && (
            <div class="ds-toast__note" data-testid="toast-note">
              {toast.note}
            </div>
          )}
        </div>
      </div>
      {toast.actionLabel !== undefined && (
        <button
          type="button"
          class="ds-toast__action"
          data-testid="toast-action"
          data-control="action"
          onClick={() => toast.onAction?.(toast.id)}
        >
          {toast.actionLabel}
        </button>
      )}
      <button
        type="button"
        class="ds-toast__close"
        aria-label={`Close: ${shortenedText(toast.name === undefined ? toast.text : `${toast.name}: ${toast.text}`)}`}
        data-testid="toast-close"
        data-control="close"
        onClick={onClose}
      >
        ×
      </button>
    </div>
  );
}
