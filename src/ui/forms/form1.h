// The title screen: the picture for three seconds from the moment it is on
// the screen, then the game window;
// when that closes, the picture comes back and fades out, and the program ends.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

class QGraphicsOpacityEffect;
class QLabel;
class VclTimer;

class TForm1 final : public QWidget {
public:
    explicit TForm1(QWidget* parent = nullptr);

    // The game window it opens; set once that exists.
    QWidget* GameWindow = nullptr;
    // Ends the program; the fade's last step calls it.
    std::function<void()> Terminate;

    QLabel* Image1;
    QLabel* Label1;
    VclTimer* Timer1;
    VclTimer* Timer2;
    bool ClosingStarted = false;

    void Timer1Timer();
    void Timer2Timer();
    std::uint8_t AlphaBlendValue() const { return alpha_; }

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void FormCreate();
    void SetAlphaBlendValue(std::uint8_t value);

    std::uint8_t alpha_ = 255;
    // Where the window system cannot blend a whole window, the picture
    // fades instead: the window is translucent and its content is drawn
    // with the falling alpha.
    QGraphicsOpacityEffect* contentFade_ = nullptr;
    bool titleOnScreen_ = false;
};
