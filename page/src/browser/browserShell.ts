// The browser edition's window shell: the same bridge the page has on the
// desktop (`window.appShell`), built from the browser's own means. Commands
// are answered here and by the conversion worker; drops and the open-file
// dialog hand over File objects, which the page then names by path text
// (fileRegistry.ts); there is no file manager to reveal files in, so the
// bridge offers no reveal and notifications carry no such action.
import type { UiTexts } from '../texts';
import type { AppShellBridge, DragDropEvent, OpenFileDialogOptions, Unlisten } from '../shell';
import type { ConversionClient } from './conversionClient';
import { listenForDrops } from './dragDrop';
import type { EventBus } from './events';
import { FileRegistry, type PickedFile } from './fileRegistry';
import type { FolderAccess } from './folderAccess';
import type { CopyDestination } from './worker/convertFile';

export interface BrowserShellParts {
  texts: UiTexts;
  events: EventBus;
  conversions: ConversionClient;
  folders: FolderAccess;
  /** Lets the user choose files; null when the dialog was closed without a choice. */
  pickFiles(options: OpenFileDialogOptions): Promise<PickedFile[] | null>;
  /** Offers a copy as a download. */
  download(blob: Blob, name: string): void;
  /** Where file drags are heard (the window). */
  dropTarget: EventTarget;
}

const PROCESS_COMMAND = 'process_vtproj_file';

function argumentError(detail: string): Error {
  return new Error(`invalid args \`filePath\` for command \`${PROCESS_COMMAND}\`: ${detail}`);
}

export function createBrowserShell(parts: BrowserShellParts): AppShellBridge {
  const registry = new FileRegistry();

  /** Registers files that arrived together, after asking for their folder where that helps. */
  async function arrived(files: PickedFile[]): Promise<string[]> {
    await parts.folders.prepare(files.map((entry) => entry.handle));
    return registry.add(files);
  }

  async function destinationFor(entry: PickedFile): Promise<CopyDestination> {
    const folder = await parts.folders.locate(entry.handle);
    return folder ? { kind: 'folder', folder } : { kind: 'download' };
  }

  async function processFile(args: object | undefined): Promise<unknown> {
    if (typeof args !== 'object' || args === null) throw argumentError('the arguments must be an object');
    if (!('filePath' in args)) throw argumentError(`command ${PROCESS_COMMAND} missing required key filePath`);
    const filePath = (args as { filePath: unknown }).filePath;
    if (typeof filePath !== 'string') throw argumentError(`invalid type: ${typeof filePath}, expected a string`);

    const entry = registry.get(filePath);
    const destination: CopyDestination = entry ? await destinationFor(entry) : { kind: 'download' };
    const reply = await parts.conversions.convert(entry?.file ?? null, destination);
    registry.release(filePath);
    if (reply.download) parts.download(reply.download.blob, reply.download.name);
    return JSON.parse(reply.result) as unknown;
  }

  return {
    async invoke(command: string, args?: object): Promise<unknown> {
      if (command === 'get_ui_messages') return { ...parts.texts };
      if (command === PROCESS_COMMAND) return processFile(args);
      throw new Error(`command ${command} not found`);
    },

    async listen(event: string, handler: (payload: unknown) => void): Promise<Unlisten> {
      return parts.events.listen(event, handler);
    },

    async onDragDrop(handler: (event: DragDropEvent) => void): Promise<Unlisten> {
      return listenForDrops(parts.dropTarget, handler, arrived);
    },

    async openFileDialog(options: OpenFileDialogOptions): Promise<string[] | null> {
      const picked = await parts.pickFiles(options);
      if (!picked || picked.length === 0) return null;
      return arrived(picked);
    },
  };
}
