// The conversion worker, and the browser edition's pipeline told once.
//
// Threads: the page (main thread), this worker (the engine, WebAssembly),
// and the page's deflate workers (libdeflate, WebAssembly; one per core, at most
// eight). Each is started by the page and watched over the same way
// (../supervisedWorker.ts): it says "started" when its script runs,
// "loading" as its WebAssembly arrives, "ready" once that is instantiated;
// the page holds its messages until then.
//
// One file, message by message (worker/conversionProtocol.ts,
// worker/deflateProtocol.ts):
//  1. page -> worker: a ConversionRequest (the File, where its copy goes,
//     how many deflate workers run). One at a time; later ones queue here.
//  2. worker: the File's stream goes into the engine (convertFile.ts) at
//     most `InputPieceBytes` at a time; the engine inflates, checks and
//     rewrites it and cuts the copy's text into blocks of 512 KiB, each
//     with the 32 KiB before it as its dictionary, copied out into buffers
//     of `BlockBufferBytes` (engine.ts), so any buffer carries any block.
//  3. worker -> page: `{ deflate }`, the block's buffer transferred; the
//     page's relay (../deflateRelay.ts) hands it to the least busy deflate
//     worker (../deflaterPool.ts), a copy of it, so that it can be sent
//     again.
//  4. deflate worker -> page: the block deflated, its CRC-32, and its
//     buffer, transferred back; page -> worker: `{ deflated }`, which
//     copyCollector.ts joins in the copy's order while the engine joins the
//     CRC-32s for the trailer; the buffer carries a later block.
//  5. worker -> page, while a file is worked on: `{ id, read }`, the first
//     count at once, then at most ten a second, the latest always sent.
//  6. worker -> page: the file's `reply` (the result record, and the copy
//     as a Blob when it is a download), or a `failure` of the converter.
//
// Bounds: at most four blocks per deflate worker are out at once
// (copyCollector.ts), and every buffer comes back, so memory stays a few
// MiB plus the deflated copy kept as Blobs, whatever the file's size; the
// text held back before the version is known is the engine's (at most
// 8 MiB; past that it reads the file a second time).
//
// Waits: none is on a fixed clock. A worker's start waits on its script
// (longer each try) and then on its WebAssembly as long as it keeps
// arriving; a file waits on this worker while it reports progress or asks
// for blocks (a minute of silence ends it, conversionClient.ts), and a
// deflate worker holding blocks is replaced after a minute of silence and
// its blocks sent again. A failure that cannot be outwaited ends the file
// with the catalogue's text, and the next file gets fresh workers.
//
// Here: an engine that cannot be loaded ends this worker's start (the page
// fails what waits and starts a fresh worker for the next file); an engine
// that fails during a conversion ends that file as a failed conversion of a
// known kind, never a hang, and is loaded afresh for the next file, since a
// module that aborted cannot be called again. Details go to the console.
import createEngine from 'web-engine/vtproj_engine.mjs';
import wasmUrl from 'web-engine/vtproj_engine.wasm?url';
import { catalogueToml } from 'virtual:web-catalogue';
import { errorText } from '../../common/errorText';
import type { ConversionRequest, PageMessage, WorkerAnswer } from './conversionProtocol';
import { convertFile } from './convertFile';
import { CompressorUnavailable } from './deflateProtocol';
import { PageDeflaters } from './pageDeflaters';
import { Engine, Unreadable, type EngineModule } from './engine';
import { fetchWebAssembly } from './workerStart';

const post = (answer: WorkerAnswer, transfer: Transferable[] = []) => self.postMessage(answer, { transfer });
post({ started: true });

/** The most often a file's progress is reported. */
const PROGRESS_INTERVAL_MS = 100;

let wasmBinary: Promise<ArrayBuffer> | null = null;

function loadEngine(): Promise<Engine> {
  const loading = (async () => {
    // Fetched once and kept (unless it failed): a fresh engine after a
    // failure needs no second download.
    wasmBinary ??= fetchWebAssembly(wasmUrl, (bytes) => post({ loading: bytes }));
    const binary = await wasmBinary.catch((error: unknown) => {
      wasmBinary = null;
      throw error;
    });
    // An engine that aborts while it loads (bytes that are not WebAssembly,
    // say) does not reject its promise in every browser: its abort does.
    const module = (await new Promise<unknown>((resolve, reject) => {
      createEngine({
        wasmBinary: binary,
        locateFile: () => wasmUrl,
        onAbort: (what: unknown) => reject(new Error(String(what))),
      }).then(resolve, reject);
    })) as EngineModule;
    const engine = new Engine(module);
    engine.loadCatalogue(catalogueToml);
    return engine;
  })();
  loading.catch(() => undefined);
  return loading;
}

let engineReady = loadEngine();

const deflaters = new PageDeflaters((message, transfer) => post(message, transfer));

let queue: Promise<void> = Promise.resolve();

/**
 * Reports how far the file has been read: the first count at once, then at
 * most one every PROGRESS_INTERVAL_MS, a count held back sent when its turn
 * comes, so a file that stalls shows where it stands. The returned function
 * ends it.
 */
function progressOf(id: number): { read(bytes: number): void; end(): void } {
  let last = -Infinity;
  let latest = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const send = () => {
    timer = undefined;
    last = performance.now();
    post({ id, read: latest });
  };
  return {
    read(bytes) {
      latest = bytes;
      if (timer !== undefined) return;
      const wait = last + PROGRESS_INTERVAL_MS - performance.now();
      if (wait <= 0) send();
      else timer = setTimeout(send, wait);
    },
    end: () => clearTimeout(timer),
  };
}

async function answer(request: ConversionRequest): Promise<WorkerAnswer> {
  let engine: Engine;
  try {
    engine = await engineReady;
  } catch (error) {
    console.error('The conversion engine could not be loaded:', error);
    engineReady = loadEngine();
    return { id: request.id, failure: 'engine-unavailable' };
  }
  deflaters.size = request.deflateWorkers;
  try {
    if (!request.file) return { id: request.id, reply: { result: engine.unreadable(Unreadable.Gone, '') } };
    const progress = progressOf(request.id);
    try {
      const reply = await convertFile(engine, deflaters, request.file, request.destination, progress.read);
      return { id: request.id, reply };
    } finally {
      progress.end();
    }
  } catch (error) {
    if (error instanceof CompressorUnavailable) {
      console.error('The compressor could not run:', error);
      return { id: request.id, failure: 'compressor-unavailable' };
    }
    console.error('The conversion failed:', error);
    engineReady = loadEngine();
    return { id: request.id, failure: 'engine-failed' };
  }
}

self.addEventListener('message', (event: MessageEvent<PageMessage>) => {
  const message = event.data;
  if ('deflated' in message) {
    deflaters.answered(message.deflated);
    return;
  }
  // answer() settles every request itself; nothing rejects the queue.
  queue = queue.then(async () => post(await answer(message)));
});

// Requests are taken once the engine is loaded; the page holds them until then.
engineReady.then(
  () => post({ ready: true }),
  (error: unknown) => post({ startFailed: errorText(error) }),
);
