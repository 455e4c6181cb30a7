import type { ComponentChildren } from 'preact';
import { dimension, type Dimension } from './tokens';

interface FlexProps {
  direction?: 'row' | 'column';
  alignItems?: string;
  justifyContent?: string;
  gap?: Dimension;
  width?: Dimension;
  height?: Dimension;
  padding?: Dimension;
  children?: ComponentChildren;
}

/** A flex box: a row, or a column with `direction="column"`. */
export function Flex({ direction = 'row', alignItems, justifyContent, gap, width, height, padding, children }: FlexProps) {
  return (
    <div
      class="ds-flex"
      style={{
        display: 'flex',
        flexDirection: direction,
        alignItems,
        justifyContent,
        gap: dimension(gap),
        width: dimension(width),
        height: dimension(height),
        padding: dimension(padding),
      }}
    >
      {children}
    </div>
  );
}
