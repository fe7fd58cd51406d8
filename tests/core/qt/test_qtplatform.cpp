// The window system the game asks for before its application object exists:
// Wayland first on a Wayland desktop, unless the player chose.
#include <gtest/gtest.h>

#include <cstdlib>

#include "qt/qtplatform.h"

namespace {

struct PlatformCase {
    const char* name;
    const char* waylandDisplay;  // null: unset
    const char* qtPlatform;
    const char* asked;  // null: Qt is left as it is
};

void PrintTo(const PlatformCase& c, std::ostream* os) { *os << c.name; }

class Platform : public testing::TestWithParam<PlatformCase> {};

TEST_P(Platform, IsAskedOnlyOnWaylandWhenThePlayerChoseNone) {
    const PlatformCase c = GetParam();
    const std::optional<std::string> asked = PlatformToAsk(c.waylandDisplay, c.qtPlatform);
    if (c.asked)
        EXPECT_EQ(asked, std::string(c.asked));
    else
        EXPECT_FALSE(asked) << *asked;
}

INSTANTIATE_TEST_SUITE_P(Table, Platform,
                         testing::Values(PlatformCase{"Wayland", "wayland-0", nullptr, "wayland;xcb"},
                                         PlatformCase{"WaylandAndAnEmptyChoice", "wayland-0", "", "wayland;xcb"},
                                         PlatformCase{"ThePlayersX11", "wayland-0", "xcb", nullptr},
                                         PlatformCase{"ThePlayersOffscreen", "wayland-0", "offscreen", nullptr},
                                         PlatformCase{"X11Only", nullptr, nullptr, nullptr},
                                         PlatformCase{"AnEmptyWaylandDisplay", "", nullptr, nullptr}),
                         [](const testing::TestParamInfo<PlatformCase>& info) { return info.param.name; });

// What main calls: the process's own environment, before any application.
TEST(AskForPlatform, SetsTheVariableOnWaylandAndKeepsThePlayers) {
    // The test runs with neither variable set (tests/core/CMakeLists.txt).
    ASSERT_EQ(std::getenv("QT_QPA_PLATFORM"), nullptr);
    AskForPlatform();
    EXPECT_EQ(std::getenv("QT_QPA_PLATFORM"), nullptr);

    setenv("WAYLAND_DISPLAY", "wayland-test", 1);
    AskForPlatform();
    ASSERT_NE(std::getenv("QT_QPA_PLATFORM"), nullptr);
    EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "wayland;xcb");

    setenv("QT_QPA_PLATFORM", "xcb", 1);
    AskForPlatform();
    EXPECT_STREQ(std::getenv("QT_QPA_PLATFORM"), "xcb");
    unsetenv("QT_QPA_PLATFORM");
    unsetenv("WAYLAND_DISPLAY");
}

}  // namespace
