// The text of a rejection, for the page and its workers alike (it imports
// nothing, so the workers may use it).
/** The text of a rejection: an error's message, or the value written as text. */
export function errorText(reason: unknown): string {
  if (reason instanceof Error) return reason.message;
  if (typeof reason === 'object' && reason !== null && typeof (reason as { message?: unknown }).message === 'string') {
    return (reason as { message: string }).message;
  }
  return String(reason);
}
