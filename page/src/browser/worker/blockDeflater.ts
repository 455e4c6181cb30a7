// The block deflater's WebAssembly module (native/src/web/deflate_exports.cpp)
// as a deflate worker calls it: one block in, its deflated bytes out.
import type { DeflateAnswer, DeflateRequest } from './deflateProtocol';

/** The module's exported functions (emscripten's naming). */
export interface DeflaterModule {
  HEAPU8: Uint8Array<ArrayBuffer>;
  _vd_input(size: number): number;
  _vd_deflate(dictionarySize: number, textSize: number, last: number): number;
  _vd_output(): number;
  _vd_output_size(): number;
  _vd_crc(): number;
}

/** Deflates one block; the answer, and what to transfer with it. */
export function deflateBlock(module: DeflaterModule, request: DeflateRequest): [DeflateAnswer, Transferable[]] {
  const { id, bytes, dictionarySize, last } = request;
  const at = module._vd_input(bytes.length);
  if (at === 0 && bytes.length > 0) return [{ id, outOfMemory: true }, []];
  module.HEAPU8.set(bytes, at);
  if (module._vd_deflate(dictionarySize, bytes.length - dictionarySize, last ? 1 : 0) !== 0) {
    return [{ id, outOfMemory: true }, []];
  }
  const out = module._vd_output();
  const deflated = module.HEAPU8.slice(out, out + module._vd_output_size());
  return [{ id, deflated, crc: module._vd_crc() >>> 0 }, [deflated.buffer]];
}
