// kaax_keys.js: the visitor's keys for the machine, by their place (KeyboardEvent.code, as the
// window takes SDL's scancodes), taps as key presses, Alt+Enter for full screen, and the
// visitor's lock states.

const LockFlags = { NumLock: 0x20, CapsLock: 0x40, ScrollLock: 0x10 };  // the BIOS flag byte's bits

// The visitor's Num, Caps and Scroll Lock as the BIOS flag bits, as the last event told them;
// -1 until an event has (a page cannot ask the keyboard itself).
let visitorLocks = -1;

export function knownLocks() {
  return visitorLocks;
}

function noteLocks(event) {
  if (typeof event.getModifierState !== 'function') return;
  let flags = 0;
  for (const [key, flag] of Object.entries(LockFlags)) {
    if (event.getModifierState(key)) flags |= flag;
  }
  visitorLocks = flags;
}

// Keys on `target` go to `typeKey(code, shift, ctrl, alt)`, which gives whether the code is a
// PC key (as `isPcKey(code)` does); Alt+Enter calls `toggleFullscreen`. The browser keeps its own
// use of a PC key with Ctrl or the system key held, so its shortcuts still work. Tab is the
// page's alone: it moves the focus to the form and back and never reaches the machine, so a
// visitor on the keyboard gets to the form without ending the show. A key typed into the form
// is the form's alone.
export function attachKeys(target, { typeKey, isPcKey, toggleFullscreen }) {
  const keepsDefault = (event) => event.ctrlKey || event.metaKey;
  const isPagesOwn = (event) =>
    event.code === 'Tab' ||
    (event.target instanceof Element && event.target.closest('input, select, textarea, button, a'));

  target.addEventListener('keydown', (event) => {
    noteLocks(event);
    if ((event.code === 'Enter' || event.code === 'NumpadEnter') && event.altKey) {
      if (!event.repeat) toggleFullscreen();
      event.preventDefault();
      return;
    }
    if (isPagesOwn(event)) return;
    // A held lock key toggles once, as in the window.
    if (event.repeat && event.code in LockFlags) {
      event.preventDefault();
      return;
    }
    const typed = typeKey(event.code, event.shiftKey, event.ctrlKey, event.altKey);
    if (typed && !keepsDefault(event)) event.preventDefault();
  });
  target.addEventListener('keyup', (event) => {
    noteLocks(event);
    if (!isPagesOwn(event) && isPcKey(event.code) && !keepsDefault(event)) event.preventDefault();
  });
  target.addEventListener('pointerdown', noteLocks);
}

// The key a tap stands for: a phone has no keyboard, and any key ends the show.
const TapKey = 'Space';

// A tap on `element` (a finger or a pen; a mouse click only gives it the focus) is a key press,
// through `typeKey(code)`. A touch that became a scroll or a zoom is cancelled by the browser,
// so it types nothing.
export function attachTaps(element, typeKey) {
  element.addEventListener('pointerup', (event) => {
    if (event.pointerType !== 'mouse' && event.isPrimary) typeKey(TapKey);
  });
}
