// @vitest-environment node
// The workers' code (src/browser/worker) imports nothing from the page
// around it: only its own modules, the shared src/common and
// src/generated, and packages or the build's own modules.
import { describe, expect, it } from 'vitest';
import path from 'node:path';
import { codeOf, sourceFiles } from '../support/sources';

const workerFolder = 'page/src/browser/worker';
const allowed = ['page/src/browser/worker/', 'page/src/common/', 'page/src/generated/'];

describe("the workers' imports", () => {
  it.each(sourceFiles(workerFolder, ['.ts']))('%s imports only downward', (file) => {
    const imported = [...codeOf(file).matchAll(/^(?:import|export)\b[^'"]*?(?:from\s+)?'(\.[^']+)'/gm)].map(([, from]) =>
      path.posix.join(path.posix.dirname(file), from),
    );
    expect(imported.filter((target) => !allowed.some((folder) => target.startsWith(folder)))).toEqual([]);
  });
});
