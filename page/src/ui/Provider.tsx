import type { ComponentChildren } from 'preact';
import { sizeSteps } from './tokens';

export type ColorScheme = 'light';

interface ProviderProps {
  colorScheme: ColorScheme;
  children?: ComponentChildren;
}

const sizeVariables = Object.fromEntries(
  Object.entries(sizeSteps).map(([step, px]) => [`--ds-${step}`, `${px}px`]),
);

/** Applies the default theme in the given colour scheme to everything inside it. */
export function Provider({ colorScheme, children }: ProviderProps) {
  return (
    <div class={`ds-provider ds-theme--${colorScheme}`} style={sizeVariables}>
      {children}
    </div>
  );
}
