/*
 * A line edit that can be bound to an input mask. The mask becomes a row of slots, literal or
 * input, and with a mask the slots hold the real text while the line edit only displays them, one
 * character for each slot, so a cursor position is also a slot index. Typing, pasting, input
 * methods and drops change the slots through TypeAt and ClearRange, and Redraw then rebuilds the
 * display. A change the line edit makes by itself is worked back into the slots by
 * TakeForeignChange. Without a mask the events go to QLineEdit.
 */
#include "platform/maskedit.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <algorithm>

MaskEdit::MaskEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this](const QString& now) {
        // Redraw's own setText also raises this signal; the flag keeps it from being taken for an
        // outside change.
        if (!redrawing_ && Masked() && now != shown_) TakeForeignChange(now);
    });
}

void MaskEdit::SetEditMask(std::string_view mask) {
    // A new mask starts with empty slots: what was entered under the old one is dropped.
    slots_.clear();
    saveLiterals_ = true;
    blank_ = u'_';
    const QString m = cp1251::ToQString(mask);
    // "pattern;save-literals;blank"
    const QStringList parts = m.split(u';');
    // The mask ">LL-00;0;*" gives two upper-case letters, a literal dash and two digits, leaves
    // the dash out of FieldText and shows empty positions as '*'. Missing or empty later parts
    // keep the defaults set above.
    const QString pattern = parts.value(0);
    if (parts.size() > 1 && !parts[1].isEmpty()) saveLiterals_ = parts[1] != QStringLiteral("0");
    if (parts.size() > 2 && !parts[2].isEmpty()) blank_ = parts[2][0];

    // A case mark takes no slot; it holds for the slots after it until the next mark.
    Case current = Case::AsTyped;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'>') {
            current = Case::Upper;
        } else if (c == u'<') {
            // The pair "<>" ends case conversion, so it has to be recognised before a lone '<'.
            if (i + 1 < pattern.size() && pattern[i + 1] == u'>') {
                current = Case::AsTyped;
                ++i;
            } else {
                current = Case::Lower;
            }
        } else if (c == u'\\' && i + 1 < pattern.size()) {
            // The escaped character becomes a literal even if it is a mask letter. A backslash at
            // the very end has nothing to escape and is itself a literal.
            slots_.push_back({false, {}, pattern[++i], current, {}});
        } else if (QStringLiteral("cCaAlL09#").contains(c)) {
            slots_.push_back({true, c, {}, current, {}});
        } else {
            slots_.push_back({false, {}, c, current, {}});
        }
    }
    // The standard menu would work on the displayed text, with its blanks and password characters,
    // and not on the slots.
    setContextMenuPolicy(Masked() ? Qt::NoContextMenu : Qt::DefaultContextMenu);
    Redraw(NextInput(0));
}

void MaskEdit::SetPasswordChar(char c) {
    password_ = c ? QChar(static_cast<char16_t>(cp1251::CodePointOf(static_cast<unsigned char>(c)))) : QChar();
    // With a mask, Redraw puts in the password character itself; the echo mode would hide the
    // literals and blanks too.
    if (!Masked()) setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
    Redraw(cursorPosition());
}

void MaskEdit::SetText(std::string_view text) {
    if (!Masked()) {
        setText(cp1251::ToQString(text));
        return;
    }
    for (Slot& s : slots_) s.value = QChar();
    const QString t = cp1251::ToQString(text);
    std::size_t slot = 0;
    for (QChar c : t) {
        while (slot < slots_.size() && !slots_[slot].input) ++slot;
        if (slot >= slots_.size()) break;
        // A refused character or a space still uses up its slot, so later ones keep their places:
        // "1x3" under 000 gives 1, empty, 3. TypeAt differs, for there a refused character takes
        // no slot.
        if (c != u' ' && Accepts(slots_[slot], c)) {
            slots_[slot].value = slots_[slot].letterCase == Case::Upper   ? c.toUpper()
                                 : slots_[slot].letterCase == Case::Lower ? c.toLower()
                                                                          : c;
        }
        ++slot;
    }
    Redraw(NextInput(0));
}

Text MaskEdit::FieldText() const {
    if (!Masked()) return cp1251::FromQString(text());
    // The text ends at the last filled slot, and gaps before it become spaces. Under 00-00 with
    // only the first and third digits filled it is "1 -3", or "1 3" when literals are not saved.
    // With nothing filled it is empty.
    int last = -1;
    for (std::size_t i = 0; i < slots_.size(); ++i)
        if (slots_[i].input && !slots_[i].value.isNull()) last = static_cast<int>(i);
    QString out;
    for (int i = 0; i <= last; ++i) {
        const Slot& s = slots_[static_cast<std::size_t>(i)];
        if (s.input)
            out += s.value.isNull() ? QChar(u' ') : s.value;
        else if (saveLiterals_)
            out += s.literal;
    }
    return cp1251::FromQString(out);
}

int MaskEdit::InputPositions() const {
    int n = 0;
    for (const Slot& s : slots_) n += s.input;
    return n;
}

bool MaskEdit::Accepts(const Slot& slot, QChar c) const {
    // Only what Windows-1251 can spell fits the program's text.
    if (cp1251::ByteOf(c.unicode()) < 0 || c.unicode() < 0x20) return false;
    // Letters and digits are judged by Unicode, so Cyrillic letters pass. Upper and lower kinds
    // are treated alike: no position is enforced as required.
    switch (slot.kind.toLatin1()) {
        case 'a': case 'A': return c.isLetterOrNumber();
        case 'l': case 'L': return c.isLetter();
        case '0': case '9': case '#': return c.isDigit();
        default: return true;
    }
}

int MaskEdit::NextInput(int from) const {
    for (int i = std::max(from, 0); i < SlotCount(); ++i)
        if (slots_[static_cast<std::size_t>(i)].input) return i;
    // The slot count stands for "none"; callers compare with it before they index.
    return SlotCount();
}

void MaskEdit::TypeText(const QString& text) {
    int at = cursorPosition();
    if (hasSelectedText()) {
        at = selectionStart();
        // The selection is emptied before the text is tested, so it is gone even if the mask
        // refuses every character typed.
        ClearRange(at, at + static_cast<int>(selectedText().size()));
    }
    TypeAt(at, text);
}

void MaskEdit::TypeAt(int at, const QString& text) {
    at = std::clamp(at, 0, SlotCount());
    for (QChar c : text) {
        const int slot = NextInput(at);
        if (slot >= SlotCount()) break;  // every position is taken
        Slot& s = slots_[static_cast<std::size_t>(slot)];
        // The slot waits for the next character, so "12-34" pasted into 00-00 fills all four
        // digits: the dash is refused and 3 takes the slot it was tried in. Filled slots are
        // overwritten, not pushed along.
        if (!Accepts(s, c)) continue;
        s.value = s.letterCase == Case::Upper ? c.toUpper() : s.letterCase == Case::Lower ? c.toLower() : c;
        at = slot + 1;
    }
    // The cursor steps over literals to the next input slot; after the last one it stays just
    // behind it.
    Redraw(NextInput(at) < SlotCount() ? NextInput(at) : at);
}

void MaskEdit::ClearRange(int from, int to) {
    // The range is cut to the slots there are, so callers may pass one past the end. Clearing a
    // literal slot changes nothing, since its value is not read.
    for (int i = std::max(from, 0); i < std::min(to, SlotCount()); ++i) slots_[static_cast<std::size_t>(i)].value = QChar();
}

void MaskEdit::Redraw(int cursor) {
    if (!Masked()) return;
    QString shown;
    for (const Slot& s : slots_) {
        if (!s.input)
            shown += s.literal;
        else if (s.value.isNull())
            shown += blank_;
        else
            shown += password_.isNull() ? s.value : password_;
    }
    // This is set before setText, which raises textChanged before it returns.
    shown_ = shown;
    redrawing_ = true;
    setText(shown);
    setCursorPosition(std::clamp(cursor, 0, static_cast<int>(shown.size())));
    redrawing_ = false;
}

QString MaskEdit::SlotsText(int from, int to) const {
    QString out;
    for (int i = std::max(from, 0); i < std::min(to, SlotCount()); ++i) {
        const Slot& s = slots_[static_cast<std::size_t>(i)];
        // Empty positions are copied as spaces, not as the blank character on the screen.
        out += !s.input ? s.literal : s.value.isNull() ? QChar(u' ') : s.value;
    }
    return out;
}

void MaskEdit::CopySelection(bool cut) {
    if (!hasSelectedText()) return;
    const int from = selectionStart();
    const int to = from + static_cast<int>(selectedText().size());
    // Like a password field, a field with a password character gives nothing away.
    if (password_.isNull()) QGuiApplication::clipboard()->setText(SlotsText(from, to));
    // With a password character the clipboard is left alone, but a cut still clears the slots.
    if (cut) {
        ClearRange(from, to);
        Redraw(from);
    }
}

// The line edit changed its text on its own: keep what stayed, clear what
// went, and type what came in through the mask where it came in.
void MaskEdit::TakeForeignChange(const QString& now) {
    // A copy is needed, because TypeAt ends in Redraw, which replaces shown_.
    const QString before = shown_;
    const qsizetype common = std::min(before.size(), now.size());
    qsizetype head = 0;
    while (head < common && before[head] == now[head]) ++head;
    // The tail may not reach into the head, or repeated characters would count twice: from "11" to
    // "111" the head is 2, the tail 0 and one "1" came in.
    qsizetype tail = 0;
    while (tail < common - head && before[before.size() - 1 - tail] == now[now.size() - 1 - tail]) ++tail;
    const int from = static_cast<int>(head);
    ClearRange(from, static_cast<int>(before.size() - tail));
    // TypeAt is called even when nothing came in, because its Redraw puts the literals and blanks
    // back. From "12-__" to "12-3__" the head is 3 and the tail 2, so "3" is typed at slot 3.
    TypeAt(from, now.mid(head, now.size() - head - tail));
}

void MaskEdit::keyPressEvent(QKeyEvent* e) {
    if (!Masked()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        TypeText(QGuiApplication::clipboard()->text());
        return;
    }
    if (e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Copy)) {
        CopySelection(e->matches(QKeySequence::Cut));
        return;
    }
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) {
        if (hasSelectedText()) {
            const int from = selectionStart();
            ClearRange(from, from + static_cast<int>(selectedText().size()));
            Redraw(from);
        } else if (e->key() == Qt::Key_Backspace) {
            // Backspace looks left past literals for an input slot, empties it and moves the
            // cursor there; with none to the left nothing happens.
            int at = std::min(cursorPosition(), SlotCount()) - 1;
            while (at >= 0 && !slots_[static_cast<std::size_t>(at)].input) --at;
            if (at >= 0) {
                ClearRange(at, at + 1);
                Redraw(at);
            }
        } else {
            // Delete empties the next input slot and leaves the cursor where it is; later
            // characters do not move up. Past the last input slot the range is empty.
            const int at = NextInput(cursorPosition());
            ClearRange(at, at + 1);
            Redraw(cursorPosition());
        }
        return;
    }
    const QString text = e->text();
    // Key combinations can carry text as well, so those with Ctrl, Alt or Meta are not typed.
    const bool printable = !text.isEmpty() && text[0].isPrint() &&
                           !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (printable) {
        TypeText(text);
        return;
    }
    // The line edit's undo history holds displayed texts, not slot values, so it is not used under
    // a mask.
    if (e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo)) return;
    QLineEdit::keyPressEvent(e);  // moving, selecting, Enter
}

void MaskEdit::inputMethodEvent(QInputMethodEvent* e) {
    if (!Masked()) {
        QLineEdit::inputMethodEvent(e);
        return;
    }
    // Only committed text enters the slots; text still being composed is not shown.
    if (!e->commitString().isEmpty()) TypeText(e->commitString());
    e->accept();
}

// A middle click pastes the selection clipboard where it lands.
void MaskEdit::mouseReleaseEvent(QMouseEvent* e) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (!Masked() || e->button() != Qt::MiddleButton || isReadOnly() || !clipboard->supportsSelection()) {
        QLineEdit::mouseReleaseEvent(e);
        return;
    }
    // The selection is dropped first, so the paste replaces nothing but the slots it fills from
    // the click onwards.
    deselect();
    TypeAt(cursorPositionAt(e->position().toPoint()), clipboard->text(QClipboard::Selection));
    e->accept();
}

void MaskEdit::dropEvent(QDropEvent* e) {
    if (!Masked()) {
        QLineEdit::dropEvent(e);
        return;
    }
    if (isReadOnly() || !e->mimeData()->hasText()) {
        // An ignored event tells the drag's source that nothing was taken.
        e->ignore();
        return;
    }
    deselect();
    TypeAt(cursorPositionAt(e->position().toPoint()), e->mimeData()->text());
    // The dragged text stays where it came from, even from this field.
    e->setDropAction(Qt::CopyAction);
    e->accept();
}
