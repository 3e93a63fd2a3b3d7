// kaax.js: the page's machine: loads the WebAssembly, paces the run with the wall clock (or the
// tests' manual clock), draws the frame on show and the lamps, and window.kaaxTest for the tests.
import { attachKeys, attachTaps, knownLocks } from './kaax_keys.js';
import { attachMakeYourOwn } from './kaax_make.js';

const ShowFiles = { picture: 0, scroller: 1 };  // kaax_install_file's kinds
const Leds = { scroll: 0x01, num: 0x02, caps: 0x04 };  // the keyboard's LED bits
const MostRunTimesKept = 36000;  // ten minutes of animation frames at 60 Hz, for the figures

const params = new URLSearchParams(location.search);
const manualClock = params.get('clock') === 'manual';
const seed = parseSeed(params.get('seed'));
const cycles = parseCycles(params.get('cycles'));

// seed=N as `kaax --seed N` takes it: a decimal number that fits 32 bits; else the clock's seed.
function parseSeed(text) {
  if (text === null) return null;
  if (/^\d+$/.test(text) && Number(text) <= 0xFFFFFFFF) return Number(text);
  console.warn(`kaax: seed=${text} is not a number from 0 to 4294967295; the clock seeds the run`);
  return null;
}

// cycles=N|none as `kaax --cycles` takes it: N from 1 to 1000000 instructions a millisecond, or
// none (0 to the machine); else DOSBox's default, 3000.
function parseCycles(text) {
  const DefaultCycles = 3000;
  if (text === null) return DefaultCycles;
  if (text === 'none') return 0;
  if (/^\d+$/.test(text) && Number(text) >= 1 && Number(text) <= 1000000) return Number(text);
  console.warn(`kaax: cycles=${text} is not a number from 1 to 1000000 or none; the run takes ${DefaultCycles}`);
  return DefaultCycles;
}

const canvas = document.getElementById('screen');
const context = canvas.getContext('2d', { alpha: false });
const lamps = {
  num: document.getElementById('lamp-num'),
  caps: document.getElementById('lamp-caps'),
  scroll: document.getElementById('lamp-scroll'),
};
const againButton = document.getElementById('again');

// The page's side of the run; the machine's own state stays in the WebAssembly.
const page = {
  wasm: null,
  running: false,   // a run is under way (kaax_start has not come back through kaaxEnded)
  ended: false,     // the intro said its farewell in this run
  startPending: false,  // a new run starts once the one the page stopped has ended
  nextStart: null,      // ... and this promise resolves when it has started
  resolveNextStart: null,
  preparations: [],     // what changes before that run starts (the visitor's files)
  lines: [],
  shownFrame: -1,   // the number of the frame on the canvas
  redrawAll: true,
  waiters: [],      // runToFrame promises of the paced page: [frame, resolve]
  animating: false, // the paced page has asked for the next animation frame
  stats: { firstFrameMs: null, frameRunMs: [], drawMs: [], framesShown: 0 },
};

// ---- Calls into the WebAssembly.

function withCString(text, use) {
  const bytes = new TextEncoder().encode(text);
  const pointer = page.wasm._malloc(bytes.length + 1);
  page.wasm.HEAPU8.set(bytes, pointer);
  page.wasm.HEAPU8[pointer + bytes.length] = 0;
  try {
    return use(pointer);
  } finally {
    page.wasm._free(pointer);
  }
}

function withBytes(bytes, use) {
  const pointer = page.wasm._malloc(Math.max(bytes.length, 1));
  if (pointer === 0) throw new RangeError(`no room for ${bytes.length} bytes`);
  page.wasm.HEAPU8.set(bytes, pointer);
  try {
    return use(pointer, bytes.length);
  } finally {
    page.wasm._free(pointer);
  }
}

// The bytes the last screenshot or conversion left, copied out of the WebAssembly's memory.
function resultBytes(pointer) {
  const size = page.wasm._kaax_result_size();
  return page.wasm.HEAPU8.slice(pointer, pointer + size);
}

function installShowFile(kind, bytes) {
  if (withBytes(bytes, (pointer, size) => page.wasm._kaax_install_file(kind, pointer, size)) !== 0)
    throw new Error('the show\'s file could not be stored');
}

// Lets the parked program run as far as the page last asked, and times it for the figures.
function resumeMachine() {
  const wakeUp = page.wasm.kaaxWakeUp;
  if (!wakeUp) return;
  page.wasm.kaaxWakeUp = null;
  const started = performance.now();
  wakeUp();
  keepTime(page.stats.frameRunMs, performance.now() - started);
}

// One more time for the figures, in a list that stays bounded.
function keepTime(times, milliseconds) {
  times.push(milliseconds);
  if (times.length > MostRunTimesKept) times.splice(0, times.length - MostRunTimesKept / 2);
}

// ---- Runs.

function startRun() {
  document.getElementById('message').textContent = '';  // what the run before said was of it
  page.lines = [];
  page.ended = false;
  page.running = true;
  page.shownFrame = -1;  // the new run's frames count from power-on again
  page.redrawAll = true;
  againButton.hidden = true;
  page.wasm._kaax_start(seed === null ? 0 : 1, seed ?? 0, knownLocks(), cycles);
  draw();
  keepAnimating();
}

// Ends the run under way (if any) and starts a new one from power-on, once `prepare` (if given)
// has run: a show file changes only between two runs, never under a run that reads it.
function restartShow(prepare = null) {
  if (prepare) page.preparations.push(prepare);
  if (page.startPending) return;  // one new run, however often asked before it starts
  if (!page.running) {
    startPrepared();
    return;
  }
  page.startPending = true;
  page.nextStart = new Promise((resolve) => { page.resolveNextStart = resolve; });
  page.wasm._kaax_stop();
  resumeMachine();  // the run ends at its next retrace
}

function startPrepared() {
  for (const prepare of page.preparations.splice(0)) prepare();
  startRun();
}

// Called by the WebAssembly as a run ends. A new run starts only once the old one has left the
// stack, so it is started from a task of its own.
function runEnded(exitCode) {
  page.running = false;
  if (page.startPending) {
    setTimeout(() => {
      page.startPending = false;
      startPrepared();
      page.resolveNextStart();
    }, 0);
    return;
  }
  page.ended = exitCode === 0;
  againButton.hidden = false;
}

// kaax's own lines and the run-time's reports (a run that failed) go where the visitor sees them.
function runSaid(line) {
  console.error(line);
  const message = document.getElementById('message');
  message.textContent = message.textContent ? `${message.textContent}\n${line}` : line;
}

// ---- Drawing.

// The canvas's box in device pixels, as the browser last reported it.
const canvasBox = { width: 0, height: 0 };

// The browser's own count of the box's device pixels is exact where the box's edges fall
// between pixels; but a page shown at a ratio of its developer tools' device mode (a phone's,
// in the tests) is counted without that ratio, so a count far from the CSS size times the ratio
// is not taken.
function fitCanvas(entry) {
  const ratio = window.devicePixelRatio || 1;
  const box = canvas.getBoundingClientRect();  // no border, no padding: the content box
  const width = Math.round(box.width * ratio);
  const height = Math.round(box.height * ratio);
  const counted = entry && entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
  const near = (a, b) => Math.abs(a - b) <= 1;
  if (counted && near(counted.inlineSize, width) && near(counted.blockSize, height)) {
    canvasBox.width = counted.inlineSize;
    canvasBox.height = counted.blockSize;
  } else {
    canvasBox.width = width;
    canvasBox.height = height;
  }
  draw();
}

// The frame's scaled size along one axis of `box` device pixels for a frame `frame` pixels
// long. The scaler's sharp scaling widens each frame pixel to a whole number of pixels and
// smooths only the seams; that is sharp from twice the frame on, but below it the pixels would
// be blended right across (the 720-pixel start-up text on a phone). There the frame is scaled
// to a whole multiple of itself instead (twice itself in a box larger than the frame, itself in
// a smaller one) and smoothed down to the box by the browser, linearly: the same one-pixel
// seams, from whole pixels.
function sharpLength(box, frame) {
  if (frame === 0 || box >= 2 * frame || box === frame) return box;
  return box > frame ? 2 * frame : frame;
}

// Where the scaler draws when the frame is not scaled to the box itself.
const staging = document.createElement('canvas');
const stagingContext = staging.getContext('2d', { alpha: false });

// The canvas's pixels are its box's device pixels; gives the size the scaler draws the frame at.
function sizeCanvas() {
  if (canvasBox.width > 0 && canvasBox.height > 0 &&
      (canvasBox.width !== canvas.width || canvasBox.height !== canvas.height)) {
    canvas.width = canvasBox.width;
    canvas.height = canvasBox.height;
    page.redrawAll = true;
  }
  const width = sharpLength(canvas.width, page.wasm._kaax_frame_width());
  const height = sharpLength(canvas.height, page.wasm._kaax_frame_height());
  if ((width !== canvas.width || height !== canvas.height) &&
      (width !== staging.width || height !== staging.height)) {
    staging.width = width;
    staging.height = height;
    page.redrawAll = true;
  }
  return { width, height };
}

function draw() {
  if (!page.wasm) return;
  const { width, height } = sizeCanvas();
  const frame = page.wasm._kaax_frame_number();
  if (frame !== page.shownFrame || page.redrawAll) {
    const started = performance.now();
    const pixels = page.wasm._kaax_draw(width, height, page.redrawAll ? 1 : 0);
    // Only the rectangles that changed go to the canvas: the browser's cost follows their area.
    const count = page.wasm._kaax_changed_count();
    if (count > 0) {
      const data = new Uint8ClampedArray(page.wasm.HEAPU8.buffer, pixels, width * height * 4);
      const image = new ImageData(data, width, height);
      const rects = new Int32Array(page.wasm.HEAPU8.buffer, page.wasm._kaax_changed_rects(), count * 4);
      const direct = width === canvas.width && height === canvas.height;
      const target = direct ? context : stagingContext;
      for (let i = 0; i < rects.length; i += 4) {
        target.putImageData(image, 0, 0, rects[i], rects[i + 1], rects[i + 2], rects[i + 3]);
      }
      if (!direct) {
        // Linear, no wider filter and no ringing; to less than half, from the mipmaps too, so
        // that no pixel is skipped.
        const halved = canvas.width * 2 < width || canvas.height * 2 < height;
        context.imageSmoothingEnabled = true;
        context.imageSmoothingQuality = halved ? 'medium' : 'low';
        context.drawImage(staging, 0, 0, canvas.width, canvas.height);
      }
    }
    page.redrawAll = false;
    keepTime(page.stats.drawMs, performance.now() - started);
    if (frame !== page.shownFrame && page.wasm._kaax_frame_width() > 0) {
      page.shownFrame = frame;
      page.stats.framesShown += 1;
      if (page.stats.firstFrameMs === null) page.stats.firstFrameMs = performance.now();
    }
  }
  const leds = page.wasm._kaax_leds();
  for (const [name, bit] of Object.entries(Leds)) lamps[name].classList.toggle('on', (leds & bit) !== 0);
  page.waiters = page.waiters.filter(([number, resolve]) => {
    if (frame < number && page.running) return true;
    resolve();
    return false;
  });
}

// The paced page: each animation frame runs the machine up to the wall clock's time, then shows
// the newest frame composed by then. Once no run is under way (the intro has said its farewell,
// or failed) nothing new comes to the canvas but by a resize, which draws at once: the page asks
// for no more animation frames then, each of which costs the browser a round of its rendering.
function animate(now) {
  if (page.running && page.wasm._kaax_pace(now) === 1) resumeMachine();
  draw();
  page.animating = page.running || page.startPending;
  if (page.animating) requestAnimationFrame(animate);
}

function keepAnimating() {
  if (manualClock || page.animating) return;
  page.animating = true;
  requestAnimationFrame(animate);
}

// A call while a new run waits to start counts frames of that run, not of the one that ended.
function runToFrame(number) {
  return page.ready.then(() => (page.startPending ? page.nextStart : null)).then(() => new Promise((resolve) => {
    if (!manualClock) {
      page.waiters.push([number, resolve]);
      draw();
      return;
    }
    if (page.running && page.wasm._kaax_run_to_frame(number) === 1) resumeMachine();
    draw();
    resolve();
  }));
}

// ---- Full screen and screenshots.

const stage = document.getElementById('stage');

function toggleFullscreen() {
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else {
    stage.requestFullscreen().catch((error) => console.warn(`kaax: no full screen: ${error.message}`));
  }
}

function screenshotPng() {
  return page.ready.then(() => resultBytes(page.wasm._kaax_screenshot()));
}

async function saveScreenshot() {
  const png = await screenshotPng();
  if (png.length === 0) return;  // nothing shown yet
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([png], { type: 'image/png' }));
  link.download = `kaax-frame-${page.shownFrame}.png`;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
}

function framePixels() {
  const pointer = page.wasm._kaax_frame_rgba();
  const width = page.wasm._kaax_frame_width();
  const height = page.wasm._kaax_frame_height();
  const data = new Uint8ClampedArray(page.wasm.HEAPU8.slice(pointer, pointer + width * height * 4).buffer);
  return { width, height, data };
}

// ---- Start-up.

async function fetchBytes(name) {
  const response = await fetch(name);
  if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
  return new Uint8Array(await response.arrayBuffer());
}

async function boot() {
  if (typeof WebAssembly !== 'object' || typeof KaaxWeb !== 'function')
    throw new Error('it needs a browser with WebAssembly, and kaax_web.js beside it');
  const [wasm, picture, scroller] = await Promise.all([
    KaaxWeb({
      kaaxLine: (line) => page.lines.push(line),
      kaaxError: runSaid,
      kaaxEnded: runEnded,
    }),
    fetchBytes('kaax.dat'),
    fetchBytes('kaax.ovr'),
  ]);
  page.wasm = wasm;
  installShowFile(ShowFiles.picture, picture);
  installShowFile(ShowFiles.scroller, scroller);

  attachKeys(document, {
    typeKey: (code, shift, ctrl, alt) =>
      withCString(code, (pointer) => wasm._kaax_key(pointer, shift, ctrl, alt)) === 1,
    isPcKey: (code) => withCString(code, (pointer) => wasm._kaax_is_pc_key(pointer)) === 1,
    toggleFullscreen,
  });
  attachTaps(canvas, (code) => withCString(code, (pointer) => wasm._kaax_key(pointer, 0, 0, 0)));
  const buttons = {
    fullscreen: toggleFullscreen,
    screenshot: saveScreenshot,
    again: () => restartShow(),
  };
  for (const [id, action] of Object.entries(buttons)) {
    const button = document.getElementById(id);
    // After a click or a tap the keys go on to the machine, not to the button; a button pressed
    // from the keyboard keeps the focus, so Tab goes on from it.
    button.addEventListener('click', (event) => {
      if (event.detail > 0) button.blur();
      action();
    });
  }
  attachMakeYourOwn({ wasm, withBytes, resultBytes, installShowFile, restartShow, ShowFiles });

  const resized = new ResizeObserver(([entry]) => fitCanvas(entry));
  try {
    resized.observe(canvas, { box: 'device-pixel-content-box' });  // also a change of zoom alone
  } catch {
    resized.observe(canvas);
  }
  fitCanvas(null);
  startRun();
}

page.ready = boot();
page.ready.catch((error) => {
  document.getElementById('message').textContent = `The page could not start: ${error.message}`;
  console.error(error);
});

// The page's interface for its browser tests, always present:
//   ready            resolves once the WebAssembly is loaded and the machine is running
//   frame()          the number of the frame on show: retraces since power-on of this run, the
//                    count `kaax --headless --until N` and `--screenshot N:FILE` go by
//   runToFrame(n)    with clock=manual, runs until frame n is composed and on the canvas; paced,
//                    waits until it is (or the run has ended)
//   lines()          the lines the intro wrote to its console in this run, as kaax echoes them
//   framePixels()    {width, height, data}: the frame on show at 1:1, RGBA as the window shows it
//   screenshotPng()  resolves to the bytes the screenshot button saves (Ctrl+F5's indexed PNG)
//   ended()          whether the intro has said its farewell in this run
//   stats()          {firstFrameMs, frameRunMs, drawMs, framesShown}: performance.now() at the
//                    first frame drawn, the wall time of each machine run and of each draw (the
//                    scaling and the canvas's update), and the frames drawn so far
window.kaaxTest = {
  ready: page.ready,
  frame: () => (page.wasm ? page.wasm._kaax_frame_number() : 0),
  runToFrame,
  lines: () => page.lines.slice(),
  framePixels,
  screenshotPng,
  ended: () => page.ended,
  stats: () => ({
    firstFrameMs: page.stats.firstFrameMs,
    frameRunMs: page.stats.frameRunMs.slice(),
    drawMs: page.stats.drawMs.slice(),
    framesShown: page.stats.framesShown,
  }),
};
