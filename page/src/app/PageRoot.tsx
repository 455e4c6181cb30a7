import { useEffect, useState } from 'preact/hooks';
import { PageEvent } from '../generated/pageContract';
import { listen, uiTexts } from '../shell';
import type { UiTexts } from '../texts';
import { DialogContainer, Provider, ToastArea } from '../ui';
import { AboutDialog } from './AboutDialog';
import { LoadingScreen } from './LoadingScreen';
import { MainLayout } from './MainLayout';
import { useFocusCycle } from './useFocusCycle';
import { useSubscription } from './useSubscription';

/** Fetches the page texts once, then shows the tool; the About dialog opens from the menu. */
export function PageRoot() {
  const [texts, setTexts] = useState<UiTexts | null>(null);
  const [aboutOpen, setAboutOpen] = useState(false);

  useEffect(() => {
    let shown = true;
    uiTexts().then(
      (reply) => {
        if (shown) setTexts(reply);
      },
      (error: unknown) => console.error('Failed to load UI messages:', error),
    );
    return () => {
      shown = false;
    };
  }, []);

  // Listening starts with the page, so an About chosen while loading opens
  // the dialog as soon as the texts are there.
  useSubscription((handler: (payload: null) => void) => listen(PageEvent.MenuAbout, handler), () =>
    setAboutOpen(true),
  );

  useFocusCycle();

  const closeAbout = () => setAboutOpen(false);

  return (
    <Provider colorScheme="light">
      {texts === null ? (
        <LoadingScreen />
      ) : (
        <div class="page-frame">
          <ToastArea />
          <MainLayout texts={texts} />
          <DialogContainer onDismiss={closeAbout}>
            {aboutOpen && <AboutDialog texts={texts} onClose={closeAbout} />}
          </DialogContainer>
        </div>
      )}
    </Provider>
  );
}
