import { useEffect, useId, useRef, useState } from 'preact/hooks';
import { PageEvent } from '../generated/pageContract';
import { findFolderProjects, listen, onDragDrop, openFileDialog, type DragDropEvent } from '../shell';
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
import { fileName, type Notice } from './batch';
import { expandDrop } from './dropExpansion';
import { bytesLine, fileLine, percentRead } from './fileProgress';
import { errorText } from '../common/errorText';
import { useBatchConversion } from './useBatchConversion';
import { useFocusFollowsView } from './useFocusFollowsView';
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
  const drops = useRef<Promise<void>>(Promise.resolve());
  const fileLineId = useId();
  const bytesLineId = useId();
  const zone = useRef<HTMLDivElement>(null);
  useFocusFollowsView(zone, dragging ? 'dragging' : processing ? (stopping ? 'stopping' : 'processing') : 'idle');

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

    // Drops are taken in the order they came, however long a folder takes to look through.
    // One that fails holds up none behind it.
    drops.current = drops.current
      .then(() => takeDrop(paths))
      .catch((error: unknown) => console.error('Unexpected error taking dropped files:', error));
  }

  /** Looks into the drop's folders, says what is left out, and converts the rest as one batch. */
  async function takeDrop(paths: readonly string[]): Promise<void> {
    const { items, ignored, folders, notices } = await expandDrop(paths, texts, findFolderProjects);
    notices.forEach(showFolderNotice);
    if (items.length === 0) {
      // A folder without projects has had its own notice.
      if (folders === 0) toasts.negative(texts.toast_only_vtproj_files, { timeout: 3000 });
      return;
    }
    if (ignored > 0) {
      toasts.info(
        fillTemplate(texts.toast_processing_with_ignored, [
          ['count', items.length],
          ['ignored', ignored],
        ]),
        { timeout: 3000 },
      );
    } else {
      announceWaiting(items.length);
    }
    void processFiles(items);
  }

  function showFolderNotice(notice: Notice): void {
    toasts.show(notice.variant, notice.text, { name: notice.name, timeout: notice.timeout });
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

  const hearsDrops = useSubscription(onDragDrop, handleDragDrop);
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
    <View
      padding="size-300"
      // "hears-drops": drops reach the box from here on (tests wait for it).
      className={['drop-zone', dragging && 'drop-zone--dragging', hearsDrops && 'drop-zone--hears-drops']
        .filter(Boolean)
        .join(' ')}
      testId="drop-zone"
      elementRef={zone}
      tabIndex={-1}
    >
      <Flex direction="column" gap="size-300" alignItems="center">
        {view}
      </Flex>
    </View>
  );
}
