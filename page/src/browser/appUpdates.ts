// Keeps the browser edition working offline and up to date: registers the
// service worker that precaches the build (see web/webAppAssets.ts), lets a
// version fetched on an earlier visit in before the page starts, and says
// when a newer one has been fetched during this visit. A new version never
// takes over a running page: it waits for the next visit, so a batch in
// progress is never cut short or left with a worker of another build.

/** How long the page waits for a newer version to take over before it starts anyway. */
const TAKE_OVER_WAIT_MS = 10_000;
const SERVICE_WORKER_URL = './sw.js';

/**
 * Before the page starts: when a newer version fetched on an earlier visit
 * is waiting, or already taking over (browsers let it in as the last page of
 * the old one goes, after that page already served this one), lets it take
 * over and reloads into it. Resolves with whether the page should start
 * (false: it is reloading into the new version).
 */
export async function takeWaitingVersion(win: Window): Promise<boolean> {
  const container = win.navigator.serviceWorker;
  if (!container?.controller) return true;
  const registration = await container.getRegistration().catch(() => undefined);
  const waiting = registration?.waiting;
  if (!waiting && registration?.active?.state !== 'activating') return true;
  const tookOver = new Promise<boolean>((resolve) => {
    container.addEventListener('controllerchange', () => resolve(true), { once: true });
    win.setTimeout(() => resolve(false), TAKE_OVER_WAIT_MS);
  });
  // Workbox's worker takes this message as the signal to activate.
  waiting?.postMessage({ type: 'SKIP_WAITING' });
  if (!(await tookOver)) return true;
  win.location.reload();
  return false;
}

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
