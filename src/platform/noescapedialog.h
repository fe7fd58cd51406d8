// A dialog that Esc does not close: in these designs no button answers Esc.
// The close box still closes it.
#pragma once

#include <QDialog>
#include <QKeyEvent>

class NoEscapeDialog : public QDialog {
public:
    using QDialog::QDialog;

protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() == Qt::Key_Escape) return;
        QDialog::keyPressEvent(e);
    }
};
