import { useEffect, useRef, useState } from 'preact/hooks';
import type { Unlisten } from '../shell';

/**
 * Subscribes once when the component is shown and unsubscribes when it is
 * removed. Subscribing completes asynchronously: a subscription that completes
 * only after the removal is ended as soon as it completes. The handler may
 * change from render to render; events always reach the latest one.
 * Returns whether the subscription has completed, so events are heard.
 */
export function useSubscription<E>(
  subscribe: (handler: (event: E) => void) => Promise<Unlisten>,
  handler: (event: E) => void,
): boolean {
  const latest = useRef(handler);
  latest.current = handler;
  const [subscribed, setSubscribed] = useState(false);

  useEffect(() => {
    let removed = false;
    let unlisten: Unlisten | undefined;
    subscribe((event) => {
      if (!removed) latest.current(event);
    }).then(
      (end) => {
        if (removed) {
          end();
        } else {
          unlisten = end;
          setSubscribed(true);
        }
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
  return subscribed;
}
