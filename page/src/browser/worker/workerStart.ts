// How a worker the page starts tells the page how its start goes
// (supervisedWorker.ts listens): it says so as soon as its script runs, then
// reports its WebAssembly arriving, and says it is ready only once that is
// instantiated, or why it could not be.

export type WorkerStart =
  /** The worker's script runs. */
  | { started: true }
  /** Bytes of its WebAssembly that have arrived so far. */
  | { loading: number }
  /** Its WebAssembly is instantiated: it takes messages from now on. */
  | { ready: true }
  /** Its WebAssembly could not be loaded (missing, not WebAssembly, refused). */
  | { startFailed: string };

/** Whether a worker's message is about its start. */
export function isWorkerStart(message: object): message is WorkerStart {
  return 'started' in message || 'loading' in message || 'ready' in message || 'startFailed' in message;
}

/**
 * Fetches a module's WebAssembly, reporting the bytes as they arrive, so a
 * slow download is told from a stalled one.
 */
export async function fetchWebAssembly(url: string, arrived: (bytes: number) => void): Promise<ArrayBuffer> {
  const response = await fetch(url);
  if (!response.ok) throw new Error(`${url}: ${response.status} ${response.statusText}`);
  if (!response.body) return response.arrayBuffer();
  const reader = response.body.getReader();
  const pieces: Uint8Array[] = [];
  let received = 0;
  for (let piece = await reader.read(); !piece.done; piece = await reader.read()) {
    pieces.push(piece.value);
    received += piece.value.length;
    arrived(received);
  }
  const bytes = new Uint8Array(received);
  let at = 0;
  for (const piece of pieces) {
    bytes.set(piece, at);
    at += piece.length;
  }
  return bytes.buffer;
}
