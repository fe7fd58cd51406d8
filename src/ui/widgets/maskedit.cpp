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

namespace {

std::u16string_view View(const QString& text) {
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

}  // namespace

MaskEdit::MaskEdit(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textChanged, this, [this](const QString& now) {
        if (!redrawing_ && Masked() && now != shown_) TakeForeignChange(now);
    });
}

void MaskEdit::SetEditMask(std::string_view mask) {
    mask_.SetMask(mask);
    Redraw(mask_.NextInput(0));
}

void MaskEdit::SetPasswordChar(char c) {
    mask_.SetPasswordChar(c);
    if (!Masked()) setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal);
    Redraw(cursorPosition());
}

void MaskEdit::SetText(std::string_view text) {
    if (!Masked()) {
        setText(cp1251::ToQString(text));
        return;
    }
    mask_.SetText(text);
    Redraw(mask_.NextInput(0));
}

Text MaskEdit::FieldText() const { return Masked() ? mask_.FieldText() : cp1251::FromQString(text()); }

int MaskEdit::InputPositions() const { return mask_.InputPositions(); }

// Where the caret stands past the typed text (a click on the blanks, End),
// it stands at the text's end, as in a field without a mask.
void MaskEdit::KeepCaretInText() {
    if (Masked() && !hasSelectedText() && cursorPosition() > mask_.TextEnd()) setCursorPosition(mask_.TextEnd());
}

// Typed keys, pastes, the edit menu and input methods enter at the caret,
// over the selection.
void MaskEdit::EnterAtCaret(const QString& text) {
    const int at = hasSelectedText() ? selectionStart() : cursorPosition();
    ClearSelection();
    Enter(at, text);
}

void MaskEdit::Enter(int at, const QString& text) { Redraw(mask_.Enter(at, View(text))); }

void MaskEdit::ClearSelection() {
    if (!hasSelectedText()) return;
    const int from = selectionStart();
    mask_.Clear(from, from + static_cast<int>(selectedText().size()));
    Redraw(from);
}

void MaskEdit::Redraw(int cursor) {
    if (!Masked()) return;
    const QString shown = QString::fromStdU16String(mask_.Shown());
    shown_ = shown;
    redrawing_ = true;
    setText(shown);
    setCursorPosition(std::clamp(cursor, 0, static_cast<int>(shown.size())));
    redrawing_ = false;
}

void MaskEdit::CopySelection(bool cut) {
    if (!hasSelectedText()) return;
    const int from = selectionStart();
    const QString copied = QString::fromStdU16String(mask_.Taken(from, from + static_cast<int>(selectedText().size())));
    // Like a password field, a field with a password character gives nothing away.
    if (!mask_.Hides() && !copied.isEmpty()) QGuiApplication::clipboard()->setText(copied);
    if (cut) ClearSelection();
}

// The line edit changed its text on its own: the mask types it over what it
// showed.
void MaskEdit::TakeForeignChange(const QString& now) { Redraw(mask_.TakeChange(View(shown_), View(now))); }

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
            const int at = mask_.Backspace(cursorPosition());
            if (at >= 0) Redraw(at);
        } else {
            mask_.Delete(cursorPosition());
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
    const bool givesAway = hasSelectedText() && !mask_.Hides();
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
