#include "widgets/maskedit.h"

#include "qt/cp1251qt.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <algorithm>
#include <functional>

MaskEdit::MaskEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this](const QString& now) {
        if (!redrawing_ && Masked() && now != shown_) TakeForeignChange(now);
    });
}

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
        case 'a':
        case 'A': return c.isLetterOrNumber();
        case 'l':
        case 'L': return c.isLetter();
        case '0':
        case '9':
        case '#': return c.isDigit();
        default: return true;
    }
}

int MaskEdit::NextInput(int from) const {
    for (int i = std::max(from, 0); i < SlotCount(); ++i)
        if (slots_[static_cast<std::size_t>(i)].input) return i;
    return SlotCount();
}

// The first untyped place after the typed text (the end of the field when
// its last place is typed).
int MaskEdit::TextEnd() const {
    int last = -1;
    for (int i = 0; i < SlotCount(); ++i)
        if (slots_[static_cast<std::size_t>(i)].input && !slots_[static_cast<std::size_t>(i)].value.isNull()) last = i;
    return NextInput(last + 1);
}

// Where the caret stands past the typed text (a click on the blanks, End),
// it stands at the text's end, as in a field without a mask.
void MaskEdit::KeepCaretInText() {
    if (Masked() && !hasSelectedText() && cursorPosition() > TextEnd()) setCursorPosition(TextEnd());
}

// Typed keys, pastes, the edit menu and input methods enter at the caret,
// over the selection.
void MaskEdit::EnterAtCaret(const QString& text) {
    const int at = hasSelectedText() ? selectionStart() : cursorPosition();
    ClearSelection();
    Enter(at, text);
}

// The one way text enters the field. Each character takes the next place
// that accepts it, in that place's letter case; text never enters past the
// first untyped place after the typed text, so that no blanks are left
// before it and text that arrives at once, wherever it is dropped or
// clicked in, ends as typing the same characters there one by one does.
void MaskEdit::Enter(int at, const QString& text) {
    at = std::clamp(at, 0, TextEnd());
    for (QChar c : text) {
        const int slot = NextInput(at);
        if (slot >= SlotCount()) break;  // every position is taken
        Slot& s = slots_[static_cast<std::size_t>(slot)];
        if (!Accepts(s, c)) continue;
        s.value = s.letterCase == Case::Upper ? c.toUpper() : s.letterCase == Case::Lower ? c.toLower() : c;
        at = slot + 1;
    }
    Redraw(NextInput(at) < SlotCount() ? NextInput(at) : at);
}

void MaskEdit::ClearRange(int from, int to) {
    for (int i = std::max(from, 0); i < std::min(to, SlotCount()); ++i)
        slots_[static_cast<std::size_t>(i)].value = QChar();
}

void MaskEdit::ClearSelection() {
    if (!hasSelectedText()) return;
    const int from = selectionStart();
    ClearRange(from, from + static_cast<int>(selectedText().size()));
    Redraw(from);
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
        out += !s.input ? s.literal : s.value.isNull() ? QChar(u' ') : s.value;
    }
    return out;
}

void MaskEdit::CopySelection(bool cut) {
    if (!hasSelectedText()) return;
    const int from = selectionStart();
    // What the field reports of the selection: the blanks past the text are no part of it.
    const QString copied = SlotsText(from, std::min(from + static_cast<int>(selectedText().size()), TextEnd()));
    // Like a password field, a field with a password character gives nothing away.
    if (password_.isNull() && !copied.isEmpty()) QGuiApplication::clipboard()->setText(copied);
    if (cut) ClearSelection();
}

// The line edit changed its text on its own: keep what stayed, clear what
// went, and type what came in through the mask where it came in.
void MaskEdit::TakeForeignChange(const QString& now) {
    const QString before = shown_;
    const qsizetype common = std::min(before.size(), now.size());
    qsizetype head = 0;
    while (head < common && before[head] == now[head]) ++head;
    qsizetype tail = 0;
    while (tail < common - head && before[before.size() - 1 - tail] == now[now.size() - 1 - tail]) ++tail;
    const int from = static_cast<int>(head);
    ClearRange(from, static_cast<int>(before.size() - tail));
    Enter(from, now.mid(head, now.size() - head - tail));
}

void MaskEdit::keyPressEvent(QKeyEvent* e) {
    if (!Masked()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (e->matches(QKeySequence::Paste)) {
        EnterAtCaret(QGuiApplication::clipboard()->text());
        return;
    }
    if (e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Copy)) {
        CopySelection(e->matches(QKeySequence::Cut));
        return;
    }
    if (e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete) {
        if (hasSelectedText()) {
            ClearSelection();
        } else if (e->key() == Qt::Key_Backspace) {
            int at = std::min(cursorPosition(), SlotCount()) - 1;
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
        EnterAtCaret(text);
        return;
    }
    if (e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo)) return;
    QLineEdit::keyPressEvent(e);  // moving, selecting, Enter
    KeepCaretInText();
}

void MaskEdit::inputMethodEvent(QInputMethodEvent* e) {
    if (!Masked()) {
        QLineEdit::inputMethodEvent(e);
        return;
    }
    if (!e->commitString().isEmpty()) EnterAtCaret(e->commitString());
    e->accept();
}

void MaskEdit::mousePressEvent(QMouseEvent* e) {
    QLineEdit::mousePressEvent(e);
    KeepCaretInText();
}

// A middle click pastes the selection clipboard where it lands, as in
// QLineEdit, but through Enter like every other way in.
void MaskEdit::mouseReleaseEvent(QMouseEvent* e) {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    if (!Masked() || e->button() != Qt::MiddleButton || isReadOnly() || !clipboard->supportsSelection()) {
        QLineEdit::mouseReleaseEvent(e);
        return;
    }
    deselect();
    Enter(cursorPositionAt(e->position().toPoint()), clipboard->text(QClipboard::Selection));
    e->accept();
}

void MaskEdit::dropEvent(QDropEvent* e) {
    if (!Masked()) {
        QLineEdit::dropEvent(e);
        return;
    }
    if (isReadOnly() || !e->mimeData()->hasText()) {
        e->ignore();
        return;
    }
    deselect();
    Enter(cursorPositionAt(e->position().toPoint()), e->mimeData()->text());
    // The dragged text stays where it came from, even from this field.
    e->setDropAction(Qt::CopyAction);
    e->accept();
}

// Qt's own edit menu, in the language of Qt's loaded texts, with each
// action that changes or takes the text going through the mask as the keys
// do.
void MaskEdit::contextMenuEvent(QContextMenuEvent* e) {
    QMenu* menu = createStandardContextMenu();
    if (Masked()) RouteMenuThroughMask(menu);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

void MaskEdit::RouteMenuThroughMask(QMenu* menu) {
    // Qt names its actions by its own texts, a tab and the shortcut.
    const auto is = [](const QAction* a, const char* text) {
        return a->text().section(u'\t', 0, 0) == QCoreApplication::translate("QLineEdit", text);
    };
    const bool givesAway = hasSelectedText() && password_.isNull();
    const auto route = [this](QAction* a, bool enabled, std::function<void()> act) {
        QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, std::move(act));
    };
    for (QAction* a : menu->actions()) {
        if (is(a, "&Undo") || is(a, "&Redo")) {
            // The field keeps no history of its places: nothing to undo.
            delete a;
        } else if (is(a, "Cu&t")) {
            route(a, givesAway, [this] { CopySelection(true); });
        } else if (is(a, "&Copy")) {
            route(a, givesAway, [this] { CopySelection(false); });
        } else if (is(a, "&Paste")) {
            route(a, a->isEnabled(), [this] { EnterAtCaret(QGuiApplication::clipboard()->text()); });
        } else if (is(a, "Delete")) {
            route(a, hasSelectedText(), [this] { ClearSelection(); });
        }
        // Select all only selects; anything else Qt adds (control characters)
        // inserts through QLineEdit and so through the mask.
    }
    while (!menu->actions().isEmpty() && menu->actions().constFirst()->isSeparator())
        delete menu->actions().constFirst();
}
