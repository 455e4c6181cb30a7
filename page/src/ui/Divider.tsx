/** A horizontal rule between sections. */
export function Divider() {
  return <hr class="ds-divider" />;
}
