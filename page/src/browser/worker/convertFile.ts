// Converts one File in the worker: the engine (WebAssembly) parses the gzip
// header, checks the text and rewrites it; the browser's DecompressionStream
// ("deflate-raw") inflates the body here and its CompressionStream deflates
// the copy in the deflate worker, streaming, so memory stays bounded whatever
// the file's size.
import { errorText } from '../../app/errorText';
import { Engine, FinishOutcome, HeaderStatus, PublishOutcome, TextEnd, Unreadable } from './engine';
import { CompressorUnavailable, CopyCollector, CopyWriteError, type DeflatePort } from './copyCollector';
import { downloadName } from '../downloadName';
import { entryExists, publishBeside, type FolderTarget } from './publishBeside';

/** Where a converted copy goes: beside the input in a granted folder, or a download. */
export type CopyDestination = { kind: 'folder'; folder: FolderTarget } | { kind: 'download' };

/** The worker's answer for one file. */
export interface ConversionReply {
  /** The result record as JSON text, exactly as the engine composed it. */
  result: string;
  /** A copy to offer as a download, when that is where it goes. */
  download?: { blob: Blob; name: string };
}

const HEADER_READ_SIZE = 64 * 1024;

/** Reads bytes [start, end) of the file; throws the browser's error when it cannot. */
async function readBytes(file: Blob, start: number, end: number): Promise<Uint8Array<ArrayBuffer>> {
  return new Uint8Array(await file.slice(start, end).arrayBuffer());
}


/**
 * The inflater's description of a fault, without the wrapper's "Failed to
 * execute 'write' on 'WritableStreamDefaultWriter': " that some browsers put
 * before it, and without a closing full stop (the message goes on with ". ").
 */
function inflaterDescription(fault: unknown): string {
  return errorText(fault)
    .replace(/^Failed to execute '\w+' on '\w+': /, '')
    .replace(/\.$/, '');
}

/** How reading the body through the inflater ended. */
type BodyEnd = { end: TextEnd.Complete } | { end: TextEnd.Failed; description: string } | { end: TextEnd.Truncated };

/**
 * Streams the deflate body [start, end) of the file through the browser's
 * inflater, handing each piece of text to `take` (which may wait, for the
 * copy's compressor). A fault that the inflater finds keeps the browser's
 * description; input that ends before the body does is "unexpected end of
 * file", as on the desktop.
 */
async function inflateBody(
  file: Blob,
  start: number,
  end: number,
  take: (text: Uint8Array<ArrayBuffer>) => Promise<void>,
): Promise<BodyEnd> {
  const inflater = new DecompressionStream('deflate-raw');
  const writer = inflater.writable.getWriter();
  const reader = inflater.readable.getReader();

  let readFault: unknown = null;
  let inflateFault: unknown = null;
  let allWritten = false;

  const pump = (async () => {
    const source = file.slice(start, end).stream().getReader();
    try {
      for (;;) {
        let chunk: ReadableStreamReadResult<Uint8Array<ArrayBuffer>>;
        try {
          chunk = await source.read();
        } catch (error) {
          readFault = error;
          await writer.abort(error).catch(() => undefined);
          return;
        }
        if (chunk.done) break;
        try {
          await writer.write(chunk.value);
        } catch (error) {
          inflateFault ??= error;
          return;
        }
      }
      allWritten = true;
      await writer.close();
    } catch {
      // Closing failed: the inflater wanted more input than the file has.
    } finally {
      source.cancel().catch(() => undefined);
    }
  })();

  let takeFault: unknown = null;
  let outputFault: unknown = null;
  const drain = (async () => {
    for (;;) {
      let piece: ReadableStreamReadResult<Uint8Array<ArrayBuffer>>;
      try {
        piece = await reader.read();
      } catch (error) {
        // The same fault reaches the pump's write or close, which says which it was.
        outputFault = error;
        return false;
      }
      if (piece.done) return true;
      try {
        await take(piece.value);
      } catch (error) {
        takeFault = error;
        await reader.cancel(error).catch(() => undefined);
        return false;
      }
    }
  })();

  const [, drained] = await Promise.all([pump, drain]);
  if (takeFault) throw takeFault;
  if (readFault) return { end: TextEnd.Failed, description: errorText(readFault) };
  if (drained) return { end: TextEnd.Complete };
  if (inflateFault) return { end: TextEnd.Failed, description: inflaterDescription(inflateFault) };
  // Every byte went in and the inflater still wanted more.
  if (allWritten) return { end: TextEnd.Truncated };
  return { end: TextEnd.Failed, description: inflaterDescription(outputFault) };
}

/**
 * One pass over the file: the header, then the body. Returns the engine's
 * outcome, or a result text when the file could not be read at all.
 */
async function runPass(
  engine: Engine,
  file: File,
  firstPass: boolean,
  take: (text: Uint8Array<ArrayBuffer>) => Promise<void>,
): Promise<FinishOutcome | { result: string }> {
  // The header: fed in reads until the parser has it (optional fields may
  // make it long).
  let offset = 0;
  for (;;) {
    let bytes: Uint8Array<ArrayBuffer>;
    try {
      bytes = await readBytes(file, offset, Math.min(file.size, offset + HEADER_READ_SIZE));
    } catch (error) {
      if (firstPass && offset === 0) {
        const gone = error instanceof DOMException && error.name === 'NotFoundError';
        return { result: engine.unreadable(gone ? Unreadable.Gone : Unreadable.CannotOpen, errorText(error)) };
      }
      return engine.finish(TextEnd.Failed, errorText(error));
    }
    if (bytes.length === 0) engine.headerEnd();
    else offset += engine.headerFeed(bytes);
    const status = engine.headerStatus();
    if (status === HeaderStatus.Failed) return engine.finish(TextEnd.HeaderFault);
    if (status === HeaderStatus.Done) break;
  }

  // The body, up to the eight bytes that end a complete member (its trailer).
  const trailerStart = Math.max(offset, file.size - 8);
  const body = await inflateBody(file, offset, trailerStart, take);
  if (body.end === TextEnd.Failed) return engine.finish(TextEnd.Failed, body.description);
  if (body.end === TextEnd.Truncated) return engine.finish(TextEnd.Truncated);
  let trailer: Uint8Array<ArrayBuffer>;
  try {
    trailer = await readBytes(file, trailerStart, file.size);
  } catch (error) {
    return engine.finish(TextEnd.Failed, errorText(error));
  }
  return engine.finish(TextEnd.Complete, trailer);
}

/**
 * Converts `file`, publishing the copy at `destination`. Every outcome,
 * refusals and failures included, is a result record; nothing is thrown for
 * a file's problems.
 */
export async function convertFile(
  engine: Engine,
  deflater: DeflatePort,
  file: File,
  destination: CopyDestination,
): Promise<ConversionReply> {
  const named = engine.outputName(file.name);
  if ('result' in named) return { result: named.result };
  const outputName = named.name;

  const folder = destination.kind === 'folder' ? destination.folder : null;
  const shownPath = folder ? `${folder.shownFolder}/${outputName}` : outputName;
  const exists = folder ? await entryExists(folder.directory, outputName) : false;
  engine.begin(shownPath, exists);

  const copy = new CopyCollector(deflater, engine.copyHeader());
  const take = async (text: Uint8Array<ArrayBuffer>): Promise<void> => {
    const rewritten = engine.feed(text);
    if (rewritten === null) {
      copy.discard();
      return;
    }
    if (rewritten.length > 0) await copy.write(rewritten);
  };

  try {
    let outcome = await runPass(engine, file, true, take);
    if (outcome === FinishOutcome.ReadAgain) {
      copy.discard();
      if (!engine.secondPass()) return { result: engine.text() };
      const again = new CopyCollector(deflater, engine.copyHeader());
      const takeAgain = async (text: Uint8Array<ArrayBuffer>): Promise<void> => {
        const rewritten = engine.feed(text);
        if (rewritten && rewritten.length > 0) await again.write(rewritten);
      };
      outcome = await runPass(engine, file, false, takeAgain);
      if (outcome === FinishOutcome.CopyWritten) return await publish(engine, again, outputName, folder);
      again.discard();
    }
    if (outcome === FinishOutcome.CopyWritten) return await publish(engine, copy, outputName, folder);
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
  folder: FolderTarget | null,
): Promise<ConversionReply> {
  let blob: Blob;
  try {
    blob = await copy.finish(engine.copyTrailer());
  } catch (error) {
    // A compressor that cannot run at all is the converter's failure, not this copy's.
    if (error instanceof CompressorUnavailable) throw error;
    const outcome = error instanceof CopyWriteError ? PublishOutcome.WriteFailed : PublishOutcome.FinalizeFailed;
    return { result: engine.published(outcome, errorText(error)) };
  }
  const published = folder ? await publishBeside(folder, outputName, blob) : { downloadInstead: true as const };
  if ('downloadInstead' in published) {
    const name = downloadName(outputName);
    return { result: engine.published(PublishOutcome.Downloaded, name), download: { blob, name } };
  }
  return { result: engine.published(published.outcome, published.detail) };
}
