#include "keyboard/xkbplaces.h"

#include <QChar>
#include <cstring>

namespace {

// The keysym on one level of the first layout, or none.
xkb_keysym_t Level(xkb_keymap* keymap, xkb_keycode_t key, xkb_level_index_t level) {
    const xkb_keysym_t* syms = nullptr;
    const int count = xkb_keymap_key_get_syms_by_level(keymap, key, 0, level, &syms);
    return count == 1 ? syms[0] : XKB_KEY_NoSymbol;
}

int Digit(xkb_keysym_t sym) {
    return sym >= XKB_KEY_0 && sym <= XKB_KEY_9 ? static_cast<int>('0' + (sym - XKB_KEY_0)) : 0;
}

bool IsLetter(xkb_keysym_t sym) {
    const char32_t c = xkb_keysym_to_utf32(sym);
    return c != 0 && QChar::isLetter(c);
}

// 1 for the row's first key … 10 for its tenth, or 0 off the row.
int RowPlace(xkb_keymap* keymap, xkb_keycode_t key) {
    const char* name = xkb_keymap_key_get_name(keymap, key);
    if (!name || std::strlen(name) != 4 || std::strncmp(name, "AE", 2) != 0) return 0;
    if (name[2] < '0' || name[2] > '9' || name[3] < '0' || name[3] > '9') return 0;
    const int place = (name[2] - '0') * 10 + (name[3] - '0');
    return place >= 1 && place <= 10 ? place : 0;
}

// The digit of the row's place: 1 … 9, then 0.
int PlaceDigit(int place) { return place == 10 ? '0' : '0' + place; }

}  // namespace

int MainRowDigitInKeymap(xkb_keymap* keymap, xkb_keycode_t key) {
    const xkb_keysym_t first = Level(keymap, key, 0);
    if (first == XKB_KEY_NoSymbol) return 0;  // a key the keymap leaves empty
    if (const int d = Digit(first)) return d;
    const int place = RowPlace(keymap, key);
    if (place == 0) return 0;
    if (const int d = Digit(Level(keymap, key, 1))) return d;
    return IsLetter(first) ? 0 : PlaceDigit(place);
}

int EvdevMainRowDigit(xkb_keycode_t key) {
    constexpr xkb_keycode_t kOne = 10;  // X keycodes of the evdev keyboard: 1 … 9, 0 in a row
    if (key < kOne || key > kOne + 9) return 0;
    return PlaceDigit(static_cast<int>(key - kOne) + 1);
}
