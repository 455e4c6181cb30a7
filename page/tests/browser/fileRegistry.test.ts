import { describe, expect, it } from 'vitest';
import { pickedFile, relativeFolder } from '../../src/browser/fileRegistry';

/** A file as a browser hands it over, with the relative path it gives files of a picked or dropped folder. */
function fileAt(relativePath: string): File {
  const file = new File(['x'], relativePath.split('/').pop() || 'a.vtproj');
  Object.defineProperty(file, 'webkitRelativePath', { value: relativePath });
  return file;
}

describe('the folder a picked file keeps in "Download All"', () => {
  it.each([
    ['a file of a nested folder', 'Season/Extras/Ep2.vtproj', 'Season/Extras'],
    ['a file at the top of the dropped folder', 'Season/Ep1.vtproj', 'Season'],
    ['a file picked on its own (no path)', '', ''],
    ['a path with a leading slash, as a dropped entry gives it', '/Season/Ep1.vtproj', 'Season'],
  ])('%s', (_case, relativePath, folder) => {
    expect(relativeFolder(pickedFile(fileAt(relativePath)))).toBe(folder);
  });
});
