#include "authorcard/fotoautorwatcher.h"

#include "authorcard/fotoautor.h"
#include "widgets/errorbox.h"

namespace {

constexpr int kPollMs = 10;

}  // namespace

FotoAutorWatcher::FotoAutorWatcher(QObject* owner, const KeyState& keys, const Clock& clock)
    : QObject(owner), Watcher(keys, clock), WatchTimer(nullptr, kPollMs, true) {
    WatchTimer.OnTimer([this] { Guarded([this] { WatchTick(); }); });
}

FotoAutorWatcher* FotoAutorWatcher::CreateWatcher(QObject* owner, const KeyState& keys, const Clock& clock) {
    return new FotoAutorWatcher(owner, keys, clock);
}

void FotoAutorWatcher::WatchTick() {
    if (!Watcher.Tick()) return;
    WatchTimer.SetEnabled(false);  // no second card from a tick inside the first one's loop
    delete tFotoAutor::ShowCard();
    WatchTimer.SetEnabled(true);
}
