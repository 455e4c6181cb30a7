// The page's named events in the browser, where no menu bar sends them: the
// browser shell's own controls (the About button) emit them here.

export type EventHandler = (payload: unknown) => void;

export class EventBus {
  private readonly handlers = new Map<string, Set<EventHandler>>();

  listen(event: string, handler: EventHandler): () => void {
    const set = this.handlers.get(event) ?? new Set<EventHandler>();
    this.handlers.set(event, set);
    set.add(handler);
    return () => {
      set.delete(handler);
    };
  }

  /** Delivers to the handlers listening now; an event nobody hears is lost. */
  emit(event: string, payload: unknown = null): void {
    for (const handler of [...(this.handlers.get(event) ?? [])]) handler(payload);
  }
}
