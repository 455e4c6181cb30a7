// Offering a copy as a download, under its file name.

/** Starts the download of `blob` named `name`. */
export function offerDownload(document: Document, blob: Blob, name: string): void {
  const url = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = url;
  link.download = name;
  link.hidden = true;
  document.body.append(link);
  link.click();
  link.remove();
  // The browser has taken the file by the time a minute has passed; the
  // object URL only keeps the copy in memory.
  setTimeout(() => URL.revokeObjectURL(url), 60_000);
}
