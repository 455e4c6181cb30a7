import type { CSSProperties } from 'preact';
import { useRef, useState } from 'preact/hooks';
import { invoke, listen, onDragDrop, openFileDialog, reveal, type DragDropEvent } from '../shell';
import { fillTemplate, type UiTexts } from '../texts';
import {
  Button,
  Content,
  Flex,
  Heading,
  IllustratedMessage,
  ProgressCircle,
  UploadIllustration,
  View,
  toasts,
} from '../ui';
import { batchNotices, selectProjectPaths, type Notice, type Outcome } from './batch';
import { errorText } from './errorText';
import { useSubscription } from './useSubscription';

/** Delay between a batch summary and the notifications of its failed files. */
const FAILURE_NOTICE_DELAY_MS = 100;

function boxStyle(dragging: boolean): CSSProperties {
  return {
    backgroundColor: dragging ? '#e3f2fd' : '#fafafa',
    border: dragging ? '3px dashed #2196F3' : '3px dashed #d0d0d0',
    boxShadow: dragging ? '0 8px 24px rgba(33, 150, 243, 0.2)' : '0 2px 8px rgba(0, 0, 0, 0.08)',
    transform: dragging ? 'scale(1.02)' : 'scale(1)',
    transition: 'all 0.3s cubic-bezier(0.4, 0, 0.2, 1)',
    minWidth: '500px',
    minHeight: '300px',
    borderRadius: '16px',
    textAlign: 'center',
    display: 'flex',
    alignItems: 'center',
    justifyContent: 'center',
  };
}

/**
 * The working area: takes project files dropped on the window or picked in the
 * file dialog, converts them one after another and reports the outcome.
 */
export function DropZone({ texts }: { texts: UiTexts }) {
  const [processing, setProcessing] = useState(false);
  const [dragging, setDragging] = useState(false);
  const [processedCount, setProcessedCount] = useState(0);
  const [totalCount, setTotalCount] = useState(0);

  // Batches run strictly one after another: files that arrive while a batch
  // runs wait on this chain and form the next batch, so their progress never
  // mixes with the running one.
  const batchChain = useRef<Promise<void>>(Promise.resolve());
  const unfinishedBatches = useRef(0);

  function post(notice: Notice): void {
    const action = notice.reveal;
    toasts.show(notice.variant, notice.text, {
      timeout: notice.timeout,
      ...(action && {
        actionLabel: texts.button_reveal,
        onAction: () => {
          reveal(action.paths).catch((error: unknown) => console.error(action.failureLog, error));
        },
      }),
    });
  }

  async function convertBatch(paths: readonly string[]): Promise<void> {
    setProcessing(true);
    setTotalCount(paths.length);
    setProcessedCount(0);

    const outcomes: Outcome[] = [];
    for (const filePath of paths) {
      try {
        outcomes.push(await invoke<Outcome>('process_vtproj_file', { filePath }));
      } catch (error) {
        console.error('Unexpected error processing file:', error);
        outcomes.push({ status: 'error', message: errorText(error) });
      }
      setProcessedCount(outcomes.length);
    }

    const { summary, failures } = batchNotices(outcomes, texts);
    post(summary);
    if (failures.length > 0) {
      setTimeout(() => failures.forEach(post), FAILURE_NOTICE_DELAY_MS);
    }

    setProcessing(false);
    setTotalCount(0);
    setProcessedCount(0);
  }

  /** Converts the paths as one batch, after any batch already running or waiting. */
  function processFiles(paths: readonly string[]): Promise<void> {
    unfinishedBatches.current += 1;
    const run = batchChain.current
      .then(() => convertBatch(paths))
      .finally(() => {
        unfinishedBatches.current -= 1;
      });
    batchChain.current = run.catch(() => undefined);
    return run;
  }

  /** Tells the user that files arriving during a batch were taken and will follow it. */
  function announceWaiting(count: number): void {
    if (unfinishedBatches.current === 0 || count === 0) return;
    toasts.info(
      fillTemplate(texts.toast_processing_with_ignored, [
        ['count', count],
        ['ignored', 0],
      ]),
      { timeout: 3000 },
    );
  }

  function handleDragDrop(event: DragDropEvent): void {
    if (event.type === 'enter' || event.type === 'over') {
      setDragging(true);
      return;
    }
    if (event.type === 'leave') {
      setDragging(false);
      return;
    }
    if (event.type !== 'drop') return;

    setDragging(false);
    const paths = event.paths ?? [];
    if (paths.length === 0) return;
    console.log('Dropped file paths:', paths);

    const selected = selectProjectPaths(paths);
    if (selected.length === 0) {
      toasts.negative(texts.toast_only_vtproj_files, { timeout: 3000 });
      return;
    }
    if (selected.length < paths.length) {
      toasts.info(
        fillTemplate(texts.toast_processing_with_ignored, [
          ['count', selected.length],
          ['ignored', paths.length - selected.length],
        ]),
        { timeout: 3000 },
      );
    } else {
      announceWaiting(selected.length);
    }
    void processFiles(selected);
  }

  async function selectFiles(): Promise<void> {
    try {
      const picked = await openFileDialog({
        filters: [{ name: texts.file_dialog_filter_name, extensions: ['vtproj'] }],
        multiple: true,
      });
      if (!picked) return;
      const batch = Array.isArray(picked) ? picked : [picked];
      announceWaiting(batch.length);
      await processFiles(batch);
    } catch (error) {
      toasts.negative(errorText(error), { timeout: 5000 });
    }
  }

  useSubscription(onDragDrop, handleDragDrop);
  useSubscription((handler: (payload: unknown) => void) => listen('menu-open', handler), () => {
    void selectFiles();
  });

  let view;
  if (dragging) {
    view = (
      <IllustratedMessage>
        <UploadIllustration />
        <Heading testId="drop-zone-heading">{texts.status_drop_files_here}</Heading>
      </IllustratedMessage>
    );
  } else if (processing) {
    const percent = totalCount === 0 ? 0 : (processedCount / totalCount) * 100;
    view = (
      <IllustratedMessage>
        <ProgressCircle label="Loading…" value={percent} testId="progress-circle" />
        <Heading testId="drop-zone-heading">{texts.status_processing}</Heading>
        {totalCount > 1 && (
          <Content style={{ color: '#666', fontSize: '14px' }} testId="progress-line">
            {fillTemplate(texts.status_file_progress, [
              ['current', processedCount],
              ['total', totalCount],
            ])}
          </Content>
        )}
      </IllustratedMessage>
    );
  } else {
    view = (
      <>
        <IllustratedMessage>
          <UploadIllustration />
          <Heading testId="drop-zone-heading">{texts.status_drop_vtproj_here}</Heading>
          <Content testId="drop-zone-hint">{texts.status_or_click_below}</Content>
        </IllustratedMessage>
        <Button variant="accent" marginTop="size-300" onPress={() => void selectFiles()} testId="select-files">
          {texts.button_select_files}
        </Button>
      </>
    );
  }

  return (
    <View padding="size-300" style={boxStyle(dragging)} testId="drop-zone">
      <Flex direction="column" gap="size-300" alignItems="center">
        {view}
      </Flex>
    </View>
  );
}
