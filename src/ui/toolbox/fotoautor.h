// The author card: a watcher that polls the keyboard for the hidden key
// sequence, and the card it opens.
#pragma once

#include <QSize>
#include <memory>

#include "platform/cp1251.h"
#include "platform/keystate.h"
#include "toolbox/cardwatcher.h"

class QDialog;
class QLabel;
class QPushButton;
class QWidget;
class VclTimer;

// Holds the card's photo; never shown.
class TNewForm;

class tFotoAutor {
public:
    // The watcher: polls every 10 ms for the whole run.
    static tFotoAutor* CreateWatcher(const KeyState& keys = ProgramKeys(), const Clock& clock = ProgramClock());
    // The card: returns once it has been closed; the caller deletes it.
    static tFotoAutor* ShowCard();
    virtual ~tFotoAutor();

    void WatchTick();
    void CloseTick();
    void CloseCard();

    QDialog* CardForm = nullptr;
    QLabel* CardPhoto = nullptr;
    QPushButton* CardButton = nullptr;
    QLabel* CardText = nullptr;
    VclTimer* WatchTimer = nullptr;
    VclTimer* CloseTimer = nullptr;
    std::unique_ptr<CardWatcher> Watcher;

    // Seen by tests: the card about to be shown, before its modal loop starts.
    static inline void (*OnCardBuilt)(tFotoAutor* card) = nullptr;

private:
    tFotoAutor() = default;
    void BuildCard();
    void LayOutCard(QSize photo);
};

extern tFotoAutor* FotoAutor;

// The card's texts.
Text CardCaption();
Text CardBody();
