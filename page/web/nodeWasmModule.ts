// Starts one of the WebAssembly modules emscripten built (build/web-engine)
// in Node: at build time for the catalogue, and in unit tests.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

/** Loads `<dir>/<name>.mjs` with `<dir>/<name>.wasm`; the module's exports. */
export async function loadNodeWasmModule<Module>(dir: string, name: string): Promise<Module> {
  const script = path.join(dir, `${name}.mjs`);
  // The module's Node branch (emscripten 3.1.6) expects CommonJS's names even
  // in an ES module; give them to it while it starts, as a CommonJS module
  // would have them, and take them back after, so nothing else sees them.
  const scope = globalThis as Record<string, unknown>;
  const lent = { __dirname: dir, __filename: script, require: createRequire(script) };
  const borrowed = Object.keys(lent).filter((key) => !(key in scope));
  for (const key of borrowed) scope[key] = lent[key as keyof typeof lent];
  try {
    const factory = (await import(pathToFileURL(script).href)) as {
      default: (settings: { wasmBinary: Uint8Array }) => Promise<Module>;
    };
    return await factory.default({ wasmBinary: readFileSync(path.join(dir, `${name}.wasm`)) });
  } finally {
    for (const key of borrowed) delete scope[key];
  }
}
