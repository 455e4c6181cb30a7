// A deflate worker: deflates and checks blocks of copies with the desktop's
// block deflater compiled to WebAssembly (native/src/web/deflate_exports.cpp:
// the same patched libdeflate), so its copies are the same bytes.
import createDeflater from 'web-engine/vtproj_deflate.mjs';
import wasmUrl from 'web-engine/vtproj_deflate.wasm?url';
import { errorText } from '../../common/errorText';
import { deflateBlock, type DeflaterModule } from './blockDeflater';
import type { DeflateAnswer, DeflateRequest } from './deflateProtocol';
import { fetchWebAssembly, type WorkerStart } from './workerStart';

const announce = (start: WorkerStart) => self.postMessage(start);
announce({ started: true });

const loading = (async () => {
  const wasmBinary = await fetchWebAssembly(wasmUrl, (bytes) => announce({ loading: bytes }));
  // A module that aborts while it loads does not reject its promise in every
  // browser: its abort does.
  return new Promise<DeflaterModule>((resolve, reject) => {
    createDeflater({
      wasmBinary,
      locateFile: () => wasmUrl,
      onAbort: (what: unknown) => reject(new Error(String(what))),
    }).then((module) => resolve(module as DeflaterModule), reject);
  });
})();
loading.then(
  () => announce({ ready: true }),
  (error: unknown) => announce({ startFailed: errorText(error) }),
);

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
