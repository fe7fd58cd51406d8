// An edit field with an edit mask in the classic masked-edit syntax:
//   c C  any character (small letter: may stay empty)
//   a A  letter or digit      l L  letter      0 9 #  digit
//   >    what follows is turned to capitals, <  to small letters, <> as typed
//   \x   x as a literal       any other character is a literal
//   "mask;0;_"  ";0" keeps literals out of the text, the last part is the blank
// Each position takes one character and typing overwrites; untyped positions
// show the blank. The text the field reports is what was typed up to the
// last typed position, with untyped positions before it as spaces.
// Every way in (keys, both clipboards, the edit menu, drops, input methods,
// and QLineEdit's own insert and setText) goes through one function, Enter,
// so text that arrives at once ends as the same characters typed one by one
// would: through the mask's places and letter cases, entering no further than
// the first untyped place after the typed text.
#pragma once

#include <QLineEdit>
#include <vector>

#include "text/cp1251.h"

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
    enum class Case { AsTyped, Upper, Lower };
    struct Slot {
        bool input = false;
        QChar kind;     // the mask character of an input position
        QChar literal;  // the character of a literal position
        Case letterCase = Case::AsTyped;
        QChar value;  // null while untyped
    };

    bool Masked() const { return !slots_.empty(); }
    int SlotCount() const { return static_cast<int>(slots_.size()); }
    bool Accepts(const Slot& slot, QChar c) const;
    void Enter(int at, const QString& text);
    void EnterAtCaret(const QString& text);
    void ClearRange(int from, int to);
    void ClearSelection();
    void Redraw(int cursor);
    int NextInput(int from) const;
    int TextEnd() const;
    void KeepCaretInText();
    QString SlotsText(int from, int to) const;
    void CopySelection(bool cut);
    void RouteMenuThroughMask(QMenu* menu);
    void TakeForeignChange(const QString& now);

    std::vector<Slot> slots_;
    QChar blank_ = u'_';
    bool saveLiterals_ = true;
    QChar password_;
    // What Redraw last showed; any other text in the line edit came in past
    // the mask (QLineEdit's own insert, setText, undo) and is typed over it.
    QString shown_;
    bool redrawing_ = false;
};
