// What makes the browser edition an installable, offline web app, beside
// the page itself: the web app manifest (named from the catalogue), its
// icons (rendered from the application's icon, native/icons), and a
// service worker that precaches every file the build wrote, so a second
// visit and an installed app work without a network. The list of files
// comes from the build output, never by hand.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import type { Plugin, PluginOption } from 'vite';
import { VitePWA } from 'vite-plugin-pwa';

/** The desktop's file type for projects; opening one hands it to the app. */
const PROJECT_MIME_TYPE = 'application/x-vantreel-project';
const THEME_COLOUR = '#1a4fa3';
const BACKGROUND_COLOUR = '#ffffff';

/** Icons as the manifest lists them: file in native/icons, size, purpose. */
const ICONS = [
  { source: '32x32.png', sizes: '32x32', purpose: 'any' },
  { source: '192x192.png', sizes: '192x192', purpose: 'any' },
  { source: 'icon.png', sizes: '512x512', purpose: 'any' },
  { source: 'maskable-512x512.png', sizes: '512x512', purpose: 'maskable' },
] as const;

export const iconPath = (source: string) => `icons/${source}`;

export interface WebAppTexts {
  /** The catalogue's window title. */
  name: string;
  shortName: string;
}

/** Copies the icons the manifest names into the build's icons/ folder. */
function iconAssets(iconsDir: string): Plugin {
  return {
    name: 'web-app-icons',
    apply: 'build',
    generateBundle() {
      for (const icon of ICONS) {
        this.emitFile({ type: 'asset', fileName: iconPath(icon.source), source: readFileSync(path.join(iconsDir, icon.source)) });
      }
    },
  };
}

export function webAppAssets(texts: WebAppTexts, iconsDir: string): PluginOption[] {
  return [
    iconAssets(iconsDir),
    VitePWA({
      strategies: 'generateSW',
      // The page registers the worker itself (appUpdates.ts), to tell the
      // user when a new version has been fetched.
      injectRegister: false,
      registerType: 'prompt',
      manifestFilename: 'manifest.webmanifest',
      // Relative addresses throughout: the folder may be served from any path.
      base: './',
      scope: './',
      manifest: {
        id: './',
        name: texts.name,
        short_name: texts.shortName,
        start_url: './',
        scope: './',
        display: 'standalone',
        theme_color: THEME_COLOUR,
        background_color: BACKGROUND_COLOUR,
        icons: ICONS.map((icon) => ({
          src: iconPath(icon.source),
          sizes: icon.sizes,
          type: 'image/png',
          purpose: icon.purpose,
        })),
        file_handlers: [{ action: './', accept: { [PROJECT_MIME_TYPE]: ['.vtproj'] } }],
        launch_handler: { client_mode: 'focus-existing' },
      },
      includeManifestIcons: false,
      workbox: {
        globPatterns: ['**/*.{html,js,css,wasm,png,webmanifest}'],
        // The engine's .wasm is larger than Workbox's default limit.
        maximumFileSizeToCacheInBytes: 32 * 1024 * 1024,
        cleanupOutdatedCaches: true,
        // The first visit's page is served from the cache from then on; a
        // newer version waits until every tab of the page is closed.
        clientsClaim: true,
        skipWaiting: false,
        navigateFallback: null,
        // The page's address with any query (`?deflate-workers=2`, a
        // campaign tag) is the page kept offline, as the bare address is.
        ignoreURLParametersMatching: [/.*/],
        // One script, with nothing to fetch before it can start.
        inlineWorkboxRuntime: true,
      },
    }),
  ];
}
