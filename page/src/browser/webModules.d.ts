// Modules that only the browser edition's build provides: the engine and
// the block deflater built by emscripten (build/web-engine) and the
// catalogue read at build time.

declare module 'web-engine/vtproj_engine.mjs' {
  const createEngine: (options: {
    locateFile?: (path: string) => string;
    wasmBinary?: ArrayBuffer;
    onAbort?: (what: unknown) => void;
  }) => Promise<unknown>;
  export default createEngine;
}

declare module 'web-engine/vtproj_deflate.mjs' {
  const createDeflater: (options: {
    locateFile?: (path: string) => string;
    wasmBinary?: ArrayBuffer;
    onAbort?: (what: unknown) => void;
  }) => Promise<unknown>;
  export default createDeflater;
}

declare module 'virtual:web-catalogue' {
  import type { UiTexts } from '../texts';
  import type { WebTexts } from './webTexts';
  /** messages.toml as read at build time; the engine reads its result texts from it. */
  export const catalogueToml: string;
  export const uiTexts: UiTexts;
  export const webTexts: WebTexts;
}
