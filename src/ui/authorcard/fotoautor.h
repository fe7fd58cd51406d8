// The author card: the photo, a few lines about the program's makers and a
// button. Its watcher (authorcard/fotoautorwatcher.h) opens it.
#pragma once

#include <QDialog>
#include <QPointer>
#include <QSize>

#include "text/cp1251.h"

class QLabel;
class QPushButton;
class VclTimer;

class tFotoAutor {
public:
    // Shows the card modally: returns once it has been closed; the caller
    // deletes it.
    static tFotoAutor* ShowCard();
    ~tFotoAutor();
    tFotoAutor(const tFotoAutor&) = delete;
    tFotoAutor& operator=(const tFotoAutor&) = delete;

    // Shift with Esc closes the card: polled every 10 ms while it is open.
    void CloseTick();
    void CloseCard();

    QPointer<QDialog> CardForm;  // its parent window could go first
    QLabel* CardPhoto = nullptr;
    QPushButton* CardButton = nullptr;
    QLabel* CardText = nullptr;
    VclTimer* CloseTimer = nullptr;

    // Seen by tests: the card about to be shown, before its modal loop starts.
    static inline void (*OnCardBuilt)(tFotoAutor* card) = nullptr;

private:
    tFotoAutor() = default;
    void BuildCard();
    void LayOutCard(QSize photo);
};

// The card's texts.
Text CardCaption();
Text CardBody();
