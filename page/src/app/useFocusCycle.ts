import { useEffect } from 'preact/hooks';
import { tabbables } from '../ui/focus';

/**
 * Keeps Tab and Shift+Tab inside the page: past the last control focus goes
 * back to the first, before the first to the last. The page fills the whole
 * window, so letting the web view hand focus on would lose it in the window's
 * chrome (the menu bar is reached with F10 instead). A modal dialog keeps its
 * own cycle and marks the keys it handled.
 */
export function useFocusCycle(): void {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Tab' || event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey) return;
      const items = tabbables(document);
      if (items.length === 0) {
        event.preventDefault();
        return;
      }
      const index = items.indexOf(document.activeElement as HTMLElement);
      // From nowhere (the page itself, or a control that has just gone) the
      // cycle starts at its near end.
      if (event.shiftKey && index <= 0) {
        event.preventDefault();
        items[items.length - 1].focus();
      } else if (!event.shiftKey && (index === -1 || index === items.length - 1)) {
        event.preventDefault();
        items[0].focus();
      }
    };
    document.addEventListener('keydown', onKeyDown);
    return () => document.removeEventListener('keydown', onKeyDown);
  }, []);
}
