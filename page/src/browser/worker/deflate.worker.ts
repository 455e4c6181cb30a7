// A deflate worker: deflates and checks blocks of copies with the desktop's
// block deflater compiled to WebAssembly (native/src/web/deflate_exports.cpp:
// the same patched libdeflate), so its copies are the same bytes. The page
// runs several of these for the conversion worker (deflaterPool.ts).
import createDeflater from 'web-engine/vtproj_deflate.mjs';
import wasmUrl from 'web-engine/vtproj_deflate.wasm?url';
import { errorText } from '../../app/errorText';
import { deflateBlock, type DeflaterModule } from './blockDeflater';
import type { DeflateAnswer, DeflateRequest, DeflateWorkerReady } from './deflateProtocol';

const loading = new Promise<DeflaterModule>((resolve, reject) => {
  // A module that aborts while it loads does not reject its promise in every
  // browser: its abort does.
  createDeflater({ locateFile: () => wasmUrl, onAbort: (what: unknown) => reject(new Error(String(what))) }).then(
    (module) => resolve(module as DeflaterModule),
    reject,
  );
});
loading.catch(() => undefined);

self.addEventListener('message', (event: MessageEvent<DeflateRequest>) => {
  const request = event.data;
  loading.then(
    (module) => {
      let answer: DeflateAnswer;
      let transfer: Transferable[] = [];
      try {
        [answer, transfer] = deflateBlock(module, request);
      } catch (error) {
        // An abort (out of memory past what the module can grow to) leaves
        // the module unusable.
        answer = { id: request.id, unavailable: errorText(error) };
      }
      self.postMessage(answer, { transfer });
    },
    (error: unknown) => self.postMessage({ id: request.id, unavailable: errorText(error) } satisfies DeflateAnswer),
  );
});

// Blocks are sent from here on; the pool starts another worker when this is
// never heard (a browser now and then never runs a new worker's script).
self.postMessage({ ready: true } satisfies DeflateWorkerReady);
