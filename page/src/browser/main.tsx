// The browser edition's entry: installs the browser shell as the page's
// bridge, then starts the same page as the desktop program shows, with the
// browser's own additions beside it.
import '../ui/design-system.css';
import '../page.css';
import './browser.css';
import { render } from 'preact';
import { uiTexts, webTexts } from 'virtual:web-catalogue';
import { PageRoot } from '../app/PageRoot';
import { keepOffline } from './appUpdates';
import { BrowserChrome, FolderQuestion, UPDATE_READY_EVENT } from './BrowserChrome';
import { createBrowserShell } from './browserShell';
import { ConversionClient, type ConversionWorker } from './conversionClient';
import { DeflateRelay } from './deflateRelay';
import { deflateWorkerCount, deflateWorkersAsked, type DeflateWorker } from './deflaterPool';
import { offerDownload } from './download';
import { EventBus } from './events';
import { createFileInput, pickFiles } from './filePicker';
import { FolderAccess } from './folderAccess';
import { takeLaunches } from './launches';
import { guardLeaving } from './leaveGuard';

const events = new EventBus();
const question = new FolderQuestion();
const fileInput = createFileInput(document);
const startWorker = () =>
  new Worker(new URL('./worker/convert.worker.ts', import.meta.url), { type: 'module' }) as unknown as ConversionWorker;
const deflating = new DeflateRelay(
  deflateWorkerCount(deflateWorkersAsked(location.search), navigator.hardwareConcurrency),
  () => new Worker(new URL('./worker/deflate.worker.ts', import.meta.url), { type: 'module' }) as unknown as DeflateWorker,
);

const shell = createBrowserShell({
  texts: uiTexts,
  webTexts,
  events,
  conversions: new ConversionClient(startWorker, deflating),
  folders: new FolderAccess(window, () => question.ask()),
  pickFiles: (options) => pickFiles(window, fileInput, options),
  download: (blob, name) => offerDownload(document, blob, name),
  dropTarget: window,
  launches: takeLaunches(window),
});
window.appShell = shell;
guardLeaving(window, () => shell.busy());

const chrome = document.createElement('div');
document.body.append(chrome);
render(<BrowserChrome texts={webTexts} events={events} question={question} />, chrome);
render(<PageRoot />, document.getElementById('root')!);
void keepOffline(window, () => events.emit(UPDATE_READY_EVENT));
