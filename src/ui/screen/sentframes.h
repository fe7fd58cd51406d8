// The pictures of a back end that knows all it will know when it sends them:
// each one's moment and its source, for the game to ask by number later.
#pragma once

#include <cstdint>
#include <map>

#include "platform/screen.h"

class SentFrames {
public:
    SentFrame Add(double sentAt, TimeSource source) {
        frames_[++last_] = {FrameFate::Kind::Shown, sentAt, source};
        // A game asks only about its own pictures: older ones are let go, so
        // a long session does not keep one entry a picture.
        if (last_ > kKept) frames_.erase(frames_.begin(), frames_.lower_bound(last_ - kKept));
        return {last_, sentAt};
    }
    // A number never sent, or long forgotten, was never shown as far as
    // anyone can tell.
    FrameFate FateOf(std::uint64_t frame) const {
        const auto it = frames_.find(frame);
        return it == frames_.end() ? FrameFate{} : it->second;
    }

private:
    static constexpr std::uint64_t kKept = 4096;  // far more than the pictures of one game
    std::uint64_t last_ = 0;
    std::map<std::uint64_t, FrameFate> frames_;
};
