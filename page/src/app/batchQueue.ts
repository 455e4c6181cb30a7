/**
 * Runs batches of files strictly one after another. A batch handed over while
 * another runs (or waits) is held back and starts once everything before it
 * has ended, so two batches never mix their progress. A batch that fails does
 * not stop the ones behind it.
 */
export class BatchQueue<Item = string> {
  private chain: Promise<void> = Promise.resolve();
  private unfinished = 0;

  constructor(private readonly runBatch: (items: readonly Item[]) => Promise<void>) {}

  /** True while a batch runs or waits: files handed over now will have to wait. */
  get busy(): boolean {
    return this.unfinished > 0;
  }

  /** Queues the items as one batch; resolves (or rejects) when that batch has ended. */
  enqueue(items: readonly Item[]): Promise<void> {
    this.unfinished += 1;
    const run = this.chain
      .then(() => this.runBatch(items))
      .finally(() => {
        this.unfinished -= 1;
      });
    this.chain = run.catch(() => undefined);
    return run;
  }
}
