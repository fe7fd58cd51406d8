#include "forms/form1.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QTimer>
#include <QWindow>

#include "display/windowsystem.h"
#include "qt/cp1251qt.h"
#include "qt/fonts.h"
#include "screen/displaysync.h"
#include "widgets/application.h"
#include "widgets/errorbox.h"
#include "widgets/labels.h"
#include "widgets/modal.h"
#include "widgets/vcltimer.h"

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(400, 300);
    setWindowTitle(cp1251::ToQString(ApplicationTitle()));  // no caption bar, but the task list shows it

    // Everything the title shows lies on one sheet, which fades as a whole.
    auto* sheet = new QWidget(this);
    sheet->setGeometry(0, 0, 400, 300);
    if (!SetsWindowOpacity()) {
        setAttribute(Qt::WA_TranslucentBackground);  // before the window exists
        contentFade_ = new QGraphicsOpacityEffect(sheet);
        contentFade_->setOpacity(1.0);
        sheet->setGraphicsEffect(contentFade_);
    }

    Image1 = new QLabel(sheet);
    Image1->setGeometry(0, 0, 400, 300);
    Image1->setPixmap(QPixmap(QStringLiteral(":/pictures/title.png")));

    Label1 = new QLabel(sheet);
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

// The title's three seconds count from the moment it is on the screen: the
// first time its window is exposed, once that first picture has reached the
// display server. Until then the window system may take its time (a
// compositor starting up, a busy machine).
void TForm1::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    if (!titleOnScreen_ && windowHandle()) windowHandle()->installEventFilter(this);
}

bool TForm1::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Expose && !titleOnScreen_ && watched == windowHandle() && windowHandle()->isExposed()) {
        titleOnScreen_ = true;
        windowHandle()->removeEventFilter(this);
        // Queued: the window paints its first picture after this event.
        QTimer::singleShot(0, this, [this] {
            WaitForDisplay();
            if (!ClosingStarted && isVisible()) Timer1->SetEnabled(true);
        });
    }
    return QWidget::eventFilter(watched, e);
}

void TForm1::SetAlphaBlendValue(std::uint8_t value) {
    alpha_ = value;
    if (contentFade_)
        contentFade_->setOpacity(alpha_ / 255.0);
    else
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
