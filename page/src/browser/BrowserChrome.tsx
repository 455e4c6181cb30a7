// What the browser edition adds around the page: an About button where the
// desktop has its application menu, the question whether to grant the
// inputs' folder (folderAccess.ts), and the notice that a newer version of
// the page was fetched (appUpdates.ts).
import { useEffect, useState } from 'preact/hooks';
import { Button, ButtonGroup, Content, Dialog, DialogContainer, Provider } from '../ui';
import { PageEvent } from '../generated/pageContract';
import type { EventBus } from './events';
import type { FolderAnswer } from './folderAccess';
import type { WebTexts } from './webTexts';

/** The event that a newer version of the page waits for the next visit. */
export const UPDATE_READY_EVENT = 'web-update-ready';

/** The folder question as the shell asks it and this component shows it. */
export class FolderQuestion {
  private answer: ((answer: FolderAnswer) => void) | null = null;
  private readonly watchers = new Set<(open: boolean) => void>();

  /** Shows the question; resolves with the user's answer. */
  ask(): Promise<FolderAnswer> {
    return new Promise((resolve) => {
      this.answer = resolve;
      this.watchers.forEach((watch) => watch(true));
    });
  }

  reply(answer: FolderAnswer): void {
    const resolve = this.answer;
    this.answer = null;
    this.watchers.forEach((watch) => watch(false));
    resolve?.(answer);
  }

  watch(watcher: (open: boolean) => void): () => void {
    this.watchers.add(watcher);
    return () => this.watchers.delete(watcher);
  }
}

interface BrowserChromeProps {
  texts: WebTexts;
  events: EventBus;
  question: FolderQuestion;
}

export function BrowserChrome({ texts, events, question }: BrowserChromeProps) {
  const [asking, setAsking] = useState(false);
  const [updateReady, setUpdateReady] = useState(false);
  useEffect(() => question.watch(setAsking), [question]);
  useEffect(() => events.listen(UPDATE_READY_EVENT, () => setUpdateReady(true)), [events]);

  return (
    <Provider colorScheme="light">
      <button type="button" class="web-about-button" data-testid="about-button" onClick={() => events.emit(PageEvent.MenuAbout)}>
        About
      </button>
      {updateReady && (
        <div class="web-update-notice" role="status" data-testid="update-notice">
          <span>{texts.update_ready}</span>
          <button type="button" aria-label="Close" data-testid="update-notice-close" onClick={() => setUpdateReady(false)}>
            ×
          </button>
        </div>
      )}
      <DialogContainer onDismiss={() => question.reply('download')}>
        {asking && (
          <Dialog title={texts.folder_access_question} testId="folder-question">
            <Content>
              <p>{texts.folder_access_detail}</p>
            </Content>
            <ButtonGroup align="end">
              <Button variant="secondary" onPress={() => question.reply('download')} testId="folder-download">
                {texts.button_download_instead}
              </Button>
              <Button variant="accent" onPress={() => question.reply('choose')} testId="folder-choose">
                {texts.button_choose_folder}
              </Button>
            </ButtonGroup>
          </Dialog>
        )}
      </DialogContainer>
    </Provider>
  );
}
