// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { CopyShelf } from '../../src/browser/copyShelf';
import { webTestTexts } from '../support/webTexts';

/** The names and contents of a stored (uncompressed) ZIP archive's entries. */
async function archiveEntries(archive: Blob): Promise<[string, string][]> {
  const bytes = new Uint8Array(await archive.arrayBuffer());
  const view = new DataView(bytes.buffer);
  const entries: [string, string][] = [];
  const decoder = new TextDecoder();
  for (let at = 0; view.getUint32(at, true) === 0x04034b50; ) {
    const nameLength = view.getUint16(at + 26, true);
    const extraLength = view.getUint16(at + 28, true);
    const name = decoder.decode(bytes.subarray(at + 30, at + 30 + nameLength));
    const start = at + 30 + nameLength + extraLength;
    // client-zip writes sizes after the data (a data descriptor): find the next header.
    let end = start;
    while (end + 4 <= bytes.length && view.getUint32(end, true) !== 0x08074b50) end++;
    entries.push([name, decoder.decode(bytes.subarray(start, end))]);
    at = end + 16;
  }
  return entries;
}

describe('copies waiting to be saved', () => {
  it('saves one copy under its name from the press of "Download", and lets it go when the notice closes', async () => {
    const download = vi.fn();
    const shelf = new CopyShelf(webTestTexts, download);
    const path = shelf.put({ blob: new Blob(['one']), name: 'a_fixed.vtproj' });
    expect(path).toMatch(/^\d+\/a_fixed\.vtproj$/);

    const action = await shelf.action([path]);
    expect(action?.label).toBe(webTestTexts.button_download);
    expect(download).not.toHaveBeenCalled();
    expect(shelf.holdsUnsaved).toBe(true);
    action!.run();
    expect(shelf.holdsUnsaved).toBe(false);
    action!.run();
    expect(download).toHaveBeenCalledTimes(2);
    expect(download).toHaveBeenLastCalledWith(expect.any(Blob), 'a_fixed.vtproj');
    action!.release?.();
    expect(shelf.size).toBe(0);
  });

  it('saves several copies as one archive from the press of "Download All", equal names kept apart', async () => {
    const download = vi.fn();
    const shelf = new CopyShelf(webTestTexts, download);
    const paths = [
      shelf.put({ blob: new Blob(['first']), name: 'a_fixed.vtproj' }),
      shelf.put({ blob: new Blob(['second']), name: 'a_fixed.vtproj' }),
      shelf.put({ blob: new Blob(['third']), name: 'b_fixed.vtproj' }),
    ];
    const action = await shelf.action(['elsewhere/x_fixed.vtproj', ...paths]);
    expect(action?.label).toBe(webTestTexts.button_download_all);
    expect(shelf.size).toBe(0);
    expect(shelf.holdsUnsaved).toBe(true);
    action!.run();
    expect(shelf.holdsUnsaved).toBe(false);
    expect(download).toHaveBeenCalledTimes(1);
    const [archive, name] = download.mock.calls[0] as [Blob, string];
    expect(name).toBe(webTestTexts.download_all_name);
    expect(await archiveEntries(archive)).toEqual([
      ['a_fixed.vtproj', 'first'],
      ['a_fixed (2).vtproj', 'second'],
      ['b_fixed.vtproj', 'third'],
    ]);
  });

  it('counts a copy closed unsaved as let go', async () => {
    const shelf = new CopyShelf(webTestTexts, vi.fn());
    const action = await shelf.action([shelf.put({ blob: new Blob(['one']), name: 'a_fixed.vtproj' })]);
    action!.release?.();
    expect(shelf.holdsUnsaved).toBe(false);
  });

  it('has no button for paths it holds no copy of', async () => {
    await expect(new CopyShelf(webTestTexts, vi.fn()).action(['Projects/a_fixed.vtproj'])).resolves.toBeNull();
  });
});
