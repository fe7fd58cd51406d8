// The record's window as the game window opens it (its menu item is checked
// with the game window's menu): the table and both plots for a small
// history, and the history left as it was, byte for byte.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QTableWidget>
#include <QtTest>

#include "forms/form2.h"
#include "keeping/keeping.h"
#include "record/report.h"
#include "results/recordplot.h"
#include "results/resultswindow.h"
#include "screen/fieldlabel.h"
#include "support/uitest.h"

namespace {

TestFolder files;

// Тестер: 4 games on the 12th (3 won, two margins: 3 and 30 ms), 1 game at
// Count 10 on the 13th; Гость in between; one line no game writes.
constexpr std::string_view kHistory =
    "Тестер :> 12.03.2024 10:00:00\r\n   Победа!\r\n   Победа!\r\n   Победа!\r\n"
    "   Поражение! Правильный ответ 2 (315 мс), а не 4 (312 мс)!\r\n"
    "Гость :> 12.03.2024 11:00:00\r\n   Параметры: Count = 10; minSek = 300; interv = 300\r\n"
    "   Поражение! Правильный ответ 1 (330 мс), а не 0 (300 мс)!\r\n"
    "Тестер :> 13.03.2024 09:00:00\r\n   Победа!\r\nчто-то не то\r\n"_w;

QString HistoryPath() { return files.QPath() + QStringLiteral("/") + Q("История.txt"_w); }

void WriteHistory(std::string_view bytes) {
    QFile f(HistoryPath());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
}

QByteArray HistoryBytes() {
    QFile f(HistoryPath());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Pixels of the colour in the widget as shown, at the given pixel ratio.
int Count(QWidget* w, const QColor& colour, qreal ratio = 1) {
    QImage image(w->size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    w->render(&image);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixelColor(x, y) == colour;
    return n;
}

QString Cell(QTableWidget* t, int row, int column) { return t->item(row, column)->text(); }

}  // namespace

class Results : public QObject {
    Q_OBJECT

private:
    void Inspect(ResultsWindow* results, TForm2& form, const QByteArray& before) {
        QCOMPARE(results->parentWidget(), &form);
        QCOMPARE(form.Game().State(), GameState::Welcome);
        QCOMPARE(results->Players->count(), 2);
        QCOMPARE(results->Players->currentText(), Q("Тестер"_w));
        QVERIFY2(results->Totals->text().startsWith(
                     Q("Тестер: игр 5, побед 4, доля побед 80,0 %, случай 15,3 %: лучше случая"_w)),
                 qPrintable(results->Totals->text()));
        QVERIFY(results->Totals->text().split(u'\n').contains(
            Q("Строк, которые не удалось прочитать и пришлось пропустить: 1"_w)));
        QTableWidget* t = results->Table;
        QCOMPARE(t->rowCount(), 2);
        // 3 of 4 at Count 6: both sides weighed together (p = 0,016 a side);
        // the next day's one game can tell nothing and takes no share.
        const QStringList first = {"12.03.2024",  "4",     "3", "75,0 %", "16,7 %",
                                   "30,1–95,4 %", "0,032", "6", "3",      Q("лучше случая"_w)};
        for (int c = 0; c < first.size(); ++c) QCOMPARE(Cell(t, 0, c), first[c]);
        QCOMPARE(Cell(t, 1, 0), QStringLiteral("13.03.2024"));
        QCOMPARE(Cell(t, 1, 4), QStringLiteral("10,0 %"));
        QCOMPARE(Cell(t, 1, 6), QStringLiteral("—"));
        QCOMPARE(Cell(t, 1, 8), QStringLiteral("—"));
        QCOMPARE(Cell(t, 1, 9), Q("мало игр"_w));

        // The same figures as kvadriks --results prints: each row's cells in
        // the order of its line there.
        const std::optional<record::Record> printed =
            record::ReadRecord(files.Path() / platform::OsName("История.txt"_w), record::Grouping::ByDay);
        QVERIFY(printed);
        const QStringList report = Q(record::PlainReport(*printed, record::Grouping::ByDay)).split(u'\n');
        for (int r = 0; r < t->rowCount(); ++r) {
            const auto line = std::find_if(report.begin(), report.end(), [&](const QString& l) {
                return l.startsWith(QStringLiteral("  ") + Cell(t, r, 0));
            });
            QVERIFY(line != report.end());
            qsizetype at = 0;
            for (int c = 0; c < t->columnCount(); ++c) {
                at = line->indexOf(Cell(t, r, c), at);
                QVERIFY2(at >= 0, qPrintable(Cell(t, r, c) + QStringLiteral(" in ") + *line));
            }
        }

        // Both plots hold their marks, at pixel ratio 1 and 2.
        for (qreal ratio : {1.0, 2.0}) {
            QVERIFY(Count(results->RatePlot, RecordPlot::kValueColour, ratio) > 20);
            QVERIFY(Count(results->RatePlot, RecordPlot::kLineColour, ratio) > 10);
            QVERIFY(Count(results->MarginPlot, RecordPlot::kBarColour, ratio) > 20);
        }
        // The other player, and the rows by run.
        results->Players->setCurrentIndex(1);
        QCOMPARE(t->rowCount(), 1);
        QCOMPARE(Cell(t, 0, 4), QStringLiteral("10,0 %"));
        QCOMPARE(Cell(t, 0, 8), QStringLiteral("30"));
        results->Players->setCurrentIndex(0);
        // The form and the bests, in the words the text prints.
        QStringList formLines;
        for (const Text& line : record::FormLines(printed->players[0], record::Today())) formLines << Q(line);
        QCOMPARE(results->Form->text(), formLines.join(u'\n'));
        QVERIFY(formLines.contains(Q("Самая длинная серия побед: 3 (12.03.2024)"_w)));
        results->Rows->setCurrentIndex(1);
        QCOMPARE(results->Players->currentText(), Q("Тестер"_w));
        QCOMPARE(t->rowCount(), 2);
        QCOMPARE(Cell(t, 1, 0), QStringLiteral("2 (13.03.2024)"));
        // A row for each Count, the best 20 in a row in the Count's column.
        results->Rows->setCurrentIndex(2);
        QCOMPARE(t->rowCount(), 2);
        QCOMPARE(t->horizontalHeaderItem(0)->text(), QStringLiteral("Count"));
        QCOMPARE(t->horizontalHeaderItem(7)->text(), Q("Лучшие 20 подряд"_w));
        QCOMPARE(Cell(t, 0, 0), QStringLiteral("6"));
        QCOMPARE(Cell(t, 0, 1), QStringLiteral("4"));
        QCOMPARE(Cell(t, 1, 0), QStringLiteral("10"));
        QCOMPARE(Cell(t, 1, 9), Q("мало игр"_w));
        QCOMPARE(results->RatePlot->Points().size(), std::size_t{2});
        QCOMPARE(HistoryBytes(), before);
    }

private slots:
    void init() {
        files.Renew();
        WriteHistory(kHistory);
    }
    void cleanup() { files.Drop(); }

    // Opened from the game window, over it, with the game back at welcome;
    // it shows the last player's days and draws both plots.
    void windowFromTheMenu() {
        Keeping keeping(files.Path());
        TForm2 form(nullptr, keeping);
        form.show();
        form.Game().N2Click();
        const QByteArray before = HistoryBytes();
        bool seen = false;
        WhenModal([&](QWidget* w) {
            seen = true;
            // The window closes whatever the checks find, so a failure
            // cannot leave the test waiting in its modal loop.
            if (auto* results = dynamic_cast<ResultsWindow*>(w))
                Inspect(results, form, before);
            else
                QFAIL("the modal window is not the record's");
            qobject_cast<QDialog*>(w)->reject();
        });
        form.ResultsItem->trigger();
        QVERIFY(seen);
        QCOMPARE(HistoryBytes(), before);
    }

    // The history keeps no word of how a game's times were known; the run
    // that played a game does, and the window says so for this run's games
    // (offscreen every time is only the sending's).
    void thisRunsGamesOnUnconfirmedTimes() {
        QFile ini(files.QPath() + QStringLiteral("/") + Q("Программа.ini"_w));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QByteArray("[") + QByteArray::fromStdString(std::string("Настройки пользователя программы"_w)) +
                  "]\r\nCount=5\r\nminSek=50\r\ninterv=50\r\n");
        ini.close();
        Keeping keeping(files.Path());
        TForm2 form(nullptr, keeping);
        form.show();
        const QString line =
            Q("В этом запуске сыграно игр: %1; из них на временах, которые система не подтвердила (~): %2"_w);
        QString totals;
        const auto totalsFromTheMenu = [&] {
            WhenModal([&](QWidget* w) {
                if (auto* results = dynamic_cast<ResultsWindow*>(w)) totals = results->Totals->text();
                qobject_cast<QDialog*>(w)->reject();
            });
            form.ResultsItem->trigger();
        };
        totalsFromTheMenu();
        QVERIFY2(!totals.contains(line.left(15)), qPrintable(totals));
        for (int game = 1; game <= 2; ++game) {
            form.Game().N2Click();
            QTRY_COMPARE_WITH_TIMEOUT(form.Game().State(), GameState::Answer, 30000);
            const TSquare& s = form.Game().Squares()[0];
            QTest::mouseClick(form.Label1, Qt::LeftButton, {}, QPoint(s.Left + s.Size / 2, s.Top + s.Size / 2));
            QVERIFY(form.Game().State() == GameState::Victory || form.Game().State() == GameState::Defeat);
        }
        totalsFromTheMenu();
        QVERIFY2(totals.split(u'\n').contains(line.arg(2).arg(2)), qPrintable(totals));
    }

    // A name is shown as --results prints it: the bytes a terminal would
    // obey as escapes (0x98 too, which would be a C1 control), markup as
    // the characters typed.
    void namesAsTyped() {
        WriteHistory("\x1B]0;x\x07\u0098<b>Ы</b> :> 12.03.2024 10:00:00\r\n   Победа!\r\n"_w);
        ResultsWindow window(nullptr, files.Path() / platform::OsName("История.txt"_w));
        const QString shown = QStringLiteral("\\x1B]0;x\\x07\\x98<b>Ы</b>");
        QCOMPARE(window.Players->currentText(), shown);
        QVERIFY2(window.Totals->text().startsWith(shown + QStringLiteral(": ")), qPrintable(window.Totals->text()));
        QCOMPARE(window.Totals->textFormat(), Qt::PlainText);
    }

    // Past the players the record keeps, the rest are said to be left out,
    // not taken for results before any name.
    void playersBeyondTheLimit() {
        std::string history;
        for (std::size_t i = 0; i <= record::kMaxPlayers; ++i)
            history += QStringLiteral("P%1 :> 12.03.2024 10:00:00\r\n   ").arg(i, 5, 10, QChar(u'0')).toStdString() +
                       std::string("Победа!\r\n"_w);
        WriteHistory(history);
        ResultsWindow window(nullptr, files.Path() / platform::OsName("История.txt"_w));
        QCOMPARE(window.Players->count(), static_cast<int>(record::kMaxPlayers));
        // The line the text prints, as it prints it.
        const QString totals = window.Totals->text();
        const std::optional<record::Record> printed =
            record::ReadRecord(files.Path() / platform::OsName("История.txt"_w), record::Grouping::ByDay);
        QVERIFY(printed);
        const QString line = Q("Игроки сверх первых 4096 не учтены: их запусков 1, игр 1"_w);
        QVERIFY(Q(record::PlainReport(*printed, record::Grouping::ByDay)).split(u'\n').contains(line));
        QVERIFY2(totals.split(u'\n').contains(line), qPrintable(totals));
        QVERIFY2(!totals.contains(Q("до первого имени"_w)), qPrintable(totals));
    }

    // After a name line too long to read, the last run is nobody's: the
    // window still shows a player, and says the games it left out in the
    // words the text prints.
    void overlongNameLast() {
        WriteHistory(std::string("Тестер :> 12.03.2024 10:00:00\r\n   Победа!\r\n"_w) +
                     std::string(record::kMaxLine, 'x') + std::string(" :> 12.03.2024 11:00:00\r\n   Победа!\r\n"_w));
        ResultsWindow window(nullptr, files.Path() / platform::OsName("История.txt"_w));
        QCOMPARE(window.Players->currentText(), Q("Тестер"_w));
        const QString totals = window.Totals->text();
        QVERIFY2(totals.startsWith(Q("Тестер: игр 1, побед 1, "_w)), qPrintable(totals));
        QVERIFY2(totals.split(u'\n').contains(Q("Результатов после строки длиннее 4096 символов (не учтены): 1"_w)),
                 qPrintable(totals));
        QCOMPARE(window.Table->rowCount(), 1);
    }

    // The last 20 and 50 games are drawn over calendar time: three days,
    // the third 18 days after the second, stand as far apart as the days.
    void progressIsOverCalendarTime() {
        std::string history;
        for (const char* day : {"01.03.2024", "02.03.2024", "20.03.2024"}) {
            history += std::string("Тестер :> "_w) + day + " 19:00:00\r\n";
            for (int i = 0; i < 25; ++i)
                history += i % 3 ? std::string("   Победа!\r\n"_w)
                                 : std::string("   Поражение! Правильный ответ 1 (320 мс), а не 0 (300 мс)!\r\n"_w);
        }
        WriteHistory(history);
        ResultsWindow window(nullptr, files.Path() / platform::OsName("История.txt"_w));
        window.resize(1040, 720);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        RecordPlot* plot = window.ProgressPlot;
        const std::vector<PlotPoint>& points = plot->Points();
        QCOMPARE(points.size(), std::size_t{3});
        QVERIFY(points[0].value && !points[0].second && points[1].second && points[2].second);
        const double x0 = plot->PointAt(0).x(), x1 = plot->PointAt(1).x(), x2 = plot->PointAt(2).x();
        QVERIFY2(std::abs((x1 - x0) / (x2 - x0) - 1.0 / 19) < 0.01,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(x0).arg(x1).arg(x2)));
        for (qreal ratio : {1.0, 2.0}) {
            QVERIFY(Count(plot, RecordPlot::kValueColour, ratio) > 20);
            QVERIFY(Count(plot, RecordPlot::kSecondColour, ratio) > 20);
        }
    }

    // The plots' axes write numbers as the rest of the window does, with a
    // decimal comma: margins of 1 and 2 ms make steps of 0,5.
    void axesHaveDecimalCommas() {
        WriteHistory(
            "А :> 12.03.2024 10:00:00\r\n   Поражение! Правильный ответ 1 (301 мс), а не 0 (300 мс)!\r\n"
            "А :> 13.03.2024 10:00:00\r\n   Поражение! Правильный ответ 1 (302 мс), а не 0 (300 мс)!\r\n"_w);
        ResultsWindow window(nullptr, files.Path() / platform::OsName("История.txt"_w));
        const QStringList labels = window.MarginPlot->AxisLabels();
        QVERIFY2(labels.contains(QStringLiteral("0,5")), qPrintable(labels.join(u' ')));
        for (RecordPlot* plot : {window.MarginPlot, window.RatePlot})
            for (const QString& label : plot->AxisLabels()) QVERIFY2(!label.contains(u'.'), qPrintable(label));
    }

    // A history that cannot be read is said so; the window still opens.
    void noHistory() {
        QVERIFY(QFile::remove(HistoryPath()));
        ResultsWindow window(nullptr, files.Path() / "missing.txt");
        QVERIFY2(window.Totals->text().contains(Q("не удалось прочитать"_w)), qPrintable(window.Totals->text()));
        QCOMPARE(window.Table->rowCount(), 0);
        QCOMPARE(window.Players->count(), 0);
    }
};

int main(int argc, char** argv) { return RunWindowTests<Results>(argc, argv); }

#include "test_resultswindow.moc"
