// What the player sees, checked where a change would slip past the layout
// tests: every fixed text byte for byte, the side texts' breaks, colours and
// fonts, the real timer's restart rules, the field around the menu's dialogs,
// and the start-up's seeding and title time.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <filesystem>

#include "forms/form1.h"
#include "forms/form2.h"
#include "forms/form3.h"
#include "forms/form4.h"
#include "forms/startup.h"
#include "keeping/keeping.h"
#include "keyboard/keystate.h"
#include "qt/fonts.h"
#include "screen/fieldlabel.h"
#include "support/uitest.h"
#include "system/random.h"
#include "widgets/application.h"
#include "widgets/inputdialog.h"
#include "widgets/labels.h"
#include "widgets/vcltimer.h"

namespace {

QColor TextColour(const QLabel* label) { return label->palette().color(label->foregroundRole()); }

}  // namespace

class Visible : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        SetApplicationTitle("Квадрикс"_w);
        QVERIFY(files_.isValid());
    }

    void everyFixedTextByteForByte() {
        TForm4 help;
        TForm1 title;
        HistoryLog history(FilesPlace{Folder(), {}, {}});
        SettingsStore store(history);
        store.Load(Folder());
        TForm3 settings(store);
        struct Row {
            const char* what;
            QString shown;
            std::string_view expected;
        };
        std::vector<Row> rows = {
            {"help caption", help.windowTitle(), "Справка по программе \"Квадрикс\""_w},
            {"help button", help.Button1->text(), "Понятно!"_w},
            {"help button hint", help.Button1->toolTip(), "То же самое, что и кнопка \"OK\""_w},
            {"closing message", title.Label1->text(), "Программа закрывается..."_w},
            {"settings caption", settings.windowTitle(), "Параметры игры (настройки игры)"_w},
            {"settings label 1", settings.Label1->text(), "Количество квадратов на поле (5-100):"_w},
            {"settings label 2", settings.Label2->text(),
             "Минимальное время отображения красного квадрата (50-1000 мс):"_w},
            {"settings label 3", settings.Label3->text(),
             "Задержка между отображениями красных квадратов (50-1000 мс):"_w},
            {"OK", settings.Button1->text(), "OK"},
            {"cancel", settings.Button2->text(), "Отмена"_w},
            {"apply", settings.Button3->text(), "Применить"_w},
        };
        const std::string_view helpLines[] = {
            "Игра \"Квадрикс\""_w,
            "",
            "Цель игры:"_w,
            "Найти квадрат, длительность по времени показа которого была больше всего."_w,
            "",
            "Правила игры:"_w,
            "После начала игры на игровом поле будут размещены квадраты синего цвета. Каждый квадрат (в "
            "случайном порядке) будет загораться красным цветом на определенное время. Ваша задача состоит в "
            "том, найти такой квадрат, который загорался ДОЛЬШЕ всех, и нажать на него кнопкой мыши."_w,
            "Примечание: значение времени даны в миллисекундах."_w,
            "Знак ~ перед временем: экран не сообщил, когда показал квадрат, и время может отличаться от "
            "увиденного на кадр экрана."_w,
            "Если дольше всех горели несколько квадратов одинаково долго, верным считается тот из них, чей "
            "номер меньше; квадраты нумеруются с 0 по столбцам слева направо, в столбце сверху вниз, как в "
            "истории игр. Остальные квадраты с тем же временем обведены рамкой, и перед их временем стоит "
            "знак =."_w,
            "",
            "Об авторах:"_w,
            "Команда Квадрикс"_w,
            "E-mail: team@example.org, kvadriks@example.org",
            "Сайт: https://www.example.org/kvadriks"_w,
            "",
            "Свойства этой программы:"_w,
            "Дата создания: 29.09.2013"_w,
            "Дата изменения: 29.09.2013"_w,
        };
        const QStringList shownLines = help.Memo1->toPlainText().split(u'\n');
        QCOMPARE(shownLines.size(), 19);
        for (int i = 0; i < 19; ++i) rows.push_back({"help line", shownLines[i], helpLines[i]});
        for (const Row& row : rows)
            QVERIFY2(row.shown == Q(row.expected), qPrintable(QString::fromUtf8(row.what) + ": " + row.shown));

        // The name prompt, as it comes up.
        QString caption, prompt, ok, cancel;
        WhenModal([&](QWidget* w) {
            caption = w->windowTitle();
            prompt = w->findChild<QLabel*>()->text();
            const auto buttons = w->findChildren<QPushButton*>();
            ok = buttons.value(0)->text();
            cancel = buttons.value(1)->text();
            CancelClick();
        });
        AskName();
        QCOMPARE(caption, Q("Ввод имени"_w));
        QCOMPARE(prompt, Q("В поле ввода введите Ваше имя:"_w));
        QCOMPARE(ok, QStringLiteral("OK"));
        QCOMPARE(cancel, Q("Отмена"_w));
    }

    void sideTextsBreakAtACarriageReturnInTheirColoursAndFont() {
        Keeping keeping(Folder());
        TForm2 form(nullptr, keeping);
        const QFont designed = DesignFont(19);
        for (QLabel* label : {form.Label2, form.Label3}) {
            QCOMPARE(label->font().pixelSize(), designed.pixelSize());
            QCOMPARE(label->font().family(), designed.family());
        }
        QCOMPARE(TextColour(form.Label2), QColor(0x00, 0x80, 0x00));
        QCOMPARE(TextColour(form.Label3), QColor(0xff, 0x00, 0x00));

        SetCaption(form.Label3, "F2 - новая игра\rF5 - параметры игры"_w);
        QCOMPARE(form.Label3->text(), Q("F2 - новая игра\nF5 - параметры игры"_w));
        const int oneLine = QFontMetrics(form.Label3->font()).height();
        QVERIFY(form.Label3->height() >= 2 * oneLine);  // two lines, not one with a mark in it
    }

    void timerRestartRules_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("restarts");
        QTest::newRow("same period") << "same" << false;
        QTest::newRow("new period") << "new" << true;
        QTest::newRow("off and on") << "offon" << true;
        QTest::newRow("on again") << "on" << false;
    }
    // A 300 ms timer is changed 200 ms into its count: a restart moves the
    // tick to about 500 ms, no restart leaves it at about 300 ms.
    void timerRestartRules() {
        QFETCH(QString, change);
        QFETCH(bool, restarts);
        VclTimer timer(nullptr, 300, true);
        QElapsedTimer clock;
        qint64 tickAt = -1;
        timer.OnTimer([&] {
            if (tickAt < 0) tickAt = clock.elapsed();
        });
        clock.start();
        QTimer::singleShot(200, [&] {
            if (change == "same") timer.SetInterval(300);
            if (change == "new") timer.SetInterval(301);
            if (change == "offon") {
                timer.SetEnabled(false);
                timer.SetEnabled(true);
            }
            if (change == "on") timer.SetEnabled(true);
        });
        QTRY_VERIFY_WITH_TIMEOUT(tickAt >= 0, 5000);
        if (restarts)
            QVERIFY2(tickAt >= 450, qPrintable(QString::number(tickAt)));
        else
            QVERIFY2(tickAt < 450, qPrintable(QString::number(tickAt)));
    }

    // "Параметры..." and the help end a running game first, and the field
    // is white when they close, whatever was on it.
    void menuDialogsLeaveTheGameAtWelcomeAndTheFieldWhite() {
        Keeping keeping(Folder());
        TForm2 form(nullptr, keeping);
        form.show();
        GameState during = GameState::Show;
        form.ShowSettingsDialog = [&] { during = form.Game().State(); };
        form.ShowHelpWindow = form.ShowSettingsDialog;
        for (auto open : {&TForm2::N5Click, &TForm2::N16Click}) {
            form.Game().N2Click();
            QCOMPARE(form.Game().State(), GameState::Show);
            const TSquare& s = form.Game().Squares()[0];
            QCOMPARE(form.Label1->Canvas().Image().pixel(s.Left + 5, s.Top + 5) & 0xFFFFFF, 0x0000FFu);
            during = GameState::Show;
            (form.*open)();
            QCOMPARE(during, GameState::Welcome);
            const QImage& field = form.Label1->Canvas().Image();
            QCOMPARE(field.pixel(s.Left + 5, s.Top + 5) & 0xFFFFFF, 0xFFFFFFu);
            QCOMPARE(field.pixel(field.width() - 2, field.height() - 2) & 0xFFFFFF, 0xFFFFFFu);
        }
    }

    void startUpSeedsTheGeneratorAndTheTitleStandsThreeSeconds() {
        SystemRandom unseeded;
        std::vector<int> fresh, program;
        for (int i = 0; i < 20; ++i) fresh.push_back(unseeded.Below(1000));
        ToolboxStartup();
        for (int i = 0; i < 20; ++i) program.push_back(ProgramRandom().Below(1000));
        QVERIFY(program != fresh);
        std::vector<int> again;
        Randomize();
        for (int i = 0; i < 20; ++i) again.push_back(ProgramRandom().Below(1000));
        QVERIFY(again != program);  // two starts, two sequences

        TForm1 title;
        QCOMPARE(title.Timer1->Interval(), 3000);
    }

    // The author card's keys count by their place on the keyboard.
    void keyTrackerCountsKeysByTheirPlace_data() {
        QTest::addColumn<int>("qtKey");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("scanCode");
        QTest::addColumn<int>("virtualKey");
        const int x11One = 10, x11KeypadFive = 84;
        QTest::newRow("digit") << int(Qt::Key_7) << 0 << 0 << int('7');
        QTest::newRow("Shift held: ! on the 1 key")
            << int(Qt::Key_Exclam) << int(Qt::ShiftModifier) << x11One << int('1');
        QTest::newRow("Russian layout, Shift: \" on the 2 key")
            << int(Qt::Key_QuoteDbl) << int(Qt::ShiftModifier) << x11One + 1 << int('2');
        QTest::newRow("a layout whose digits need Shift: & on the 1 key")
            << int(Qt::Key_Ampersand) << 0 << x11One << int('1');
        QTest::newRow("0 is the tenth key")
            << int(Qt::Key_ParenRight) << int(Qt::ShiftModifier) << x11One + 9 << int('0');
        QTest::newRow("keypad 5") << int(Qt::Key_5) << int(Qt::KeypadModifier) << x11KeypadFive << VK_NUMPAD0 + 5;
        QTest::newRow("Russian Л is K") << 0x41B << 0 << 0 << int('K');
        QTest::newRow("Shift") << int(Qt::Key_Shift) << int(Qt::ShiftModifier) << 0 << VK_SHIFT;
    }
    void keyTrackerCountsKeysByTheirPlace() {
        QFETCH(int, qtKey);
        QFETCH(int, modifiers);
        QFETCH(int, scanCode);
        QFETCH(int, virtualKey);
        KeyTracker& keys = ProgramKeys();
        QWidget target;
        auto send = [&](QEvent::Type type) {
            QKeyEvent e(type, qtKey, Qt::KeyboardModifiers(modifiers), static_cast<quint32>(scanCode), 0, 0);
            QApplication::sendEvent(&target, &e);
        };
        send(QEvent::KeyPress);
        QVERIFY(keys.IsDown(virtualKey));
        if (virtualKey == VK_NUMPAD0 + 5) QVERIFY(!keys.IsDown('5'));
        send(QEvent::KeyRelease);
        QVERIFY(keys.IsDown(virtualKey));  // a tap shorter than one poll still counts
        QTest::qWait(2 * KeyTracker::kTapMs);
        QVERIFY(!keys.IsDown(virtualKey));
    }

    void keyTrackerForgetsEverythingWhenTheProgramLosesTheKeyboard() {
        KeyTracker& keys = ProgramKeys();
        QWidget target;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_K, Qt::ShiftModifier);
        QApplication::sendEvent(&target, &press);
        QVERIFY(keys.IsDown('K'));
        QEvent leave(QEvent::ApplicationDeactivate);
        QApplication::sendEvent(qApp, &leave);
        QVERIFY(!keys.IsDown('K'));
    }

    void settingsFieldsTakeAnyLengthAndQtSpeaksRussian() {
        HistoryLog history(FilesPlace{Folder(), {}, {}});
        SettingsStore store(history);
        store.Load(Folder());
        TForm3 settings(store);
        const QString longText(100000, u'7');
        settings.Edit1->setText(longText);
        QCOMPARE(settings.Edit1->text().size(), longText.size());

        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm")))
            QSKIP("Qt's Russian texts are not installed");
        LoadStandardTexts();
        QCOMPARE(QCoreApplication::translate("QLineEdit", "&Undo"), QString::fromUtf8("&Отменить действие"));
    }

    void theDesktopKnowsTheProgram() {
        SetDesktopIdentity();
        QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("kvadriks"));
        QCOMPARE(QCoreApplication::applicationVersion(), QStringLiteral(KVADRIKS_VERSION));
        QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.example.kvadriks"));
        const QList<QSize> sizes = QApplication::windowIcon().availableSizes();
        for (int size : {16, 32, 48, 256}) QVERIFY(sizes.contains(QSize(size, size)));
        // Captions stay the program's own: no name is added to them.
        QVERIFY(QGuiApplication::applicationDisplayName() == QCoreApplication::applicationName());
        QCOMPARE(ApplicationTitle(), Text("Квадрикс"_w));
    }

private:
    std::filesystem::path Folder() const { return std::filesystem::path(files_.path().toStdString()); }
    QTemporaryDir files_;
};

int main(int argc, char** argv) { return RunWindowTests<Visible>(argc, argv); }

#include "test_visible.moc"
