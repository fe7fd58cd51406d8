// The main row's digits read from XKB keymaps: standard layouts compiled from
// their names, and keymaps of the kind virtual keyboards send, whose codes
// 10–19 carry letters.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "keyboard/xkbplaces.h"

namespace {

// A virtual keyboard's keymap: its own key names, letters on codes 10–19
// (where a standard keyboard has its digits) and the digits on codes 30–39.
constexpr const char* kVirtualKeyboard = R"(xkb_keymap {
  xkb_keycodes "virtual" {
    minimum = 8; maximum = 255;
    <K10> = 10; <K11> = 11; <K12> = 12; <K13> = 13; <K14> = 14;
    <K15> = 15; <K16> = 16; <K17> = 17; <K18> = 18; <K19> = 19;
    <K30> = 30; <K31> = 31; <K32> = 32; <K39> = 39;
  };
  xkb_types { include "complete" };
  xkb_compat { include "complete" };
  xkb_symbols {
    key <K10> { [ v, V ] }; key <K11> { [ a, A ] }; key <K12> { [ d, D ] };
    key <K13> { [ r, R ] }; key <K14> { [ i, I ] }; key <K15> { [ k, K ] };
    key <K16> { [ Cyrillic_ve ] }; key <K17> { [ x ] }; key <K18> { [ exclam ] };
    key <K30> { [ 1 ] }; key <K31> { [ 2 ] }; key <K32> { [ 3 ] }; key <K39> { [ 0 ] };
  };
};)";

// The standard key names on the same codes, but letters on the digit row:
// a name alone never makes a letter a digit.
constexpr const char* kLettersOnTheDigitRow = R"(xkb_keymap {
  xkb_keycodes { include "evdev" };
  xkb_types { include "complete" };
  xkb_compat { include "complete" };
  xkb_symbols {
    include "pc"
    key <AE01> { [ v, V ] }; key <AE02> { [ a, A ] }; key <AE10> { [ Cyrillic_ve, Cyrillic_VE ] };
    key <AD01> { [ 1, exclam ] }; key <AD10> { [ 0, parenright ] };
  };
};)";

using Keymap = std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)>;

class Keymaps : public testing::Test {
protected:
    static void SetUpTestSuite() {
        context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        ASSERT_NE(context_, nullptr);
        for (const char* layout : {"us", "ru", "fr", "cz"}) {
            const xkb_rule_names names{"evdev", "pc105", layout, "", ""};
            Add(layout, xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS));
        }
        // Russian first and Latin second, as people switch between them: the
        // first layout counts whichever is active.
        const xkb_rule_names ruUs{"evdev", "pc105", "ru,us", "", "grp:alt_shift_toggle"};
        Add("ru,us", xkb_keymap_new_from_names(context_, &ruUs, XKB_KEYMAP_COMPILE_NO_FLAGS));
        for (auto [name, text] : {std::pair{"virtual", kVirtualKeyboard}, {"letters on AE", kLettersOnTheDigitRow}})
            Add(name,
                xkb_keymap_new_from_string(context_, text, XKB_KEYMAP_FORMAT_TEXT_V1, XKB_KEYMAP_COMPILE_NO_FLAGS));
    }
    static void TearDownTestSuite() {
        keymaps_.clear();
        xkb_context_unref(context_);
    }
    static void Add(const std::string& name, xkb_keymap* keymap) {
        ASSERT_NE(keymap, nullptr) << "keymap " << name << " does not compile";
        keymaps_.emplace(name, Keymap(keymap, &xkb_keymap_unref));
    }
    static xkb_keymap* Get(const std::string& name) { return keymaps_.at(name).get(); }

    static inline xkb_context* context_ = nullptr;
    static inline std::map<std::string, Keymap> keymaps_;
};

struct Case {
    const char* keymap;
    xkb_keycode_t key;
    int digit;  // '0' … '9', or 0 for no digit
    const char* what;
};

// Codes are those of the evdev keyboard unless the keymap says otherwise:
// 10–19 the digit row, 24 Q/A, 38 A/Q, 55 V, 79 keypad 7, 20 the minus key.
constexpr Case kCases[] = {
    {"us", 10, '1', "1"},
    {"us", 14, '5', "5"},
    {"us", 19, '0', "0 is the tenth key"},
    {"us", 55, 0, "V"},
    {"us", 38, 0, "A"},
    {"us", 20, 0, "minus, beside the digits"},
    {"us", 79, 0, "keypad 7: not the main row"},
    {"ru", 11, '2', "Russian: 2 with \" above"},
    {"ru", 55, 0, "Russian М"},
    {"ru,us", 17, '8', "Russian and Latin: 8"},
    {"ru,us", 55, 0, "Russian and Latin: М/V"},
    {"fr", 10, '1', "AZERTY & with 1 above"},
    {"fr", 11, '2', "AZERTY é with 2 above"},
    {"fr", 12, '3', "AZERTY \" with 3 above"},
    {"fr", 16, '7', "AZERTY è with 7 above"},
    {"fr", 19, '0', "AZERTY à with 0 above"},
    {"fr", 24, 0, "AZERTY A"},
    {"fr", 20, 0, "AZERTY ) beside the digits"},
    {"cz", 10, '1', "Czech + with 1 above"},
    {"cz", 11, '2', "Czech ě with 2 above"},
    {"virtual", 10, 0, "virtual keyboard: v on code 10"},
    {"virtual", 11, 0, "virtual keyboard: a on code 11"},
    {"virtual", 15, 0, "virtual keyboard: k on code 15"},
    {"virtual", 16, 0, "virtual keyboard: в on code 16"},
    {"virtual", 18, 0, "virtual keyboard: ! on code 18, no place of the row"},
    {"virtual", 19, 0, "virtual keyboard: code 19 empty"},
    {"virtual", 30, '1', "virtual keyboard: 1 on code 30"},
    {"virtual", 32, '3', "virtual keyboard: 3 on code 32"},
    {"virtual", 39, '0', "virtual keyboard: 0 on code 39"},
    {"virtual", 200, 0, "a code the keymap has no key for"},
    {"letters on AE", 10, 0, "v on AE01"},
    {"letters on AE", 11, 0, "a on AE02"},
    {"letters on AE", 19, 0, "Cyrillic в on AE10"},
    {"letters on AE", 14, 0, "AE05 left empty"},
    {"letters on AE", 24, '1', "1 on AD01"},
    {"letters on AE", 33, '0', "0 on AD10"},
};

TEST_F(Keymaps, MainRowDigitIsWhatTheKeymapPutsOnTheKey) {
    for (const Case& c : kCases)
        EXPECT_EQ(MainRowDigitInKeymap(Get(c.keymap), c.key), c.digit)
            << c.keymap << ", code " << c.key << ": " << c.what;
}

TEST(EvdevPlaces, CodesTenToNineteenAreTheDigitRow) {
    EXPECT_EQ(EvdevMainRowDigit(9), 0);  // Escape
    EXPECT_EQ(EvdevMainRowDigit(10), '1');
    EXPECT_EQ(EvdevMainRowDigit(18), '9');
    EXPECT_EQ(EvdevMainRowDigit(19), '0');
    EXPECT_EQ(EvdevMainRowDigit(20), 0);  // minus
}

}  // namespace
