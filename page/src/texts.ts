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

/**
 * Fills placeholders as `fillTemplate` does, for values that are text typed
 * by someone else (file names): a value is never searched for a later
 * placeholder, so a file named "{output}.vtproj" is shown as it is named.
 */
export function fillWithNames(template: string, values: readonly TemplateValue[]): string {
  // The text in pieces; inserted values are marked and skipped by later searches.
  const pieces: { text: string; inserted: boolean }[] = [{ text: template, inserted: false }];
  for (const [name, value] of values) {
    const placeholder = `{${name}}`;
    const index = pieces.findIndex((piece) => !piece.inserted && piece.text.includes(placeholder));
    if (index < 0) continue;
    const { text } = pieces[index];
    const at = text.indexOf(placeholder);
    pieces.splice(
      index,
      1,
      { text: text.slice(0, at), inserted: false },
      { text: String(value), inserted: true },
      { text: text.slice(at + placeholder.length), inserted: false },
    );
  }
  return pieces.map((piece) => piece.text).join('');
}
