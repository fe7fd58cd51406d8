#include "app/form1.h"

#include <QApplication>
#include <QLabel>

#include "platform/application.h"
#include "platform/cp1251qt.h"
#include "platform/displaysync.h"
#include "platform/errorbox.h"
#include "platform/fonts.h"
#include "platform/labels.h"
#include "platform/modal.h"
#include "platform/vcltimer.h"

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(400, 300);
    setWindowTitle(cp1251::ToQString(ApplicationTitle()));  // no caption bar, but the task list shows it

    Image1 = new QLabel(this);
    Image1->setGeometry(0, 0, 400, 300);
    Image1->setPixmap(QPixmap(QStringLiteral(":/pictures/title.png")));

    Label1 = new QLabel(this);
    Label1->setFont(DesignFont(32));
    Label1->setStyleSheet(QStringLiteral("color: #ff0000; background: transparent"));
    Label1->setAttribute(Qt::WA_TranslucentBackground);
    Label1->move(8, 112);
    SetCaption(Label1, "Программа закрывается..."_w);
    Label1->setVisible(false);

    Timer1 = new VclTimer(this, 1000, false);
    Timer2 = new VclTimer(this, 500, false);
    Timer1->OnTimer([this] { Guarded([this] { Timer1Timer(); }); });
    Timer2->OnTimer([this] { Guarded([this] { Timer2Timer(); }); });
    FormCreate();
}

void TForm1::FormCreate() {
    Terminate = [] { QApplication::quit(); };
    Timer1->SetInterval(3000);
    ClosingStarted = false;
}

void TForm1::SetAlphaBlendValue(std::uint8_t value) {
    alpha_ = value;
    // Where the display cannot blend windows the steps still run as timed.
    setWindowOpacity(alpha_ / 255.0);
    // The change would wait in the connection's buffer for the next repaint;
    // each step goes to the display server in its own tick.
    WaitForDisplay();
}

void TForm1::Timer1Timer() {
    if (!ClosingStarted && GameWindow && !GameWindow->isVisible()) {
        Timer1->SetEnabled(false);  // no tick while the game runs
        setVisible(false);
        ShowModal(GameWindow);
        setVisible(true);
        Timer1->SetEnabled(true);
        Timer1->SetInterval(5);
        Timer2->SetEnabled(true);
        ClosingStarted = true;
    }
    SetAlphaBlendValue(static_cast<std::uint8_t>(alpha_ - 1));
    if (AlphaBlendValue() == 0 && Terminate) Terminate();
}

void TForm1::Timer2Timer() { Label1->setVisible(!Label1->isVisible()); }
