// Reads the message catalogue when the browser edition is built, through the
// engine itself (its WebAssembly build, run by Node), so a catalogue the
// desktop program would refuse at start-up fails this build with the same
// text. The page gets its texts from the result; the worker gets the
// catalogue as read, for the engine's result texts.
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { pathToFileURL } from 'node:url';
import path from 'node:path';
import type { Plugin } from 'vite';
import { Engine, type EngineModule } from '../src/browser/worker/engine';

const MODULE_ID = 'virtual:web-catalogue';
const RESOLVED_ID = `\0${MODULE_ID}`;

export interface CataloguePluginOptions {
  /** messages.toml */
  cataloguePath: string;
  /** The folder emscripten built the engine into (vtproj_engine.mjs and .wasm). */
  engineDir: string;
}

export async function readCatalogue(
  options: CataloguePluginOptions,
  toml: Uint8Array<ArrayBuffer>,
): Promise<{ ui: unknown; web: unknown }> {
  // The module's Node branch (emscripten 3.1.6) expects CommonJS's names even
  // in an ES module; give them to it while it starts, as a CommonJS module
  // would have them, and take them back after, so no other plugin sees them.
  const scope = globalThis as Record<string, unknown>;
  const lent = {
    __dirname: options.engineDir,
    __filename: path.join(options.engineDir, 'vtproj_engine.mjs'),
    require: createRequire(path.join(options.engineDir, 'vtproj_engine.mjs')),
  };
  const borrowed = Object.keys(lent).filter((name) => !(name in scope));
  for (const name of borrowed) scope[name] = lent[name as keyof typeof lent];
  let module: EngineModule;
  try {
    const factory = (await import(pathToFileURL(path.join(options.engineDir, 'vtproj_engine.mjs')).href)) as {
      default: (settings: { wasmBinary: Uint8Array }) => Promise<EngineModule>;
    };
    module = await factory.default({ wasmBinary: readFileSync(path.join(options.engineDir, 'vtproj_engine.wasm')) });
  } finally {
    for (const name of borrowed) delete scope[name];
  }
  return JSON.parse(new Engine(module).loadCatalogue(toml)) as { ui: unknown; web: unknown };
}

export function cataloguePlugin(options: CataloguePluginOptions): Plugin {
  return {
    name: 'web-catalogue',
    resolveId(id) {
      return id === MODULE_ID ? RESOLVED_ID : null;
    },
    async load(id) {
      if (id !== RESOLVED_ID) return null;
      this.addWatchFile(options.cataloguePath);
      let toml: Uint8Array<ArrayBuffer>;
      try {
        toml = new Uint8Array(readFileSync(options.cataloguePath));
      } catch (error) {
        this.error(`CRITICAL ERROR: Failed to read messages.toml: ${(error as Error).message}`);
      }
      let texts: { ui: unknown; web: unknown };
      try {
        texts = await readCatalogue(options, toml);
      } catch (error) {
        this.error((error as Error).message);
      }
      return [
        // Valid UTF-8 by now: the engine checked it.
        `export const catalogueToml = ${JSON.stringify(new TextDecoder().decode(toml))};`,
        `export const uiTexts = ${JSON.stringify(texts.ui)};`,
        `export const webTexts = ${JSON.stringify(texts.web)};`,
      ].join('\n');
    },
  };
}
