export type ToastVariant = 'positive' | 'negative' | 'info';

export interface ToastOptions {
  /** What the notification is about (a file's name), shown apart before its text. */
  name?: string;
  /** Milliseconds before the notification closes by itself; absent means it stays. */
  timeout?: number;
  /**
   * Whether the timeout holds even though the notification has an action:
   * for an offer that lapses, such as Undo. Other notifications with an
   * action stay until closed.
   */
  actionLapses?: boolean;
  /** The notification that this one takes the place of (just closed): it is shown where that one was. */
  standsFor?: number;
  /** Label of the notification's action button. */
  actionLabel?: string;
  /** Run when the action is pressed, with the notification's id; the notification stays open. */
  onAction?: (id: number) => void;
  /** Run once the notification has closed, by the user or by itself, with its id. */
  onClose?: (id: number) => void;
}

export interface Toast {
  readonly id: number;
  readonly variant: ToastVariant;
  readonly name?: string;
  readonly text: string;
  /** A line added under the text since it was posted (that its copies were saved). */
  readonly note?: string;
  readonly actionLabel?: string;
  readonly onAction?: (id: number) => void;
  /** The notification this one took the place of. */
  readonly standsFor?: number;
  readonly onClose?: (id: number) => void;
  /** How long it stays on its own, in milliseconds, or null when only the user closes it. */
  readonly duration: number | null;
}

/** Shortest time a notification that closes by itself stays on screen. */
export const MIN_TOAST_DURATION = 5000;

/**
 * How long a notification stays: one with an action never closes by itself,
 * one without timeout stays, and shorter timeouts are raised to the minimum.
 */
export function toastDuration(options: ToastOptions): number | null {
  if (options.actionLabel !== undefined && !options.actionLapses) return null;
  const { timeout } = options;
  if (timeout === undefined || !Number.isFinite(timeout)) return null;
  return Math.max(timeout, MIN_TOAST_DURATION);
}

interface Countdown {
  remaining: number;
  startedAt: number;
  handle?: ReturnType<typeof setTimeout>;
}

export type PauseReason = 'hover' | 'focus';

/**
 * The page's notifications, oldest first. Any code may post to it; the
 * notification area renders it. Countdowns stop while something holds the
 * queue paused (the pointer over the area, focus inside it) and continue with
 * the time that was left.
 */
export class ToastQueue {
  private items: readonly Toast[] = [];
  private readonly countdowns = new Map<number, Countdown>();
  private readonly pauses = new Set<PauseReason>();
  private readonly listeners = new Set<() => void>();
  private nextId = 1;
  /** Where the last notification to close was in the list, for one that takes its place. */
  private lastClosed: { id: number; index: number } | null = null;

  positive(text: string, options: ToastOptions = {}): () => void {
    return this.show('positive', text, options);
  }

  negative(text: string, options: ToastOptions = {}): () => void {
    return this.show('negative', text, options);
  }

  info(text: string, options: ToastOptions = {}): () => void {
    return this.show('info', text, options);
  }

  /** Posts a notification; the returned function closes it. */
  show(variant: ToastVariant, text: string, options: ToastOptions = {}): () => void {
    const toast: Toast = {
      id: this.nextId++,
      variant,
      name: options.name,
      text,
      actionLabel: options.actionLabel,
      onAction: options.onAction,
      onClose: options.onClose,
      standsFor: options.standsFor,
      duration: toastDuration(options),
    };
    const at =
      options.standsFor !== undefined && this.lastClosed?.id === options.standsFor
        ? Math.min(this.lastClosed.index, this.items.length)
        : this.items.length;
    this.items = [...this.items.slice(0, at), toast, ...this.items.slice(at)];
    if (toast.duration !== null) {
      const countdown: Countdown = { remaining: toast.duration, startedAt: 0 };
      this.countdowns.set(toast.id, countdown);
      if (!this.isPaused) this.start(toast.id, countdown);
    }
    this.notify();
    return () => this.close(toast.id);
  }

  close(id: number): void {
    const countdown = this.countdowns.get(id);
    if (countdown?.handle !== undefined) clearTimeout(countdown.handle);
    this.countdowns.delete(id);
    const index = this.items.findIndex((toast) => toast.id === id);
    const closing = this.items[index];
    if (closing) {
      this.lastClosed = { id, index };
      this.items = this.items.filter((toast) => toast.id !== id);
      this.notify();
      closing.onClose?.(id);
    }
  }

  /** Changes an open notification's button label or adds a note under its text. */
  update(id: number, changes: { actionLabel?: string; note?: string }): void {
    if (!this.items.some((toast) => toast.id === id)) return;
    this.items = this.items.map((toast) => (toast.id === id ? { ...toast, ...changes } : toast));
    this.notify();
  }

  /** Closes every notification at once. */
  clear(): void {
    for (const toast of this.items) this.close(toast.id);
  }

  list(): readonly Toast[] {
    return this.items;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  get isPaused(): boolean {
    return this.pauses.size > 0;
  }

  pause(reason: PauseReason): void {
    const wasPaused = this.isPaused;
    this.pauses.add(reason);
    if (wasPaused) return;
    const now = Date.now();
    for (const countdown of this.countdowns.values()) {
      if (countdown.handle === undefined) continue;
      clearTimeout(countdown.handle);
      countdown.handle = undefined;
      countdown.remaining = Math.max(0, countdown.remaining - (now - countdown.startedAt));
    }
  }

  resume(reason: PauseReason): void {
    if (!this.pauses.delete(reason) || this.isPaused) return;
    for (const [id, countdown] of this.countdowns) this.start(id, countdown);
  }

  private start(id: number, countdown: Countdown): void {
    countdown.startedAt = Date.now();
    countdown.handle = setTimeout(() => this.close(id), countdown.remaining);
  }

  private notify(): void {
    for (const listener of this.listeners) listener();
  }
}

/** The page-wide notification queue. */
export const toasts = new ToastQueue();
