// Converts one File in the worker: streams its bytes into the engine, hands
// the copy's blocks to be deflated, and publishes the copy (beside the
// input, or as a download); the pipeline around it is told in
// convert.worker.ts.
import { errorText } from '../../common/errorText';
import { InputPieceBytes } from '../../generated/engineInterface';
import type { ConversionReply, CopyDestination } from './conversionProtocol';
import { Engine, PublishOutcome, Step, Unreadable } from './engine';
import { CopyCheckError, CopyCollector, CopyWriteError, type CopyBlock } from './copyCollector';
import { CompressorUnavailable, type BlockDeflaters } from './deflateProtocol';
import { copyName, MAX_DOWNLOAD_NAME_BYTES } from './downloadName';
import { entryExists, publishBeside, type FolderTarget } from './publishBeside';

/** How a pass ended: the engine's step, or a result for a file that could not be read at all. */
type PassEnd = Step.ResultReady | Step.CopyWritten | Step.ReadAgain | { result: string };

/**
 * One pass over the file, from its first byte: its bytes go into the
 * engine, the copy's blocks to `take` (which may wait, for the deflate
 * workers). Ends as soon as the engine knows the outcome, which may be
 * before the file's end (bytes after the last member are not read).
 */
async function runPass(
  engine: Engine,
  file: File,
  firstPass: boolean,
  take: (block: CopyBlock) => Promise<void>,
  progress: (read: number) => void,
): Promise<PassEnd> {
  // Hands over the copy's blocks until the engine wants input or has ended.
  const drain = async (step: Step): Promise<Step> => {
    while (step === Step.OutputReady || step === Step.CopyWritten) {
      for (let block = engine.takeBlock(); block; block = engine.takeBlock()) {
        await take(block);
        progress(bytesRead);
      }
      if (step === Step.CopyWritten) return step;
      step = engine.run();
    }
    return step;
  };

  let source: ReadableStreamDefaultReader<Uint8Array<ArrayBuffer>>;
  let bytesRead = 0;
  try {
    source = file.stream().getReader() as ReadableStreamDefaultReader<Uint8Array<ArrayBuffer>>;
  } catch (error) {
    return unreadable(engine, firstPass, error);
  }
  try {
    for (;;) {
      let chunk: ReadableStreamReadResult<Uint8Array<ArrayBuffer>>;
      try {
        chunk = await source.read();
      } catch (error) {
        if (bytesRead === 0) return unreadable(engine, firstPass, error);
        return (await drain(engine.inputFailed(errorText(error)))) as PassEnd;
      }
      if (chunk.done) {
        const step = await drain(engine.input(null));
        // The engine always ends a pass at the end of the input.
        return step as PassEnd;
      }
      for (let at = 0; at < chunk.value.length; at += InputPieceBytes) {
        const piece = chunk.value.subarray(at, at + InputPieceBytes);
        bytesRead += piece.length;
        const step = await drain(engine.input(piece));
        if (step !== Step.NeedInput) return step as PassEnd;
        progress(bytesRead);
      }
    }
  } finally {
    source.cancel().catch(() => undefined);
  }
}

/** The result for a file that could not be read from its first byte, or the failure of a later pass. */
async function unreadable(engine: Engine, firstPass: boolean, error: unknown): Promise<PassEnd> {
  if (!firstPass) return engine.inputFailed(errorText(error)) as PassEnd;
  const gone = error instanceof DOMException && error.name === 'NotFoundError';
  return { result: engine.unreadable(gone ? Unreadable.Gone : Unreadable.CannotOpen, errorText(error)) };
}

/**
 * Converts `file`, publishing the copy at `destination`; `progress` hears
 * how many of its bytes were read, often. Every outcome, refusals and
 * failures included, is a result record; nothing is thrown for a file's
 * problems.
 */
export async function convertFile(
  engine: Engine,
  deflaters: BlockDeflaters,
  file: File,
  destination: CopyDestination,
  progress: (read: number) => void = () => undefined,
): Promise<ConversionReply> {
  const named = engine.outputName(file.name);
  if ('result' in named) return { result: named.result };
  const outputName = named.name;

  const folder = destination.kind === 'folder' ? destination.folder : null;
  const shownPath = folder ? `${folder.shownFolder}/${outputName}` : outputName;
  const exists = folder ? await entryExists(folder.directory, outputName) : false;
  engine.begin(shownPath, exists);

  const newCopy = () =>
    new CopyCollector(
      deflaters,
      engine.copyHeader(),
      (crc, textSize) => engine.blockDeflated(crc, textSize),
      (buffer) => engine.reuse(buffer),
    );
  let copy = newCopy();
  const take = (block: CopyBlock): Promise<void> => copy.add(block);

  try {
    let outcome = await runPass(engine, file, true, take, progress);
    if (outcome === Step.ReadAgain) {
      // More text came before the version than the engine holds back: the
      // copy is made from a second reading.
      copy.discard();
      if (!engine.secondPass()) return { result: engine.text() };
      copy = newCopy();
      outcome = await runPass(engine, file, false, take, progress);
    }
    if (outcome === Step.CopyWritten) return await publish(engine, copy, outputName, file.name, folder);
    copy.discard();
    if (typeof outcome === 'object') return { result: outcome.result };
    return { result: engine.text() };
  } catch (error) {
    copy.discard();
    throw error;
  }
}

async function publish(
  engine: Engine,
  copy: CopyCollector,
  outputName: string,
  inputName: string,
  folder: FolderTarget | null,
): Promise<ConversionReply> {
  let blob: Blob;
  try {
    blob = await copy.finish(() => engine.copyTrailer());
  } catch (error) {
    // A compressor that cannot run at all is the converter's failure, not this copy's.
    if (error instanceof CompressorUnavailable) throw error;
    // A block that failed its check: the tool's own fault, and no copy.
    if (error instanceof CopyCheckError) return { result: engine.published(PublishOutcome.CheckFailed, '') };
    const outcome = error instanceof CopyWriteError ? PublishOutcome.WriteFailed : PublishOutcome.FinalizeFailed;
    return { result: engine.published(outcome, errorText(error)) };
  }
  const published = folder ? await publishBeside(folder, outputName, blob) : { downloadInstead: true as const };
  if ('downloadInstead' in published) {
    const name = copyName(outputName, inputName, 1, MAX_DOWNLOAD_NAME_BYTES);
    return { result: engine.published(PublishOutcome.Downloaded, name), download: { blob, name, outputName } };
  }
  return { result: engine.published(published.outcome, published.detail) };
}
