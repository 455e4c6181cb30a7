import type { ComponentChildren } from 'preact';

/** An illustration or progress indicator above a heading and optional text, centred. */
export function IllustratedMessage({ children }: { children?: ComponentChildren }) {
  return <div class="ds-illustrated-message">{children}</div>;
}
