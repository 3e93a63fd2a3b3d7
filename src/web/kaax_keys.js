// kaax_keys.js: the visitor's keys for the machine, by their place (KeyboardEvent.code, as the
// window takes SDL's scancodes), Alt+Enter for full screen, and the visitor's lock states.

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
// PC key (as `isPcKey(code)` does); Alt+Enter calls `toggleFullscreen`. The browser keeps its own use of a PC key only
// with Ctrl or the system key held, so its shortcuts still work.
export function attachKeys(target, { typeKey, isPcKey, toggleFullscreen }) {
  const keepsDefault = (event) => event.ctrlKey || event.metaKey;

  target.addEventListener('keydown', (event) => {
    if (event.code === 'Enter' || event.code === 'NumpadEnter') {
      if (event.altKey) {
        if (!event.repeat) toggleFullscreen();
        event.preventDefault();
        return;
      }
    }
    // A held lock key toggles once, as in the window.
    if (event.repeat && event.code in LockFlags) {
      event.preventDefault();
      return;
    }
    const isPcKey = typeKey(event.code, event.shiftKey, event.ctrlKey, event.altKey);
    // The lock states after this key: the browser reports them as they stand with the key.
    noteLocks(event);
    if (isPcKey && !keepsDefault(event)) event.preventDefault();
  });
  target.addEventListener('keyup', (event) => {
    noteLocks(event);
    // Space on a focused button acts on key up; the machine had it already.
    if (isPcKey(event.code) && !keepsDefault(event)) event.preventDefault();
  });
  target.addEventListener('pointerdown', noteLocks);
}
