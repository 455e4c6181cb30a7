import { useRef, useState } from 'preact/hooks';
import { ResultStatus } from '../generated/pageContract';
import { canReveal, convertFile, copiesAction, reveal, type NoticeAction } from '../shell';
import type { UiTexts } from '../texts';
import { toasts } from '../ui';
import { batchNotices, type BatchItem, type FileOutcome, type Notice } from './batch';
import { BatchQueue } from './batchQueue';
import { errorText } from '../common/errorText';

/** Delay between a batch summary and the notifications of its failed files. */
const FAILURE_NOTICE_DELAY_MS = 100;

export interface BatchProgress {
  /** A batch is being converted. */
  processing: boolean;
  /** Calls of the running batch that have ended, successfully or not. */
  processedCount: number;
  /** Paths in the running batch. */
  totalCount: number;
}

export interface BatchConversion extends BatchProgress {
  /** Converts the paths as one batch, after any batch already running or waiting; an outcome already known takes its place in it. */
  processFiles(paths: readonly BatchItem[]): Promise<void>;
  /** True while a batch runs or waits. */
  busy(): boolean;
}

const idle: BatchProgress = { processing: false, processedCount: 0, totalCount: 0 };

/**
 * Converts batches of project files through the conversion command, one file
 * at a time, keeps the running batch's progress and posts its notifications.
 */
export function useBatchConversion(texts: UiTexts): BatchConversion {
  const [progress, setProgress] = useState<BatchProgress>(idle);
  const latestTexts = useRef(texts);
  latestTexts.current = texts;

  const queue = useRef<BatchQueue<BatchItem> | null>(null);
  queue.current ??= new BatchQueue((paths) => convertBatch(paths, latestTexts.current, setProgress));

  return {
    ...progress,
    processFiles: (paths) => queue.current!.enqueue(paths),
    busy: () => queue.current!.busy,
  };
}

async function convertBatch(
  paths: readonly BatchItem[],
  texts: UiTexts,
  setProgress: (progress: BatchProgress) => void,
): Promise<void> {
  setProgress({ processing: true, processedCount: 0, totalCount: paths.length });

  const outcomes: FileOutcome[] = [];
  for (const filePath of paths) {
    if (typeof filePath !== 'string') {
      outcomes.push(filePath);
      setProgress({ processing: true, processedCount: outcomes.length, totalCount: paths.length });
      continue;
    }
    try {
      outcomes.push({ path: filePath, outcome: await convertFile(filePath) });
    } catch (error) {
      console.error('Unexpected error processing file:', error);
      outcomes.push({ path: filePath, outcome: { status: ResultStatus.Error, message: errorText(error) } });
    }
    setProgress({ processing: true, processedCount: outcomes.length, totalCount: paths.length });
  }

  const post = (notice: Notice) => postNotice(notice, texts);
  const { summary, failures } = batchNotices(outcomes, texts);
  await post(summary);
  if (failures.length > 0) {
    setTimeout(() => failures.forEach((failure) => void post(failure)), FAILURE_NOTICE_DELAY_MS);
  }

  setProgress(idle);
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
