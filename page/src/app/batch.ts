import { ResultStatus, type ResultRecord } from '../generated/pageContract';
import { fillTemplate, fillWithNames, type UiTexts } from '../texts';
import type { ToastVariant } from '../ui';

/** The result of converting one path. */
export type Outcome = ResultRecord;

/** One path of a batch and the outcome of its conversion. */
export interface FileOutcome {
  path: string;
  outcome: Outcome;
}

/** A notification to post, with an optional action that reveals written files. */
export interface Notice {
  variant: ToastVariant;
  /** The input file's name, shown apart before the text, which stays as the conversion gave it. */
  name?: string;
  text: string;
  timeout?: number;
  reveal?: { paths: string[]; failureLog: string };
}

/** One entry of a batch: a path to convert, or an outcome known before any conversion (a part of a dropped folder that could not be read). */
export type BatchItem = string | FileOutcome;

/** Whether a dropped path is taken as a project file; the test is on the whole path text, ignoring case. */
export function isProjectPath(path: string): boolean {
  return path.toLowerCase().endsWith('.vtproj');
}

/** The file name of a path: after the last slash, else after the last backslash, else the whole path. */
export function fileName(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1) || path.slice(path.lastIndexOf('\\') + 1) || path;
}

/**
 * The notifications for a finished batch: one summary, then one notice per
 * failed file, to be posted a moment after the summary. `stopped` are the
 * paths that Stop left unconverted (the running one and those after it),
 * counted once in the summary.
 */
export function batchNotices(
  results: readonly FileOutcome[],
  texts: UiTexts,
  stopped: readonly string[] = [],
): { summary: Notice; failures: Notice[] } {
  if (results.length + stopped.length === 1) {
    const summary =
      results.length === 1
        ? singleFileNotice(results[0], texts)
        : { variant: 'info' as const, name: fileName(stopped[0]), text: texts.toast_file_stopped, timeout: 4000 };
    return { summary, failures: [] };
  }

  const outcomes = results.map((result) => result.outcome);
  const fixed = outcomes.filter((outcome) => outcome.status === ResultStatus.Fixed);
  const already = outcomes.filter((outcome) => outcome.status === ResultStatus.AlreadyFixed);
  const failed = results.filter((result) => result.outcome.status === ResultStatus.Error);

  const details: string[] = [];
  if (fixed.length > 0) details.push(fillTemplate(texts.toast_fixed_count, [['count', fixed.length]]));
  if (already.length > 0) {
    details.push(fillTemplate(texts.toast_did_not_need_fixing_count, [['count', already.length]]));
  }
  if (failed.length === 1) details.push(fillTemplate(texts.toast_error_count_singular, [['count', 1]]));
  if (failed.length > 1) details.push(fillTemplate(texts.toast_error_count_plural, [['count', failed.length]]));
  if (stopped.length > 0) details.push(fillTemplate(texts.toast_stopped_count, [['count', stopped.length]]));

  const total = outcomes.length + stopped.length;
  const text =
    details.length > 0
      ? fillTemplate(texts.toast_files_processed_with_details, [
          ['total', total],
          ['details', details.join(', ')],
        ])
      : fillTemplate(texts.toast_files_processed, [['total', total]]);

  const revealPaths = fixed.map((outcome) => outcome.output_path).filter((path) => typeof path === 'string');
  const summary: Notice = {
    variant: fixed.length > 0 ? 'positive' : failed.length > 0 ? 'negative' : 'info',
    text,
    timeout: 6000,
    reveal: revealPaths.length > 0 ? { paths: revealPaths, failureLog: 'Failed to reveal files:' } : undefined,
  };
  const failures: Notice[] = failed.map(({ path, outcome }) => ({
    variant: 'negative',
    name: fileName(path),
    text: outcome.message,
  }));
  return { summary, failures };
}

/**
 * The notice of a batch of one: a success as one line from the input's
 * name to the copy's; anything else under the input's name, with the
 * message as the conversion gave it.
 */
function singleFileNotice({ path, outcome }: FileOutcome, texts: UiTexts): Notice {
  const name = fileName(path);
  if (outcome.status === ResultStatus.Error) return { variant: 'negative', name, text: outcome.message, timeout: 4000 };
  if (outcome.status === ResultStatus.Fixed) {
    const outputPath = outcome.output_path ?? '';
    return {
      variant: 'positive',
      text: fillWithNames(texts.toast_converted_as, [
        ['input', name],
        ['output', fileName(outputPath)],
      ]),
      timeout: 6000,
      reveal: { paths: [outputPath], failureLog: 'Failed to reveal file:' },
    };
  }
  return { variant: 'info', name, text: outcome.message, timeout: 4000 };
}
