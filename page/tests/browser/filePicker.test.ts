import { describe, expect, it, vi } from 'vitest';
import { createFileInput, pickFiles } from '../../src/browser/filePicker';

describe('file picker', () => {
  it('uses a file input where the browser has no picker of its own: chosen files, or null when cancelled', async () => {
    const input = createFileInput(document);
    vi.spyOn(input, 'click').mockImplementation(() => undefined);
    const options = { filters: [{ name: 'Projects', extensions: ['vtproj'] }], multiple: true };

    const chosen = pickFiles(window, input, options);
    expect(input.accept).toBe('.vtproj');
    expect(input.multiple).toBe(true);
    const file = new File(['x'], 'a.vtproj');
    Object.defineProperty(input, 'files', { value: [file], configurable: true });
    input.dispatchEvent(new Event('change'));
    await expect(chosen).resolves.toEqual([{ file }]);

    const cancelled = pickFiles(window, input, options);
    input.dispatchEvent(new Event('cancel'));
    await expect(cancelled).resolves.toBeNull();
  });

  it('uses the File System Access picker where there is one, keeping the handles; closing it is a cancel', async () => {
    const file = new File(['x'], 'a.vtproj');
    const handle = { getFile: async () => file } as unknown as FileSystemFileHandle;
    const showOpenFilePicker = vi
      .fn()
      .mockResolvedValueOnce([handle])
      .mockRejectedValueOnce(new DOMException('closed', 'AbortError'));
    const win = { showOpenFilePicker } as unknown as Window;
    const input = createFileInput(document);
    const options = { filters: [{ name: 'Projects', extensions: ['vtproj'] }], multiple: true };

    await expect(pickFiles(win, input, options)).resolves.toEqual([{ file, handle }]);
    expect(showOpenFilePicker).toHaveBeenCalledWith({
      multiple: true,
      types: [{ description: 'Projects', accept: { 'application/octet-stream': ['.vtproj'] } }],
    });
    await expect(pickFiles(win, input, options)).resolves.toBeNull();
  });
});
