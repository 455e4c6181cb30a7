// The conversion worker: loads the WebAssembly engine with the catalogue and
// converts the files the page sends, one after another, off the page's thread.
//
// An engine that cannot be loaded (its .wasm missing or refused) or that
// fails during a conversion (an abort, a fault) ends that file as a failed
// conversion of a known kind, never a hang; the details go to the console.
// After a failure the next file gets a freshly loaded engine, since a module
// that aborted cannot be called again. The copy's blocks are deflated by
// the page's deflate workers (deflateRelay.ts), which it asks through
// messages of its own beside the files' requests.
import createEngine from 'web-engine/vtproj_engine.mjs';
import wasmUrl from 'web-engine/vtproj_engine.wasm?url';
import { catalogueToml } from 'virtual:web-catalogue';
import type { ConversionRequest, PageMessage, WorkerAnswer } from '../conversionClient';
import { convertFile } from './convertFile';
import { CompressorUnavailable } from './deflateProtocol';
import { PageDeflaters } from './pageDeflaters';
import { Engine, Unreadable, type EngineModule } from './engine';

function loadEngine(): Promise<Engine> {
  const loading = (async () => {
    // An engine that aborts while it loads (bytes that are not WebAssembly,
    // say) does not reject its promise in every browser: its abort does.
    const module = (await new Promise<unknown>((resolve, reject) => {
      createEngine({ locateFile: () => wasmUrl, onAbort: (what: unknown) => reject(new Error(String(what))) }).then(
        resolve,
        reject,
      );
    })) as EngineModule;
    const engine = new Engine(module);
    engine.loadCatalogue(catalogueToml);
    return engine;
  })();
  loading.catch(() => undefined);
  return loading;
}

let engineReady = loadEngine();

const deflaters = new PageDeflaters((message, transfer) => self.postMessage(message, { transfer }));

let queue: Promise<void> = Promise.resolve();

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
    return { id: request.id, reply: await convertFile(engine, deflaters, request.file, request.destination) };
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
  queue = queue.then(async () => {
    self.postMessage(await answer(message));
  });
});

// Requests are taken from here on; the page holds them until it hears this.
self.postMessage({ ready: true } satisfies WorkerAnswer);
