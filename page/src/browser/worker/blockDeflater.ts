// The block deflater's WebAssembly module (native/src/web/deflate_exports.cpp)
// as a deflate worker calls it: one block in, its deflated bytes out.
import { Deflated, type DeflaterModule } from '../../generated/engineInterface';
import type { DeflateAnswer, DeflateRequest } from './deflateProtocol';

export type { DeflaterModule } from '../../generated/engineInterface';

/** Deflates one block; the answer, and what to transfer with it. */
export function deflateBlock(module: DeflaterModule, request: DeflateRequest): [DeflateAnswer, Transferable[]] {
  const { id, bytes, dictionarySize, last } = request;
  const at = module._vd_input(bytes.length);
  if (at === 0 && bytes.length > 0) return [{ id, outOfMemory: true }, []];
  module.HEAPU8.set(bytes, at);
  const outcome = module._vd_deflate(dictionarySize, bytes.length - dictionarySize, last ? 1 : 0);
  if (outcome === Deflated.CheckFailed) return [{ id, checkFailed: true }, []];
  if (outcome !== Deflated.Done) return [{ id, outOfMemory: true }, []];
  const out = module._vd_output();
  const deflated = module.HEAPU8.slice(out, out + module._vd_output_size());
  return [{ id, deflated, crc: module._vd_crc() >>> 0, spent: bytes.buffer }, [deflated.buffer, bytes.buffer]];
}
