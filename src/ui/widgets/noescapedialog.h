// A dialog that Esc does not close: in these designs no button answers Esc.
// The close box still closes it.
//
// Enter presses the button that has the focus; the default button takes
// Enter only while no other button has it. Every button of the dialog takes
// part (Qt's auto-default), so none can opt out and leave Enter to the
// default button behind the player's back. Qt's message boxes follow the
// same rule of their own.
#pragma once

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

class NoEscapeDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void showEvent(QShowEvent* e) override {
        for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(true);
        QDialog::showEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) return;
        QDialog::keyPressEvent(e);
    }
};
