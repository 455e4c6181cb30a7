import type { ComponentChildren, CSSProperties, Ref } from 'preact';
import { dimension, type Dimension } from './tokens';

interface ViewProps {
  width?: Dimension;
  height?: Dimension;
  padding?: Dimension;
  marginTop?: Dimension;
  marginBottom?: Dimension;
  /** Free style settings, applied after the sized ones. */
  style?: CSSProperties;
  /** Further classes from the page's own style sheets. */
  className?: string;
  testId?: string;
  /** The box's element, for code that moves focus or scrolls. */
  elementRef?: Ref<HTMLDivElement>;
  /** -1 lets code give the box focus without making it a Tab stop. */
  tabIndex?: number;
  children?: ComponentChildren;
}

/** A plain layout box. */
export function View({
  width,
  height,
  padding,
  marginTop,
  marginBottom,
  style,
  className,
  testId,
  elementRef,
  tabIndex,
  children,
}: ViewProps) {
  const sized: CSSProperties = {
    width: dimension(width),
    height: dimension(height),
    padding: dimension(padding),
    marginTop: dimension(marginTop),
    marginBottom: dimension(marginBottom),
  };
  return (
    <div
      ref={elementRef}
      tabIndex={tabIndex}
      class={className ? `ds-view ${className}` : 'ds-view'}
      style={{ ...sized, ...style }}
      data-testid={testId}
    >
      {children}
    </div>
  );
}
