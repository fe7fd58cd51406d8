// "Мои результаты": the player's record from the history, as
// kvadriks --results prints it: a player's totals, a table by day or by
// run, the winning rate over time with the chance under it, and the
// defeats' margins. It reads the history when it opens and when the rows
// change between days and runs; it never writes it and holds it no longer
// than a reading takes.
#pragma once

#include <QDialog>
#include <optional>

#include "platform/osfiles.h"
#include "record/historyrecord.h"

class QComboBox;
class QLabel;
class QTableWidget;
class RecordPlot;

class ResultsWindow final : public QDialog {
public:
    ResultsWindow(QWidget* parent, platform::FilePath history);

    QComboBox* Players = nullptr;
    QComboBox* Rows = nullptr;  // by day, by run
    QLabel* Totals = nullptr;
    QTableWidget* Table = nullptr;
    RecordPlot* RatePlot = nullptr;
    RecordPlot* MarginPlot = nullptr;

private:
    void Read();
    void ShowPlayer();

    platform::FilePath history_;
    std::optional<record::Record> record_;
    record::Grouping grouping_ = record::Grouping::ByDay;
};
