#include "screen/noscreen.h"

#include "system/clock.h"

SentFrame NoScreen::Present() {
    if (picture_) picture_->PaintChanges();
    return frames_.Add(ProgramClock().MonotonicMs(), TimeSource::Sent);
}
