import { useRef, useState } from 'preact/hooks';
import { PageEvent, ResultStatus, type FileProgress } from '../generated/pageContract';
import {
  canReveal,
  convertFile,
  copiesAction,
  listen,
  reveal,
  stopConversions,
  tellBatchRunning,
  type NoticeAction,
} from '../shell';
import type { UiTexts } from '../texts';
import { toasts } from '../ui';
import { batchNotices, type BatchItem, type FileOutcome, type Notice } from './batch';
import { BatchQueue } from './batchQueue';
import { errorText } from '../common/errorText';
import { TimeLeft, type CurrentFile } from './fileProgress';
import { useSubscription } from './useSubscription';

/** Delay between a batch summary and the notifications of its failed files. */
const FAILURE_NOTICE_DELAY_MS = 100;

export interface BatchProgress {
  /** A batch is being converted. */
  processing: boolean;
  /** Calls of the running batch that have ended, successfully or not. */
  processedCount: number;
  /** Paths in the running batch. */
  totalCount: number;
  /** The file being converted, and how far it has come. */
  current: CurrentFile | null;
  /** Stop was pressed: the running file is ending and no other starts. */
  stopping: boolean;
}

export interface BatchConversion extends BatchProgress {
  /** Converts the paths as one batch, after any batch already running or waiting; an outcome already known takes its place in it. */
  processFiles(paths: readonly BatchItem[]): Promise<void>;
  /** True while a batch runs or waits. */
  busy(): boolean;
  /** Stops the running batch and those waiting: no further file starts, and the running one ends unconverted. */
  stop(): void;
}

const idle: BatchProgress = { processing: false, processedCount: 0, totalCount: 0, current: null, stopping: false };

/** What the running batches share with the page: the progress shown, and whether Stop was pressed. */
interface BatchRun {
  setProgress(update: (progress: BatchProgress) => BatchProgress): void;
  /** Counts Stop presses; a batch that started before the last press is stopped. */
  stops: number;
  timeLeft: TimeLeft;
}

/**
 * Converts batches of project files through the conversion command, one file
 * at a time, keeps the running batch's progress (from the shell's progress
 * events) and posts its notifications. Stop ends the running file and every
 * file not reached; the summary counts them once.
 */
export function useBatchConversion(texts: UiTexts): BatchConversion {
  const [progress, setProgress] = useState<BatchProgress>(idle);
  const latestTexts = useRef(texts);
  latestTexts.current = texts;

  const run = useRef<BatchRun | null>(null);
  run.current ??= { setProgress, stops: 0, timeLeft: new TimeLeft() };
  const queue = useRef<BatchQueue<QueuedBatch> | null>(null);
  queue.current ??= new BatchQueue((batch) => convertBatch(batch, latestTexts.current, run.current!));

  useSubscription(
    (handler: (payload: FileProgress) => void) => listen(PageEvent.ConversionProgress, handler),
    (event) => {
      setProgress((shown) => {
        const current = shown.current;
        if (!current || current.path !== event.path || typeof event.read !== 'number') return shown;
        const size = typeof event.size === 'number' ? event.size : null;
        const secondsLeft = run.current!.timeLeft.add(event.read, size, performance.now());
        const waitingForWriter = event.waiting_for_writer === true;
        return { ...shown, current: { ...current, read: event.read, size, secondsLeft, waitingForWriter } };
      });
    },
  );

  return {
    ...progress,
    processFiles: async (paths) => {
      const batches = queue.current!;
      if (!batches.busy) tellShell(true);
      try {
        await batches.enqueue({ paths, stops: run.current!.stops });
      } finally {
        if (!batches.busy) tellShell(false);
      }
    },
    busy: () => queue.current!.busy,
    stop: () => {
      if (!queue.current!.busy) return;
      run.current!.stops += 1;
      setProgress((shown) => ({ ...shown, stopping: true }));
      stopConversions().catch((error: unknown) => console.error('Failed to stop the conversion:', error));
    },
  };
}

function tellShell(running: boolean): void {
  tellBatchRunning(running).catch((error: unknown) => console.error('Failed to tell the batch state:', error));
}

/** A batch as it waits: its items, and the Stop presses counted when it arrived (a later press stops it too). */
interface QueuedBatch {
  paths: readonly BatchItem[];
  stops: number;
}

async function convertBatch({ paths, stops }: QueuedBatch, texts: UiTexts, run: BatchRun): Promise<void> {
  const stopped = () => run.stops !== stops;
  const total = paths.length;
  run.setProgress(() => ({ ...idle, processing: true, totalCount: total, stopping: stopped() }));

  const outcomes: FileOutcome[] = [];
  for (const filePath of paths) {
    if (stopped()) break;
    if (typeof filePath !== 'string') {
      outcomes.push(filePath);
      run.setProgress((shown) => ({ ...shown, processedCount: outcomes.length }));
      continue;
    }
    run.timeLeft = new TimeLeft();
    const current: CurrentFile = { path: filePath, position: outcomes.length + 1, read: null, size: null, secondsLeft: null };
    run.setProgress((shown) => ({ ...shown, current }));
    try {
      outcomes.push({ path: filePath, outcome: await convertFile(filePath) });
    } catch (error) {
      // A call ended by Stop is not a failure of the file: it was not converted.
      if (stopped()) break;
      console.error('Unexpected error processing file:', error);
      outcomes.push({ path: filePath, outcome: { status: ResultStatus.Error, message: errorText(error) } });
    }
    run.setProgress((shown) => ({ ...shown, processedCount: outcomes.length, current: null }));
  }

  const post = (notice: Notice) => postNotice(notice, texts);
  const notStarted = paths.slice(outcomes.length).map((item) => (typeof item === 'string' ? item : item.path));
  const { summary, failures } = batchNotices(outcomes, texts, notStarted);
  await post(summary);
  if (failures.length > 0) {
    setTimeout(() => failures.forEach((failure) => void post(failure)), FAILURE_NOTICE_DELAY_MS);
  }

  run.setProgress(() => idle);
}

/**
 * The button of a notice about written copies: showing them in the file
 * manager where there is one, else saving them where the shell hands copies
 * over as downloads (the browser edition), else none.
 */
async function noticeAction(notice: Notice, texts: UiTexts): Promise<NoticeAction | null> {
  const copies = notice.reveal;
  if (!copies) return null;
  if (canReveal()) {
    return {
      label: texts.button_reveal,
      run: () => {
        reveal(copies.paths).catch((error: unknown) => console.error(copies.failureLog, error));
      },
    };
  }
  try {
    return await copiesAction(copies.paths);
  } catch (error) {
    console.error('Failed to prepare the copies for saving:', error);
    return null;
  }
}

async function postNotice(notice: Notice, texts: UiTexts): Promise<void> {
  showNotice(notice, await noticeAction(notice, texts));
}

/** How long a closed notification's copies can be taken back with Undo. */
const UNDO_MS = 8000;

/**
 * Shows a notice with its button. A press that saves its copies says so and
 * relabels the button; closing it while it holds copies never saved offers
 * Undo for a few seconds, in its place, before the copies are let go.
 */
function showNotice(notice: Notice, action: NoticeAction | null, standsFor?: number): void {
  const onAction = (id: number) => {
    action!.run();
    if (action!.saved) toasts.update(id, { actionLabel: action!.saved.label, note: action!.saved.note });
  };
  const onClose = (id: number) => {
    const lost = action?.closing?.();
    if (!lost) {
      action?.release?.();
      return;
    }
    let undone = false;
    toasts.info(lost.text, {
      timeout: UNDO_MS,
      actionLapses: true,
      standsFor: id,
      actionLabel: lost.undoLabel,
      onAction: (undoId) => {
        undone = true;
        toasts.close(undoId);
        showNotice(notice, action, undoId);
      },
      onClose: () => {
        if (!undone) action?.release?.();
      },
    });
  };
  toasts.show(notice.variant, notice.text, {
    name: notice.name,
    timeout: notice.timeout,
    standsFor,
    ...(action && { actionLabel: action.label, onAction, onClose }),
  });
}
