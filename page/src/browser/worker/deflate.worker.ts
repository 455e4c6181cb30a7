// Deflates the copy's text on a thread of its own, so the conversion worker
// inflates and checks the next text while this one compresses: the
// browser's CompressionStream ("deflate-raw"), the compressed bytes gathered
// into Blobs a few MiB at a time (the browser keeps those, on disk when
// large). Each piece of text is acknowledged once it is compressed, so the
// conversion worker never runs far ahead.
import { errorText } from '../../app/errorText';
import type { DeflateAnswer, DeflateRequest } from './deflateProtocol';

const FOLD_BYTES = 4 * 1024 * 1024;

interface Stream {
  writer: WritableStreamDefaultWriter<Uint8Array<ArrayBuffer>>;
  drained: Promise<void>;
  parts: Blob[];
  pending: Uint8Array<ArrayBuffer>[];
  pendingBytes: number;
  fault: unknown;
}

const streams = new Map<number, Stream>();
const post = (answer: DeflateAnswer) => self.postMessage(answer);

function open(id: number): Stream {
  const deflater = new CompressionStream('deflate-raw');
  const reader = deflater.readable.getReader();
  const stream: Stream = {
    writer: deflater.writable.getWriter(),
    drained: Promise.resolve(),
    parts: [],
    pending: [],
    pendingBytes: 0,
    fault: null,
  };
  stream.drained = (async () => {
    for (;;) {
      const { done, value } = await reader.read();
      if (done) return;
      stream.pending.push(value);
      stream.pendingBytes += value.length;
      if (stream.pendingBytes >= FOLD_BYTES) {
        stream.parts.push(new Blob(stream.pending));
        stream.pending = [];
        stream.pendingBytes = 0;
      }
    }
  })();
  stream.drained.catch(() => undefined);
  streams.set(id, stream);
  return stream;
}

async function handle(request: DeflateRequest): Promise<void> {
  let stream = streams.get(request.id);
  if (!stream && request.type !== 'discard') {
    try {
      stream = open(request.id);
    } catch (error) {
      post({ type: 'unavailable', id: request.id, message: errorText(error) });
      return;
    }
  }
  if (!stream) return;
  switch (request.type) {
    case 'data':
      if (!stream.fault) {
        try {
          await stream.writer.write(request.text);
        } catch (error) {
          stream.fault = error;
        }
      }
      post({ type: 'ack', id: request.id });
      return;
    case 'finish':
      streams.delete(request.id);
      try {
        if (stream.fault) throw stream.fault;
        await stream.writer.close();
        await stream.drained;
        post({ type: 'done', id: request.id, deflated: new Blob([...stream.parts, ...stream.pending]) });
      } catch (error) {
        post({ type: 'failed', id: request.id, message: errorText(error) });
      }
      return;
    case 'discard':
      streams.delete(request.id);
      stream.writer.abort().catch(() => undefined);
      return;
  }
}

// Requests are handled in order: a stream's pieces, then its end.
let queue: Promise<void> = Promise.resolve();
self.addEventListener('message', (event: MessageEvent<DeflateRequest>) => {
  const request = event.data;
  queue = queue.then(() => handle(request));
});
