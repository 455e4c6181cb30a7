import type { WebTextKey } from '../generated/webTextKeys';

/** The catalogue's [web] texts: what only the browser edition shows, one entry per catalogue key. */
export type WebTexts = Record<WebTextKey, string>;
