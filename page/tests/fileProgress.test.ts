// @vitest-environment node
import { describe, expect, it } from 'vitest';
import { byteSize, duration, STEADY_AFTER_MS, TimeLeft } from '../src/app/fileProgress';

describe('sizes and durations, as the command line writes them', () => {
  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KiB'],
    [112.5 * 1024 ** 2, '112.5 MiB'],
    [2.5 * 1024 ** 4, '2.5 TiB'],
    [3 * 1024 ** 5, '3072.0 TiB'],
  ])('%d bytes are %s', (bytes, text) => expect(byteSize(bytes)).toBe(text));

  it.each([
    [0.2, '1 s'],
    [59, '59 s'],
    [185, '3 min 5 s'],
    [2 * 3600 + 7 * 60 + 30, '2 h 7 min'],
  ])('%d seconds are %s', (seconds, text) => expect(duration(seconds)).toBe(text));
});

describe('the time left', () => {
  it('is given once counts have come in steadily, from the rate since the first count', () => {
    const left = new TimeLeft();
    expect(left.add(1000, 101_000, 0)).toBeNull();
    expect(left.add(2000, 101_000, STEADY_AFTER_MS - 1)).toBeNull();
    // 3000 bytes in 3 s since the first count: 1000 bytes a second, 97000 to go.
    expect(left.add(4000, 101_000, STEADY_AFTER_MS)).toBeCloseTo(97);
  });

  it('is never given for a file of unknown size, or while nothing more was read', () => {
    const left = new TimeLeft();
    left.add(1000, null, 0);
    expect(left.add(5000, null, 10_000)).toBeNull();
    const stalled = new TimeLeft();
    stalled.add(1000, 9000, 0);
    expect(stalled.add(1000, 9000, 10_000)).toBeNull();
  });

  it('starts again when the count falls (the file read a second time)', () => {
    const left = new TimeLeft();
    left.add(0, 10_000, 0);
    expect(left.add(9000, 10_000, 9000)).toBeCloseTo(1);
    expect(left.add(100, 10_000, 9500)).toBeNull();
    expect(left.add(3100, 10_000, 9500 + STEADY_AFTER_MS)).toBeCloseTo(6.9);
  });
});
