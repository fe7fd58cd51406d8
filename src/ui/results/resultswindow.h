// "Мои результаты": the player's record from the history, as
// kvadriks --results prints it: a player's totals, a table by day or by
// run or Count, the form and the bests, the winning rate of each row with
// the chance under it, the last 20 and 50 games over the days, and the
// defeats' margins. It reads the history when it opens and when the rows
// change between days and runs; it never writes it and holds it no longer
// than a reading takes.
#pragma once

#include <QDialog>
#include <optional>

#include "files/osfiles.h"
#include "record/historyrecord.h"
#include "record/runtally.h"

class QComboBox;
class QLabel;
class QTableWidget;
class RecordPlot;

class ResultsWindow final : public QDialog {
public:
    // `run`: this run's games, which the window can say more of than the
    // history keeps.
    ResultsWindow(QWidget* parent, platform::FilePath history, RunTally run = {});

    QComboBox* Players = nullptr;
    QComboBox* Rows = nullptr;  // by day, by run, by Count
    QLabel* Totals = nullptr;
    QLabel* Form = nullptr;  // the form and the bests
    QTableWidget* Table = nullptr;
    RecordPlot* RatePlot = nullptr;
    RecordPlot* ProgressPlot = nullptr;  // the last 20 and 50 games over the days
    RecordPlot* MarginPlot = nullptr;

private:
    void Read();
    void ShowPlayer();

    platform::FilePath history_;
    RunTally run_;
    std::optional<record::Record> record_;
    record::Grouping grouping_ = record::Grouping::ByDay;
};
