#include "platform/maskedit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

MaskEdit::MaskEdit(QWidget* parent) : QLineEdit(parent) {}

void MaskEdit::SetEditMask(std::string_view mask) {
    slots_.clear();
    saveLiterals_ = true;
    blank_ = u'_';
    const QString m = cp1251::ToQString(mask);
    // "pattern;save-literals;blank"
    const QStringList parts = m.split(u';');
    const QString pattern = parts.value(0);
    if (parts.size() > 1 && !parts[1].isEmpty()) saveLiterals_ = parts[1] != QStringLiteral("0");
    if (parts.size() > 2 && !parts[2].isEmpty()) blank_ = parts[2][0];

    Case current = Case::AsTyped;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'>') {
            current = Case::Upper;
        } else if (c == u'<') {
            if (i + 1 < pattern.size() && pattern[i + 1] == u'>') {
                current = Case::AsTyped;
                ++i;
            } else {
                current = Case::Lower;
            }
        } else if (c == u'\\' && i + 1 < pattern.size()) {
            slots_.push_back({false, {}, pattern[++i], current, {}});
        } else if (QStringLiteral("cCaAlL09#").contains(c)) {
            slots_.push_back({true, c, {}, current, {}});
        } else {
            slots_.push_back({false, {}, c, current, {}});
        }
    }
    setContextMenuPolicy(Masked() ? Qt::NoContextMenu : Qt::DefaultContextMenu);
    Redraw(NextInput(0));
}

void MaskEdit::SetPasswordChar(char c) {
    password_ = c ? QChar(static_cast<char16_t>(cp1251::CodePointOf(static_cast<unsigned char>(c)))) : QChar();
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
    switch (slot.kind.toLatin1()) {
        case 'a': case 'A': return c.isLetterOrNumber();
        case 'l': case 'L': return c.isLetter();
        case '0': case '9': case '#': return c.isDigit();
        default: return true;
    }
}

int MaskEdit::NextInput(int from) const {
    for (int i = std::max(from, 0); i < static_cast<int>(slots_.size()); ++i)
        if (slots_[static_cast<std::size_t>(i)].input) return i;
    return static_cast<int>(slots_.size());
}

void MaskEdit::TypeText(const QString& text) {
    int at = cursorPosition();
    if (hasSelectedText()) {
        at = selectionStart();
        ClearRange(at, at + static_cast<int>(selectedText().size()));
    }
    for (QChar c : text) {
        const int slot = NextInput(at);
        if (slot >= static_cast<int>(slots_.size())) break;  // every position is taken
        Slot& s = slots_[static_cast<std::size_t>(slot)];
        if (!Accepts(s, c)) continue;
        s.value = s.letterCase == Case::Upper ? c.toUpper() : s.letterCase == Case::Lower ? c.toLower() : c;
        at = slot + 1;
    }
    Redraw(NextInput(at) < static_cast<int>(slots_.size()) ? NextInput(at) : at);
}

void MaskEdit::ClearRange(int from, int to) {
    for (int i = from; i < to && i < static_cast<int>(slots_.size()); ++i) slots_[static_cast<std::size_t>(i)].value = QChar();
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
    setText(shown);
    setCursorPosition(std::min(cursor, static_cast<int>(shown.size())));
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
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) {
        if (hasSelectedText()) {
            const int from = selectionStart();
            ClearRange(from, from + static_cast<int>(selectedText().size()));
            Redraw(from);
        } else if (e->key() == Qt::Key_Backspace) {
            int at = cursorPosition() - 1;
            while (at >= 0 && !slots_[static_cast<std::size_t>(at)].input) --at;
            if (at >= 0) {
                ClearRange(at, at + 1);
                Redraw(at);
            }
        } else {
            const int at = NextInput(cursorPosition());
            ClearRange(at, at + 1);
            Redraw(cursorPosition());
        }
        return;
    }
    const QString text = e->text();
    const bool printable = !text.isEmpty() && text[0].isPrint() &&
                           !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if (printable) {
        TypeText(text);
        return;
    }
    if (e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo)) return;
    QLineEdit::keyPressEvent(e);  // moving, selecting, copying, Enter
}

void MaskEdit::inputMethodEvent(QInputMethodEvent* e) {
    if (!Masked()) {
        QLineEdit::inputMethodEvent(e);
        return;
    }
    if (!e->commitString().isEmpty()) TypeText(e->commitString());
    e->accept();
}
