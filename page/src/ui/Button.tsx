import type { ComponentChildren, CSSProperties } from 'preact';
import { dimension, type Dimension } from './tokens';

interface ButtonProps {
  variant: 'accent' | 'primary' | 'secondary';
  onPress?: () => void;
  marginTop?: Dimension;
  testId?: string;
  children?: ComponentChildren;
}

export function Button({ variant, onPress, marginTop, testId, children }: ButtonProps) {
  const style: CSSProperties = { marginTop: dimension(marginTop) };
  return (
    <button type="button" class={`ds-button ds-button--${variant}`} style={style} onClick={onPress} data-testid={testId}>
      {children}
    </button>
  );
}
