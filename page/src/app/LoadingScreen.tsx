import { Flex, Heading, IllustratedMessage, ProgressCircle, View } from '../ui';

/** Shown until the page texts have arrived. */
export function LoadingScreen() {
  return (
    <View width="100%" height="100vh" testId="loading-screen">
      <Flex direction="column" height="100%" alignItems="center" justifyContent="center">
        <IllustratedMessage>
          <ProgressCircle label="Loading…" indeterminate />
          <Heading>Loading...</Heading>
        </IllustratedMessage>
      </Flex>
    </View>
  );
}
