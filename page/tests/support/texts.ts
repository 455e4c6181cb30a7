import { uiTextKeys } from '../../src/generated/uiTextKeys';
import type { UiTexts } from '../../src/texts';

/** Wording that makes every filled value easy to see. */
const wording: Partial<UiTexts> = {
  app_title: 'Test Title',
  app_description: 'Test description.',
  app_instructions: 'Test instructions.',
  file_dialog_filter_name: 'Projects',
  button_select_files: 'Pick files',
  button_reveal: 'Reveal',
  status_drop_files_here: 'Drop now',
  status_processing: 'Working',
  status_drop_vtproj_here: 'Drop projects here',
  status_or_click_below: 'or pick below',
  status_file_progress: '{current} of {total}',
  toast_only_vtproj_files: 'Projects only',
  toast_processing_with_ignored: 'kept {count}, ignored {ignored}',
  toast_fixed_count: '{count} fixed',
  toast_did_not_need_fixing_count: '{count} unchanged',
  toast_error_count_singular: '{count} error',
  toast_error_count_plural: '{count} errors',
  toast_files_processed_with_details: '{total} files: {details}',
  toast_files_processed: '{total} files, nothing to report',
  toast_files_queued: 'queued {count}',
  toast_converted_as: '{input} became {output}',
  toast_folder_without_projects: 'no projects in it',
  toast_folder_bounded: 'only part: {entries} entries, {depth} deep',
  failed_read_folder_entry: 'unreadable',
  status_current_file: 'file {current}/{total} {name}',
  status_bytes_of_size: '{read} of {size}, {percent}%',
  status_bytes_of_size_left: '{read} of {size}, {percent}%, {time} to go',
  status_bytes_read: '{read} so far',
  status_waiting_for_writer: 'waiting for a writer',
  button_stop: 'Halt',
  status_stopping: 'Halting',
  toast_stopped_count: '{count} halted',
  toast_file_stopped: 'was halted',
};

/** Page texts for tests: the wording above, and any other text reads as its own key. */
export const testTexts = Object.fromEntries(uiTextKeys.map((key) => [key, wording[key] ?? key])) as UiTexts;
