// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { archiveNames, CopyShelf, type ShelvedCopy } from '../../src/browser/copyShelf';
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

/** A copy of `input` (in `folder`) as the worker hands it over. */
function copyOf(input: string, content: string, folder = ''): ShelvedCopy {
  const outputName = input.replace(/\.vtproj$/, '_fixed.vtproj');
  return { blob: new Blob([content]), name: outputName, outputName, inputName: input, folder };
}

describe('copies waiting to be saved', () => {
  it('saves one copy under its name from the press of "Download", and lets it go when the notice closes', async () => {
    const download = vi.fn();
    const shelf = new CopyShelf(webTestTexts, download);
    const path = shelf.put(copyOf('a.vtproj', 'one'));
    expect(path).toMatch(/^\d+\/a_fixed\.vtproj$/);

    const action = await shelf.action([path]);
    expect(action?.label).toBe(webTestTexts.button_download);
    expect(download).not.toHaveBeenCalled();
    expect(shelf.holdsUnsaved).toBe(true);
    expect(action!.closing?.()).toEqual({ text: webTestTexts.closed_unsaved_copy, undoLabel: webTestTexts.button_undo });
    action!.run();
    expect(shelf.holdsUnsaved).toBe(false);
    // Once saved, the notice says so, its button saves again, and closing it loses nothing.
    expect(action!.saved).toEqual({ label: webTestTexts.button_download_again, note: webTestTexts.download_saved });
    expect(action!.closing?.()).toBeNull();
    action!.run();
    expect(download).toHaveBeenCalledTimes(2);
    expect(download).toHaveBeenLastCalledWith(expect.any(Blob), 'a_fixed.vtproj');
    action!.release?.();
    expect(shelf.size).toBe(0);
  });

  it('saves several copies as one archive from the press of "Download All", each in its folder', async () => {
    const download = vi.fn();
    const shelf = new CopyShelf(webTestTexts, download);
    const paths = [
      shelf.put(copyOf('a.vtproj', 'first')),
      shelf.put(copyOf('a.vtproj', 'second')),
      shelf.put(copyOf('b.vtproj', 'third', 'Season/Extras')),
    ];
    const action = await shelf.action(['elsewhere/x_fixed.vtproj', ...paths]);
    expect(action?.label).toBe(webTestTexts.button_download_all);
    expect(shelf.size).toBe(0);
    expect(shelf.holdsUnsaved).toBe(true);
    expect(action!.closing?.()).toEqual({ text: webTestTexts.closed_unsaved_copies, undoLabel: webTestTexts.button_undo });
    action!.run();
    expect(shelf.holdsUnsaved).toBe(false);
    expect(action!.closing?.()).toBeNull();
    expect(download).toHaveBeenCalledTimes(1);
    const [archive, name] = download.mock.calls[0] as [Blob, string];
    expect(name).toBe(webTestTexts.download_all_name);
    expect(await archiveEntries(archive)).toEqual([
      ['a_fixed.vtproj', 'first'],
      ['a_fixed (2).vtproj', 'second'],
      ['Season/Extras/b_fixed.vtproj', 'third'],
    ]);
  });

  it.each([
    [
      'equal names in one folder are numbered, in different folders not',
      [copyOf('Scene 1.vtproj', '', 'Season/A'), copyOf('Scene 1.vtproj', '', 'Season/B'), copyOf('Scene 1.vtproj', '', 'Season/A')],
      ['Season/A/Scene 1_fixed.vtproj', 'Season/B/Scene 1_fixed.vtproj', 'Season/A/Scene 1_fixed (2).vtproj'],
    ],
    [
      'names that differ only in case are equal, as on Windows and macOS',
      [copyOf('take.vtproj', ''), copyOf('TAKE.vtproj', ''), copyOf('Take.vtproj', '')],
      ['take_fixed.vtproj', 'TAKE_fixed (2).vtproj', 'Take_fixed (3).vtproj'],
    ],
    [
      'names that become equal once made safe are numbered',
      [copyOf('a:b.vtproj', ''), copyOf('a_b.vtproj', '')],
      ['a_b_fixed.vtproj', 'a_b_fixed (2).vtproj'],
    ],
  ])('archive entries: %s', (_case, copies, entries) => {
    expect(archiveNames(copies.map((copy) => ({ ...copy, name: '' })))).toEqual(entries);
  });

  it('keeps every archive entry name within 255 bytes, numbers included, and never the input name', () => {
    const input = `${'x'.repeat(248)}.vtproj`;
    const names = archiveNames([copyOf(input, ''), copyOf(input, ''), copyOf(input, '', 'F')]);
    for (const entry of names) {
      const name = entry.slice(entry.lastIndexOf('/') + 1);
      expect(new TextEncoder().encode(name).length).toBeLessThanOrEqual(255);
      expect(name).not.toBe(input);
    }
    expect(names[1].endsWith('_fixed (2).vtproj')).toBe(true);
    expect(names[2].startsWith('F/')).toBe(true);
  });

  it('counts a copy closed unsaved as let go', async () => {
    const shelf = new CopyShelf(webTestTexts, vi.fn());
    const action = await shelf.action([shelf.put(copyOf('a.vtproj', 'one'))]);
    action!.release?.();
    expect(shelf.holdsUnsaved).toBe(false);
  });

  it('has no button for paths it holds no copy of', async () => {
    await expect(new CopyShelf(webTestTexts, vi.fn()).action(['Projects/a_fixed.vtproj'])).resolves.toBeNull();
  });
});
