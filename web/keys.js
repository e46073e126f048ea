// The browser's keys in the game's terms: Windows virtual-key codes and the
// Windows shift mask, as the desktop game hands them to the core.
"use strict";

const NamedKeys = {
  Backspace: 8, Tab: 9, Enter: 13, NumpadEnter: 13, ShiftLeft: 16, ShiftRight: 16,
  ControlLeft: 17, ControlRight: 17, AltLeft: 18, AltRight: 18, Pause: 19, CapsLock: 20,
  Escape: 27, Space: 32, PageUp: 33, PageDown: 34, End: 35, Home: 36, ArrowLeft: 37,
  ArrowUp: 38, ArrowRight: 39, ArrowDown: 40, PrintScreen: 44, Insert: 45, Delete: 46,
  MetaLeft: 91, MetaRight: 92, ContextMenu: 93, NumpadMultiply: 106, NumpadAdd: 107,
  NumpadSubtract: 109, NumpadDecimal: 110, NumpadDivide: 111, NumLock: 144, ScrollLock: 145,
  // the punctuation keys of a US keyboard, VK_OEM_*
  Semicolon: 186, Equal: 187, Comma: 188, Minus: 189, Period: 190, Slash: 191,
  Backquote: 192, BracketLeft: 219, Backslash: 220, BracketRight: 221, Quote: 222,
};

// With NumLock off the keypad's digits and point are the cursor block's keys,
// as on Windows: the browser then names them by what they do.
const KeypadWithoutNumLock = {
  Insert: 45, End: 35, ArrowDown: 40, PageDown: 34, ArrowLeft: 37, Clear: 12,
  ArrowRight: 39, Home: 36, ArrowUp: 38, PageUp: 33, Delete: 46,
};

// The virtual-key code of a KeyboardEvent's `code` and `key`, or 0 for a key
// that has none. Letters and digits are the keys that type them in the
// current layout, as on Windows.
function virtualKey(code, key) {
  if (code.startsWith("Numpad") && key in KeypadWithoutNumLock) return KeypadWithoutNumLock[key];
  let m;
  if ((m = /^Numpad([0-9])$/.exec(code))) return 96 + Number(m[1]); // VK_NUMPAD0
  if (/^[a-z0-9]$/i.test(key)) return key.toUpperCase().charCodeAt(0);
  if ((m = /^Key([A-Z])$/.exec(code))) return m[1].charCodeAt(0);
  if ((m = /^Digit([0-9])$/.exec(code))) return m[1].charCodeAt(0);
  if ((m = /^F([1-9]|1[0-2])$/.exec(code))) return 111 + Number(m[1]); // VK_F1 is 112
  return NamedKeys[code] || 0;
}

// The modifiers held, as the Windows shift mask (Shift 1, Ctrl 2, Alt 4).
function shiftState(event) {
  return (event.shiftKey ? 1 : 0) | (event.ctrlKey ? 2 : 0) | (event.altKey ? 4 : 0);
}

// A key's name in a key script: the three the game uses by name, else its code.
function scriptKeyName(vk) {
  return { 38: "up", 32: "space", 27: "esc" }[vk] || String(vk);
}

if (typeof module === "object") module.exports = { virtualKey, shiftState, scriptKeyName };
