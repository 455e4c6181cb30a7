// Reads the message catalogue when the browser edition is built, through the
// engine itself (its WebAssembly build, run by Node), so a catalogue the
// desktop program would refuse at start-up fails this build with the same
// text. The page gets its texts from the result; the worker gets the
// catalogue as read, for the engine's result texts.
import { readFileSync } from 'node:fs';
import type { Plugin } from 'vite';
import { Engine, type EngineModule } from '../src/browser/worker/engine';
import { loadNodeWasmModule } from './nodeWasmModule';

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
  const module = await loadNodeWasmModule<EngineModule>(options.engineDir, 'vtproj_engine');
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
