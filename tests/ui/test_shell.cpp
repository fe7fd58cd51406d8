// The shell's behaviour around the windows: modal loops that survive a
// minimise, Enter on a focused button, keys counted by their place.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

#include "app/form1.h"
#include "game/form2.h"
#include "platform/application.h"
#include "platform/fonts.h"
#include "platform/maskedit.h"
#include "platform/modal.h"
#include "platform/vcltimer.h"
#include "toolbox/inputdialog.h"

namespace {

// Runs `then` once a modal window other than `except` is up.
void WhenModal(std::function<void(QWidget*)> then, QWidget* except = nullptr) {
    QTimer::singleShot(0, [then, except] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == except) {
            WhenModal(then, except);
            return;
        }
        then(w);
    });
}

// Runs the steps one after another, each from the event loop, `ms` apart.
void Steps(std::vector<std::function<void()>> steps, int ms = 30, std::size_t i = 0) {
    if (i >= steps.size()) return;
    QTimer::singleShot(ms, [steps = std::move(steps), ms, i]() mutable {
        steps[i]();
        Steps(std::move(steps), ms, i + 1);
    });
}

QString Q(std::string_view cp1251Text) { return cp1251::ToQString(cp1251Text); }

}  // namespace

class Shell : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetApplicationTitle("Квадрикс"_w); }

    // A minimise hides the window only for a while: the modal show goes on
    // until the window is closed, and the game comes back as it was.
    void minimisingKeepsTheGameWindowOpen() {
        TForm1 title;
        TForm2 game;
        title.GameWindow = &game;
        title.Terminate = [] {};
        title.show();
        bool titleBackWhileMinimised = true, gameGone = true, promptGone = true;
        // The first tick asks the name; the game window is minimised under the prompt.
        WhenModal(
            [&](QWidget* prompt) {
                Steps({
                    [&] { game.showMinimized(); },
                    [&] {
                        titleBackWhileMinimised = title.isVisible() || title.ClosingStarted;
                        game.showNormal();
                    },
                    [&, prompt] {
                        promptGone = ActiveInputDialog != prompt || !prompt->isVisible();
                        if (promptGone) return;
                        InputFields.at(0)->setText(QStringLiteral("Tester"));
                        OkClick();
                    },
                    [&] { game.showMinimized(); },
                    [&] { game.showNormal(); },
                    [&] {
                        gameGone = !game.isVisible();
                        game.close();
                    },
                });
            },
            &game);
        title.Timer1Timer();  // shows the game modally; returns when it is closed
        title.Timer1->SetEnabled(false);
        title.Timer2->SetEnabled(false);
        QVERIFY(!titleBackWhileMinimised);
        QVERIFY(!promptGone);
        QVERIFY(!gameGone);
        QCOMPARE(game.Game().PlayerName(), Text("Tester"));
        QVERIFY(title.ClosingStarted);
    }
};

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InstallFontSubstitutes();
    QApplication::setFont(DesignFont(PointsToPixels(8)));
    Shell tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "test_shell.moc"
