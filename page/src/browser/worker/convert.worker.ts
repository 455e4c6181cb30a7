// The conversion worker: loads the WebAssembly engine with the catalogue and
// converts the files the page sends, one after another, off the page's thread.
import createEngine from 'web-engine/vtproj_engine.mjs';
import wasmUrl from 'web-engine/vtproj_engine.wasm?url';
import { catalogueToml } from 'virtual:web-catalogue';
import { errorText } from '../../app/errorText';
import type { ConversionRequest, WorkerAnswer } from '../conversionClient';
import { WatchedDeflater } from './copyCollector';
import { convertFile } from './convertFile';
import { Engine, Unreadable, type EngineModule } from './engine';

const engineReady: Promise<Engine> = (async () => {
  const module = (await createEngine({ locateFile: () => wasmUrl })) as EngineModule;
  const engine = new Engine(module);
  engine.loadCatalogue(catalogueToml);
  return engine;
})();

const deflater = new WatchedDeflater(new Worker(new URL('./deflate.worker.ts', import.meta.url), { type: 'module' }));

let queue: Promise<void> = Promise.resolve();

async function answer(request: ConversionRequest): Promise<WorkerAnswer> {
  try {
    const engine = await engineReady;
    if (!request.file) return { id: request.id, reply: { result: engine.unreadable(Unreadable.Gone, '') } };
    return { id: request.id, reply: await convertFile(engine, deflater, request.file, request.destination) };
  } catch (error) {
    return { id: request.id, failure: errorText(error) };
  }
}

self.addEventListener('message', (event: MessageEvent<ConversionRequest>) => {
  const request = event.data;
  queue = queue.then(async () => {
    self.postMessage(await answer(request));
  });
});
