import type { UiTextKey } from './generated/uiTextKeys';

/** The page texts sent by `get_ui_messages`, one entry per catalogue key. */
export type UiTexts = Record<UiTextKey, string>;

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
