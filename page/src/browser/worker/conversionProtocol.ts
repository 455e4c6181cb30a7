// What the page and the conversion worker (convert.worker.ts) say to each
// other; conversionClient.ts is the page's side.
import type { DeflateAnswer, DeflateRequest } from './deflateProtocol';
import type { FolderTarget } from './publishBeside';
import type { WorkerStart } from './workerStart';

/** Where a converted copy goes: beside the input in a granted folder, or a download. */
export type CopyDestination = { kind: 'folder'; folder: FolderTarget } | { kind: 'download' };

/** What the page asks of the worker for one file; no file stands for one that is gone. */
export interface ConversionRequest {
  id: number;
  file: File | null;
  destination: CopyDestination;
  /** How many deflate workers the page runs for the copy. */
  deflateWorkers: number;
}

/** What the page sends the worker: a file's request, or a deflated block. */
export type PageMessage = ConversionRequest | { deflated: DeflateAnswer };

/** The worker's answer for one file. */
export interface ConversionReply {
  /** The result record as JSON text, exactly as the engine composed it. */
  result: string;
  /** A copy to offer as a download, when that is where it goes: under `name`, which `outputName` was made safe into. */
  download?: { blob: Blob; name: string; outputName: string };
}

/**
 * Why the worker could not convert a file: its engine could not be loaded,
 * it failed during the conversion, or the copy's compressor could not run
 * (the details are in the worker's console, never shown).
 */
export type WorkerFailure = 'engine-unavailable' | 'engine-failed' | 'compressor-unavailable';

export type WorkerAnswer =
  | { id: number; reply: ConversionReply }
  | { id: number; failure: WorkerFailure }
  /** The file is being worked on: this many of its bytes were read (sent now and then). */
  | { id: number; read: number }
  /** A block of a copy to deflate. */
  | { deflate: DeflateRequest }
  | WorkerStart;
