import type { ComponentChildren, CSSProperties } from 'preact';

interface ContentProps {
  style?: CSSProperties;
  testId?: string;
  children?: ComponentChildren;
}

/** Body text: a section of paragraphs, or a single line of text. */
export function Content({ style, testId, children }: ContentProps) {
  return (
    <div class="ds-content" style={style} data-testid={testId}>
      {children}
    </div>
  );
}
