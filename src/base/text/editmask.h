// The edit mask of a masked edit field, apart from the widget that shows
// it: the mask's rules and what typing, deleting and text that arrives at
// once do to the field's places. The classic masked-edit syntax:
//   c C  any character (small letter: may stay empty)
//   a A  letter or digit      l L  letter      0 9 #  digit
//   >    what follows is turned to capitals, <  to small letters, <> as typed
//   \x   x as a literal       any other character is a literal
//   "mask;0;_"  ";0" keeps literals out of the text, the last part is the blank
// Each position takes one character and typing overwrites; untyped positions
// show the blank. The text the field reports is what was typed up to the
// last typed position, with untyped positions before it as spaces.
// Text comes in and is shown as UTF-16 code units, as a widget has them;
// the mask and the text the program reads and sets are Windows-1251.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "text/cp1251.h"

class EditMask {
public:
    // "pattern;save-literals;blank"; a pattern with no positions is no mask.
    void SetMask(std::string_view mask);
    bool Masked() const { return !slots_.empty(); }
    // Shown in place of each typed character; 0 shows them as typed.
    void SetPasswordChar(char c);
    bool Hides() const { return password_ != 0; }

    // The places shown, literals included.
    int Places() const { return static_cast<int>(slots_.size()); }
    // How many characters the mask takes; 0 without a mask.
    int InputPositions() const;

    // Sets the text position by position: the n-th character goes to the
    // n-th input position, or leaves it untyped where it is a space or
    // refused.
    void SetText(std::string_view text);
    // The text as the program reads it.
    Text FieldText() const;
    // What the field shows: literals, the blank on untyped positions, the
    // typed characters (or the password character).
    std::u16string Shown() const;

    // The one way text enters: each character takes the next position that
    // accepts it, in that position's letter case, and text never enters
    // past the first untyped position after the typed text, so that no
    // blanks are left before it; text that arrives at once ends as typing
    // the same characters there one by one does. Answers where the caret
    // goes.
    int Enter(int at, std::u16string_view text);
    // Clears the positions in [from, to).
    void Clear(int from, int to);
    // Backspace with the caret before place `caret`: clears the input
    // position before it, answering where the caret goes, or -1 when there
    // is none.
    int Backspace(int caret);
    // Delete: clears the input position at or after the caret.
    void Delete(int caret);

    // The first input position at or after `from`; Places() when none.
    int NextInput(int from) const;
    // The first untyped position after the typed text (the end of the field
    // when its last position is typed).
    int TextEnd() const;
    // What the field reports of places [from, to): untyped positions as
    // spaces, and nothing of the blanks past the text.
    std::u16string Taken(int from, int to) const;

    // The shown text was changed to `now` past the mask: what stayed is
    // kept, what went is cleared, and what came in is entered where it came
    // in. Answers where the caret goes.
    int TakeChange(std::u16string_view before, std::u16string_view now);

private:
    enum class Case { AsTyped, Upper, Lower };
    struct Slot {
        bool input = false;
        char kind = 0;         // the mask character of an input position
        char16_t literal = 0;  // the character of a literal position
        Case letterCase = Case::AsTyped;
        char16_t value = 0;  // 0 while untyped
    };

    static bool Accepts(const Slot& slot, char16_t c);
    static char16_t InCase(const Slot& slot, char16_t c);

    std::vector<Slot> slots_;
    char16_t blank_ = u'_';
    bool saveLiterals_ = true;
    char16_t password_ = 0;
};
