import type { UiTexts } from '../texts';
import { Content, Flex, Heading, View } from '../ui';
import { DropZone } from './DropZone';

/** The tool's title and description above the drop zone. */
export function MainLayout({ texts }: { texts: UiTexts }) {
  return (
    <View width="100%" height="100vh">
      <Flex direction="column" height="100%" alignItems="center" justifyContent="flex-start" gap="size-300" padding="16px 0 48px 0">
        <View>
          <Heading level={1} style={{ textAlign: 'center', marginBottom: '8px' }} testId="app-title">
            {texts.app_title}
          </Heading>
          <Content style={{ textAlign: 'center', maxWidth: '600px', marginLeft: 'auto', marginRight: 'auto' }}>
            <p style={{ margin: '8px 0' }}>{texts.app_description}</p>
            <p style={{ margin: '8px 0' }}>{texts.app_instructions}</p>
          </Content>
        </View>
        <DropZone texts={texts} />
      </Flex>
    </View>
  );
}
