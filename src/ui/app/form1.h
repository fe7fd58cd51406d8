// The title screen: the picture for three seconds, then the game window;
// when that closes, the picture comes back and fades out, and the program ends.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>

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

private:
    void FormCreate();
    void SetAlphaBlendValue(std::uint8_t value);

    std::uint8_t alpha_ = 255;
};
