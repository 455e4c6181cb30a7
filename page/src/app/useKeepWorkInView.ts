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
 * edge do, and when the drop zone changes between them: the work scrolls
 * into sight rather than out of it.
 */
export function useKeepWorkInView(area: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const element = area.current;
    if (!element || typeof ResizeObserver === 'undefined') return;
    let height = element.clientHeight;
    const resizes = new ResizeObserver(() => {
      const shrunk = element.clientHeight < height;
      height = element.clientHeight;
      if (shrunk) bringWorkIntoView(element);
    });
    resizes.observe(element);
    // A new view of the drop zone (its button gone, the progress shown) is
    // brought into sight, and again when lines join it (the running file's
    // name, its bytes): the box centres what it holds, so a line added
    // below the progress moves it up.
    let work = Array.from(element.querySelectorAll(WORK_SELECTOR));
    const changes = new MutationObserver((records) => {
      const now = Array.from(element.querySelectorAll(WORK_SELECTOR));
      const changed = now.some((part) => !work.includes(part));
      const grown = records.some((record) => Array.from(record.addedNodes).some((node) => node instanceof Element));
      work = now;
      if (changed || grown) bringWorkIntoView(element);
    });
    changes.observe(element, { childList: true, subtree: true });
    return () => {
      resizes.disconnect();
      changes.disconnect();
    };
  }, [area]);
}
