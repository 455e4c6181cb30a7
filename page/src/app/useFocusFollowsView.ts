import type { RefObject } from 'preact';
import { useLayoutEffect, useRef } from 'preact/hooks';
import { tabbables } from '../ui/focus';

/**
 * Keeps keyboard focus in the drop zone when what it shows changes. A
 * control that had focus and went (Select Files when a batch starts, Stop
 * once pressed or when the batch ends) hands focus to the control that took
 * its place, or to the zone itself while it shows none, instead of letting
 * it fall to the page's body, where a screen reader loses its place and Tab
 * starts over. Focus that was elsewhere is left alone.
 *
 * `view` names what the zone shows; the zone needs tabIndex -1.
 */
export function useFocusFollowsView(zone: RefObject<HTMLElement | null>, view: string): void {
  const shown = useRef(view);
  const focusWasInZone = useRef(false);
  // Read while the zone renders its new view, before that view replaces the
  // old one's elements (and with them, perhaps, the focused one). Focus
  // events cannot tell this: no browser reports the loss of a removed
  // element's focus the same way, and some report none.
  if (shown.current !== view) {
    shown.current = view;
    const active = document.activeElement;
    focusWasInZone.current = active !== null && (zone.current?.contains(active) ?? false);
  }

  useLayoutEffect(() => {
    const element = zone.current;
    if (!element || !focusWasInZone.current) return;
    focusWasInZone.current = false;
    const active = document.activeElement;
    // Resting on the zone itself, focus goes on to a control as soon as one shows.
    if (active && active !== document.body && active !== element && active.isConnected) return;
    (tabbables(element)[0] ?? element).focus();
  }, [view]);
}
