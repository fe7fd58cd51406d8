// The keyboard as the program's own windows see it: which keys are down,
// by Windows virtual-key code. Keys typed into other programs never count.
#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <map>
#include <set>

#include "cardkeys/keys.h"

// Watches every key event the application receives.
class KeyTracker final : public QObject, public KeyState {
public:
    KeyTracker();  // installs itself on the application
    // A key counts as down while it is held, and for a short while after a
    // tap too quick for a 10 ms poll to see.
    bool IsDown(int vk) const override;
    static constexpr qint64 kTapMs = 25;

    // The virtual-key code of a Qt key: letters by their key on the board,
    // in the Latin and the Russian layout alike.
    static int VirtualKey(int qtKey, bool keypad);
    // The digit of the main row whose key has this native code, or 0: a
    // digit key counts by its place, whatever Shift or the layout make of it.
    // Each system reads places its own way (keyplaces_<system>.cpp).
    static int MainRowDigit(quint32 nativeScanCode);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::set<int> down_;
    std::map<int, qint64> released_;  // when each key was last let go
    QElapsedTimer clock_;
};

KeyTracker& ProgramKeys();
