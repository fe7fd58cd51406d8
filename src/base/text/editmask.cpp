/*
 * Keeps a mask as a row of slots, one for each place shown: a fixed literal, or an input position
 * whose value is 0 until typed. SetMask builds the row and has to come first, since without slots
 * text has nowhere to go. Text then enters through SetText or through Enter, which TakeChange also
 * uses, and both ask Accepts before InCase changes the letter. FieldText, Shown and Taken read the
 * same row back in different forms. Deleting empties slots and never shifts later ones.
 */
#include "text/editmask.h"

#include <algorithm>

namespace {

// Letters, digits and letter case as Unicode has them, for the characters
// Windows-1251 spells (no other reaches a position): the Latin and Cyrillic
// letters and the micro sign, whose capital is the Greek Mu, which the code
// page lacks.
constexpr char16_t kMicro = 0x00B5, kCapitalMu = 0x039C;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool IsCyrillic(char16_t c) { return (c >= 0x0400 && c <= 0x045F) || c == 0x0490 || c == 0x0491; }

bool IsLetter(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == kMicro || IsCyrillic(c);
}

char16_t Upper(char16_t c) {
    if ((c >= u'a' && c <= u'z') || (c >= 0x0430 && c <= 0x044F)) return static_cast<char16_t>(c - 0x20);
    if (c >= 0x0450 && c <= 0x045F) return static_cast<char16_t>(c - 0x50);
    if (c == 0x0491) return 0x0490;
    if (c == kMicro) return kCapitalMu;
    return c;
}

// Needs no branch for the capital Mu: Accepts refuses that character before its case is looked at.
char16_t Lower(char16_t c) {
    if ((c >= u'A' && c <= u'Z') || (c >= 0x0410 && c <= 0x042F)) return static_cast<char16_t>(c + 0x20);
    if (c >= 0x0400 && c <= 0x040F) return static_cast<char16_t>(c + 0x50);
    if (c == 0x0490) return 0x0491;
    return c;
}

char16_t CharOf(char byte) { return static_cast<char16_t>(cp1251::CodePointOf(static_cast<unsigned char>(byte))); }

}  // namespace

// A new mask also drops what was typed, because the values live in the slots; the password
// character stays.
void EditMask::SetMask(std::string_view mask) {
    slots_.clear();
    saveLiterals_ = true;
    blank_ = u'_';
    // "pattern;save-literals;blank": every ";" divides, even an escaped one.
    std::vector<std::string_view> parts;
    // Adds at least one part even for an empty mask, so parts[0] below exists.
    for (std::size_t from = 0;;) {
        const std::size_t end = mask.find(';', from);
        parts.push_back(mask.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
        if (end == std::string_view::npos) break;
        from = end + 1;
    }
    const std::string_view pattern = parts[0];
    if (parts.size() > 1 && !parts[1].empty()) saveLiterals_ = parts[1] != "0";
    if (parts.size() > 2 && !parts[2].empty()) blank_ = CharOf(parts[2][0]);

    constexpr std::string_view kInputs = "cCaAlL09#";
    Case current = Case::AsTyped;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '>') {
            current = Case::Upper;
        } else if (c == '<') {
            if (i + 1 < pattern.size() && pattern[i + 1] == '>') {
                current = Case::AsTyped;
                ++i;
            } else {
                current = Case::Lower;
            }
        } else if (c == '\\' && i + 1 < pattern.size()) {
            // A backslash that ends the pattern has nothing to escape and becomes a literal itself
            // in the last branch.
            slots_.push_back({false, 0, CharOf(pattern[++i]), current, 0});
        } else if (kInputs.find(c) != std::string_view::npos) {
            slots_.push_back({true, c, 0, current, 0});
        } else {
            slots_.push_back({false, 0, CharOf(c), current, 0});
        }
    }
}

void EditMask::SetPasswordChar(char c) { password_ = c ? CharOf(c) : char16_t{0}; }

int EditMask::InputPositions() const {
    int n = 0;
    for (const Slot& s : slots_) n += s.input;
    return n;
}

// Refusing control characters keeps 0 free to mean untyped. Kinds c and C reach the default and
// take whatever is left.
bool EditMask::Accepts(const Slot& slot, char16_t c) {
    // Only what Windows-1251 can spell fits the program's text.
    if (cp1251::ByteOf(c) < 0 || c < 0x20) return false;
    switch (slot.kind) {
        case 'a':
        case 'A': return IsLetter(c) || IsDigit(c);
        case 'l':
        case 'L': return IsLetter(c);
        case '0':
        case '9':
        case '#': return IsDigit(c);
        default: return true;
    }
}

char16_t EditMask::InCase(const Slot& slot, char16_t c) {
    return slot.letterCase == Case::Upper ? Upper(c) : slot.letterCase == Case::Lower ? Lower(c) : c;
}

// A refused character still uses up its position, unlike in Enter. With the mask 00:00, the text
// "1x3" puts 1 in place 0, leaves place 1 untyped and puts 3 in place 3, so FieldText gives "1
// :3".
void EditMask::SetText(std::string_view text) {
    for (Slot& s : slots_) s.value = 0;
    std::size_t slot = 0;
    for (char byte : text) {
        const char16_t c = CharOf(byte);
        while (slot < slots_.size() && !slots_[slot].input) ++slot;
        if (slot >= slots_.size()) break;
        if (c != u' ' && Accepts(slots_[slot], c)) slots_[slot].value = InCase(slots_[slot], c);
        ++slot;
    }
}

Text EditMask::FieldText() const {
    int last = -1;
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].input && slots_[i].value != 0) last = static_cast<int>(i);
    Text out;
    const auto put = [&out](char16_t c) {
        // A capital the code page lacks (the micro sign's) reads as "?".
        const int byte = cp1251::ByteOf(c);
        out.push_back(byte < 0 ? '?' : static_cast<char>(static_cast<unsigned char>(byte)));
    };
    for (int i = 0; i <= last; ++i) {
        const Slot& s = slots_[static_cast<std::size_t>(i)];
        if (s.input)
            put(s.value == 0 ? u' ' : s.value);
        else if (saveLiterals_)
            put(s.literal);
    }
    return out;
}

std::u16string EditMask::Shown() const {
    std::u16string shown;
    shown.reserve(slots_.size());
    for (const Slot& s : slots_) {
        if (!s.input)
            shown += s.literal;
        else if (s.value == 0)
            shown += blank_;
        else
            shown += password_ == 0 ? s.value : password_;
    }
    return shown;
}

int EditMask::NextInput(int from) const {
    for (int i = std::max(from, 0); i < Places(); ++i)
        if (slots_[static_cast<std::size_t>(i)].input) return i;
    return Places();
}

// Steps over literals: with the mask 00:00 and 12 typed, last is 1 and the answer is 3, past the
// colon.
int EditMask::TextEnd() const {
    int last = -1;
    for (int i = 0; i < Places(); ++i)
        if (slots_[static_cast<std::size_t>(i)].input && slots_[static_cast<std::size_t>(i)].value != 0) last = i;
    return NextInput(last + 1);
}

// A refused character leaves `at` alone, so the next one tries the same position.
int EditMask::Enter(int at, std::u16string_view text) {
    at = std::clamp(at, 0, TextEnd());
    for (char16_t c : text) {
        const int slot = NextInput(at);
        if (slot >= Places()) break;  // every position is taken
        Slot& s = slots_[static_cast<std::size_t>(slot)];
        if (!Accepts(s, c)) continue;
        s.value = InCase(s, c);
        at = slot + 1;
    }
    // With no input position left, the caret stays where it is, in front of the closing literals.
    return NextInput(at) < Places() ? NextInput(at) : at;
}

void EditMask::Clear(int from, int to) {
    for (int i = std::max(from, 0); i < std::min(to, Places()); ++i) slots_[static_cast<std::size_t>(i)].value = 0;
}

int EditMask::Backspace(int caret) {
    int at = std::min(caret, Places()) - 1;
    while (at >= 0 && !slots_[static_cast<std::size_t>(at)].input) --at;
    if (at >= 0) Clear(at, at + 1);
    return at;
}

void EditMask::Delete(int caret) {
    const int at = NextInput(caret);
    // When no position was found, `at` equals Places() and Clear gets nothing to do.
    Clear(at, at + 1);
}

// Literals are included here even where the mask keeps them out of FieldText.
std::u16string EditMask::Taken(int from, int to) const {
    std::u16string out;
    for (int i = std::max(from, 0); i < std::min({to, TextEnd(), Places()}); ++i) {
        const Slot& s = slots_[static_cast<std::size_t>(i)];
        out += !s.input ? s.literal : s.value == 0 ? u' ' : s.value;
    }
    return out;
}

// Takes the shared start and end as kept and the middle as replaced. From "12:__" to "12:3__" the
// head is 3 and the tail 2, so nothing is cleared and 3 is entered at place 3. `before` must hold
// one unit for each place, as Shown makes it, because its indexes serve as places.
int EditMask::TakeChange(std::u16string_view before, std::u16string_view now) {
    const std::size_t common = std::min(before.size(), now.size());
    std::size_t head = 0;
    while (head < common && before[head] == now[head]) ++head;
    // Counted only over what the head left, so that repeated characters are not claimed twice and
    // the length given to substr cannot wrap below zero.
    std::size_t tail = 0;
    while (tail < common - head && before[before.size() - 1 - tail] == now[now.size() - 1 - tail]) ++tail;
    const int from = static_cast<int>(head);
    Clear(from, static_cast<int>(before.size() - tail));
    return Enter(from, now.substr(head, now.size() - head - tail));
}
