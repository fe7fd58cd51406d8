// The masked edit field's mask, taken from the input, fed text by every way
// the widget hands it in and edited at every position: it never shows more
// or fewer places than its mask has, reports no more characters than it
// shows, and text entered at once ends as the same characters entered one
// by one.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/editmask.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

// Text as a widget hands it in: the code page's characters, or any UTF-16
// code units (characters the code page lacks, halves of surrogate pairs).
std::u16string Chars(FuzzedDataProvider& in) {
    std::u16string out;
    if (in.ConsumeBool()) {
        for (int n = in.ConsumeIntegralInRange(0, 20); n > 0; --n) out += in.ConsumeIntegral<char16_t>();
        return out;
    }
    for (char c : in.ConsumeRandomLengthString(40))
        out += static_cast<char16_t>(cp1251::CodePointOf(static_cast<unsigned char>(c)));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    EditMask mask;
    mask.SetMask(in.ConsumeRandomLengthString(24));
    if (in.ConsumeBool()) mask.SetPasswordChar(in.ConsumeIntegral<char>());
    const bool masked = mask.Masked();
    const int places = mask.Places();
    const auto caretInside = [&](int caret) { Check(caret >= 0 && caret <= places); };

    while (in.remaining_bytes() > 0) {
        const int at = in.ConsumeIntegralInRange(-2, places + 2);
        switch (in.ConsumeIntegralInRange(0, 8)) {
            case 0: Check(mask.Backspace(at) < places); break;
            case 1: mask.Delete(at); break;
            case 2: {
                const std::u16string text = Chars(in);
                EditMask oneByOne = mask;
                int caret = at;
                for (char16_t c : text) caret = oneByOne.Enter(caret, std::u16string_view(&c, 1));
                const int entered = mask.Enter(at, text);
                caretInside(entered);
                if (!text.empty()) Check(entered == caret);
                Check(mask.Shown() == oneByOne.Shown());
                Check(mask.FieldText() == oneByOne.FieldText());
                Check(mask.TextEnd() == oneByOne.TextEnd());
                break;
            }
            case 3: mask.Clear(at, at + in.ConsumeIntegralInRange(-4, 30)); break;
            case 4: mask.SetText(in.ConsumeRandomLengthString(40)); break;
            case 5: {
                // QLineEdit's own insert at a place.
                const std::u16string before = mask.Shown();
                std::u16string now = before;
                now.insert(static_cast<std::size_t>(std::clamp(at, 0, places)), Chars(in));
                caretInside(mask.TakeChange(before, now));
                break;
            }
            case 6: caretInside(mask.TakeChange(mask.Shown(), Chars(in))); break;  // QLineEdit's setText
            case 7: {
                const std::u16string taken = mask.Taken(at, at + in.ConsumeIntegralInRange(-4, 30));
                Check(static_cast<int>(taken.size()) <= mask.TextEnd());
                break;
            }
            default: mask.SetPasswordChar(in.ConsumeIntegral<char>()); break;
        }
        Check(mask.TextEnd() <= places);
        if (masked) {
            Check(static_cast<int>(mask.Shown().size()) == places);
            Check(static_cast<int>(mask.FieldText().size()) <= places);
        }
    }
    // Backspace and Delete at every place, and past both ends.
    for (int at = -1; masked && at <= places + 1; ++at) {
        mask.Delete(at);
        Check(mask.Backspace(at) < places);
        Check(static_cast<int>(mask.Shown().size()) == places);
    }
    return 0;
}
