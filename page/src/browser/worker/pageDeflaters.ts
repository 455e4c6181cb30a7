// The page's deflate workers as the conversion worker uses them: each block
// goes to the page (deflateRelay.ts) and its answer comes back.
import { settle, type BlockDeflaters, type DeflateAnswer, type DeflatedBlock, type DeflateRequest } from './deflateProtocol';

interface Pending {
  resolve(block: DeflatedBlock): void;
  reject(error: Error): void;
}

export class PageDeflaters implements BlockDeflaters {
  private readonly pending = new Map<number, Pending>();
  private nextId = 1;
  /** How many deflate workers the page runs (it says so with each file). */
  size = 1;

  constructor(private readonly post: (message: { deflate: DeflateRequest }, transfer: Transferable[]) => void) {}

  deflate(bytes: Uint8Array<ArrayBuffer>, dictionarySize: number, last: boolean): Promise<DeflatedBlock> {
    const id = this.nextId++;
    return new Promise<DeflatedBlock>((resolve, reject) => {
      this.pending.set(id, { resolve, reject });
      this.post({ deflate: { id, bytes, dictionarySize, last } }, [bytes.buffer]);
    });
  }

  /** The page's answer for a block. */
  answered(answer: DeflateAnswer): void {
    const waiting = this.pending.get(answer.id);
    if (!waiting) return;
    this.pending.delete(answer.id);
    settle(answer, waiting.resolve, waiting.reject);
  }
}
