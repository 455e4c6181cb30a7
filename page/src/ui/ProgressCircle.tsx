interface ProgressCircleProps {
  /** Accessible name of the progress indicator, unless `labelledBy` is given. */
  label?: string;
  /** Ids of the elements whose text names the indicator, separated by spaces. */
  labelledBy?: string;
  /** Percentage from 0 to 100; ignored when indeterminate. */
  value?: number;
  indeterminate?: boolean;
  testId?: string;
}

const RADIUS = 26;
const CIRCUMFERENCE = 2 * Math.PI * RADIUS;

export function ProgressCircle({ label, labelledBy, value = 0, indeterminate = false, testId }: ProgressCircleProps) {
  const percent = Math.min(100, Math.max(0, Number.isFinite(value) ? value : 0));
  // The indeterminate circle spins a quarter arc; the determinate one fills.
  const offset = indeterminate ? CIRCUMFERENCE * 0.75 : CIRCUMFERENCE * (1 - percent / 100);
  return (
    <div
      role="progressbar"
      aria-label={labelledBy ? undefined : label}
      aria-labelledby={labelledBy}
      aria-valuemin={indeterminate ? undefined : 0}
      aria-valuemax={indeterminate ? undefined : 100}
      aria-valuenow={indeterminate ? undefined : percent}
      class={`ds-progress-circle${indeterminate ? ' ds-progress-circle--indeterminate' : ''}`}
      data-testid={testId}
    >
      <svg viewBox="0 0 64 64" width="64" height="64" aria-hidden="true">
        <circle class="ds-progress-circle__track" cx="32" cy="32" r={RADIUS} />
        <circle
          class="ds-progress-circle__fill"
          cx="32"
          cy="32"
          r={RADIUS}
          stroke-dasharray={CIRCUMFERENCE}
          stroke-dashoffset={offset}
        />
      </svg>
    </div>
  );
}
