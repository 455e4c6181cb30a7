import { describe, expect, it } from 'vitest';
import { copyName, MAX_DOWNLOAD_NAME_BYTES, MAX_NAME_BYTES, safeFolder, safeName } from '../../../src/browser/worker/downloadName';

const bytes = (text: string) => new TextEncoder().encode(text).length;

describe('the name a copy is offered under', () => {
  // Each case: the input's name, and the copy's name as offered. The engine
  // names the copy "<stem>_fixed.vtproj"; the page makes it one that
  // Chromium, Firefox and WebKitGTK all save as it is.
  it.each([
    ['an ordinary name stays as it is', 'My Project.vtproj', 'My Project_fixed.vtproj'],
    ['characters Windows and macOS refuse become "_"', 'a:b<c>d"e|f?g*h\\i.vtproj', 'a_b_c_d_e_f_g_h_i_fixed.vtproj'],
    ['control characters become "_"', 'a\u0001\u007f\u0085b.vtproj', 'a___b_fixed.vtproj'],
    ['a leading space becomes "_"', ' spaced.vtproj', '_spaced_fixed.vtproj'],
    ['leading dots become "_", so the copy is not hidden', '..dots.vtproj', '__dots_fixed.vtproj'],
    ['direction overrides become "_"', 'evil\u202eorp.exe.vtproj', 'evil_orp.exe_fixed.vtproj'],
    ['zero-width joiners and non-joiners become "_"', 'a\u200db\u200cc.vtproj', 'a_b_c_fixed.vtproj'],
    ['soft hyphens, zero-width spaces and byte order marks become "_"', 'a\u00adb\u200bc\ufeffd.vtproj', 'a_b_c_d_fixed.vtproj'],
    ['non-characters become "_"', 'a\ufdd0b\u{1fffe}.vtproj', 'a_b__fixed.vtproj'],
    ['"%" and "~" become "_"', '100%~done%20.vtproj', '100__done_20_fixed.vtproj'],
    ['a run of spaces becomes "_" for each space', 'a  b   c d.vtproj', 'a__b___c d_fixed.vtproj'],
    [
      'other spaces, line and paragraph separators become "_"',
      'a\u00a0b\u2000c\u2028d\u2029e\u3000f\u1680g.vtproj',
      'a_b_c_d_e_f_g_fixed.vtproj',
    ],
    ['a Windows device name is no device name once "_fixed" follows it', 'CON.vtproj', 'CON_fixed.vtproj'],
    ['other letters stay', 'Schnitt äöü 東京 😀.vtproj', 'Schnitt äöü 東京 😀_fixed.vtproj'],
  ])('%s', (_case, input, offered) => {
    expect(copyName(input.replace(/\.vtproj$/, '_fixed.vtproj'), input)).toBe(offered);
  });

  describe('a name longer than 255 bytes is cut before "_fixed" and the number, never after', () => {
    it.each([
      ['an input name of exactly 255 bytes', `${'a'.repeat(248)}.vtproj`, 1],
      ['an input name of 255 bytes with a number added', `${'a'.repeat(248)}.vtproj`, 12],
      ['two-byte letters, cut at a letter', `${'ä'.repeat(124)}.vtproj`, 2],
      ['four-byte characters, cut at a character', `${'😀'.repeat(62)}.vtproj`, 3],
      ['an input that already ends in "_fixed"', `${'b'.repeat(242)}_fixed.vtproj`, 1],
    ])('%s', (_case, input, number) => {
      const offered = copyName(input.replace(/\.vtproj$/, '_fixed.vtproj'), input, number);
      expect(bytes(offered)).toBeLessThanOrEqual(MAX_NAME_BYTES);
      expect(offered.toLowerCase()).not.toBe(input.toLowerCase());
      expect(offered.endsWith(number > 1 ? `_fixed (${number}).vtproj` : '_fixed.vtproj')).toBe(true);
      expect(offered).not.toContain('\ufffd');
      expect(input.startsWith(offered.slice(0, offered.indexOf('_fixed')))).toBe(true);
    });
  });

  it('cuts a name offered as a download to what every engine downloads as it is', () => {
    const input = `${'a'.repeat(248)}.vtproj`;
    const offered = copyName(`${'a'.repeat(248)}_fixed.vtproj`, input, 1, MAX_DOWNLOAD_NAME_BYTES);
    expect(MAX_DOWNLOAD_NAME_BYTES).toBe(244);
    expect(offered).toBe(`${'a'.repeat(231)}_fixed.vtproj`);
  });

  it('numbers an equal name before the extension', () => {
    expect(copyName('Scene 1_fixed.vtproj', 'Scene 1.vtproj', 2)).toBe('Scene 1_fixed (2).vtproj');
  });
});

describe('the names of folders in "Download All"', () => {
  it.each([
    ['a nested folder stays as it is', 'Season/Extras', 'Season/Extras'],
    ['no folder', '', ''],
    ['each name is made safe on its own', 'Sea:son/ Extras./a%b', 'Sea_son/_Extras_/a_b'],
    ['"." and ".." cannot climb out of the archive', '../../etc/./x', '__/__/etc/_/x'],
    ['backslashes separate too, and empty names are dropped', 'a\\b//c/', 'a/b/c'],
    ['a device name gets "_" before it', 'Disc/CON/aux.txt', 'Disc/_CON/_aux.txt'],
  ])('%s', (_case, folder, safe) => {
    expect(safeFolder(folder)).toBe(safe);
  });

  it('cuts a folder name longer than 255 bytes', () => {
    const safe = safeName('é'.repeat(200));
    expect(bytes(safe)).toBeLessThanOrEqual(MAX_NAME_BYTES);
    expect(safe).toBe('é'.repeat(127));
  });
});
