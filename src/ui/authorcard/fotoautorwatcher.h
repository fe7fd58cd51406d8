// The author card's watcher: polls the keyboard every 10 ms for the whole run
// and opens the card (authorcard/fotoautor.h) once the hidden key sequence
// (cardkeys/cardwatcher.h) is complete.
#pragma once

#include <QObject>

#include "cardkeys/cardwatcher.h"
#include "keyboard/keystate.h"
#include "widgets/vcltimer.h"

class FotoAutorWatcher final : public QObject {
public:
    // Starts polling; the owner (the application object) keeps the watcher
    // for the whole run.
    static FotoAutorWatcher* CreateWatcher(QObject* owner, const KeyState& keys = ProgramKeys(),
                                           const Clock& clock = ProgramClock());

    // One poll; shows the card when the sequence is complete, with the
    // polling off until it is closed.
    void WatchTick();

    CardWatcher Watcher;
    VclTimer WatchTimer;

private:
    FotoAutorWatcher(QObject* owner, const KeyState& keys, const Clock& clock);
};
