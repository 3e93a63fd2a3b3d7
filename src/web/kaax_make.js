// kaax_make.js: "make your own": the visitor's picture and text, chosen or dropped, converted by
// kaaxtool's own converters in the WebAssembly, and the download links of the show's files.
// The files are read in this browser only; nothing is sent anywhere.
import { attachTakeAway } from './kaax_take_away.js';

// `page` gives the WebAssembly and the page's calls into it (see kaax.js).
export function attachMakeYourOwn(page) {
  const { wasm, withBytes, resultBytes, installShowFile, restartShow, ShowFiles } = page;
  const takeAway = attachTakeAway(page);
  let lastPicture = null;  // taken again when the fit is chosen anew
  const message = document.getElementById('message');
  const report = document.getElementById('report');
  let lastReport = '';  // what kaaxtool said of the file it made last, as its command would
  const pictureInput = document.getElementById('picture-file');
  const textInput = document.getElementById('text-file');
  const dropZone = document.getElementById('drop-zone');
  const downloads = {
    [ShowFiles.picture]: document.getElementById('download-dat'),
    [ShowFiles.scroller]: document.getElementById('download-ovr'),
  };

  // A large picture takes the quantiser a moment, in which the page stands still: it says so
  // first, and lets the browser show it (at the next paint, or soon in a tab in the background).
  async function saying(line) {
    report.textContent = line;
    await new Promise((shown) => {
      requestAnimationFrame(() => setTimeout(shown, 0));
      setTimeout(shown, 100);
    });
  }

  // The converted file becomes the show's: the intro starts again with it, and its link
  // downloads it. A refused input leaves the show and the links as they were.
  function take(kind, converted) {
    if (!converted.ok) {
      report.textContent = lastReport;
      message.textContent = converted.error;
      return;
    }
    lastReport = converted.report;
    report.textContent = lastReport;
    const link = downloads[kind];
    if (link.href.startsWith('blob:')) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([converted.bytes], { type: 'application/octet-stream' }));
    message.textContent = '';
    if (kind === ShowFiles.scroller) takeAway.listShowOrder(converted.bytes);
    takeAway.offer();
    restartShow(() => installShowFile(kind, converted.bytes));
  }

  function converted(status) {
    const pointer = wasm._kaax_result_data();
    if (status === 1) {
      return { ok: true, bytes: resultBytes(pointer), report: wasm.UTF8ToString(wasm._kaax_result_report()) };
    }
    return { ok: false, error: wasm.UTF8ToString(wasm._kaax_result_message()) };
  }

  // A conversion whose input does not even fit the page's memory is refused as well.
  function convertedOrRefused(name, convert) {
    try {
      return converted(convert());
    } catch (error) {
      if (!(error instanceof RangeError)) throw error;
      return { ok: false, error: `${name}: too large to convert in this browser's memory` };
    }
  }

  function withName(name, use) {
    const bytes = new TextEncoder().encode(`${name}\0`);
    return withBytes(bytes, (pointer) => use(pointer));
  }

  // The browser decodes the picture (PNG, JPEG, GIF, WebP, ...) to its file's own RGBA values:
  // no colour management, no premultiplied alpha, as kaaxtool reads a PNG. Gives {ok, image},
  // or kaaxtool's message for a picture larger than it takes.
  async function decode(file) {
    const bitmap = await createImageBitmap(file, {
      colorSpaceConversion: 'none',
      premultiplyAlpha: 'none',
    });
    try {
      const size = withName(file.name, (name) =>
        wasm._kaax_check_picture_size(bitmap.width, bitmap.height, name));
      if (size !== 1) return converted(size);
      const canvas = document.createElement('canvas');
      canvas.width = bitmap.width;
      canvas.height = bitmap.height;
      const context = canvas.getContext('2d', { willReadFrequently: true });
      context.drawImage(bitmap, 0, 0);
      const image = context.getImageData(0, 0, bitmap.width, bitmap.height);
      return { ok: true, image };
    } finally {
      bitmap.close();
    }
  }

  async function takePicture(file) {
    lastPicture = file;
    let decoded;
    try {
      decoded = await decode(file);
    } catch {
      decoded = { ok: false, error: `${file.name}: not a readable image file` };
    }
    if (!decoded.ok) {
      take(ShowFiles.picture, decoded);
      return;
    }
    const { image } = decoded;
    await saying(`Converting ${file.name}…`);
    take(ShowFiles.picture, convertedOrRefused(file.name, () => withBytes(image.data, (pixels) =>
      withName(file.name, (name) =>
        wasm._kaax_convert_picture(pixels, image.width, image.height, name,
          ...takeAway.fitChoice())))));
  }

  async function takeText(file) {
    // No more than one byte over what kaaxtool reads: enough for its message on a larger file.
    const text = new Uint8Array(await file.slice(0, wasm._kaax_max_text_bytes() + 1).arrayBuffer());
    take(ShowFiles.scroller, convertedOrRefused(file.name, () => withBytes(text, (bytes, size) =>
      withName(file.name, (name) => wasm._kaax_convert_text(bytes, size, name)))));
  }

  function isText(file) {
    return file.type === 'text/plain' || /\.txt$/i.test(file.name);
  }

  function takeFile(file) {
    if (file.type.startsWith('image/')) return takePicture(file);
    if (isText(file)) return takeText(file);
    message.textContent = `${file.name}: neither a picture nor a text file`;
    return Promise.resolve();
  }

  for (const [input, takeChosen] of [[pictureInput, takePicture], [textInput, takeText]]) {
    input.addEventListener('change', async () => {
      const [file] = input.files;
      input.value = '';  // the same file chosen again is taken again
      if (file) await takeChosen(file);
    });
  }

  takeAway.onFitChange(() => { if (lastPicture) takePicture(lastPicture); });
  // The default show's order of lines, until the visitor's text takes its place.
  fetch(downloads[ShowFiles.scroller].href).then((r) => r.arrayBuffer())
    .then((bytes) => takeAway.listShowOrder(new Uint8Array(bytes)));

  // A file dropped anywhere but on the zone is not opened by the browser instead.
  for (const type of ['dragover', 'drop']) {
    document.addEventListener(type, (event) => event.preventDefault());
  }
  dropZone.addEventListener('dragover', (event) => {
    event.dataTransfer.dropEffect = 'copy';
    dropZone.classList.add('over');
  });
  dropZone.addEventListener('dragleave', () => dropZone.classList.remove('over'));
  dropZone.addEventListener('drop', async (event) => {
    dropZone.classList.remove('over');
    for (const file of event.dataTransfer.files) await takeFile(file);
  });
}
