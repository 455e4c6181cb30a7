import { Flex, Heading, IllustratedMessage, ProgressCircle } from '../ui';

/** Shown until the page texts have arrived. */
export function LoadingScreen() {
  return (
    <main class="loading-screen" data-testid="loading-screen">
      <Flex direction="column" height="100%" alignItems="center" justifyContent="center">
        <IllustratedMessage>
          <ProgressCircle label="Loading…" indeterminate />
          <Heading level={1}>Loading...</Heading>
        </IllustratedMessage>
      </Flex>
    </main>
  );
}
