// What a compositing manager of the mutter family says of the field's
// pictures, with no display: the client messages' words as mutter 43 sent
// them under Xvfb (its frame drawn, its timings with the presentation not
// known), the same with a presentation time as a manager with a display
// clock sends it, the server's clock as the program's, and the table that
// names each picture by the counter's even value.
#include <gtest/gtest.h>

#include "screen/x11frametimings.h"

namespace {

constexpr std::uint32_t kDrawn = 401, kTimings = 402;

FrameMessage Decoded(std::uint32_t type, std::uint32_t (&&data)[5]) {
    const auto m = DecodeFrameMessage(type, data, kDrawn, kTimings);
    EXPECT_TRUE(m.has_value());
    return m.value_or(FrameMessage{});
}

TEST(FrameMessages, WordsAsTheManagerSendsThem) {
    // Serial 2, drawn at 9830387423 µs (0x2_49EF_CEDF): high words matter.
    const FrameMessage drawn = Decoded(kDrawn, {2, 0, 0x49EFCEDFu, 0x2, 0});
    EXPECT_EQ(drawn.kind, FrameMessage::Kind::Drawn);
    EXPECT_EQ(drawn.serial, 2u);
    EXPECT_EQ(drawn.drawnUs, 9830387423LL);
    EXPECT_EQ(Decoded(kDrawn, {6, 1, 0, 0, 0}).serial, 0x100000006ULL);

    const struct {
        const char* what;
        std::uint32_t offset;
        std::optional<std::int32_t> presentedAfterUs;
    } timings[] = {
        {"not known (mutter under Xvfb)", 0, std::nullopt}, {"not known, the lowest value", 0x80000000u, std::nullopt},
        {"a refresh after the drawing", 16667, 16667},      {"at the drawing (sent as 1)", 1, 1},
        {"before the drawing: signed", 0xFFFFFC18u, -1000},
    };
    for (const auto& t : timings) {
        const FrameMessage m = Decoded(kTimings, {8, 0, t.offset, 16667, 2000});
        EXPECT_EQ(m.kind, FrameMessage::Kind::Timings) << t.what;
        EXPECT_EQ(m.serial, 8u) << t.what;
        EXPECT_EQ(m.presentedAfterUs, t.presentedAfterUs) << t.what;
    }
    const std::uint32_t other[5] = {1, 2, 3, 4, 5};
    EXPECT_FALSE(DecodeFrameMessage(403, other, kDrawn, kTimings));
    EXPECT_FALSE(DecodeFrameMessage(0, other, 0, kTimings)) << "an atom the server did not give matches nothing";
}

TEST(FrameMessages, ServerTimeOnTheProgramsClock) {
    ServerClock clock;
    // The server's milliseconds are the program's clock (Linux, up less
    // than 49 days): the microseconds are taken as they are.
    clock.Link(9830387, 9830387.6);
    EXPECT_TRUE(clock.Same());
    EXPECT_DOUBLE_EQ(clock.ToProgramMs(9830404090), 9830404.090);
    // Within a second they count as the same, as the manager counts them.
    clock.Link(1000999, 1000000.0);
    EXPECT_TRUE(clock.Same());
    // Wrapped after 49.7 days, or another clock: the offset measured.
    clock.Link(12345, 4307000000.0);
    EXPECT_FALSE(clock.Same());
    EXPECT_DOUBLE_EQ(clock.ToProgramMs(12345000 + 16667), 4307000016.667);
}

// A picture marked and the manager's two messages for it.
struct Told {
    std::uint64_t frame;
    std::uint64_t value;
};

class CountedFramesTest : public ::testing::Test {
protected:
    Told Mark(double sentAt) {
        frames.Begin();
        const std::uint64_t value = frames.End();
        return {frames.Add(value, sentAt, TimeSource::Sent).id, value};
    }
    void Drawn(std::uint64_t value, std::int64_t us) {
        FrameMessage m;
        m.serial = value;
        m.drawnUs = us;
        frames.Told(m, clock);
    }
    void Timings(std::uint64_t value, std::optional<std::int32_t> afterUs) {
        FrameMessage m;
        m.kind = FrameMessage::Kind::Timings;
        m.serial = value;
        m.presentedAfterUs = afterUs;
        frames.Told(m, clock);
    }
    CountedFrames frames;
    ServerClock clock;  // the same clock
};

TEST_F(CountedFramesTest, CounterIsOddWhileDrawingAndEvenValuesNameThePictures) {
    EXPECT_EQ(frames.Begin(), 1u);
    EXPECT_EQ(frames.End(), 2u);
    EXPECT_EQ(frames.Begin(), 3u);
    EXPECT_EQ(frames.End(), 4u);
    // A sync request's value (mutter: 240 past the last it read) moves the
    // counter on; one behind it, or an odd one, changes nothing odd.
    EXPECT_EQ(frames.SkipTo(244), std::optional<std::uint64_t>(244));
    EXPECT_EQ(frames.SkipTo(100), std::nullopt);
    EXPECT_EQ(frames.SkipTo(245), std::optional<std::uint64_t>(246));
    EXPECT_EQ(frames.Begin(), 247u);
    EXPECT_EQ(frames.End(), 248u);
}

TEST_F(CountedFramesTest, EachPictureTakesThePresentationOfItsOwnValue) {
    const Told a = Mark(1000.0), b = Mark(1300.0);
    // Before the manager has ever answered, a picture is not waited for.
    EXPECT_EQ(frames.FateOf(a.frame).kind, FrameFate::Kind::Shown);
    EXPECT_EQ(frames.FateOf(a.frame).source, TimeSource::Sent);
    Drawn(a.value, 1002000);
    EXPECT_EQ(frames.FateOf(a.frame).kind, FrameFate::Kind::Pending) << "drawn is not presented";
    EXPECT_EQ(frames.FateOf(b.frame).kind, FrameFate::Kind::Pending) << "the manager answers: b's word will come";
    Drawn(b.value, 1301500);
    Timings(b.value, 15000);  // out of order: b's timings first
    Timings(a.value, 9000);
    const FrameFate fa = frames.FateOf(a.frame), fb = frames.FateOf(b.frame);
    EXPECT_EQ(fa.kind, FrameFate::Kind::Shown);
    EXPECT_EQ(fa.source, TimeSource::Presented);
    EXPECT_DOUBLE_EQ(fa.at, 1011.0);
    EXPECT_EQ(fb.source, TimeSource::Presented);
    EXPECT_DOUBLE_EQ(fb.at, 1316.5);
    EXPECT_TRUE(frames.Answered());
    EXPECT_TRUE(frames.Presents());
    EXPECT_EQ(frames.FateOf(999).kind, FrameFate::Kind::NeverShown);
}

TEST_F(CountedFramesTest, WithoutAPresentationTimeAPictureKeepsItsSending) {
    const struct {
        const char* what;
        bool drawn;
        std::optional<std::int32_t> afterUs;
    } cases[] = {
        {"the presentation not known (mutter under Xvfb)", true, std::nullopt},
        {"timings with no drawing told", false, 16000},
        {"presented before it was sent", true, -5000},
    };
    for (const auto& c : cases) {
        CountedFrames fresh;
        frames = fresh;
        Mark(900.0);  // answered, so that the next one is waited for
        Drawn(2, 900500);
        Timings(2, 10000);
        const Told t = Mark(1000.0);
        if (c.drawn) Drawn(t.value, 1001000);
        Timings(t.value, c.afterUs);
        const FrameFate f = frames.FateOf(t.frame);
        EXPECT_EQ(f.kind, FrameFate::Kind::Shown) << c.what;
        EXPECT_EQ(f.source, TimeSource::Sent) << c.what;
        EXPECT_DOUBLE_EQ(f.at, 1000.0) << c.what;
        if (!c.afterUs) EXPECT_FALSE(frames.Presents()) << c.what;
    }
}

TEST_F(CountedFramesTest, UnmarkedPicturesAndGivingUp) {
    const SentFrame bare = frames.Add(0, 500.0, TimeSource::Server);
    EXPECT_EQ(frames.FateOf(bare.id).source, TimeSource::Server);
    EXPECT_DOUBLE_EQ(frames.FateOf(bare.id).at, 500.0);
    const Told a = Mark(1000.0);
    Drawn(a.value, 1001000);
    const Told b = Mark(1300.0), c = Mark(1600.0);
    // The manager stopped answering: what was sent before the wait began
    // keeps its sending, what came after is still waited for.
    frames.GiveUpBefore(1500.0);
    EXPECT_EQ(frames.FateOf(a.frame).source, TimeSource::Sent);
    EXPECT_EQ(frames.FateOf(b.frame).kind, FrameFate::Kind::Shown);
    EXPECT_DOUBLE_EQ(frames.FateOf(b.frame).at, 1300.0);
    EXPECT_EQ(frames.FateOf(c.frame).kind, FrameFate::Kind::Pending);
    // A value the manager names that no picture has (its own request) is
    // not taken for one.
    Timings(9999, 10000);
    EXPECT_EQ(frames.FateOf(c.frame).kind, FrameFate::Kind::Pending);
}

TEST_F(CountedFramesTest, LongSessionsForgetOldPicturesNotNewOnes) {
    Told first = Mark(0.0);
    Drawn(first.value, 500);
    Told last{}, recent{};
    for (int i = 1; i <= 5000; ++i) {
        last = Mark(i * 10.0);
        if (i == 5000 - 1000) recent = last;  // a long game's worth before the last
    }
    Drawn(last.value, 50000000 + 200);
    Timings(last.value, 16000);
    EXPECT_EQ(frames.FateOf(first.frame).kind, FrameFate::Kind::NeverShown);
    EXPECT_NE(frames.FateOf(recent.frame).kind, FrameFate::Kind::NeverShown);
    EXPECT_EQ(frames.FateOf(last.frame).source, TimeSource::Presented);
    EXPECT_DOUBLE_EQ(frames.FateOf(last.frame).at, 50016.2);
}

}  // namespace
