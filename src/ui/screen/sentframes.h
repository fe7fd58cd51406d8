// The pictures a back end has sent, numbered as Present answers them, each
// with what the back end keeps of it until the game asks. A game asks only
// about its own pictures: older ones are let go, so a long session does not
// keep one entry a picture.
#pragma once

#include <cstdint>
#include <map>

#include "game/screenport.h"

// Far more than the pictures of one game.
inline constexpr std::uint64_t kKeptPictures = 4096;

template <class Entry>
class KeptPictures {
public:
    // Numbers the picture (from 1) and keeps its entry.
    std::uint64_t Add(Entry entry) {
        entries_[++last_] = std::move(entry);
        if (last_ > kKeptPictures) entries_.erase(entries_.begin(), entries_.lower_bound(Oldest()));
        return last_;
    }
    // Null for a number never given, or long let go.
    Entry* Find(std::uint64_t picture) {
        const auto it = entries_.find(picture);
        return it == entries_.end() ? nullptr : &it->second;
    }
    const Entry* Find(std::uint64_t picture) const { return const_cast<KeptPictures*>(this)->Find(picture); }
    // The oldest number still kept once some were let go; 0 before.
    std::uint64_t Oldest() const { return last_ > kKeptPictures ? last_ - kKeptPictures : 0; }
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }

private:
    std::uint64_t last_ = 0;
    std::map<std::uint64_t, Entry> entries_;
};

// The pictures of a back end that knows all it will know when it sends them:
// each one's moment and its source.
class SentFrames {
public:
    SentFrame Add(double sentAt, TimeSource source) {
        return {frames_.Add({FrameFate::Kind::Shown, sentAt, source}), sentAt};
    }
    // A number never sent, or long forgotten, was never shown as far as
    // anyone can tell.
    FrameFate FateOf(std::uint64_t frame) const {
        const FrameFate* fate = frames_.Find(frame);
        return fate ? *fate : FrameFate{};
    }

private:
    KeptPictures<FrameFate> frames_;
};
