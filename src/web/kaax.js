// kaax.js: the page's side of the show: starts the machine's worker and hands it the canvas, the
// keys and the visitor's files, shows the lamps and the run's lines, and window.kaaxTest.
import { attachKeys, attachTaps, knownLocks } from './kaax_keys.js';
import { attachMakeYourOwn } from './kaax_make.js';

const ShowFiles = { picture: 0, scroller: 1 };  // kaax_install_file's kinds
const Leds = { scroll: 0x01, num: 0x02, caps: 0x04 };  // the keyboard's LED bits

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
const lamps = {
  num: document.getElementById('lamp-num'),
  caps: document.getElementById('lamp-caps'),
  scroll: document.getElementById('lamp-scroll'),
};
const againButton = document.getElementById('again');

// What the page knows of the run in the worker: what the worker last told.
const page = {
  wasm: null,       // the page's own instance, for the form's conversions; the run is the worker's
  worker: null,
  frame: 0,         // the number of the frame on show, as the worker last told it
  framesAsked: false,  // the worker tells each frame shown once the test interface asks
  leds: 0,
  lines: [],
  ended: false,     // the intro said its farewell in this run
  asks: new Map(),  // answers awaited from the worker, by id
  nextAsk: 0,
};

// ---- Calls into the page's own WebAssembly.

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

function withCString(text, use) {
  return withBytes(new TextEncoder().encode(`${text}\0`), use);
}

// The bytes the last screenshot or conversion left, copied out of the WebAssembly's memory.
function resultBytes(pointer) {
  const size = page.wasm._kaax_result_size();
  return page.wasm.HEAPU8.slice(pointer, pointer + size);
}

// ---- The worker.

function tellWorker(message, transfer = []) {
  page.worker.postMessage(message, transfer);
}

// A promise of the worker's answer to `type`.
function askWorker(type, fields = {}) {
  return page.ready.then(() => new Promise((resolve) => {
    const id = ++page.nextAsk;
    page.asks.set(id, resolve);
    tellWorker({ type, id, ...fields });
  }));
}

// What the worker tells, by type: `started` at each run's start (the first resolves the page's
// start-up), `failed` if the machine could not start at all.
function heard(started, failed) {
  return {
    started: () => {
      document.getElementById('message').textContent = '';  // what the run before said was of it
      page.lines = [];
      page.frame = 0;  // a run from power-on; the worker tells its frames as they are shown
      page.ended = false;
      againButton.hidden = true;
      started();
    },
    status: ({ frame, leds }) => {
      if (frame >= 0) page.frame = frame;
      if (leds === page.leds) return;
      page.leds = leds;
      for (const [name, bit] of Object.entries(Leds)) lamps[name].classList.toggle('on', (leds & bit) !== 0);
    },
    line: ({ line }) => page.lines.push(line),
    said: ({ line }) => runSaid(line),
    ended: ({ farewell }) => {
      page.ended = farewell;
      againButton.hidden = false;
    },
    answer: ({ id, answer, frame }) => {
      if (frame >= 0) page.frame = frame;
      page.asks.get(id)(answer);
      page.asks.delete(id);
    },
    failed: ({ message }) => failed(new Error(message)),
  };
}

// kaax's own lines and the run-time's reports (a run that failed) go where the visitor sees them.
function runSaid(line) {
  console.error(line);
  const message = document.getElementById('message');
  message.textContent = message.textContent ? `${message.textContent}\n${line}` : line;
}

// Ends the run under way (if any) and starts a new one from power-on, with `showFile` ({kind,
// bytes}, if given) in the show: the worker puts it in between the two runs, never under a run
// that reads it.
function restartShow(showFile = null) {
  if (showFile) tellWorker({ type: 'install', ...showFile });
  tellWorker({ type: 'locks', locks: knownLocks() });
  tellWorker({ type: 'restart' });
}

// ---- The canvas's box.

// The browser's own count of the box's device pixels is exact where the box's edges fall
// between pixels; but a page shown at a ratio of its developer tools' device mode (a phone's,
// in the tests) is counted without that ratio, so a count far from the CSS size times the ratio
// is not taken. The worker draws at once at the new size.
function fitCanvas(entry) {
  const ratio = window.devicePixelRatio || 1;
  const box = canvas.getBoundingClientRect();  // no border, no padding: the content box
  let width = Math.round(box.width * ratio);
  let height = Math.round(box.height * ratio);
  const counted = entry && entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
  const near = (a, b) => Math.abs(a - b) <= 1;
  if (counted && near(counted.inlineSize, width) && near(counted.blockSize, height)) {
    width = counted.inlineSize;
    height = counted.blockSize;
  }
  tellWorker({ type: 'box', width, height });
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

async function saveScreenshot() {
  const { png, frame } = await askWorker('screenshot');
  if (png.length === 0) return;  // nothing shown yet
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([png], { type: 'image/png' }));
  link.download = `kaax-frame-${frame}.png`;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
}

// ---- Start-up.

async function fetchBytes(name) {
  const response = await fetch(name);
  if (!response.ok) throw new Error(`${name}: ${response.status} ${response.statusText}`);
  return new Uint8Array(await response.arrayBuffer());
}

// One compile of the WebAssembly serves the page's instance and the worker's.
async function compiledWasm() {
  return WebAssembly.compile(await fetchBytes('kaax_web.wasm'));
}

async function boot() {
  if (typeof WebAssembly !== 'object' || typeof KaaxWeb !== 'function')
    throw new Error('it needs a browser with WebAssembly, and kaax_web.js beside it');
  if (typeof canvas.transferControlToOffscreen !== 'function' || typeof Worker !== 'function')
    throw new Error('it needs a browser that draws a canvas from a worker (OffscreenCanvas)');
  // The worker loads its scripts while the page fetches the rest.
  page.worker = new Worker('kaax_worker.js');
  const started = new Promise((resolve, reject) => {
    const handlers = heard(resolve, reject);
    page.worker.onmessage = ({ data }) => handlers[data.type](data);
    // A fault in the worker after the start (a run that failed) reaches the visitor as its lines do.
    page.worker.onerror = (event) => {
      reject(new Error(event.message || 'the machine\'s worker failed'));
      runSaid(`kaax: ${event.message || 'the machine\'s worker failed'}`);
    };
  });
  const [module, picture, scroller] =
    await Promise.all([compiledWasm(), fetchBytes('kaax.dat'), fetchBytes('kaax.ovr')]);
  const offscreen = canvas.transferControlToOffscreen();
  tellWorker({
    type: 'boot', offscreen, module, seed, cycles, manualClock, locks: knownLocks(),
    files: [[ShowFiles.picture, picture], [ShowFiles.scroller, scroller]],
  }, [offscreen]);
  // The page's own instance, for the form, while the worker starts the run.
  page.wasm = await KaaxWeb({
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module));
      return {};
    },
  });

  const wasm = page.wasm;
  attachKeys(document, {
    typeKey: (code, shift, ctrl, alt) => {
      const isPc = isPcKey(code);
      if (isPc) tellWorker({ type: 'key', code, shift, ctrl, alt });
      return isPc;
    },
    isPcKey,
    toggleFullscreen,
  });
  attachTaps(canvas, (code) => tellWorker({ type: 'key', code, shift: 0, ctrl: 0, alt: 0 }));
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
  attachMakeYourOwn({ wasm, withBytes, resultBytes, restartShow, ShowFiles });

  const resized = new ResizeObserver(([entry]) => fitCanvas(entry));
  try {
    resized.observe(canvas, { box: 'device-pixel-content-box' });  // also a change of zoom alone
  } catch {
    resized.observe(canvas);
  }
  fitCanvas(null);
  await started;
}

function isPcKey(code) {
  return withCString(code, (pointer) => page.wasm._kaax_is_pc_key(pointer)) === 1;
}

page.ready = boot();
page.ready.catch((error) => {
  document.getElementById('message').textContent = `The page could not start: ${error.message}`;
  console.error(error);
});

// A visitor's page needs the LEDs alone; the frame number is the tests'. The worker tells each
// frame shown only from the test interface's first call for it on: a message a frame costs the
// page's thread a task of its own, about half a per cent of a core.
function frameOnShow() {
  if (!page.framesAsked) {
    page.framesAsked = true;
    page.ready.then(() => tellWorker({ type: 'tellFrames' }));
  }
  return page.frame;
}

// The page's interface for its browser tests, always present:
//   ready            resolves once the WebAssembly is loaded and the machine is running
//   frame()          the number of the frame on show: retraces since power-on of this run, the
//                    count `kaax --headless --until N` and `--screenshot N:FILE` go by; as the
//                    worker last told it, which it does at each frame from the first call on
//                    and with every answer
//   runToFrame(n)    with clock=manual, runs until frame n is composed and on the canvas; paced,
//                    waits until it is (or the run has ended)
//   lines()          the lines the intro wrote to its console in this run, as kaax echoes them
//   framePixels()    resolves to {width, height, data}: the frame on show at 1:1, RGBA as the
//                    window shows it
//   canvasPixels()   resolves to {width, height, data}: the canvas's own RGBA pixels
//   screenshotPng()  resolves to the bytes the screenshot button saves (Ctrl+F5's indexed PNG)
//   ended()          whether the intro has said its farewell in this run
//   stats()          resolves to {firstFrameMs, frameRunMs, drawMs, framesShown,
//                    animationFramesAsked}: performance.now() at the first frame drawn, the wall
//                    time of each machine run and of each draw (the scaling and the canvas's
//                    update), the frames drawn so far, and the animation frames the machine asked
window.kaaxTest = {
  ready: page.ready,
  frame: frameOnShow,
  runToFrame: (number) => askWorker('runToFrame', { number }),
  lines: () => page.lines.slice(),
  framePixels: () => askWorker('framePixels'),
  canvasPixels: () => askWorker('canvasPixels'),
  screenshotPng: () => askWorker('screenshot').then(({ png }) => png),
  ended: () => page.ended,
  stats: () => askWorker('stats').then((stats) => ({
    ...stats,
    firstFrameMs: stats.firstFrameMs === null ? null : stats.firstFrameMs - performance.timeOrigin,
  })),
};
