// The browser edition's window shell: the same bridge the page has on the
// desktop (`window.appShell`), built from the browser's own means. Commands
// are answered here and by the conversion worker; drops and the open-file
// dialog hand over File objects, which the page then names by path text
// (fileRegistry.ts), and a dropped folder is looked through when the page
// asks (folderWalk.ts), each of its files named with its folder; there is no file manager to reveal files in, so the
// bridge offers no reveal: copies that are not written beside their input
// wait on the copy shelf (copyShelf.ts) for the notification's button that
// saves them. A converter that cannot load or stops answering ends its file
// with the catalogue's text; the developer's description goes to the console.
import {
  commandArgument,
  DroppedFolderBounds,
  PageCommand,
  PageEvent,
  ResultStatus,
  type FileProgress,
  type FolderListing,
} from '../generated/pageContract';
import type { UiTexts } from '../texts';
import type { AppShellBridge, DragDropEvent, NoticeAction, OpenFileDialogOptions, Unlisten } from '../shell';
import { ConversionStopped, type ConversionClient } from './conversionClient';
import { CopyShelf } from './copyShelf';
import { listenForDrops } from './dragDrop';
import type { EventBus } from './events';
import { FileRegistry, isDroppedFolder, relativeFolder, type Arrival, type PickedFile } from './fileRegistry';
import { walkDroppedFolder } from './folderWalk';
import { safeFolder } from './worker/downloadName';
import type { FolderAccess } from './folderAccess';
import type { WebTexts } from './webTexts';
import type { ConversionReply, CopyDestination } from './worker/conversionProtocol';

export interface BrowserShellParts {
  texts: UiTexts;
  webTexts: WebTexts;
  events: EventBus;
  conversions: ConversionClient;
  folders: FolderAccess;
  /** Lets the user choose files; null when the dialog was closed without a choice. */
  pickFiles(options: OpenFileDialogOptions): Promise<PickedFile[] | null>;
  /** Offers a copy as a download; called only from the user's press. */
  download(blob: Blob, name: string): void;
  /** Where file drags are heard (the window). */
  dropTarget: EventTarget;
  /** Sets who takes the files the system opens with the installed app (launches.ts). */
  launches?: (listener: ((files: PickedFile[]) => void) | null) => void;
}

const PROCESS_COMMAND = PageCommand.ProcessVtprojFile;
const FOLDER_COMMAND = PageCommand.FindFolderProjects;

/** The rejection of a call whose argument is wrong, in the desktop's words. */
function argumentError(command: typeof PROCESS_COMMAND | typeof FOLDER_COMMAND, detail: string): Error {
  return new Error(`invalid args \`${commandArgument[command]}\` for command \`${command}\`: ${detail}`);
}

/** A command's one string argument, checked as the desktop checks it. */
function stringArgument(command: typeof PROCESS_COMMAND | typeof FOLDER_COMMAND, args: object | undefined): string {
  const name = commandArgument[command];
  if (typeof args !== 'object' || args === null) throw argumentError(command, 'the arguments must be an object');
  if (!(name in args)) throw argumentError(command, `command ${command} missing required key ${name}`);
  const value = (args as Record<string, unknown>)[name];
  if (typeof value !== 'string') throw argumentError(command, `invalid type: ${typeof value}, expected a string`);
  return value;
}

/** The browser shell, with what the page around it needs to know. */
export interface BrowserShell extends AppShellBridge {
  /** Whether leaving now would lose work: a conversion or the preparing of its copies under way, or a copy never saved. */
  busy(): boolean;
}

export function createBrowserShell(parts: BrowserShellParts): BrowserShell {
  const registry = new FileRegistry();
  const shelf = new CopyShelf(parts.webTexts, parts.download);
  let working = 0;
  /** Stop presses so far: a file still on its way to the worker when one comes is not converted either. */
  let stops = 0;

  async function whileWorking<T>(work: () => Promise<T>): Promise<T> {
    working += 1;
    try {
      return await work();
    } finally {
      working -= 1;
    }
  }

  /** Converts `file`, telling the page how far it has read under `filePath`; null when the converter failed. */
  async function convert(filePath: string, file: File | null, destination: CopyDestination): Promise<ConversionReply | null> {
    const size = file ? file.size : null;
    const read = (bytes: number) =>
      parts.events.emit(PageEvent.ConversionProgress, { path: filePath, read: bytes, size, waiting_for_writer: false } satisfies FileProgress);
    try {
      return await parts.conversions.convert(file, destination, read);
    } catch (error) {
      // Stopped: the page's call rejects, as the desktop's does.
      if (error instanceof ConversionStopped) throw error;
      console.error('The converter failed:', error);
      return null;
    }
  }

  /** Registers files (and folders) that arrived together, after asking for the files' folder where that helps. */
  async function arrived(arrivals: Arrival[]): Promise<string[]> {
    const files = arrivals.filter((arrival): arrival is PickedFile => !isDroppedFolder(arrival));
    await parts.folders.prepare(files.map((entry) => entry.handle));
    return registry.add(arrivals);
  }

  /** What a dropped folder holds, its files registered with their folder so that "Download All" keeps it. */
  async function findFolderProjects(args: object | undefined): Promise<FolderListing> {
    const folder = registry.takeFolder(stringArgument(FOLDER_COMMAND, args));
    if (!folder) return { folder: false };
    const walked = await walkDroppedFolder(folder);
    const entries = walked.entries.map((entry) =>
      entry.kind === 'file'
        ? { path: registry.add([{ file: entry.file, relativePath: entry.relativePath }])[0] }
        : { path: entry.relativePath, failure: entry.error },
    );
    return { folder: true, entries, bounded: walked.bounded && DroppedFolderBounds };
  }

  async function destinationFor(entry: PickedFile): Promise<CopyDestination> {
    const folder = await parts.folders.locate(entry.handle);
    return folder ? { kind: 'folder', folder } : { kind: 'download' };
  }

  async function processFile(args: object | undefined): Promise<unknown> {
    const filePath = stringArgument(PROCESS_COMMAND, args);

    const entry = registry.get(filePath);
    const stopsBefore = stops;
    let reply: ConversionReply | null;
    try {
      const destination: CopyDestination = entry ? await destinationFor(entry) : { kind: 'download' };
      if (stops !== stopsBefore) throw new ConversionStopped();
      reply = await convert(filePath, entry?.file ?? null, destination);
    } finally {
      registry.release(filePath);
    }
    if (!reply) return { status: ResultStatus.Error, message: parts.webTexts.converter_unavailable };
    const result = JSON.parse(reply.result) as { output_path?: string };
    if (reply.download && entry) {
      result.output_path = shelf.put({
        ...reply.download,
        inputName: entry.file.name,
        folder: safeFolder(relativeFolder(entry)),
      });
    }
    return result;
  }

  return {
    busy: () => working > 0 || shelf.holdsUnsaved,
    pageNote: parts.webTexts.device_note,

    copiesAction(paths: string[]): Promise<NoticeAction | null> {
      return whileWorking(() => shelf.action(paths));
    },

    async invoke(command: string, args?: object): Promise<unknown> {
      // The page describes itself in the browser's own words: copies are downloads here.
      if (command === PageCommand.GetUiMessages) return { ...parts.texts, app_description: parts.webTexts.app_description };
      if (command === PROCESS_COMMAND) return whileWorking(() => processFile(args));
      if (command === FOLDER_COMMAND) return whileWorking(() => findFolderProjects(args));
      if (command === PageCommand.StopConversions) {
        stops += 1;
        parts.conversions.stop();
        return null;
      }
      // The page's own leave guard asks before a running batch is left.
      if (command === PageCommand.BatchStarted || command === PageCommand.BatchEnded) return null;
      throw new Error(`command ${command} not found`);
    },

    async listen(event: string, handler: (payload: unknown) => void): Promise<Unlisten> {
      return parts.events.listen(event, handler);
    },

    async onDragDrop(handler: (event: DragDropEvent) => void): Promise<Unlisten> {
      const stopDrops = listenForDrops(parts.dropTarget, handler, arrived);
      // Files opened with the installed app arrive as a drop of them does.
      parts.launches?.((files) => void arrived(files).then((paths) => handler({ type: 'drop', paths })));
      return () => {
        stopDrops();
        parts.launches?.(null);
      };
    },

    async openFileDialog(options: OpenFileDialogOptions): Promise<string[] | null> {
      const picked = await parts.pickFiles(options);
      if (!picked || picked.length === 0) return null;
      return arrived(picked);
    },
  };
}
