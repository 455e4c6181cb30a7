// The page's only door to the native program. The window shell injects
// `window.appShell` before the page's script runs (in the browser edition,
// src/browser/main.tsx installs its own); everything else in the page talks
// to the shell through the functions below, whose commands and events are
// named in the program's own list (generated/pageContract.ts).
import {
  commandArgument,
  PageCommand,
  type CommandArguments,
  type CommandReplies,
  type EventPayloads,
  type FolderListing,
  type PageEvent,
  type ResultRecord,
} from './generated/pageContract';
import type { UiTexts } from './texts';

export type Unlisten = () => void;

export interface DragDropEvent {
  type: 'enter' | 'over' | 'drop' | 'leave';
  paths?: string[];
  position?: { x: number; y: number };
}

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface OpenFileDialogOptions {
  filters?: FileFilter[];
  multiple?: boolean;
}

/** What the native shell provides on `window.appShell`. */
export interface AppShellBridge {
  invoke(command: string, args?: object): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<Unlisten>;
  onDragDrop(handler: (event: DragDropEvent) => void): Promise<Unlisten>;
  openFileDialog(options: OpenFileDialogOptions): Promise<string[] | string | null>;
  /** Absent where there is no file manager to show files in (the browser edition). */
  reveal?(paths: string[]): Promise<void>;
  /**
   * Where copies are handed to the user as downloads (the browser edition):
   * the notification button that saves the copies at these output paths, or
   * null when none of them is waiting to be saved.
   */
  copiesAction?(paths: string[]): Promise<NoticeAction | null>;
  /** A line the page shows once under its instructions: what this shell does with the user's files. */
  pageNote?: string;
}

/** A notification's button: its label, what a press does, and what to let go of once the notification has closed. */
export interface NoticeAction {
  label: string;
  run(): void;
  release?(): void;
  /** What the notification says once a press has saved its copies, and its button's label from then on. */
  saved?: { label: string; note: string };
  /**
   * Asked as the notification closes: what to say, beside an Undo button,
   * when closing it would let go of copies never saved; null when nothing is lost.
   */
  closing?(): { text: string; undoLabel: string } | null;
}

declare global {
  interface Window {
    appShell?: AppShellBridge;
  }
}

function bridge(): AppShellBridge {
  const found = window.appShell;
  if (!found) {
    throw new Error('The window shell bridge is not available');
  }
  return found;
}

/** Calls a native command; rejects with an Error carrying the command's rejection text. */
async function invoke<C extends PageCommand>(
  command: C,
  ...args: CommandArguments[C] extends undefined ? [] : [CommandArguments[C]]
): Promise<CommandReplies[C]> {
  const reply = args.length === 0 ? bridge().invoke(command) : bridge().invoke(command, args[0]);
  return (await reply) as CommandReplies[C];
}

/** The page's texts, from the catalogue the program loaded. */
export function uiTexts(): Promise<UiTexts> {
  return invoke(PageCommand.GetUiMessages);
}

/** Converts the project file at `path`; resolves with its result record (an error status for the file's problems). */
export function convertFile(path: string): Promise<ResultRecord> {
  return invoke(PageCommand.ProcessVtprojFile, { [commandArgument.process_vtproj_file]: path });
}

/**
 * The project files in the folder at `path`, found as the command line's -r
 * finds them (within bounds); `folder` is false when the path is not a folder.
 */
export function findFolderProjects(path: string): Promise<FolderListing> {
  return invoke(PageCommand.FindFolderProjects, { [commandArgument.find_folder_projects]: path });
}

/** Ends the running conversion at its next piece of text, its unfinished copy removed; its call then rejects. */
export function stopConversions(): Promise<null> {
  return invoke(PageCommand.StopConversions);
}

/** Tells the shell that a batch is under way (true) or that none is (false): quitting meanwhile asks first. */
export function tellBatchRunning(running: boolean): Promise<null> {
  return invoke(running ? PageCommand.BatchStarted : PageCommand.BatchEnded);
}

/** Listens for a native event; resolves with the function that ends the listening. */
export async function listen<E extends PageEvent>(event: E, handler: (payload: EventPayloads[E]) => void): Promise<Unlisten> {
  return bridge().listen(event, handler as (payload: unknown) => void);
}

/** Receives the window's file drag-and-drop events, reported natively with absolute paths. */
export async function onDragDrop(handler: (event: DragDropEvent) => void): Promise<Unlisten> {
  return bridge().onDragDrop(handler);
}

/** Opens the system's open-file dialog; null when the user cancels. */
export async function openFileDialog(options: OpenFileDialogOptions): Promise<string[] | string | null> {
  return bridge().openFileDialog(options);
}

/** Whether written files can be shown in a file manager; notifications offer that action only then. */
export function canReveal(): boolean {
  return typeof window.appShell?.reveal === 'function';
}

/** Shows the given items selected in the system's file manager. */
export async function reveal(paths: string[]): Promise<void> {
  const shell = bridge();
  if (!shell.reveal) throw new Error('Showing files in a folder is not available here');
  return shell.reveal(paths);
}

/** The button that saves the copies at the given output paths, where the shell hands copies over that way; null otherwise. */
export async function copiesAction(paths: string[]): Promise<NoticeAction | null> {
  const shell = bridge();
  return shell.copiesAction ? shell.copiesAction(paths) : null;
}

/** The shell's line about what it does with the user's files, if it has one. */
export function pageNote(): string | undefined {
  return window.appShell?.pageNote;
}
