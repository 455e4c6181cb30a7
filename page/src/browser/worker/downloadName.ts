// The names copies are offered under, as downloads and inside "Download
// All"'s archive. Browsers change a name that Windows, macOS or they
// themselves refuse, each in its own way (measured: Chromium writes "a:b"
// as "a_b" and drops format characters such as a zero-width joiner or a
// soft hyphen, Firefox writes "%" as "_" and folds runs of spaces and
// other kinds of space into one space, WebKitGTK writes "~" as "_"), and
// the notice would then name a file that does not exist. So the page makes
// such changes itself, always to "_", and offers a name every browser keeps
// as it is.

/**
 * Characters no file name may hold on Windows or macOS, control characters,
 * and the few printable ones a browser rewrites ("%" Firefox, "~" WebKitGTK).
 */
const REFUSED = /[<>:"/\\|?*%~\u0000-\u001f\u007f-\u009f]/g;
/** Invisible format characters (direction marks, joiners, soft hyphens, byte order marks) and non-characters. */
const INVISIBLE = /[\p{Cf}\p{Noncharacter_Code_Point}]/gu;
/** Every kind of space but the plain one, line and paragraph separators among them. */
const OTHER_SPACES = /[^\S ]/gu;
/** Two or more plain spaces in a row. */
const SPACE_RUNS = / {2,}/g;
/** Names Windows keeps for devices, with or without an extension. */
const DEVICE_NAME = /^(con|prn|aux|nul|com[0-9]|lpt[0-9])(\..*)?$/i;
/** Longest name in UTF-8 bytes that every common file system stores: the bound of an archive's names. */
export const MAX_NAME_BYTES = 255;
/**
 * Longest name a download keeps as it is in every engine (measured):
 * Chromium saves nothing at all for a longer one (it writes the file first
 * under the name and ".crdownload", 11 bytes more), Firefox cuts a name
 * beyond 250 bytes.
 */
export const MAX_DOWNLOAD_NAME_BYTES = MAX_NAME_BYTES - '.crdownload'.length;
/** What the engine adds to an input's stem to name its copy. */
const COPY_SUFFIX = '_fixed.vtproj';

const encoder = new TextEncoder();
const byteLength = (text: string) => encoder.encode(text).length;
const underscores = (run: string) => '_'.repeat(run.length);

/** Every character a browser would change, replaced by "_"; a leading space or dot too, so nothing is hidden. */
function replaceRefused(text: string): string {
  return text
    .replace(REFUSED, '_')
    .replace(INVISIBLE, '_')
    .replace(OTHER_SPACES, '_')
    .replace(SPACE_RUNS, underscores)
    .replace(/^[ .]+/, underscores);
}

/** `text` cut at a character boundary to at most `bytes` UTF-8 bytes. */
function cutToBytes(text: string, bytes: number): string {
  const characters = Array.from(text);
  while (characters.length > 0 && byteLength(characters.join('')) > bytes) characters.pop();
  return characters.join('');
}

/** One file or folder name as every browser keeps it, at most 255 bytes. */
export function safeName(name: string): string {
  let safe = replaceRefused(name).replace(/[ .]+$/, underscores);
  if (DEVICE_NAME.test(safe)) safe = `_${safe}`;
  return cutToBytes(safe, MAX_NAME_BYTES);
}

/**
 * The name a copy is offered under: the copy's stem made safe and cut so
 * that the name fits in `limit` bytes once "_fixed", the number of an equal
 * name (" (2)") and the extension are added. The cut is never allowed to give back the
 * input's own name, so an archive unpacked over the input's folder cannot
 * replace the original.
 */
export function copyName(outputName: string, inputName: string, number = 1, limit = MAX_NAME_BYTES): string {
  const dot = outputName.lastIndexOf('.');
  const [stem, suffix] = outputName.endsWith(COPY_SUFFIX)
    ? [outputName.slice(0, -COPY_SUFFIX.length), COPY_SUFFIX]
    : dot > 0
      ? [outputName.slice(0, dot), outputName.slice(dot)]
      : [outputName, ''];
  const suffixDot = suffix.lastIndexOf('.');
  const numbered = number > 1 ? ` (${number})` : '';
  const tail =
    suffixDot >= 0 ? `${suffix.slice(0, suffixDot)}${numbered}${suffix.slice(suffixDot)}` : `${suffix}${numbered}`;

  const characters = Array.from(cutToBytes(replaceRefused(stem), limit - byteLength(tail)));
  const input = inputName.toLowerCase();
  while (characters.length > 0 && `${characters.join('')}${tail}`.toLowerCase() === input) characters.pop();
  const name = `${characters.join('')}${tail}`;
  // A device name is short, so the added "_" keeps it well within the limit.
  return DEVICE_NAME.test(name) ? `_${name}` : name;
}

/** A folder path relative to what the user dropped, each name in it made safe; "" for none. */
export function safeFolder(relativeFolder: string): string {
  return relativeFolder
    .split(/[/\\]/)
    .filter((part) => part !== '')
    .map(safeName)
    .join('/');
}
