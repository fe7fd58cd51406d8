#include "screen/x11frametimings.h"

#include <cmath>
#include <limits>

namespace {

std::uint64_t Words(std::uint32_t low, std::uint32_t high) { return (static_cast<std::uint64_t>(high) << 32) | low; }

}  // namespace

std::optional<FrameMessage> DecodeFrameMessage(std::uint32_t type, const std::uint32_t (&data)[5],
                                               std::uint32_t drawnAtom, std::uint32_t timingsAtom) {
    if (type == 0) return std::nullopt;
    FrameMessage m;
    m.serial = Words(data[0], data[1]);
    if (type == drawnAtom) {
        m.kind = FrameMessage::Kind::Drawn;
        m.drawnUs = static_cast<std::int64_t>(Words(data[2], data[3]));
        return m;
    }
    if (type == timingsAtom) {
        m.kind = FrameMessage::Kind::Timings;
        // A signed offset; 0 says the presentation is not known (a manager
        // whose frame really was presented at the drawing sends 1), and so
        // does the lowest value, which some managers use for it.
        const auto offset = static_cast<std::int32_t>(data[2]);
        if (offset != 0 && offset != std::numeric_limits<std::int32_t>::min()) m.presentedAfterUs = offset;
        return m;
    }
    return std::nullopt;
}

void ServerClock::Link(std::uint32_t serverMs, double programMs) {
    offsetMs_ = static_cast<double>(serverMs) - programMs;
    same_ = std::fabs(offsetMs_) < 1000;
}

double ServerClock::ToProgramMs(std::int64_t serverUs) const {
    const double ms = static_cast<double>(serverUs) / 1e3;
    return same_ ? ms : ms - offsetMs_;
}

std::uint64_t CountedFrames::Begin() {
    value_ += value_ % 2 == 0 ? 1 : 2;
    return value_;
}

std::uint64_t CountedFrames::End() {
    value_ += value_ % 2 == 1 ? 1 : 2;
    return value_;
}

SentFrame CountedFrames::Add(std::uint64_t endValue, double sentAt, TimeSource source) {
    Picture p;
    p.sentAt = sentAt;
    p.source = source;
    p.endValue = endValue;
    p.settled = endValue == 0;
    const std::uint64_t id = pictures_.Add(p);
    if (endValue != 0) byValue_[endValue] = id;
    // What the manager said of pictures let go goes with them.
    const std::uint64_t oldest = pictures_.Oldest();
    if (oldest > 0) {
        for (auto it = byValue_.begin(); it != byValue_.end() && it->second < oldest;) it = byValue_.erase(it);
        const std::uint64_t lowest = byValue_.empty() ? value_ : byValue_.begin()->first;
        drawnUs_.erase(drawnUs_.begin(), drawnUs_.lower_bound(lowest));
    }
    return {id, sentAt};
}

std::optional<std::uint64_t> CountedFrames::SkipTo(std::uint64_t value) {
    value += value % 2;  // a frame ends on an even value
    if (value <= value_) return std::nullopt;
    value_ = value;
    return value_;
}

void CountedFrames::Told(const FrameMessage& message, const ServerClock& clock) {
    answered_ = true;
    if (message.kind == FrameMessage::Kind::Drawn) {
        drawnUs_[message.serial] = message.drawnUs;
        return;
    }
    presents_ = message.presentedAfterUs.has_value();
    const auto value = byValue_.find(message.serial);
    if (value == byValue_.end()) return;  // not a picture of ours (the manager's own request), or forgotten
    Picture* picture = pictures_.Find(value->second);
    if (!picture) return;
    Picture& p = *picture;
    p.settled = true;
    const auto drawn = drawnUs_.find(message.serial);
    if (!message.presentedAfterUs || drawn == drawnUs_.end()) return;
    const double at = clock.ToProgramMs(drawn->second + *message.presentedAfterUs);
    // Never before the picture left the program: such a time is not this
    // picture's (a manager's clock gone wrong), and it keeps its sending.
    if (at >= p.sentAt) p.presentedAt = at;
}

FrameFate CountedFrames::FateOf(std::uint64_t frame) const {
    const Picture* kept = pictures_.Find(frame);
    if (!kept) return {};  // never sent, or long forgotten
    const Picture& p = *kept;
    if (p.endValue == 0) return {FrameFate::Kind::Shown, p.sentAt, p.source};
    if (p.settled) {
        if (p.presentedAt) return {FrameFate::Kind::Shown, *p.presentedAt, TimeSource::Presented};
        return {FrameFate::Kind::Shown, p.sentAt, TimeSource::Sent};
    }
    // A manager that has never answered is not waited for: picom, compiz …
    if (!answered_) return {FrameFate::Kind::Shown, p.sentAt, TimeSource::Sent};
    return {FrameFate::Kind::Pending, 0, TimeSource::Presented};
}

void CountedFrames::GiveUpBefore(double programMs) {
    for (auto& [frame, p] : pictures_)
        if (!p.settled && p.sentAt < programMs) p.settled = true;
}
