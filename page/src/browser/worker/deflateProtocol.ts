// Messages between the conversion worker and the deflate worker.

export type DeflateRequest =
  | { type: 'data'; id: number; text: Uint8Array<ArrayBuffer> }
  | { type: 'finish'; id: number }
  | { type: 'discard'; id: number };

/** The `id` of an answer about every copy (the deflate worker stopped). */
export const EVERY_COPY = 0;

export type DeflateAnswer =
  | { type: 'ack'; id: number }
  | { type: 'done'; id: number; deflated: Blob }
  | { type: 'failed'; id: number; message: string };
