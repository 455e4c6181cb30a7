// What the page's generators share: a generated module is written only when
// its text changes, so watchers see no needless edit.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import path from 'node:path';

export function writeGeneratedModule(output, text) {
  let current = null;
  try {
    current = readFileSync(output, 'utf8');
  } catch {
    // not generated yet
  }
  if (current !== text) {
    mkdirSync(path.dirname(output), { recursive: true });
    writeFileSync(output, text);
  }
  return output;
}
