#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "authorcard/fotoautor.h"
#include "files/osfiles.h"
#include "forms/form1.h"
#include "forms/form2.h"
#include "forms/form3.h"
#include "forms/form4.h"
#include "keeping/keeping.h"
#include "keyboard/keystate.h"
#include "qt/cp1251qt.h"
#include "screen/fieldlabel.h"
#include "support/uitest.h"
#include "text/letters.h"
#include "widgets/application.h"
#include "widgets/inputdialog.h"
#include "widgets/labels.h"
#include "widgets/maskedit.h"
#include "widgets/vcltimer.h"

namespace {

// Types text as a keyboard would, each key event carrying its character.
void Type(QWidget* w, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

TestFolder files;
std::filesystem::path Folder() { return files.Path(); }

std::string ReadFile(std::string_view name) {
    std::ifstream in(Folder() / platform::OsName(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

class Windows : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { SetApplicationTitle("Квадрикс"_w); }
    void init() { files.Renew(); }
    void cleanup() { files.Drop(); }

    void gameWindowLayout() {
        Keeping keeping(Folder());
        TForm2 form(nullptr, keeping);
        QCOMPARE(form.windowTitle(), Q("Квадрикс"_w));
        QCOMPARE(form.centralWidget()->size(), QSize(800, 450));
        QCOMPARE(form.Label1->geometry(), QRect(0, 0, 500, 450));
        QCOMPARE(form.Label2->pos(), QPoint(504, 8));
        QCOMPARE(form.Label3->pos(), QPoint(504, 64));
        QCOMPARE(form.Label2->text(), Q("Нет имени игрока!"_w));
        QCOMPARE(form.Label3->text(), QString());
        QVERIFY(form.Timer1->Enabled());
        QCOMPARE(form.Timer1->Interval(), 100);
        // First start: the settings file in its standard layout and an empty history.
        QCOMPARE(ReadFile("Программа.ini"_w),
                 std::string("[Настройки пользователя программы]\r\nCount=6\r\nminSek=300\r\ninterv=300\r\n"_w));
        QCOMPARE(ReadFile("История.txt"_w), std::string());
    }

    // The line that explains equal times stands beside the field, under
    // the key hints, within the window.
    void equalTimesRuleFitsBesideTheField() {
        Keeping keeping(Folder());
        TForm2 form(nullptr, keeping);
        constexpr std::string_view kHints = "F2 - новая игра\rF5 - параметры игры\r\r"_w;
        SetCaption(form.Label3, Text(kHints) + Text(kEqualTimesRule));
        const QRect label = form.Label3->geometry();
        QCOMPARE(label.topLeft(), QPoint(504, 64));
        QVERIFY2(label.right() < form.centralWidget()->width(), qPrintable(QString::number(label.right())));
        QVERIFY(label.bottom() < form.centralWidget()->height());
    }

    void gameWindowMenu() {
        Keeping keeping(Folder());
        TForm2 form(nullptr, keeping);
        const QList<QAction*> menus = form.menuBar()->actions();
        QCOMPARE(menus.size(), 2);
        QCOMPARE(menus[0]->text(), Q("Игра"_w));
        QCOMPARE(menus[1]->text(), Q("Справка"_w));
        const QList<QAction*> game = menus[0]->menu()->actions();
        // The record's item stands after the settings; the others keep
        // their order and keys.
        QCOMPARE(game.size(), 6);
        QVERIFY(game[1]->isSeparator() && game[4]->isSeparator());
        QCOMPARE(game[0], form.N2);
        QCOMPARE(game[2], form.N5);
        QCOMPARE(game[3], form.ResultsItem);
        QCOMPARE(game[5], form.N14);
        const struct {
            QAction* item;
            std::string_view caption;
            QKeySequence key;
        } items[] = {{form.N2, "Новая игра"_w, QKeySequence(Qt::Key_F2)},
                     {form.N5, "Параметры..."_w, QKeySequence(Qt::Key_F5)},
                     {form.ResultsItem, "Мои результаты..."_w, QKeySequence(Qt::Key_F3)},
                     {form.N14, "Выход"_w, QKeySequence(Qt::ALT | Qt::Key_F4)},
                     {form.N16, "Вызов справки..."_w, QKeySequence(Qt::Key_F1)}};
        for (const auto& i : items) {
            QCOMPARE(i.item->text(), Q(i.caption));
            QCOMPARE(i.item->shortcut(), i.key);
        }
        QCOMPARE(menus[1]->menu()->actions().value(0), form.N16);
    }

    void settingsDialogAppliesTypedTexts() {
        HistoryLog history(FilesPlace{Folder(), {}, {}});
        SettingsStore store(history);
        store.Load(Folder());
        TForm3 dialog(store);
        QCOMPARE(dialog.windowTitle(), Q("Параметры игры (настройки игры)"_w));
        QCOMPARE(dialog.size(), QSize(407, 119));
        QCOMPARE(dialog.Button1->geometry(), QRect(80, 88, 75, 25));
        QCOMPARE(dialog.Edit3->geometry(), QRect(360, 56, 41, 21));
        QVERIFY(dialog.Button1->isDefault());
        dialog.show();
        QCOMPARE(dialog.Edit1->text(), QStringLiteral("6"));
        QCOMPARE(dialog.focusWidget(), dialog.Button1);
        Key(&dialog, Qt::Key_Escape);  // no button answers Esc
        QVERIFY(dialog.isVisible());

        const struct {
            QString typed;
            int count;
        } table[] = {{"40", 40},  {"12abc3", 100}, {"-7", 5}, {"7-", 7}, {"--9", 5},
                     {"1,5", 15}, {"0", 5},        {"", 5},   {"3", 5},  {"4294967301", 100}};
        for (const auto& row : table) {
            dialog.Edit1->setText(row.typed);
            dialog.Edit2->setText(QStringLiteral("20"));
            dialog.Edit3->setText(QStringLiteral("2000"));
            QTest::mouseClick(dialog.Button3, Qt::LeftButton);
            QCOMPARE(store.Values.SquareCount, row.count);
            QCOMPARE(dialog.Edit1->text(), row.typed);  // the field keeps what was typed
        }
        QCOMPARE(ReadFile("Программа.ini"_w),
                 std::string("[Настройки пользователя программы]\r\nCount=100\r\nminSek=50\r\ninterv=1000\r\n"_w));
        QVERIFY(ReadFile("История.txt"_w)
                    .ends_with(std::string("   Параметры: Count = 100; minSek = 50; interv = 1000\r\n"_w)));
        dialog.hide();
        dialog.show();
        QCOMPARE(dialog.Edit1->text(), QStringLiteral("100"));
    }

    void settingsDialogShowsTheConversionErrorAndStaysOpen() {
        HistoryLog history(FilesPlace{Folder(), {}, {}});
        SettingsStore store(history);
        store.Load(Folder());
        const std::string settingsBefore = ReadFile("Программа.ini"_w);
        const std::string historyBefore = ReadFile("История.txt"_w);
        TForm3 dialog(store);
        dialog.show();
        dialog.Edit1->setText(QString(20, u'9'));
        QString caption, message;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        WhenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            QVERIFY(box);
            caption = box->windowTitle();
            message = box->text();
            icon = box->icon();
            box->accept();
        });
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
        QCOMPARE(caption, Q("Квадрикс"_w));
        QCOMPARE(message, QStringLiteral("'99999999999999999999' is not a valid integer value."));
        QCOMPARE(icon, QMessageBox::Critical);
        QVERIFY(dialog.isVisible());
        QCOMPARE(ReadFile("Программа.ini"_w), settingsBefore);
        QCOMPARE(ReadFile("История.txt"_w), historyBefore);
    }

    // A disk that fails is told in a box, once for each kind of file in a
    // run, from the event loop, and the program goes on.
    void aFailedWriteIsToldOnceForEachKind() {
        const auto occupy = [](std::string_view name) {
            std::filesystem::create_directory(Folder() / platform::OsName(name));
        };
        occupy("Программа.ini"_w);  // no file can be saved where a folder stands
        occupy("История.txt"_w);
        QStringList told;
        QTimer answer;
        connect(&answer, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                told << box->text();
                box->accept();
            }
        });
        answer.start(5);
        Keeping keeping(Folder());
        TForm2 form(nullptr, keeping);
        QTRY_COMPARE(told.size(), 1);
        QVERIFY2(told[0].contains(Q("сохранить параметры"_w)), qPrintable(told[0]));

        std::filesystem::remove(Folder() / platform::OsName("Программа.ini"_w));
        QVERIFY(keeping.Settings().Apply({"10", "300", "300"}));  // saved; its history line is not
        QTRY_COMPARE(told.size(), 2);
        QVERIFY2(told[1].contains(Q("историю игр"_w)), qPrintable(told[1]));
        QVERIFY(keeping.Settings().Apply({"11", "300", "300"}));
        QTest::qWait(100);
        QCOMPARE(told.size(), 2);
        std::filesystem::remove(Folder() / platform::OsName("История.txt"_w));
    }

    void nameDialogLayout() {
        QRect label, field, ok, cancel;
        QSize client;
        WhenModal([&](QWidget* w) {
            QCOMPARE(w->windowTitle(), Q("Ввод имени"_w));
            label = w->findChild<QLabel*>()->geometry();
            field = InputFields.at(0)->geometry();
            const auto buttons = w->findChildren<QPushButton*>();
            for (QPushButton* b : buttons) (b->text() == QStringLiteral("OK") ? ok : cancel) = b->geometry();
            client = w->size();
            QCOMPARE(w->focusWidget(), InputFields.at(0));
            CancelClick();
        });
        QCOMPARE(AskName(), Text());
        QCOMPARE(label.topLeft(), QPoint(8, 8));
        QCOMPARE(field, QRect(8, label.bottom() + 1 + 8, 200, 21));
        QCOMPARE(client.width(), 216);
        QCOMPARE(ok, QRect(216 / 2 - 75 - 4, field.bottom() + 1 + 8, 75, 25));
        QCOMPARE(cancel, QRect(216 / 2 + 4, ok.y(), 75, 25));
        QCOMPARE(client.height(), ok.bottom() + 1 + 8);
        QVERIFY(ActiveInputDialog == nullptr);
    }

    // The name prompt's field has the edit menu, and a name pasted from it
    // is the name as typed, with its capital first.
    void namePromptPastesFromItsEditMenu() {
        bool menuShown = false;
        WhenModal([&](QWidget*) {
            MaskEdit* field = InputFields.at(0);
            QGuiApplication::clipboard()->setText(QString::fromUtf8("петров-водкин"));
            const QPoint onTheBlanks(field->width() / 2, field->height() / 2);
            QContextMenuEvent click(QContextMenuEvent::Mouse, onTheBlanks, field->mapToGlobal(onTheBlanks));
            QApplication::sendEvent(field, &click);
            auto* menu = field->findChild<QMenu*>(QStringLiteral("qt_edit_menu"));
            menuShown = menu && menu->isVisible();
            if (menu) {
                for (QAction* a : menu->actions())
                    if (a->text().startsWith(QCoreApplication::translate("QLineEdit", "&Paste"))) a->trigger();
                menu->close();
            }
            // Nothing pasted would bring the refusal box up over the prompt.
            field->FieldText().empty() ? CancelClick() : OkClick();
        });
        QCOMPARE(AskName(), Text("Петров-водкин"_w));
        QVERIFY(menuShown);
    }

    void inputDialogWithLongPromptsAndButtons() {
        const Text longPrompt = Text(400, 'w') + " " + Text(300, 'i');
        QSize client;
        QRect field0, field1, label1, button;
        WhenModal([&](QWidget* w) {
            const auto labels = w->findChildren<QLabel*>();
            label1 = labels.at(1)->geometry();
            field0 = InputFields.at(0)->geometry();
            field1 = InputFields.at(1)->geometry();
            for (QPushButton* b : w->findChildren<QPushButton*>())
                if (b->text() == QStringLiteral("...")) button = b->geometry();
            client = w->size();
            Type(InputFields.at(1), QStringLiteral("x"));
            OkClick();
        });
        LineList results;
        AskFields("", {"short", longPrompt}, {}, {}, {}, {"..."}, {[](QPushButton*) {}, [](QPushButton*) {}}, results);
        QCOMPARE(results, (LineList{"", "x"}));
        QVERIFY(field0.width() > 200);
        QCOMPARE(field0.width(), field1.width());
        QVERIFY(label1.height() > 20);  // wrapped onto more than one line
        QCOMPARE(field1.top(), label1.bottom() + 1 + 8);
        QCOMPARE(button, QRect(field0.right() + 1 + 8, field0.y() - 4, 75, 25));
        QCOMPARE(client.width(), field0.width() + 99);
    }

    void inputDialogRefusesEmptyAndGuardsAgainstASecond() {
        QString refusal;
        bool secondShown = true;
        WhenModal([&](QWidget*) {
            // A second call while the dialog is open shows nothing.
            LineList untouched{"keep"};
            AskFields("", {"again"}, {}, {}, {}, {}, {}, untouched);
            secondShown = untouched != LineList{"keep"};
            WhenModal([&](QWidget* box) {
                refusal = qobject_cast<QMessageBox*>(box)->text();
                qobject_cast<QMessageBox*>(box)->accept();
                QTimer::singleShot(0, [] {
                    Type(InputFields.at(0), QStringLiteral("   "));
                    OkClick();
                });
            });
            OkClick();
        });
        QCOMPARE(AskText("", "p", "", "", '\0'), Text());  // only spaces: accepted, empty
        QCOMPARE(refusal, Q("Пожалуйста, введите требуемые данные!"_w));
        QVERIFY(!secondShown);
    }

    void maskedEditFollowsTheMask_data() {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("reported");
        const QString name = QStringLiteral(">c<ccccccccccccccccc");
        QTest::newRow("capital first") << name << QString::fromUtf8("вАСЯ") << QString::fromUtf8("Вася");
        QTest::newRow("latin") << name << QStringLiteral("jOHN") << QStringLiteral("John");
        QTest::newRow("eighteen at most") << name << QString(25, u'a') << QStringLiteral("A") + QString(17, u'a');
        QTest::newRow("inner spaces kept") << name << QStringLiteral("a b ") << QStringLiteral("A b ");
        QTest::newRow("digits only") << QStringLiteral("000") << QStringLiteral("1a2") << QStringLiteral("12");
        QTest::newRow("literal kept") << QStringLiteral("00-00") << QStringLiteral("1234") << QStringLiteral("12-34");
        QTest::newRow("literal dropped") << QStringLiteral("00-00;0;_") << QStringLiteral("1234")
                                         << QStringLiteral("1234");
        QTest::newRow("no mask") << QString() << QStringLiteral("a b") << QStringLiteral("a b");
    }

    void maskedEditFollowsTheMask() {
        QFETCH(QString, mask);
        QFETCH(QString, typed);
        QFETCH(QString, reported);
        MaskEdit edit;
        edit.SetEditMask(cp1251::FromQString(mask));
        edit.show();
        edit.setFocus();
        Type(&edit, typed);
        QCOMPARE(cp1251::ToQString(edit.FieldText()), reported);
    }

    void maskedEditEditing() {
        MaskEdit edit;
        edit.SetEditMask(">c<ccccccccccccccccc");
        QCOMPARE(edit.text(), QString(18, u'_'));
        QCOMPARE(edit.FieldText(), Text());
        Type(&edit, QStringLiteral("abc"));
        edit.setCursorPosition(1);
        Key(&edit, Qt::Key_Delete);  // an inner position becomes a space
        QCOMPARE(edit.FieldText(), Text("A c"));
        edit.setCursorPosition(3);
        Key(&edit, Qt::Key_Backspace);
        Key(&edit, Qt::Key_Backspace);
        QCOMPARE(edit.FieldText(), Text("A"));
        QCOMPARE(edit.text(), QStringLiteral("A") + QString(17, u'_'));
    }

    void titleScreenOpensTheGameAndFadesOut() {
        TForm1 title;
        QWidget game;
        title.GameWindow = &game;
        int terminated = 0;
        title.Terminate = [&] { ++terminated; };
        QCOMPARE(title.size(), QSize(400, 300));
        QVERIFY(title.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(title.Timer1->Interval(), 3000);
        QVERIFY(!title.Label1->isVisible());
        title.show();
        const QRgb opaque = title.grab().toImage().convertToFormat(QImage::Format_ARGB32).pixel(200, 250);
        bool titleHiddenDuringGame = false;
        QTimer::singleShot(20, [&] {
            titleHiddenDuringGame = !title.isVisible() && game.isVisible();
            game.close();
        });
        title.Timer1Timer();  // the first tick: the game window, modally
        QVERIFY(titleHiddenDuringGame);
        QVERIFY(title.isVisible());
        QVERIFY(title.ClosingStarted);
        QCOMPARE(title.AlphaBlendValue(), 254);  // the first step comes at once
        QCOMPARE(title.Timer1->Interval(), 5);
        QVERIFY(title.Timer1->Enabled());
        QVERIFY(title.Timer2->Enabled());
        QCOMPARE(title.Timer2->Interval(), 500);
        QVERIFY(!title.Label1->isVisible());  // first shown 500 ms into the fade
        title.Timer1->SetEnabled(false);      // the rest of the ticks come by hand
        title.Timer2->SetEnabled(false);
        title.Timer2Timer();
        QVERIFY(title.Label1->isVisible());
        for (int step = 2; step < 255; ++step) {
            title.Timer1Timer();
            // Here (offscreen, as on Wayland) no window opacity: the picture
            // itself fades, over a see-through window.
            if (step == 128) {
                const QRgb half = title.grab().toImage().convertToFormat(QImage::Format_ARGB32).pixel(200, 250);
                QVERIFY2(std::abs(qAlpha(half) - 127) <= 2, qPrintable(QString::number(qAlpha(half))));
                QVERIFY(std::abs(qRed(half) - qRed(opaque)) <= 3 && std::abs(qBlue(half) - qBlue(opaque)) <= 3);
            }
        }
        QCOMPARE(qAlpha(opaque), 255);
        QCOMPARE(title.AlphaBlendValue(), 1);
        QCOMPARE(terminated, 0);
        title.Timer1Timer();  // the 255th step
        QCOMPARE(title.AlphaBlendValue(), 0);
        QCOMPARE(terminated, 1);
    }

    void authorCardLayoutAndShiftEscape() {
        ProgramKeys();
        QRect photo, button, text;
        QSize client;
        QString caption;
        bool stillUpAfterEsc = false;
        tFotoAutor::OnCardBuilt = [](tFotoAutor* card) {
            static tFotoAutor* current;
            current = card;
            QTimer::singleShot(0, [] {
                QWidget* form = current->CardForm;
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(form, &esc);
                QKeyEvent escUp(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(form, &escUp);
                QTimer::singleShot(60, [form] {
                    form->setProperty("stillUp", form->isVisible());
                    QKeyEvent shift(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
                    QApplication::sendEvent(form, &shift);
                    QKeyEvent esc2(QEvent::KeyPress, Qt::Key_Escape, Qt::ShiftModifier);
                    QApplication::sendEvent(form, &esc2);
                });
            });
        };
        tFotoAutor* card = tFotoAutor::ShowCard();  // returns once Shift+Esc closed it
        tFotoAutor::OnCardBuilt = nullptr;
        client = card->CardForm->size();
        const int outerWidth = card->CardForm->frameGeometry().width();
        caption = card->CardForm->windowTitle();
        photo = card->CardPhoto->geometry();
        button = card->CardButton->geometry();
        text = card->CardText->geometry();
        stillUpAfterEsc = card->CardForm->property("stillUp").toBool();
        QCOMPARE(card->CardButton->text(), Q("Исчезни!"_w));
        delete card;
        // Let go of the keys for the tests after this one.
        for (Qt::Key k : {Qt::Key_Escape, Qt::Key_Shift}) {
            QKeyEvent up(QEvent::KeyRelease, k, Qt::NoModifier);
            QWidget w;
            QApplication::sendEvent(&w, &up);
        }
        QVERIFY(stillUpAfterEsc);
        QCOMPARE(caption, Q(CardCaption()));
        QCOMPARE(outerWidth, 400);
        QCOMPARE(client.height(), 256);
        const int photoLeft = client.width() - 205;  // touching the right edge
        QCOMPARE(photo, QRect(photoLeft, 0, 205, 256));
        QCOMPARE(button, QRect(photoLeft / 2 - 50, 221, 100, 25));
        QCOMPARE(text, QRect(8, 8, photoLeft - 16, 221 - 16));
    }

    void helpWindow() {
        TForm4 help;
        QCOMPARE(help.windowTitle(), Q("Справка по программе \"Квадрикс\""_w));
        QCOMPARE(help.size(), QSize(500, 399));
        QCOMPARE(help.Memo1->geometry(), QRect(96, 0, 404, 399));
        QCOMPARE(help.Image1->geometry(), QRect(8, 8, 80, 80));
        QCOMPARE(help.Button1->geometry(), QRect(8, 368, 81, 25));
        QCOMPARE(help.Button1->text(), Q("Понятно!"_w));
        QCOMPARE(help.Button1->toolTip(), Q("То же самое, что и кнопка \"OK\""_w));
        QVERIFY(help.Memo1->isReadOnly());
        const QStringList lines = help.Memo1->toPlainText().split(u'\n');
        QCOMPARE(lines.size(), 19);
        QCOMPARE(lines[0], Q("Игра \"Квадрикс\""_w));
        for (int empty : {1, 4, 10, 15}) QVERIFY(lines[empty].isEmpty());
        QCOMPARE(lines[18], Q("Дата изменения: 29.09.2013"_w));
        QVERIFY(lines[13].contains(QStringLiteral("example.org")));
        QVERIFY(!help.Memo1->toPlainText().contains(QChar(u'\r')));
        help.show();
        QTest::mouseClick(help.Button1, Qt::LeftButton);
        QVERIFY(!help.isVisible());
    }
};

int main(int argc, char** argv) { return RunWindowTests<Windows>(argc, argv); }

#include "test_windows.moc"
