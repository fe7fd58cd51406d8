// The game window: the field on the left, the two side texts on the right,
// the menu, and the timer that drives the game.
#pragma once

#include <QMainWindow>
#include <functional>
#include <memory>

#include "game/gamelogic.h"
#include "keeping/keeping.h"

class QAction;
class QLabel;
class FieldLabel;
class VclTimer;

class TForm2 final : public QMainWindow, private GameHost {
public:
    // Plays with what the program keeps, which outlives the window; its
    // settings are read as the window is made.
    TForm2(QWidget* parent, Keeping& keeping);
    ~TForm2() override;

    // The dialogs the menu opens; set once all windows exist.
    std::function<void()> ShowSettingsDialog;
    std::function<void()> ShowHelpWindow;

    GameLogic& Game() { return *game_; }
    FieldLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    VclTimer* Timer1 = nullptr;
    QAction *N2 = nullptr, *N5 = nullptr, *N14 = nullptr, *N16 = nullptr;
    QAction* ResultsItem = nullptr;  // "Мои результаты..." (F3)

    void N5Click();
    void N16Click();
    void N14Click();
    // The player's record, in a window of its own over this one.
    void ResultsClick();

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormCreate();
    // Tells the game whether the field can be seen: the window exposed and
    // not minimised.
    void FieldOnScreen(bool seen);
    void TraceJudging(const Judgement& judged) const;
    // GameHost
    bool Visible() const override { return isVisible(); }
    std::optional<Text> AskName() override;
    void SetLabel2(std::string_view text) override;
    void SetLabel3(std::string_view text) override;
    void AppendHistory(std::string_view line) override;

    Keeping& keeping_;
    std::unique_ptr<GameLogic> game_;
    bool trace_ = false;
    bool watchingExposure_ = false;
};
