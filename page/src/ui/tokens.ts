/** The spacing steps of the design system, in pixels at the desktop scale. */
export const sizeSteps = {
  'size-50': 4,
  'size-100': 8,
  'size-150': 12,
  'size-200': 16,
  'size-300': 24,
  'size-400': 32,
  'size-500': 40,
  'size-600': 48,
} as const;

export type SizeStep = keyof typeof sizeSteps;

/** A spacing step name, or any CSS length such as "100%" or "16px 0 48px 0". */
export type Dimension = SizeStep | (string & {});

export function dimension(value: Dimension | undefined): string | undefined {
  if (value === undefined) return undefined;
  return value in sizeSteps ? `${sizeSteps[value as SizeStep]}px` : value;
}
