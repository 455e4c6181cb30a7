/** The page texts sent by `get_ui_messages`, one entry per catalogue key. */
export interface UiTexts {
  app_title: string;
  app_description: string;
  app_instructions: string;
  file_dialog_filter_name: string;
  button_select_files: string;
  button_reveal: string;
  status_drop_files_here: string;
  status_processing: string;
  status_drop_vtproj_here: string;
  status_or_click_below: string;
  status_file_progress: string;
  toast_only_vtproj_files: string;
  toast_processing_with_ignored: string;
  toast_fixed_count: string;
  toast_did_not_need_fixing_count: string;
  toast_error_count_singular: string;
  toast_error_count_plural: string;
  toast_files_processed_with_details: string;
  toast_files_processed: string;
}

/** A placeholder name and the value that fills it. */
export type TemplateValue = readonly [name: string, value: string | number];

/**
 * Fills named placeholders such as `{count}`, one value at a time in the order
 * given. Only the first occurrence of each name is replaced, in the text as it
 * stands after the earlier replacements; everything else stays as typed.
 */
export function fillTemplate(template: string, values: readonly TemplateValue[]): string {
  let text = template;
  for (const [name, value] of values) {
    const placeholder = `{${name}}`;
    const at = text.indexOf(placeholder);
    if (at >= 0) {
      // Splice rather than String.replace, whose pattern syntax ("$&", "$1")
      // would rewrite values that happen to contain a dollar sign.
      text = text.slice(0, at) + String(value) + text.slice(at + placeholder.length);
    }
  }
  return text;
}
