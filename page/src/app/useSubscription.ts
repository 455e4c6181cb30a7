import { useEffect, useRef } from 'preact/hooks';
import type { Unlisten } from '../shell';

/**
 * Subscribes once when the component is shown and unsubscribes when it is
 * removed. Subscribing completes asynchronously: a subscription that completes
 * only after the removal is ended as soon as it completes. The handler may
 * change from render to render; events always reach the latest one.
 */
export function useSubscription<E>(
  subscribe: (handler: (event: E) => void) => Promise<Unlisten>,
  handler: (event: E) => void,
): void {
  const latest = useRef(handler);
  latest.current = handler;

  useEffect(() => {
    let removed = false;
    let unlisten: Unlisten | undefined;
    subscribe((event) => {
      if (!removed) latest.current(event);
    }).then(
      (end) => {
        if (removed) end();
        else unlisten = end;
      },
      () => {
        // Without a bridge there is nothing to hear; the page simply gets no events.
      },
    );
    return () => {
      removed = true;
      unlisten?.();
    };
  }, []);
}
