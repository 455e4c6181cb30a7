// Deflates the blocks the conversion worker sends to the page, on the
// page's deflate workers, and answers each one. The workers are started
// with the first block, and started again after they failed, so one
// failure ends only the file it happened to.
import { DeflaterPool, type DeflateWorker } from './deflaterPool';
import { failureAnswer, type DeflateAnswer, type DeflateRequest } from './worker/deflateProtocol';

export class DeflateRelay {
  private pool: DeflaterPool | null = null;

  constructor(
    /** How many deflate workers run. */
    readonly size: number,
    private readonly startWorker: () => DeflateWorker,
  ) {}

  /** Deflates `request`; its answer goes to `reply`. */
  deflate(request: DeflateRequest, reply: (answer: DeflateAnswer, transfer: Transferable[]) => void): void {
    if (!this.pool || this.pool.failed) {
      this.pool?.terminate();
      this.pool = new DeflaterPool(this.size, this.startWorker);
    }
    const { id } = request;
    this.pool.deflate(request.bytes, request.dictionarySize, request.last).then(
      ({ deflated, crc, spent }) => reply({ id, deflated, crc, spent }, [deflated.buffer, spent]),
      (error: unknown) => reply(failureAnswer(id, error), []),
    );
  }

  terminate(): void {
    this.pool?.terminate();
    this.pool = null;
  }
}
