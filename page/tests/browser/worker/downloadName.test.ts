import { describe, expect, it } from 'vitest';
import { downloadName } from '../../../src/browser/worker/downloadName';

describe('the name a copy is offered under', () => {
  it.each([
    ['an ordinary name stays as it is', 'My Project_fixed.vtproj', 'My Project_fixed.vtproj'],
    ['characters Windows and macOS refuse become "_"', 'a:b<c>d"e|f?g*h\\i_fixed.vtproj', 'a_b_c_d_e_f_g_h_i_fixed.vtproj'],
    ['control characters become "_"', 'a\u0001\u007fb_fixed.vtproj', 'a__b_fixed.vtproj'],
    ['a leading space becomes "_"', ' spaced_fixed.vtproj', '_spaced_fixed.vtproj'],
    ['leading dots become "_", so the copy is not hidden', '..dots_fixed.vtproj', '__dots_fixed.vtproj'],
    ['direction overrides become "_"', 'evil\u202eorp.exe_fixed.vtproj', 'evil_orp.exe_fixed.vtproj'],
    ['a device name of Windows gets "_" before it', 'CON.vtproj', '_CON.vtproj'],
    ['other letters stay', 'Schnitt äöü 東京_fixed.vtproj', 'Schnitt äöü 東京_fixed.vtproj'],
  ])('%s', (_case, name, offered) => {
    expect(downloadName(name)).toBe(offered);
  });

  it('shortens a name longer than 255 bytes before its extension', () => {
    const offered = downloadName(`${'ä'.repeat(200)}_fixed.vtproj`);
    expect(new TextEncoder().encode(offered).length).toBeLessThanOrEqual(255);
    expect(offered.endsWith('.vtproj')).toBe(true);
  });
});
