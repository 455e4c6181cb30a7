import type { ComponentChildren, CSSProperties } from 'preact';

type Level = 1 | 2 | 3 | 4 | 5 | 6;

interface HeadingProps {
  /** Heading level; 3 unless given. */
  level?: Level;
  id?: string;
  style?: CSSProperties;
  testId?: string;
  children?: ComponentChildren;
}

export function Heading({ level = 3, id, style, testId, children }: HeadingProps) {
  const Tag = `h${level}` as 'h1';
  return (
    <Tag id={id} class={`ds-heading ds-heading--${level}`} style={style} data-testid={testId}>
      {children}
    </Tag>
  );
}
