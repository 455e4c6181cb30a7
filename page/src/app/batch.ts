import { ResultStatus, type ResultRecord } from '../generated/pageContract';
import { fillTemplate, type UiTexts } from '../texts';
import type { ToastVariant } from '../ui';

/** The result of converting one path. */
export type Outcome = ResultRecord;

/** A notification to post, with an optional action that reveals written files. */
export interface Notice {
  variant: ToastVariant;
  text: string;
  timeout?: number;
  reveal?: { paths: string[]; failureLog: string };
}

/** The project paths of a drop, in their order; the test is on the whole path text, ignoring case. */
export function selectProjectPaths(paths: readonly string[]): string[] {
  return paths.filter((path) => path.toLowerCase().endsWith('.vtproj'));
}

/** The file name of a path: after the last slash, else after the last backslash, else the whole path. */
export function outputFileName(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1) || path.slice(path.lastIndexOf('\\') + 1) || path;
}

/**
 * The notifications for a finished batch: one summary, then one notice per
 * failed file, to be posted a moment after the summary.
 */
export function batchNotices(outcomes: readonly Outcome[], texts: UiTexts): { summary: Notice; failures: Notice[] } {
  if (outcomes.length === 1) return { summary: singleFileNotice(outcomes[0]), failures: [] };

  const fixed = outcomes.filter((outcome) => outcome.status === ResultStatus.Fixed);
  const already = outcomes.filter((outcome) => outcome.status === ResultStatus.AlreadyFixed);
  const failed = outcomes.filter((outcome) => outcome.status === ResultStatus.Error);

  const details: string[] = [];
  if (fixed.length > 0) details.push(fillTemplate(texts.toast_fixed_count, [['count', fixed.length]]));
  if (already.length > 0) {
    details.push(fillTemplate(texts.toast_did_not_need_fixing_count, [['count', already.length]]));
  }
  if (failed.length === 1) details.push(fillTemplate(texts.toast_error_count_singular, [['count', 1]]));
  if (failed.length > 1) details.push(fillTemplate(texts.toast_error_count_plural, [['count', failed.length]]));

  const total = outcomes.length;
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
  const failures: Notice[] = failed.map((outcome) => ({ variant: 'negative', text: outcome.message }));
  return { summary, failures };
}

function singleFileNotice(outcome: Outcome): Notice {
  if (outcome.status === ResultStatus.Error) return { variant: 'negative', text: outcome.message, timeout: 4000 };
  if (outcome.status === ResultStatus.Fixed) {
    const outputPath = outcome.output_path ?? '';
    return {
      variant: 'positive',
      text: `${outputFileName(outputPath)}: ${outcome.message}`,
      timeout: 6000,
      reveal: { paths: [outputPath], failureLog: 'Failed to reveal file:' },
    };
  }
  return { variant: 'info', text: outcome.message, timeout: 4000 };
}
