// Blocks of a copy on their way to a deflate worker and back, and what a
// block's answer stands for (the route is told in convert.worker.ts).

/** One block of the copy: its dictionary, then its text (transferred). */
export interface DeflateRequest {
  id: number;
  bytes: Uint8Array<ArrayBuffer>;
  dictionarySize: number;
  /** The copy's last block: it ends the deflate stream. */
  last: boolean;
}

export type DeflateAnswer =
  /**
   * The block deflated, the CRC-32 of its text, and the block's buffer
   * handed back to be filled again (so no buffer is made per block).
   */
  | { id: number; deflated: Uint8Array<ArrayBuffer>; crc: number; spent: ArrayBuffer }
  /** The block did not fit in the deflater's memory. */
  | { id: number; outOfMemory: true }
  /** The deflated block did not inflate back to its text. */
  | { id: number; checkFailed: true }
  /** No deflater could deflate it: its worker did not start, load or run. */
  | { id: number; unavailable: string };

/** The compressor could not run: the converter's failure, not the file's. */
export class CompressorUnavailable extends Error {}

/** A block the deflater had no memory for: the copy's failure. */
export class BlockOutOfMemory extends Error {}

/** A deflated block that did not inflate back to its text: the copy must not be published. */
export class BlockCheckFailed extends Error {}

export interface DeflatedBlock {
  deflated: Uint8Array<ArrayBuffer>;
  /** The CRC-32 of the block's text. */
  crc: number;
  /** The buffer the block came in, free for another. */
  spent: ArrayBuffer;
}

/** Deflate workers as a copy uses them. */
export interface BlockDeflaters {
  /** How many blocks are deflated at once. */
  readonly size: number;
  /**
   * Deflates a block (its bytes are transferred away). Rejects with
   * CompressorUnavailable, BlockOutOfMemory or BlockCheckFailed.
   */
  deflate(bytes: Uint8Array<ArrayBuffer>, dictionarySize: number, last: boolean): Promise<DeflatedBlock>;
}

/** The answer that stands for a failed block. */
export function failureAnswer(id: number, error: unknown): DeflateAnswer {
  if (error instanceof BlockOutOfMemory) return { id, outOfMemory: true };
  if (error instanceof BlockCheckFailed) return { id, checkFailed: true };
  return { id, unavailable: error instanceof Error ? error.message : String(error) };
}

/** The block or the failure an answer stands for. */
export function settle(answer: DeflateAnswer, resolve: (block: DeflatedBlock) => void, reject: (error: Error) => void) {
  if ('deflated' in answer) resolve({ deflated: answer.deflated, crc: answer.crc, spent: answer.spent });
  else if ('outOfMemory' in answer) reject(new BlockOutOfMemory('out of memory'));
  else if ('checkFailed' in answer) reject(new BlockCheckFailed('a deflated block did not inflate back to its text'));
  else reject(new CompressorUnavailable(answer.unavailable));
}
