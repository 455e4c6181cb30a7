// The repository's source files as text, for tests that hold the code to a
// rule no type check can (which names are spelled where, which way imports go).
import { readdirSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const repository = fileURLToPath(new URL('../../..', import.meta.url));

/** Every file under `folder` (relative to the repository) whose name ends with one of `endings`. */
export function sourceFiles(folder: string, endings: string[]): string[] {
  return readdirSync(path.join(repository, folder), { recursive: true, encoding: 'utf8' })
    .filter((file) => endings.some((ending) => file.endsWith(ending)))
    .map((file) => path.join(folder, file).split(path.sep).join('/'));
}

/** A source file's text without its comments (`//` to the line's end, and block comments). */
export function codeOf(file: string): string {
  return readFileSync(path.join(repository, file), 'utf8')
    .replace(/\/\*[\s\S]*?\*\//g, '')
    .replace(/(^|[^:'"`\\])\/\/.*$/gm, '$1');
}
