import type { ComponentChildren, CSSProperties } from 'preact';

interface ContentProps {
  style?: CSSProperties;
  /** Further classes from the page's own style sheets. */
  className?: string;
  id?: string;
  testId?: string;
  children?: ComponentChildren;
}

/** Body text: a section of paragraphs, or a single line of text. */
export function Content({ style, className, id, testId, children }: ContentProps) {
  return (
    <div id={id} class={className ? `ds-content ${className}` : 'ds-content'} style={style} data-testid={testId}>
      {children}
    </div>
  );
}
