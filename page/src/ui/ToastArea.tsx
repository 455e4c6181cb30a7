import { useEffect, useRef, useState } from 'preact/hooks';
import { toasts as pageToasts, type Toast, type ToastQueue, type ToastVariant } from './toastQueue';

const variantIcon: Record<ToastVariant, { label: string; glyph: string }> = {
  positive: { label: 'Success', glyph: '✓' },
  negative: { label: 'Error', glyph: '!' },
  info: { label: 'Information', glyph: 'i' },
};

/**
 * Shows the notification queue at the bottom centre of the window, all at
 * once, newest nearest the bottom edge. Hovering the area or moving focus into
 * it pauses the notifications' countdowns.
 */
export function ToastArea({ queue = pageToasts }: { queue?: ToastQueue }) {
  const [items, setItems] = useState<readonly Toast[]>(queue.list());
  const area = useRef<HTMLElement>(null);

  useEffect(() => {
    setItems(queue.list());
    const unsubscribe = queue.subscribe(() => setItems(queue.list()));
    return () => {
      unsubscribe();
      queue.resume('hover');
      queue.resume('focus');
    };
  }, [queue]);

  // A focused notification that is removed takes the focus with it without a
  // focusout in every engine, and an empty area cannot be hovered: release
  // pauses that no longer have anything to hold on to.
  useEffect(() => {
    if (items.length === 0) queue.resume('hover');
    if (!area.current?.contains(document.activeElement)) queue.resume('focus');
  }, [items, queue]);

  return (
    <section
      ref={area}
      class="ds-toast-area"
      aria-label="Notifications"
      data-testid="toast-area"
      onMouseEnter={() => queue.pause('hover')}
      onMouseLeave={() => queue.resume('hover')}
      onFocusIn={() => queue.pause('focus')}
      onFocusOut={(event: FocusEvent) => {
        if (!area.current?.contains(event.relatedTarget as Node | null)) queue.resume('focus');
      }}
    >
      <div class="ds-toast-area__list" role="status" aria-live="polite" aria-atomic="false" aria-relevant="additions text">
        {items.map((toast) => (
          <ToastItem key={toast.id} toast={toast} onClose={() => queue.close(toast.id)} />
        ))}
      </div>
    </section>
  );
}

function ToastItem({ toast, onClose }: { toast: Toast; onClose: () => void }) {
  const icon = variantIcon[toast.variant];
  return (
    <div class={`ds-toast ds-toast--${toast.variant}`} data-testid="toast" data-variant={toast.variant}>
      <span class="ds-toast__icon" role="img" aria-label={icon.label}>
        {icon.glyph}
      </span>
      <div class="ds-toast__text" data-testid="toast-text">
        {toast.text}
      </div>
      {toast.actionLabel !== undefined && (
        <button type="button" class="ds-toast__action" data-testid="toast-action" onClick={() => toast.onAction?.()}>
          {toast.actionLabel}
        </button>
      )}
      <button type="button" class="ds-toast__close" aria-label="Close" data-testid="toast-close" onClick={onClose}>
        ×
      </button>
    </div>
  );
}
