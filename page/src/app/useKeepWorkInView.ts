import type { RefObject } from 'preact';
import { useEffect } from 'preact/hooks';

/** The drop zone's controls and its progress: what the user works with. */
const WORK_SELECTOR = '.drop-zone button, .drop-zone [role="progressbar"]';

/** Scrolls `area` by the least amount that brings every part of the work into view, its top first. */
function bringWorkIntoView(area: HTMLElement): void {
  const parts = Array.from(area.querySelectorAll(WORK_SELECTOR)).map((part) => part.getBoundingClientRect());
  if (parts.length === 0) return;
  const view = area.getBoundingClientRect();
  const top = Math.min(...parts.map((part) => part.top));
  const bottom = Math.max(...parts.map((part) => part.bottom));
  if (bottom > view.bottom) area.scrollTop += Math.max(0, Math.min(bottom - view.bottom, top - view.top));
  else if (top < view.top) area.scrollTop -= view.top - top;
}

/**
 * Keeps the select button and the progress in view when the scrolling main
 * area gets smaller, which is what notifications arriving at the bottom
 * edge do: the work scrolls up rather than out of sight.
 */
export function useKeepWorkInView(area: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const element = area.current;
    if (!element || typeof ResizeObserver === 'undefined') return;
    let height = element.clientHeight;
    const observer = new ResizeObserver(() => {
      const shrunk = element.clientHeight < height;
      height = element.clientHeight;
      if (shrunk) bringWorkIntoView(element);
    });
    observer.observe(element);
    return () => observer.disconnect();
  }, [area]);
}
