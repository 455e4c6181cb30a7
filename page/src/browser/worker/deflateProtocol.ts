// Messages between the conversion worker and the deflate worker.

export type DeflateRequest =
  | { type: 'data'; id: number; text: Uint8Array<ArrayBuffer> }
  | { type: 'finish'; id: number }
  | { type: 'discard'; id: number };

export type DeflateAnswer =
  | { type: 'ack'; id: number }
  | { type: 'done'; id: number; deflated: Blob }
  | { type: 'failed'; id: number; message: string }
  /** The compressor cannot run here at all (the browser lacks CompressionStream). */
  | { type: 'unavailable'; id: number; message: string };
