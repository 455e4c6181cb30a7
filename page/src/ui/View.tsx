import type { ComponentChildren, CSSProperties } from 'preact';
import { dimension, type Dimension } from './tokens';

interface ViewProps {
  width?: Dimension;
  height?: Dimension;
  padding?: Dimension;
  marginTop?: Dimension;
  marginBottom?: Dimension;
  /** Free style settings, applied after the sized ones. */
  style?: CSSProperties;
  testId?: string;
  children?: ComponentChildren;
}

/** A plain layout box. */
export function View({ width, height, padding, marginTop, marginBottom, style, testId, children }: ViewProps) {
  const sized: CSSProperties = {
    width: dimension(width),
    height: dimension(height),
    padding: dimension(padding),
    marginTop: dimension(marginTop),
    marginBottom: dimension(marginBottom),
  };
  return (
    <div class="ds-view" style={{ ...sized, ...style }} data-testid={testId}>
      {children}
    </div>
  );
}
