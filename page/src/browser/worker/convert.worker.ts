// The conversion worker: loads the WebAssembly engine with the catalogue and
// converts the files the page sends, one after another, off the page's thread.
//
// An engine that cannot be loaded (its .wasm missing or refused) or that
// fails during a conversion (an abort, a fault) ends that file as a failed
// conversion of a known kind, never a hang; the details go to the console.
// After a failure the next file gets a freshly loaded engine, since a module
// that aborted cannot be called again, and likewise a new compressing worker
// after that one failed.
import createEngine from 'web-engine/vtproj_engine.mjs';
import wasmUrl from 'web-engine/vtproj_engine.wasm?url';
import { catalogueToml } from 'virtual:web-catalogue';
import type { ConversionRequest, WorkerAnswer } from '../conversionClient';
import { CompressorUnavailable } from './copyCollector';
import { convertFile } from './convertFile';
import { DeflateWorkerPort } from './deflateWorkerPort';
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

const startDeflater = () =>
  new DeflateWorkerPort(new Worker(new URL('./deflate.worker.ts', import.meta.url), { type: 'module' }));
let deflater = startDeflater();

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
  if (deflater.failed) {
    // Its failure ended the file before; the next file gets a new one.
    deflater.terminate();
    deflater = startDeflater();
  }
  try {
    if (!request.file) return { id: request.id, reply: { result: engine.unreadable(Unreadable.Gone, '') } };
    return { id: request.id, reply: await convertFile(engine, deflater, request.file, request.destination) };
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

self.addEventListener('message', (event: MessageEvent<ConversionRequest>) => {
  const request = event.data;
  queue = queue.then(async () => {
    self.postMessage(await answer(request));
  });
});

// Requests are taken from here on; the page holds them until it hears this.
self.postMessage({ ready: true } satisfies WorkerAnswer);
