// The shell's behaviour around the windows: modal loops that survive a
// minimise, Enter on a focused button, keys counted by their place.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <functional>

#include <QFile>

#include "authorcard/fotoautor.h"
#include "forms/form1.h"
#include "forms/form2.h"
#include "forms/form3.h"
#include "forms/form4.h"
#include "keeping/keeping.h"
#include "keeping/settingsstore.h"
#include "text/letters.h"
#include "widgets/application.h"
#include "widgets/inputdialog.h"
#include "widgets/maskedit.h"
#include "widgets/modal.h"
#include "widgets/vcltimer.h"

#include "support/uitest.h"

namespace {

// Runs the steps one after another, each from the event loop, `ms` apart.
void Steps(std::vector<std::function<void()>> steps, int ms = 30, std::size_t i = 0) {
    if (i >= steps.size()) return;
    QTimer::singleShot(ms, [steps = std::move(steps), ms, i]() mutable {
        steps[i]();
        Steps(std::move(steps), ms, i + 1);
    });
}

// Gives the widget the keyboard focus, as Tab would, and presses Enter on it.
void EnterOn(QWidget* w) {
    w->window()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(w->window()));
    w->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), w);
    QTest::keyClick(w, Qt::Key_Return);
}

TestFolder files;
std::filesystem::path Folder() { return files.Path(); }

qint64 HistorySize() { return QFileInfo(files.QPath() + QStringLiteral("/") + Q("История.txt"_w)).size(); }

}  // namespace

class Shell : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetApplicationTitle("Квадрикс"_w); }
    void init() { files.Renew(); }
    void cleanup() { files.Drop(); }

    // A minimise hides the window only for a while: the modal show goes on
    // until the window is closed, and the game comes back as it was.
    void minimisingKeepsTheGameWindowOpen() {
        TForm1 title;
        Keeping keeping(Folder());
        TForm2 game(nullptr, keeping);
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

    // Enter presses the focused button; the default button takes it only
    // while no other button has the focus.
    void enterInTheSettingsDialog() {
        HistoryLog history(FilesPlace{Folder(), {}, {}});
        SettingsStore store(history);
        store.Load(Folder());
        const struct {
            const char* focus;
            QWidget* (*widget)(TForm3&);
            bool applied, open;
        } table[] = {{"OK", [](TForm3& d) -> QWidget* { return d.Button1; }, true, false},
                     {"Cancel", [](TForm3& d) -> QWidget* { return d.Button2; }, false, false},
                     {"Apply", [](TForm3& d) -> QWidget* { return d.Button3; }, true, true},
                     {"a field", [](TForm3& d) -> QWidget* { return d.Edit2; }, true, false}};
        for (const auto& row : table) {
            store.Values.SquareCount = 6;
            TForm3 dialog(store);
            dialog.show();
            dialog.Edit1->setText(QStringLiteral("42"));
            const qint64 history = HistorySize();
            QWidget* focus = row.widget(dialog);
            QVERIFY2(focus, row.focus);
            EnterOn(focus);
            QVERIFY2(store.Values.SquareCount == (row.applied ? 42 : 6), row.focus);
            QVERIFY2((HistorySize() > history) == row.applied, row.focus);  // a settings line per apply
            QVERIFY2(dialog.isVisible() == row.open, row.focus);
        }
    }

    void enterInTheNamePrompt() {
        const struct {
            const char* focus;
            const char* name;
        } table[] = {{"field", "Tester"}, {"OK", "Tester"}, {"Отмена", ""}};
        for (const auto& row : table) {
            WhenModal([&row](QWidget* prompt) {
                InputFields.at(0)->setText(QStringLiteral("tester"));
                QWidget* focus = InputFields.at(0);
                for (QPushButton* b : prompt->findChildren<QPushButton*>())
                    if (b->text() == QString::fromUtf8(row.focus)) focus = b;
                EnterOn(focus);
                if (ActiveInputDialog) CancelClick();  // Enter did nothing: leave anyway
            });
            QVERIFY2(AskName() == Text(row.name), row.focus);
        }
    }

    // The windows with one button: Enter on it closes them.
    void enterOnTheOnlyButton() {
        TForm4 help;
        help.show();
        EnterOn(help.Button1);
        QVERIFY(!help.isVisible());

        bool boxOpen = true;
        WhenModal([&](QWidget* box) {
            EnterOn(box->findChild<QPushButton*>());
            boxOpen = box->isVisible();
            if (boxOpen) static_cast<QDialog*>(box)->reject();
        });
        ShowMessageBox("", "x");
        QVERIFY(!boxOpen);

        bool cardOpen = true;
        tFotoAutor::OnCardBuilt = [](tFotoAutor* card) {
            QTimer::singleShot(0, [card] {
                EnterOn(card->CardButton);
                card->CardForm->setProperty("open", card->CardForm->isVisible());
                card->CloseCard();
            });
        };
        tFotoAutor* card = tFotoAutor::ShowCard();
        tFotoAutor::OnCardBuilt = nullptr;
        cardOpen = card->CardForm->property("open").toBool();
        delete card;
        QVERIFY(!cardOpen);
    }

    // The title's three seconds start when its first picture is on the
    // screen, not when it is made: a window system may take a second to show it.
    void titleTimeCountsFromItsFirstPictureOnScreen() {
        TForm1 title;
        QVERIFY(!title.Timer1->Enabled());
        title.show();
        QVERIFY(!title.Timer1->Enabled());  // not before the window has been exposed and drawn
        QTRY_VERIFY(title.Timer1->Enabled());
        QCOMPARE(title.Timer1->Interval(), 3000);
    }

    // Each dialog belongs to the window it is opened from: the name prompt to
    // the game window, the refusal to the prompt, the card to the window its
    // keys were typed into. A window system keeps such a dialog in front of
    // its window and gives it no task-bar entry of its own.
    void dialogsBelongToTheWindowTheyAreOpenedFrom() {
        Keeping keeping(Folder());
        TForm2 game(nullptr, keeping);
        QWidget* promptParent = nullptr;
        QWidget* refusalParent = nullptr;
        QWidget* prompt = nullptr;
        QTimer::singleShot(0, [&] {
            WhenModal(
                [&](QWidget* p) {
                    prompt = p;
                    promptParent = p->parentWidget();
                    WhenModal(
                        [&](QWidget* box) {
                            refusalParent = box->parentWidget();
                            static_cast<QDialog*>(box)->reject();
                            QTimer::singleShot(0, [&] {
                                CancelClick();
                                QTimer::singleShot(0, [&] { game.close(); });
                            });
                        },
                        p);
                    OkClick();  // no name: refused
                },
                &game);
        });
        ShowModal(&game);  // the game asks the name as it first shows
        QCOMPARE(promptParent, &game);
        QCOMPARE(refusalParent, prompt);

        QWidget typedInto;
        typedInto.show();
        typedInto.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&typedInto));
        static QWidget* cardParent = nullptr;
        tFotoAutor::OnCardBuilt = [](tFotoAutor* card) {
            cardParent = card->CardForm->parentWidget();
            QTimer::singleShot(0, [card] { card->CloseCard(); });
        };
        delete tFotoAutor::ShowCard();
        tFotoAutor::OnCardBuilt = nullptr;
        QCOMPARE(cardParent, &typedInto);
    }
};

int main(int argc, char** argv) { return RunWindowTests<Shell>(argc, argv); }

#include "test_shell.moc"
