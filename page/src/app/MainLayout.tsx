import { useRef } from 'preact/hooks';
import { pageNote } from '../shell';
import type { UiTexts } from '../texts';
import { Content, Heading } from '../ui';
import { DropZone } from './DropZone';
import { useKeepWorkInView } from './useKeepWorkInView';
import './MainLayout.css';

/**
 * The page's main area: the tool's title and description above the drop zone,
 * centred as a group. Below its natural size it scrolls, keeping the drop
 * zone's controls in view as notifications take room.
 */
export function MainLayout({ texts }: { texts: UiTexts }) {
  const main = useRef<HTMLElement>(null);
  useKeepWorkInView(main);
  const note = pageNote();
  return (
    <main ref={main} class="main-layout" tabIndex={-1} data-testid="main-layout">
      <div class="main-layout__column">
        <div class="main-layout__intro">
          <Heading level={1} testId="app-title">
            {texts.app_title}
          </Heading>
          <Content className="main-layout__description">
            <p>{texts.app_description}</p>
            <p>{texts.app_instructions}</p>
            {note && (
              <p class="main-layout__note" data-testid="page-note">
                {note}
              </p>
            )}
          </Content>
        </div>
        <DropZone texts={texts} />
      </div>
    </main>
  );
}
