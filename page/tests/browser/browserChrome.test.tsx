import { fireEvent, render, screen } from '@testing-library/preact';
import { describe, expect, it } from 'vitest';
import { BrowserChrome, FolderQuestion } from '../../src/browser/BrowserChrome';
import { EventBus } from '../../src/browser/events';

const webTexts = {
  fixed_download: 'downloaded as',
  folder_access_question: 'Save beside the originals?',
  folder_access_detail: 'Grant the folder once.',
  button_choose_folder: 'Choose Folder',
  button_download_instead: 'Download Instead',
  app_short_name: 'Downgrade',
  update_ready: 'A new version is ready.',
};

describe('browser additions to the page', () => {
  it('opens About from the page, where there is no menu bar', () => {
    const events = new EventBus();
    const heard: unknown[] = [];
    events.listen('menu-about', (payload) => heard.push(payload));
    render(<BrowserChrome texts={webTexts} events={events} question={new FolderQuestion()} />);
    fireEvent.click(screen.getByTestId('about-button'));
    expect(heard).toEqual([null]);
  });

  it.each([
    ['folder-choose', 'choose'],
    ['folder-download', 'download'],
  ])('asks the folder question and answers with the button pressed (%s)', async (button, answer) => {
    const question = new FolderQuestion();
    render(<BrowserChrome texts={webTexts} events={new EventBus()} question={question} />);
    const asked = question.ask();
    expect(await screen.findByText('Save beside the originals?')).toBeTruthy();
    fireEvent.click(screen.getByTestId(button));
    await expect(asked).resolves.toBe(answer);
    expect(screen.queryByTestId('folder-question')).toBeNull();
  });
});
