import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import preact from '@preact/preset-vite';
import { defineConfig, type UserConfig } from 'vitest/config';
import { writeEngineInterface } from './scripts/engine-interface.mjs';
import { writePageContract } from './scripts/page-contract.mjs';
import { writeTextKeys } from './scripts/text-keys.mjs';
import { cataloguePlugin, readCatalogue, type CataloguePluginOptions } from './web/cataloguePlugin';
import { webAppAssets, type WebAppTexts } from './web/webAppAssets';

// The repository's VERSION file is the one source of the version number; the
// native build reads the same file.
const appVersion = readFileSync(fileURLToPath(new URL('../VERSION', import.meta.url)), 'utf8').trim();
const fromHere = (relative: string) => fileURLToPath(new URL(relative, import.meta.url));

// The page's text keys come from the native program's lists of them, its
// names for the program's commands, events and statuses from the program's
// own list, and the workers' view of the WebAssembly modules from their C++
// side.
writeTextKeys();
writePageContract();
writeEngineInterface();

const desktopPage: UserConfig = {
  base: '/',
  plugins: [preact({ devToolsEnabled: false, prefreshEnabled: !process.env.VITEST })],
  define: {
    __APP_VERSION__: JSON.stringify(appVersion),
  },
  server: {
    port: 1420,
    strictPort: true,
  },
  build: {
    outDir: '../dist',
    emptyOutDir: true,
    // The native program embeds exactly one script and one style sheet, so
    // nothing may be split off into further files.
    assetsInlineLimit: Number.MAX_SAFE_INTEGER,
    modulePreload: { polyfill: false },
    rollupOptions: {
      output: { inlineDynamicImports: true },
    },
  },
  test: {
    environment: 'jsdom',
    // The window shell's bridge scripts (native/src/shell/*.js) are tested
    // here too, beside their C++ side's tests.
    include: ['tests/**/*.test.{ts,tsx}', '../native/tests/shell/*.test.ts'],
    restoreMocks: true,
    // Components' style sheets are loaded into the test document, so tests
    // can read the styles that the page's classes give.
    css: true,
  },
};

// `vite build --mode web` builds the browser edition into build/web: the same
// page with the browser shell (src/browser) as its bridge, the conversion
// worker and the engine's WebAssembly file, all with relative addresses so
// any static server can serve the folder, and the web app's manifest, icons
// and service worker beside them.

// The installed app's names, from the catalogue. A catalogue that cannot be
// read gives none here: the catalogue plugin then fails the build with the
// desktop's own text for it.
async function appNames(options: CataloguePluginOptions): Promise<WebAppTexts> {
  try {
    const texts = (await readCatalogue(options, new Uint8Array(readFileSync(options.cataloguePath)))) as {
      ui: { app_title: string };
      web: { app_short_name: string };
    };
    return { name: texts.ui.app_title, shortName: texts.web.app_short_name };
  } catch {
    return { name: '', shortName: '' };
  }
}

async function browserEdition(): Promise<UserConfig> {
  const engineDir = process.env.VTPROJ_WEB_ENGINE_DIR ?? fromHere('../build/web-engine');
  const cataloguePath = process.env.VTPROJ_CATALOGUE ?? fromHere('../native/resources/messages.toml');
  const catalogue = () => cataloguePlugin({ cataloguePath, engineDir });
  const names = await appNames({ cataloguePath, engineDir });
  return {
    root: fromHere('web'),
    base: './',
    plugins: [
      preact({ devToolsEnabled: false, prefreshEnabled: false }),
      catalogue(),
      webAppAssets(names, fromHere('../native/icons')),
    ],
    define: { __APP_VERSION__: JSON.stringify(appVersion) },
    resolve: { alias: { 'web-engine': engineDir } },
    worker: { format: 'es', plugins: () => [catalogue()] },
    build: {
      outDir: process.env.VTPROJ_WEB_OUT_DIR ?? fromHere('../build/web'),
      emptyOutDir: true,
      // The .wasm and the worker stay files of their own.
      assetsInlineLimit: 0,
      modulePreload: { polyfill: false },
      rollupOptions: { output: { inlineDynamicImports: true } },
    },
  };
}

export default defineConfig(async ({ mode }) => (mode === 'web' ? browserEdition() : desktopPage));
