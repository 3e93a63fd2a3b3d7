// kaax_worker.js: the page's machine in a worker of its own: runs the intro, paces it with the
// worker's animation frames (or the tests' manual clock) and draws the frame on the canvas.
// Off the page's thread the canvas goes to the screen without a round of the page's rendering.
'use strict';

const MostRunTimesKept = 36000;  // ten minutes of animation frames at 60 Hz, for the figures

// The worker's side of the run; the machine's own state stays in the WebAssembly.
const run = {
  wasm: null,
  manualClock: false,
  seed: null,
  cycles: 0,
  locks: -1,        // the visitor's lock flags as the page last told them
  running: false,   // a run is under way (kaax_start has not come back through kaaxEnded)
  startPending: false,  // a new run starts once the one stopped has ended
  preparations: [],     // the show's files that change before that run starts
  shownFrame: -1,   // the number of the frame on the canvas
  redrawAll: true,
  waiters: [],      // frames the page waits for: [frame, answer]
  animating: false, // the paced run has asked for the next animation frame
  animationFramesAsked: 0,
  told: { frame: -1, leds: -1 },  // what the page last heard of the frame on show and the LEDs
  tellFrames: false,  // the page's tests have asked to hear of each frame shown
  stats: { firstFrameMs: null, frameRunMs: [], drawMs: [], framesShown: 0 },
};

let canvas = null;   // the page's canvas, handed over
let context = null;

function tell(message, transfer = []) {
  self.postMessage(message, transfer);
}

// ---- Calls into the WebAssembly.

function withBytes(bytes, use) {
  const pointer = run.wasm._malloc(Math.max(bytes.length, 1));
  if (pointer === 0) throw new RangeError(`no room for ${bytes.length} bytes`);
  run.wasm.HEAPU8.set(bytes, pointer);
  try {
    return use(pointer, bytes.length);
  } finally {
    run.wasm._free(pointer);
  }
}

function withCString(text, use) {
  return withBytes(new TextEncoder().encode(`${text}\0`), use);
}

function installShowFile(kind, bytes) {
  if (withBytes(bytes, (pointer, size) => run.wasm._kaax_install_file(kind, pointer, size)) !== 0)
    throw new Error('the show\'s file could not be stored');
}

// Lets the parked program run as far as it was last asked, and times it for the figures.
function resumeMachine() {
  const wakeUp = run.wasm.kaaxWakeUp;
  if (!wakeUp) return;
  run.wasm.kaaxWakeUp = null;
  const started = performance.now();
  wakeUp();
  keepTime(run.stats.frameRunMs, performance.now() - started);
}

// One more time for the figures, in a list that stays bounded.
function keepTime(times, milliseconds) {
  times.push(milliseconds);
  if (times.length > MostRunTimesKept) times.splice(0, times.length - MostRunTimesKept / 2);
}

// ---- Runs.

function startRun() {
  run.running = true;
  run.shownFrame = -1;  // the new run's frames count from power-on again
  run.redrawAll = true;
  run.told = { frame: -1, leds: -1 };
  tell({ type: 'started' });
  run.wasm._kaax_start(run.seed === null ? 0 : 1, run.seed ?? 0, run.locks, run.cycles);
  draw();
  keepAnimating();
}

// Ends the run under way (if any) and starts a new one from power-on with the files that came
// meanwhile: a show file changes only between two runs, never under a run that reads it.
function restartShow() {
  if (run.startPending) return;  // one new run, however often asked before it starts
  if (!run.running) {
    startPrepared();
    return;
  }
  run.startPending = true;
  run.wasm._kaax_stop();
  resumeMachine();  // the run ends at its next retrace
}

function startPrepared() {
  for (const [kind, bytes] of run.preparations.splice(0)) installShowFile(kind, bytes);
  startRun();
}

// Called by the WebAssembly as a run ends. A new run starts only once the old one has left the
// stack, so it is started from a task of its own.
function runEnded(exitCode) {
  run.running = false;
  if (run.startPending) {
    setTimeout(() => {
      run.startPending = false;
      startPrepared();
    }, 0);
    return;
  }
  tellStatus();
  tell({ type: 'ended', farewell: exitCode === 0 });
}

// ---- Drawing.

const canvasBox = { width: 0, height: 0 };  // the canvas's box in device pixels, as the page saw it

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
const staging = new OffscreenCanvas(1, 1);
const stagingContext = staging.getContext('2d', { alpha: false });

// The canvas's pixels are its box's device pixels; gives the size the scaler draws the frame at.
function sizeCanvas() {
  if (canvasBox.width > 0 && canvasBox.height > 0 &&
      (canvasBox.width !== canvas.width || canvasBox.height !== canvas.height)) {
    canvas.width = canvasBox.width;
    canvas.height = canvasBox.height;
    run.redrawAll = true;
  }
  const width = sharpLength(canvas.width, run.wasm._kaax_frame_width());
  const height = sharpLength(canvas.height, run.wasm._kaax_frame_height());
  if ((width !== canvas.width || height !== canvas.height) &&
      (width !== staging.width || height !== staging.height)) {
    staging.width = width;
    staging.height = height;
    run.redrawAll = true;
  }
  return { width, height };
}

function draw() {
  if (!run.wasm) return;
  const { width, height } = sizeCanvas();
  const frame = run.wasm._kaax_frame_number();
  if (frame !== run.shownFrame || run.redrawAll) {
    const started = performance.now();
    const pixels = run.wasm._kaax_draw(width, height, run.redrawAll ? 1 : 0);
    // Only the rectangles that changed go to the canvas: the browser's cost follows their area.
    const count = run.wasm._kaax_changed_count();
    if (count > 0) {
      const data = new Uint8ClampedArray(run.wasm.HEAPU8.buffer, pixels, width * height * 4);
      const image = new ImageData(data, width, height);
      const rects = new Int32Array(run.wasm.HEAPU8.buffer, run.wasm._kaax_changed_rects(), count * 4);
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
    run.redrawAll = false;
    keepTime(run.stats.drawMs, performance.now() - started);
    if (frame !== run.shownFrame && run.wasm._kaax_frame_width() > 0) {
      run.shownFrame = frame;
      run.stats.framesShown += 1;
      // On the page's clock: the worker's own starts when the worker does.
      if (run.stats.firstFrameMs === null) run.stats.firstFrameMs = performance.timeOrigin + performance.now();
    }
  }
  tellStatus();
  run.waiters = run.waiters.filter(([number, answer]) => {
    if (frame < number && run.running) return true;
    answer();
    return false;
  });
}

// The page hears of the LEDs when they change and, once its tests have asked, of the frame on
// show (-1: not told), before any answer that comes after them.
function tellStatus() {
  const frame = run.tellFrames ? run.wasm._kaax_frame_number() : run.told.frame;
  const leds = run.wasm._kaax_leds();
  if (frame === run.told.frame && leds === run.told.leds) return;
  run.told = { frame, leds };
  tell({ type: 'status', frame, leds });
}

// The paced run: each animation frame runs the machine up to the wall clock's time, then shows
// the newest frame composed by then. Once no run is under way (the intro has said its farewell,
// or failed) nothing new comes to the canvas but by a resize, which draws at once: the worker
// asks for no more animation frames then, each of which costs the browser a round of its own.
function animate(now) {
  if (run.running && run.wasm._kaax_pace(now) === 1) resumeMachine();
  draw();
  run.animating = run.running || run.startPending;
  if (run.animating) requestFrame();
}

function requestFrame() {
  run.animationFramesAsked += 1;
  self.requestAnimationFrame(animate);
}

function keepAnimating() {
  if (run.manualClock || run.animating) return;
  run.animating = true;
  requestFrame();
}

// A wait that comes while a new run waits to start counts frames of that run.
function runToFrame(number, answer) {
  if (run.startPending) {
    setTimeout(() => runToFrame(number, answer), 0);
    return;
  }
  if (!run.manualClock) {
    run.waiters.push([number, answer]);
    draw();
    return;
  }
  if (run.running && run.wasm._kaax_run_to_frame(number) === 1) resumeMachine();
  draw();
  answer();
}

// ---- What the page sees of the frame.

function resultBytes(pointer) {
  return run.wasm.HEAPU8.slice(pointer, pointer + run.wasm._kaax_result_size());
}

// The frame on show at 1:1, RGBA as the window shows it.
function framePixels() {
  const pointer = run.wasm._kaax_frame_rgba();
  const width = run.wasm._kaax_frame_width();
  const height = run.wasm._kaax_frame_height();
  return { width, height, data: run.wasm.HEAPU8.slice(pointer, pointer + width * height * 4) };
}

// The canvas's own pixels, as the visitor's screen shows them.
function canvasPixels() {
  const { data } = context.getImageData(0, 0, canvas.width, canvas.height);
  return { width: canvas.width, height: canvas.height, data: new Uint8Array(data.buffer) };
}

// ---- The page's messages.

// Asks that the page answers: each carries an id that its answer gives back.
const asks = {
  runToFrame: ({ number }, answer) => runToFrame(number, () => answer({})),
  framePixels: (_, answer) => {
    const pixels = framePixels();
    answer(pixels, [pixels.data.buffer]);
  },
  canvasPixels: (_, answer) => {
    const pixels = canvasPixels();
    answer(pixels, [pixels.data.buffer]);
  },
  screenshot: (_, answer) => {
    const png = resultBytes(run.wasm._kaax_screenshot());
    answer({ png, frame: run.shownFrame }, [png.buffer]);
  },
  stats: (_, answer) => answer({
    firstFrameMs: run.stats.firstFrameMs,
    frameRunMs: run.stats.frameRunMs.slice(),
    drawMs: run.stats.drawMs.slice(),
    framesShown: run.stats.framesShown,
    animationFramesAsked: run.animationFramesAsked,
  }),
};

const tells = {
  key: ({ code, shift, ctrl, alt }) => {
    withCString(code, (pointer) => run.wasm._kaax_key(pointer, shift, ctrl, alt));
  },
  locks: ({ locks }) => { run.locks = locks; },
  tellFrames: () => {
    run.tellFrames = true;
    tellStatus();
  },
  box: ({ width, height }) => {
    canvasBox.width = width;
    canvasBox.height = height;
    draw();
  },
  install: ({ kind, bytes }) => { run.preparations.push([kind, bytes]); },
  restart: () => restartShow(),
};

// The first message: the canvas, the run's settings, the compiled WebAssembly and the show's
// files. The run starts once they are in.
async function boot({ offscreen, module, seed, cycles, manualClock, locks, files }) {
  canvas = offscreen;
  context = canvas.getContext('2d', { alpha: false });
  Object.assign(run, { seed, cycles, manualClock, locks });
  run.wasm = await KaaxWeb({
    // The page compiled the WebAssembly once; this is an instance of its own.
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
      return {};
    },
    kaaxLine: (line) => tell({ type: 'line', line }),
    kaaxError: (line) => tell({ type: 'said', line }),
    kaaxEnded: runEnded,
  });
  for (const [kind, bytes] of files) installShowFile(kind, bytes);
  startRun();
}

self.importScripts('kaax_web.js');  // at once, while the page fetches and compiles the rest

let booted = null;
self.onmessage = ({ data }) => {
  if (data.type === 'boot') {
    booted = boot(data).catch((error) => tell({ type: 'failed', message: error.message }));
    return;
  }
  booted.then(() => {
    if (data.type in asks) {
      // Each answer says the frame on show as well, so that the page's frame() is that of the
      // answer even before its tests asked for each frame.
      asks[data.type](data, (answer, transfer = []) => tell(
        { type: 'answer', id: data.id, answer, frame: run.wasm._kaax_frame_number() }, transfer));
    } else {
      tells[data.type](data);
    }
  });
};
