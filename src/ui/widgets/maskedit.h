// An edit field with an edit mask (text/editmask.h holds the mask's syntax
// and rules): the widget shows the mask's places and hands it every way text
// comes in. Every way in (keys, both clipboards, the edit menu, drops, input
// methods, and QLineEdit's own insert and setText) goes through the mask's
// one way in, EditMask::Enter, so text that arrives at once ends as the same
// characters typed one by one would.
#pragma once

#include <QLineEdit>

#include "text/editmask.h"

class MaskEdit final : public QLineEdit {
public:
    explicit MaskEdit(QWidget* parent = nullptr);

    void SetEditMask(std::string_view mask);
    void SetPasswordChar(char c);
    // Sets the text through the mask, position by position.
    void SetText(std::string_view text);
    // The text as the program reads it.
    Text FieldText() const;
    // How many characters the mask takes; 0 without a mask.
    int InputPositions() const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    bool Masked() const { return mask_.Masked(); }
    void Enter(int at, const QString& text);
    void EnterAtCaret(const QString& text);
    void ClearSelection();
    void Redraw(int cursor);
    void KeepCaretInText();
    void CopySelection(bool cut);
    void RouteMenuThroughMask(QMenu* menu);
    void TakeForeignChange(const QString& now);

    EditMask mask_;
    // What Redraw last showed; any other text in the line edit came in past
    // the mask (QLineEdit's own insert, setText, undo) and is typed over it.
    QString shown_;
    bool redrawing_ = false;
};
