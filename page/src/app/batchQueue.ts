/**
 * Runs batches of files strictly one after another. A batch handed over while
 * another runs (or waits) is held back and starts once everything before it
 * has ended, so two batches never mix their progress. A batch that fails does
 * not stop the ones behind it.
 */
export class BatchQueue<Batch = readonly string[]> {
  private chain: Promise<void> = Promise.resolve();
  private unfinished = 0;

  constructor(private readonly runBatch: (batch: Batch) => Promise<void>) {}

  /** True while a batch runs or waits: files handed over now will have to wait. */
  get busy(): boolean {
    return this.unfinished > 0;
  }

  /** Queues a batch; resolves (or rejects) when that batch has ended. */
  enqueue(batch: Batch): Promise<void> {
    this.unfinished += 1;
    const run = this.chain
      .then(() => this.runBatch(batch))
      .finally(() => {
        this.unfinished -= 1;
      });
    this.chain = run.catch(() => undefined);
    return run;
  }
}
