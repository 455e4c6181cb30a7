import type { UiTexts } from '../texts';
import { APP_VERSION } from '../version';
import { Button, ButtonGroup, Content, Dialog, Divider } from '../ui';

interface AboutDialogProps {
  texts: UiTexts;
  onClose: () => void;
}

export function AboutDialog({ texts, onClose }: AboutDialogProps) {
  return (
    <Dialog title={texts.app_title} size="L" testId="about-dialog">
      <Divider />
      <Content>
        <p style={{ marginTop: '16px', marginBottom: '8px' }}>
          <strong>Version:</strong> <span data-testid="about-version">{APP_VERSION}</span>
        </p>
        <p style={{ marginTop: '8px', lineHeight: '1.5' }}>{texts.app_description}</p>
        <p style={{ marginTop: '16px', fontSize: '14px', color: '#666' }}>© 2026 The Vantreel Tools team</p>
      </Content>
      <ButtonGroup align="end">
        <Button variant="primary" onPress={onClose} testId="about-ok">
          OK
        </Button>
      </ButtonGroup>
    </Dialog>
  );
}
