// Keeps the browser edition working offline and up to date: registers the
// service worker that precaches the build (see web/webAppAssets.ts) and says
// when a newer version has been fetched during this visit. A new version
// never takes over a running page: it waits, as a service worker does, until
// every tab of the page is closed, and serves the next visit; so a batch in
// progress is never cut short or left with a worker of another build.

const SERVICE_WORKER_URL = './sw.js';

/**
 * Registers the service worker; calls `onUpdateReady` when a newer version
 * than the one running has been fetched and waits for the next visit.
 */
export async function keepOffline(win: Window, onUpdateReady: () => void): Promise<void> {
  const container = win.navigator.serviceWorker;
  if (!container) return;
  let registration: ServiceWorkerRegistration;
  try {
    registration = await container.register(SERVICE_WORKER_URL, { scope: './' });
  } catch {
    return; // no offline copy (a private window, a non-secure origin): the page works as before
  }
  const announce = (worker: ServiceWorker | null) => {
    if (!worker) return;
    const check = () => {
      // The first installation has nothing to replace; only a newer version is news.
      if (worker.state === 'installed' && container.controller) onUpdateReady();
    };
    worker.addEventListener('statechange', check);
    check();
  };
  if (registration.waiting) announce(registration.waiting);
  registration.addEventListener('updatefound', () => announce(registration.installing));
}
