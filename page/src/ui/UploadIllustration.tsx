/** A tray with an arrow rising out of it: "bring files here". Decorative only. */
export function UploadIllustration() {
  return (
    <svg
      class="ds-illustration"
      viewBox="0 0 120 96"
      width="120"
      height="96"
      aria-hidden="true"
      focusable="false"
      fill="none"
      stroke="currentColor"
      stroke-width="3"
      stroke-linecap="round"
      stroke-linejoin="round"
    >
      <path d="M14 58v22a6 6 0 0 0 6 6h80a6 6 0 0 0 6-6V58" />
      <path d="M14 58h24l6 10h32l6-10h24" />
      <path d="M60 60V12" />
      <path d="M42 30l18-18 18 18" />
      <path d="M26 44v-8M94 44v-8" stroke-dasharray="2 6" />
    </svg>
  );
}
