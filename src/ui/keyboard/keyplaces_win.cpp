// Windows: a key's scan code is its place on the board, whatever the layout.
#include "keyboard/keystate.h"

int KeyTracker::MainRowDigit(quint32 nativeScanCode) {
    constexpr quint32 kOne = 0x02;  // keyboard scan codes: 1 … 9, 0 in a row
    if (nativeScanCode < kOne || nativeScanCode > kOne + 9) return 0;
    const quint32 place = nativeScanCode - kOne;  // 0 for the key "1", 9 for "0"
    return place == 9 ? '0' : static_cast<int>('1' + place);
}
