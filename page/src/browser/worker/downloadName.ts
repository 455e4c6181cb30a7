// The name a copy is offered under as a download. Browsers change a name
// that Windows, macOS or they themselves refuse (Chromium writes "a:b" as
// "a_b", a leading space as "_"), and the notice would then name a file
// that does not exist; so the page makes those changes itself, the way the
// browsers make them, and offers a name every browser keeps as it is.

/** Characters no file name may hold on Windows or macOS, and control characters. */
const REFUSED = /[<>:"/\\|?*\u0000-\u001f\u007f]/g;
/** Direction overrides and marks, which browsers strip or replace so a name cannot pretend another extension. */
const DIRECTION_MARKS = /[\u200e\u200f\u202a-\u202e\u2066-\u2069]/g;
/** Names Windows keeps for devices, with or without an extension. */
const DEVICE_NAME = /^(con|prn|aux|nul|com[0-9]|lpt[0-9])(\..*)?$/i;
/** Longest name in UTF-8 bytes that every common file system stores. */
const MAX_NAME_BYTES = 255;

const encoder = new TextEncoder();

/** Shortens the part before the extension until the whole name fits in `MAX_NAME_BYTES`. */
function fitted(name: string): string {
  if (encoder.encode(name).length <= MAX_NAME_BYTES) return name;
  const dot = name.lastIndexOf('.');
  const extension = dot > 0 ? name.slice(dot) : '';
  const stem = Array.from(dot > 0 ? name.slice(0, dot) : name);
  while (stem.length > 0 && encoder.encode(stem.join('') + extension).length > MAX_NAME_BYTES) stem.pop();
  return stem.join('') + extension;
}

/** `name` as every browser saves it: refused characters, and leading or trailing spaces and dots, become "_". */
export function downloadName(name: string): string {
  let safe = name.replace(REFUSED, '_').replace(DIRECTION_MARKS, '_');
  safe = safe.replace(/^[\s.]+/, (run) => '_'.repeat(run.length)).replace(/[\s.]+$/, (run) => '_'.repeat(run.length));
  if (DEVICE_NAME.test(safe)) safe = `_${safe}`;
  return fitted(safe);
}
