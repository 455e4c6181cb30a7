// The browser's open-file dialog: the File System Access picker where the
// browser has one (its handles let the copy be written beside the input),
// otherwise a file input.
import type { OpenFileDialogOptions } from '../shell';
import { pickedFile, type PickedFile } from './fileRegistry';

function acceptedExtensions(options: OpenFileDialogOptions): string[] {
  return (options.filters ?? []).flatMap((filter) => filter.extensions.map((extension) => `.${extension}`));
}

async function pickWithFileSystemAccess(
  showOpenFilePicker: NonNullable<Window['showOpenFilePicker']>,
  options: OpenFileDialogOptions,
): Promise<PickedFile[] | null> {
  let handles: FileSystemFileHandle[];
  try {
    handles = await showOpenFilePicker({
      multiple: options.multiple ?? false,
      types: (options.filters ?? []).map((filter) => ({
        description: filter.name,
        accept: { 'application/octet-stream': filter.extensions.map((extension) => `.${extension}`) },
      })),
    });
  } catch (error) {
    // The user closed the picker.
    if (error instanceof DOMException && error.name === 'AbortError') return null;
    throw error;
  }
  return Promise.all(handles.map(async (handle) => ({ file: await handle.getFile(), handle })));
}

/**
 * Opens a file input's dialog. The input stays in the document (hidden), so
 * a test driver can hand it files the standard WebDriver way.
 */
function pickWithInput(input: HTMLInputElement, options: OpenFileDialogOptions): Promise<PickedFile[] | null> {
  input.multiple = options.multiple ?? false;
  input.accept = acceptedExtensions(options).join(',');
  input.value = '';
  return new Promise((resolve) => {
    const finish = (files: PickedFile[] | null) => {
      input.removeEventListener('change', onChange);
      input.removeEventListener('cancel', onCancel);
      resolve(files);
    };
    const onChange = () => {
      const files = Array.from(input.files ?? []);
      finish(files.length > 0 ? files.map((file) => pickedFile(file)) : null);
    };
    const onCancel = () => finish(null);
    input.addEventListener('change', onChange);
    input.addEventListener('cancel', onCancel);
    input.click();
  });
}

/** The hidden file input the dialog uses where the browser has no file picker of its own. */
export function createFileInput(document: Document): HTMLInputElement {
  const input = document.createElement('input');
  input.type = 'file';
  input.hidden = true;
  input.dataset.testid = 'file-input';
  document.body.append(input);
  return input;
}

/** Lets the user choose files; null when the dialog is closed without a choice. */
export function pickFiles(win: Window, input: HTMLInputElement, options: OpenFileDialogOptions): Promise<PickedFile[] | null> {
  const showOpenFilePicker = win.showOpenFilePicker;
  if (typeof showOpenFilePicker === 'function') return pickWithFileSystemAccess(showOpenFilePicker.bind(win), options);
  return pickWithInput(input, options);
}
