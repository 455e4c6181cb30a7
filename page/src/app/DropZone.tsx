import { useEffect, useId, useState } from 'preact/hooks';
import { PageEvent } from '../generated/pageContract';
import { listen, onDragDrop, openFileDialog, type DragDropEvent } from '../shell';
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
import { fileName, selectProjectPaths } from './batch';
import { bytesLine, fileLine, percentRead } from './fileProgress';
import { errorText } from '../common/errorText';
import { useBatchConversion } from './useBatchConversion';
import { useSubscription } from './useSubscription';
import './DropZone.css';

/**
 * The working area: takes project files dropped on the window or picked in the
 * file dialog and hands them to the batch conversion, whose progress it shows.
 */
export function DropZone({ texts }: { texts: UiTexts }) {
  const [dragging, setDragging] = useState(false);
  const { processing, processedCount, totalCount, current, stopping, processFiles, busy, stop } =
    useBatchConversion(texts);
  const headingId = useId();
  const progressLineId = useId();
  const fileLineId = useId();
  const bytesLineId = useId();

  // Escape is Stop's key while a batch runs, unless something on top took it
  // (a dialog, a notification being closed).
  useEffect(() => {
    if (!processing) return undefined;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.defaultPrevented) return;
      event.preventDefault();
      stop();
    };
    window.addEventListener('keydown', onKeyDown);
    return () => window.removeEventListener('keydown', onKeyDown);
  }, [processing]);

  /** Tells the user that files arriving during a batch were taken and will follow it. */
  function announceWaiting(count: number): void {
    if (!busy() || count === 0) return;
    toasts.info(fillTemplate(texts.toast_files_queued, [['count', count]]), { timeout: 3000 });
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
  useSubscription((handler: (payload: null) => void) => listen(PageEvent.MenuOpen, handler), () => {
    void selectFiles();
  });

  let view;
  if (dragging) {
    view = (
      <IllustratedMessage>
        <UploadIllustration />
        <Heading level={2} testId="drop-zone-heading">
          {texts.status_drop_files_here}
        </Heading>
      </IllustratedMessage>
    );
  } else if (processing) {
    const percent = current ? percentRead(current) : null;
    const showLine = totalCount > 1;
    const bytes = current ? bytesLine(current, texts) : null;
    const labelledBy = [headingId, current && fileLineId, bytes && bytesLineId, showLine && progressLineId];
    // The ring fills by the current file's bytes, turning until the first
    // count (and for a file of unknown size). It is named by the texts
    // beside it, so a screen reader hears what is being done and how far
    // it is, in the catalogue's words.
    view = (
      <IllustratedMessage>
        <ProgressCircle
          labelledBy={labelledBy.filter(Boolean).join(' ')}
          value={percent ?? 0}
          indeterminate={percent === null}
          testId="progress-circle"
        />
        <Heading level={2} id={headingId} testId="drop-zone-heading">
          {stopping ? texts.status_stopping : texts.status_processing}
        </Heading>
        {current && (
          <Content className="drop-zone__file-line" id={fileLineId} testId="progress-file">
            {fileLine(current, fileName(current.path), totalCount, texts)}
          </Content>
        )}
        {bytes && (
          <Content className="drop-zone__progress-line" id={bytesLineId} testId="progress-bytes">
            {bytes}
          </Content>
        )}
        {showLine && (
          <Content className="drop-zone__progress-line" id={progressLineId} testId="progress-line">
            {fillTemplate(texts.status_file_progress, [
              ['current', processedCount],
              ['total', totalCount],
            ])}
          </Content>
        )}
        {!stopping && (
          <Button variant="secondary" marginTop="size-300" onPress={stop} testId="stop-button">
            {texts.button_stop}
          </Button>
        )}
      </IllustratedMessage>
    );
  } else {
    view = (
      <>
        <IllustratedMessage>
          <UploadIllustration />
          <Heading level={2} testId="drop-zone-heading">
            {texts.status_drop_vtproj_here}
          </Heading>
          <Content testId="drop-zone-hint">{texts.status_or_click_below}</Content>
        </IllustratedMessage>
        <Button variant="accent" marginTop="size-300" onPress={() => void selectFiles()} testId="select-files">
          {texts.button_select_files}
        </Button>
      </>
    );
  }

  return (
    <View padding="size-300" className={dragging ? 'drop-zone drop-zone--dragging' : 'drop-zone'} testId="drop-zone">
      <Flex direction="column" gap="size-300" alignItems="center">
        {view}
      </Flex>
    </View>
  );
}
