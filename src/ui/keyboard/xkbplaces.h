// Where a key sits on the board, read from an XKB keymap: the main row's
// digits by what the keymap in force puts on them.
#pragma once

#include <xkbcommon/xkbcommon.h>

// The main-row digit ('0' … '9') of a key in this keymap, or 0, taken from
// the first layout whatever the modifiers or the active group:
// - a key whose first level is a digit is that digit, wherever it sits (a
//   virtual keyboard numbers its keys as it likes);
// - a key of the digit row (AE01 … AE10) whose second level is a digit is that
//   digit (AZERTY's é/2, Czech ě/2: the digits are shifted there);
// - any other key of that row is the digit of its place, unless its first level
//   is a letter (AZERTY's & " ' ( -, a Shift-digit layout's symbols);
// - a letter is never a digit, nor is any other key (an empty one included).
int MainRowDigitInKeymap(xkb_keymap* keymap, xkb_keycode_t key);

// The main-row digit of a key code on the standard keyboard's evdev keymap
// (codes 10 … 19 are 1 … 9, 0): where no keymap is known.
int EvdevMainRowDigit(xkb_keycode_t key);
