// kaax_make.js: "make your own": the visitor's picture and text, chosen or dropped, converted by
// kaaxtool's own converters in the WebAssembly, each file's report, and the download links of the
// show's files. The files are read in this browser only; nothing is sent anywhere.
import { createReports } from './kaax_reports.js';
import { attachTakeAway } from './kaax_take_away.js';

// A choice of one kind of file. Choosing that kind again supersedes it: whatever a superseded
// choice finds out later (a slow picture decoded, a refusal) is dropped, so the last file chosen
// wins whatever the order its answers come in.
function createChoices() {
  const latest = new Map();
  return {
    begin(kind) {
      const number = (latest.get(kind) ?? 0) + 1;
      latest.set(kind, number);
      return { kind, isCurrent: () => latest.get(kind) === number };
    },
  };
}

// What a drop holds, in the order dropped: each file with whether it is a folder. A folder is
// in `files` too (named like a file, reading it fails), so it is told by its entry.
function droppedFiles(dataTransfer) {
  const items = [...dataTransfer.items].filter((item) => item.kind === 'file');
  return [...dataTransfer.files].map((file, index) => {
    const entry = items[index] && items[index].webkitGetAsEntry ? items[index].webkitGetAsEntry() : null;
    return { file, isFolder: !!(entry && entry.isDirectory) };
  });
}

const isSvg = (file) => file.type === 'image/svg+xml' || /\.svgz?$/i.test(file.name);
const isPicture = (file) => file.type.startsWith('image/');
const isText = (file) => file.type.startsWith('text/') || /\.txt$/i.test(file.name);

// `page` gives the WebAssembly and the page's calls into it (see kaax.js).
export function attachMakeYourOwn(page) {
  const { wasm, withBytes, resultBytes, restartShow, ShowFiles } = page;
  const reports = createReports({
    [ShowFiles.picture]: { element: document.getElementById('report-picture'), what: 'picture' },
    [ShowFiles.scroller]: { element: document.getElementById('report-text'), what: 'text' },
  }, document.getElementById('report-other'));
  const choices = createChoices();
  const takeAway = attachTakeAway(page);
  let lastPicture = null;  // taken again when the fit is chosen anew
  const pictureInput = document.getElementById('picture-file');
  const textInput = document.getElementById('text-file');
  const dropZone = document.getElementById('drop-zone');
  const downloads = {
    [ShowFiles.picture]: document.getElementById('download-dat'),
    [ShowFiles.scroller]: document.getElementById('download-ovr'),
  };

  // A large picture takes the quantiser a moment, in which the page stands still: its report
  // says so first, and the browser is let show it (at the next paint, or soon in a tab in the
  // background).
  async function saying(choice, file, doing) {
    reports.working(choice.kind, file.name, doing);
    await new Promise((shown) => {
      requestAnimationFrame(() => setTimeout(shown, 0));
      setTimeout(shown, 100);
    });
  }

  // The converted file becomes the show's: the intro starts again with it, and its link
  // downloads it. A refused input leaves the show and the links as they were. Either way its
  // report says so, unless a later choice of the same kind has superseded it.
  function take(choice, file, converted) {
    if (!choice.isCurrent()) return;
    if (!converted.ok) {
      reports.refused(choice.kind, file.name, converted.error);
      return;
    }
    const link = downloads[choice.kind];
    if (link.href.startsWith('blob:')) URL.revokeObjectURL(link.href);
    link.href = URL.createObjectURL(new Blob([converted.bytes], { type: 'application/octet-stream' }));
    reports.taken(choice.kind, file.name, converted.report);
    if (choice.kind === ShowFiles.scroller) takeAway.listShowOrder(converted.bytes);
    takeAway.offer();
    restartShow({ kind: choice.kind, bytes: converted.bytes });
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
  // kaaxtool's message for a picture larger than it takes, or null once superseded.
  async function decode(choice, file) {
    const bitmap = await createImageBitmap(file, {
      colorSpaceConversion: 'none',
      premultiplyAlpha: 'none',
    });
    try {
      if (!choice.isCurrent()) return null;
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
    const choice = choices.begin(ShowFiles.picture);
    lastPicture = file;
    if (isSvg(file)) {
      take(choice, file, {
        ok: false,
        error: `${file.name}: an SVG drawing, not a picture of pixels; save it as a PNG first`,
      });
      return;
    }
    reports.working(choice.kind, file.name, 'reading');
    let decoded;
    try {
      decoded = await decode(choice, file);
    } catch {
      decoded = { ok: false, error: `${file.name}: not a picture this browser can read` };
    }
    if (decoded === null || !choice.isCurrent()) return;
    if (!decoded.ok) {
      take(choice, file, decoded);
      return;
    }
    const { image } = decoded;
    await saying(choice, file, 'converting');
    if (!choice.isCurrent()) return;
    take(choice, file, convertedOrRefused(file.name, () => withBytes(image.data, (pixels) =>
      withName(file.name, (name) =>
        wasm._kaax_convert_picture(pixels, image.width, image.height, name,
          ...takeAway.fitChoice())))));
  }

  async function takeText(file) {
    const choice = choices.begin(ShowFiles.scroller);
    reports.working(choice.kind, file.name, 'reading');
    let text;
    try {
      // No more than one byte over what kaaxtool reads: enough for its message on a larger file.
      text = new Uint8Array(await file.slice(0, wasm._kaax_max_text_bytes() + 1).arrayBuffer());
    } catch {
      take(choice, file, { ok: false, error: `${file.name}: could not be read (is it still there?)` });
      return;
    }
    take(choice, file, convertedOrRefused(file.name, () => withBytes(text, (bytes, size) =>
      withName(file.name, (name) => wasm._kaax_convert_text(bytes, size, name)))));
  }

  for (const [input, takeChosen] of [[pictureInput, takePicture], [textInput, takeText]]) {
    input.addEventListener('change', () => {
      const [file] = input.files;
      input.value = '';  // the same file chosen again is taken again; its report names it
      if (file) takeChosen(file);
    });
  }

  takeAway.onFitChange(() => { if (lastPicture) takePicture(lastPicture); });
  // The default show's order of lines, until the visitor's text takes its place.
  fetch(downloads[ShowFiles.scroller].href).then((r) => r.arrayBuffer())
    .then((bytes) => takeAway.listShowOrder(new Uint8Array(bytes)));

  // A drop is sorted first: the last picture and the last text in it are taken (the show has
  // one of each), and everything else is said of in the report of the drop's other files.
  function takeDropped(dropped) {
    const last = new Map();
    const others = [];
    for (const { file, isFolder } of dropped) {
      if (isFolder) {
        others.push(`${file.name}: a folder; drop the files in it instead`);
      } else if (isPicture(file) || isText(file)) {
        const kind = isPicture(file) ? 'picture' : 'text';
        if (last.has(kind)) others.push(`${last.get(kind).name}: the show takes one ${kind}, ` +
                                        `${file.name}, dropped after it`);
        last.set(kind, file);
      } else {
        others.push(`${file.name}: neither a picture nor a text file`);
      }
    }
    reports.others(others);
    if (last.has('picture')) takePicture(last.get('picture'));
    if (last.has('text')) takeText(last.get('text'));
  }

  // A file dropped anywhere but on the zone is not opened by the browser instead.
  for (const type of ['dragover', 'drop']) {
    document.addEventListener(type, (event) => event.preventDefault());
  }
  dropZone.addEventListener('dragover', (event) => {
    event.dataTransfer.dropEffect = 'copy';
    dropZone.classList.add('over');
  });
  dropZone.addEventListener('dragleave', () => dropZone.classList.remove('over'));
  dropZone.addEventListener('drop', (event) => {
    dropZone.classList.remove('over');
    takeDropped(droppedFiles(event.dataTransfer));
  });
}
