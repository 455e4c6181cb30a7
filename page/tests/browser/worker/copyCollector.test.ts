// @vitest-environment node
// The copy as the browser assembles it, with the real block deflater (libdeflate
// in WebAssembly, from build/web-engine): blocks deflated by one to eight
// workers, finishing in any order, join into one gzip member with the
// exact text, the same bytes whatever the number of workers.
import path from 'node:path';
import { crc32, gunzipSync } from 'node:zlib';
import { beforeAll, describe, expect, it } from 'vitest';
import { loadNodeWasmModule } from '../../../web/nodeWasmModule';
import { deflateBlock, type DeflaterModule } from '../../../src/browser/worker/blockDeflater';
import { CopyCheckError, CopyCollector, CopyFinalizeError, CopyWriteError } from '../../../src/browser/worker/copyCollector';
import {
  BlockCheckFailed,
  BlockOutOfMemory,
  CompressorUnavailable,
  settle,
  type BlockDeflaters,
  type DeflatedBlock,
  type DeflateRequest,
} from '../../../src/browser/worker/deflateProtocol';

const engineDir = process.env.VTPROJ_WEB_ENGINE_DIR ?? path.resolve(__dirname, '../../../../build/web-engine');
const HEADER = new Uint8Array([0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 0xff]);
const DICTIONARY = 32 * 1024;

let module: DeflaterModule;
beforeAll(async () => {
  module = await loadNodeWasmModule<DeflaterModule>(engineDir, 'vtproj_deflate');
});

/**
 * `workers` deflaters on the real module whose answers come back in a
 * shuffled order (a seeded shuffle of each batch of requests).
 */
function shuffledDeflaters(workers: number, seed: number): BlockDeflaters {
  let state = seed;
  const random = () => ((state = (state * 1103515245 + 12345) % 2 ** 31) / 2 ** 31);
  let nextId = 1;
  return {
    size: workers,
    deflate(bytes, dictionarySize, last) {
      const request: DeflateRequest = { id: nextId++, bytes: bytes.slice(), dictionarySize, last };
      // The bytes are transferred away in the browser: here they go too.
      structuredClone(bytes.buffer, { transfer: [bytes.buffer] });
      return new Promise<DeflatedBlock>((resolve, reject) => {
        const [answer] = deflateBlock(module, request);
        setTimeout(() => settle(answer, resolve, reject), Math.floor(random() * 4));
      });
    },
  };
}

/** The text's blocks as the engine hands them out: each after up to 32 KiB of dictionary. */
function* blocksOf(text: Uint8Array, blockSize: number) {
  let at = 0;
  while (text.length - at >= blockSize) {
    const from = Math.max(0, at - DICTIONARY);
    yield { bytes: text.slice(from, at + blockSize), dictionarySize: at - from, last: false };
    at += blockSize;
  }
  const from = Math.max(0, at - DICTIONARY);
  yield { bytes: text.slice(from), dictionarySize: at - from, last: true };
}

/** The copy made through a collector; checks the CRC-32s it reported in order. */
async function copyOf(text: Uint8Array, blockSize: number, deflaters: BlockDeflaters): Promise<Buffer> {
  const reported: [number, number][] = [];
  const collector = new CopyCollector(deflaters, HEADER, (crc, size) => reported.push([crc, size]));
  const expected: [number, number][] = [];
  for (const block of blocksOf(text, blockSize)) {
    const own = block.bytes.subarray(block.dictionarySize);
    expected.push([crc32(own), own.length]);
    await collector.add(block);
  }
  const blob = await collector.finish(() => {
    expect(reported).toEqual(expected);
    const trailer = new Uint8Array(8);
    new DataView(trailer.buffer).setUint32(0, crc32(text), true);
    new DataView(trailer.buffer).setUint32(4, text.length, true);
    return trailer;
  });
  return Buffer.from(await blob.arrayBuffer());
}

function projectText(size: number): Uint8Array {
  const clip = '  <Clip Id="c" Start="0" Duration="1200" Source="media/shot.mov"/>\n';
  return new TextEncoder().encode(`<Project Version="44">\n${clip.repeat(Math.ceil(size / clip.length))}`.slice(0, size));
}

function randomBytes(size: number): Uint8Array {
  const bytes = new Uint8Array(size);
  let state = 7;
  for (let i = 0; i < size; i++) bytes[i] = (state = (state * 1103515245 + 12345) % 2 ** 31) >>> 16;
  return bytes;
}

const texts: [string, (block: number) => Uint8Array][] = [
  ['empty', () => new Uint8Array()],
  ['one byte', () => new Uint8Array([60])],
  ['exactly one block', (block) => projectText(block)],
  ['one block and a byte', (block) => projectText(block + 1)],
  ['many blocks', (block) => projectText(6 * block + 777)],
  ['random bytes', (block) => randomBytes(3 * block + 5)],
  ['a long run', (block) => new Uint8Array(4 * block + 3).fill(97)],
  [
    'the version across a block\'s end',
    (block) => {
      const text = projectText(3 * block);
      text.set(new TextEncoder().encode('Version="44"'), block - 7);
      return text;
    },
  ],
];

describe('a copy deflated in blocks joins into one gzip member', () => {
  describe.each([DICTIONARY, 100_000, 512 * 1024])('blocks of %i bytes', (blockSize) => {
    it.each(texts)('%s: the exact text, the same bytes with 1, 2 or 8 workers', async (_name, make) => {
      const text = make(blockSize);
      const copies = [];
      for (const [workers, seed] of [
        [1, 1],
        [2, 2],
        [8, 3],
      ]) {
        copies.push(await copyOf(text, blockSize, shuffledDeflaters(workers, seed)));
      }
      // gunzipSync reads every member: one member means nothing follows the first.
      // (Buffer.equals: a deep comparison of MiBs would take seconds.)
      expect(gunzipSync(copies[0]).equals(text)).toBe(true);
      expect(copies[0].subarray(0, 10).equals(HEADER)).toBe(true);
      expect(copies[1].equals(copies[0])).toBe(true);
      expect(copies[2].equals(copies[0])).toBe(true);
    });
  });
});

describe('a block that fails fails the copy', () => {
  // Ten full blocks and the last, empty one.
  const blocks = () => blocksOf(projectText(10 * DICTIONARY), DICTIONARY);
  const failingAt = (at: number, fault: Error): BlockDeflaters => {
    const real = shuffledDeflaters(2, 9);
    let count = 0;
    return { size: 2, deflate: (...args) => (++count === at ? Promise.reject(fault) : real.deflate(...args)) };
  };
  it.each([
    ['the compressor could not run', 2, new CompressorUnavailable('gone'), CompressorUnavailable],
    ['a block out of memory', 2, new BlockOutOfMemory('out of memory'), CopyWriteError],
    ['the last block out of memory', 11, new BlockOutOfMemory('out of memory'), CopyFinalizeError],
    ['a block that failed its check', 3, new BlockCheckFailed('damaged'), CopyCheckError],
    ['the last block failed its check', 11, new BlockCheckFailed('damaged'), CopyCheckError],
  ])('%s', async (_name, at, fault, kind) => {
    const collector = new CopyCollector(failingAt(at, fault), HEADER, () => undefined);
    for (const block of blocks()) await collector.add(block);
    let trailerAsked = false;
    await expect(collector.finish(() => ((trailerAsked = true), new Uint8Array(8)))).rejects.toBeInstanceOf(kind);
    expect(trailerAsked).toBe(false);
  });
});
