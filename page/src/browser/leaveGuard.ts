// Asks before the page is closed or reloaded while a batch is being
// converted, or while a converted copy waits to be saved (the browser shows
// its own question; pages cannot word it), and never while the page is idle.

/** Listens for the page's unloading; returns the function that stops it. */
export function guardLeaving(win: Window, busy: () => boolean): () => void {
  const onBeforeUnload = (event: BeforeUnloadEvent) => {
    if (!busy()) return;
    event.preventDefault();
    // Older engines ask only when returnValue is set.
    event.returnValue = '';
  };
  win.addEventListener('beforeunload', onBeforeUnload);
  return () => win.removeEventListener('beforeunload', onBeforeUnload);
}
