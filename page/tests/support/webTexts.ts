import type { WebTexts } from '../../src/browser/webTexts';

/** The browser edition's own texts, worded so each is easy to tell apart. */
export const webTestTexts: WebTexts = {
  fixed_download: 'downloaded as',
  folder_access_question: 'Save beside the originals?',
  folder_access_detail: 'Grant the folder once.',
  button_choose_folder: 'Choose Folder',
  button_download_instead: 'Download Instead',
  button_download: 'Download',
  button_download_all: 'Download All',
  download_all_name: 'copies.zip',
  app_description: 'Converts here, copies downloaded',
  converter_unavailable: 'The converter could not run',
  app_short_name: 'Downgrade',
  update_ready: 'A new version is ready.',
  button_download_again: 'Download again',
  download_saved: 'Handed to the browser',
  closed_unsaved_copy: 'Closed, copy not saved',
  closed_unsaved_copies: 'Closed, copies not saved',
  button_undo: 'Undo',
  device_note: 'Nothing leaves this device.',
};
