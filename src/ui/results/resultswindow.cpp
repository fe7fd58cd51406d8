#include "results/resultswindow.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <utility>

#include "qt/cp1251qt.h"
#include "record/figures.h"
#include "record/report.h"
#include "results/recordplot.h"
#include "text/shown.h"

namespace {

QString Q(std::string_view text) { return cp1251::ToQString(text); }

constexpr std::string_view kTitle = "Мои результаты"_w;
constexpr std::string_view kPlayer = "Игрок:"_w;
constexpr std::string_view kRows = "Строки:"_w;
constexpr std::string_view kByDay = "по дням"_w;
constexpr std::string_view kByRun = "по запускам"_w;
constexpr std::string_view kByCount = "по Count"_w;
constexpr std::string_view kNoHistory = "Историю игр не удалось прочитать: %1"_w;
constexpr std::string_view kNoPlayers = "В истории пока нет ни одного игрока."_w;
// The history keeps no word of how a game's times were known: only this
// run's games can be told apart ("~" marks such times on the field).
constexpr std::string_view kRunGames =
    "В этом запуске сыграно игр: %1; из них на временах, которые система не подтвердила (~): %2"_w;
constexpr std::string_view kRatePlot =
    "Доля побед по строкам (синие точки, с 95 % интервалом) и случай (красная линия)"_w;
constexpr std::string_view kProgressPlot =
    "Доля побед в последних 20 (синяя) и 50 играх (зелёная) по дням, и случай дня (красная)"_w;
constexpr std::string_view kMarginPlot = "Средний промах в поражениях, мс (правильный минус выбранный)"_w;
constexpr std::string_view kWhy =
    "Случай — доля побед того, кто нажимает наугад: 1 из Count. «Лучше случая» и «хуже случая» "
    "сказаны так, что тот, кто нажимает наугад, увидит их хоть в одной строке таблицы не чаще чем "
    "в 1 случае из 20, сколько бы строк в ней ни было (поправка Холма; p — с этой поправкой). "
    "Поэтому чем больше строк, тем больше должна показать строка, чтобы получить вывод; "
    "итог наверху — одна проверка всех игр вместе. «Мало игр» — одна или две игры или столько, что "
    "даже все победы или все поражения не отличить от случая."_w;
constexpr std::string_view kClose = "Закрыть"_w;

}  // namespace

ResultsWindow::ResultsWindow(QWidget* parent, platform::FilePath history, RunTally run)
    : QDialog(parent), history_(std::move(history)), run_(run) {
    setWindowTitle(Q(kTitle));
    auto* layout = new QVBoxLayout(this);
    auto* choices = new QHBoxLayout;
    Players = new QComboBox(this);
    Players->setMinimumContentsLength(16);
    Rows = new QComboBox(this);
    Rows->addItems({Q(kByDay), Q(kByRun), Q(kByCount)});
    auto* playerLabel = new QLabel(Q(kPlayer), this);
    playerLabel->setBuddy(Players);
    auto* rowsLabel = new QLabel(Q(kRows), this);
    rowsLabel->setBuddy(Rows);
    choices->addWidget(playerLabel);
    choices->addWidget(Players);
    choices->addSpacing(16);
    choices->addWidget(rowsLabel);
    choices->addWidget(Rows);
    choices->addStretch();
    layout->addLayout(choices);

    Totals = new QLabel(this);
    // A name is never read as markup: "<b>" in a name is four characters.
    Totals->setTextFormat(Qt::PlainText);
    Totals->setWordWrap(true);
    Totals->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(Totals);
    Form = new QLabel(this);
    Form->setTextFormat(Qt::PlainText);
    Form->setWordWrap(true);
    Form->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(Form);

    Table = new QTableWidget(0, 10, this);
    Table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Table->setSelectionBehavior(QAbstractItemView::SelectRows);
    Table->verticalHeader()->hide();
    Table->verticalHeader()->setDefaultSectionSize(Table->fontMetrics().height() + 6);
    Table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    Table->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(Table, 1);

    auto* plots = new QGridLayout;
    RatePlot = new RecordPlot(this);
    ProgressPlot = new RecordPlot(this);
    MarginPlot = new RecordPlot(this);
    int column = 0;
    for (const auto& [title, plot] :
         {std::pair{kRatePlot, RatePlot}, std::pair{kProgressPlot, ProgressPlot}, std::pair{kMarginPlot, MarginPlot}}) {
        auto* label = new QLabel(Q(title), this);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
        plots->addWidget(label, 0, column);
        plots->addWidget(plot, 1, column);
        plots->setColumnStretch(column++, 1);
    }
    layout->addLayout(plots, 1);

    auto* why = new QLabel(Q(kWhy), this);
    why->setWordWrap(true);
    layout->addWidget(why);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(Q(kClose), QDialogButtonBox::RejectRole)->setDefault(true);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(1040, 720);
    Players->setFocus();

    connect(Players, &QComboBox::currentIndexChanged, this, [this] { ShowPlayer(); });
    connect(Rows, &QComboBox::currentIndexChanged, this, [this](int index) {
        grouping_ = index == 1   ? record::Grouping::ByRun
                    : index == 2 ? record::Grouping::ByCount
                                 : record::Grouping::ByDay;
        Read();
    });
    Read();
}

void ResultsWindow::Read() {
    const int was = Players->currentIndex();
    const std::optional<Text> chosen = record_ && was >= 0 && was < static_cast<int>(record_->players.size())
                                           ? std::optional<Text>(record_->players[static_cast<std::size_t>(was)].name)
                                           : std::nullopt;
    record_ = history_.empty() ? std::nullopt : record::ReadRecord(history_, grouping_);
    const QSignalBlocker quiet(Players);
    Players->clear();
    if (record_) {
        for (const record::Player& p : record_->players) Players->addItem(Q(ShownName(p.name)));
        // The player chosen before, or the one who played last; the first
        // when the last run is nobody's known (a name past the line the
        // record reads, a player past those it keeps).
        const record::Player* same = chosen ? record_->Find(*chosen) : nullptr;
        int index = same ? static_cast<int>(same - record_->players.data()) : -1;
        if (index < 0 && record_->latest) index = static_cast<int>(*record_->latest);
        if (index < 0 && !record_->players.empty()) index = 0;
        Players->setCurrentIndex(index);
    }
    ShowPlayer();
}

void ResultsWindow::ShowPlayer() {
    Table->setRowCount(0);
    RatePlot->SetData({}, RecordPlot::Style::PointsWithRanges, 1, {}, {}, {});
    ProgressPlot->SetData({}, RecordPlot::Style::LinesOverTime, 1, {}, {}, {});
    Form->clear();
    MarginPlot->SetData({}, RecordPlot::Style::Bars, 0, {}, {}, {});
    if (!record_) {
        Totals->setText(Q(kNoHistory).arg(QString::fromStdU16String(ShownPathUtf16(history_))));
        return;
    }
    QStringList notes;
    const int index = Players->currentIndex();
    const record::Player* player =
        index >= 0 && index < static_cast<int>(record_->players.size()) ? &record_->players[index] : nullptr;
    notes << (player ? Q(ShownName(player->name) + ": " + record::TotalsText(player->total)) : Q(kNoPlayers));
    for (const Text& note : record::RecordNotes(*record_)) notes << Q(note);
    if (run_.games > 0) notes << Q(kRunGames).arg(run_.games).arg(run_.unconfirmed);
    Totals->setText(notes.join(u'\n'));
    if (!player) return;

    QStringList formLines;
    for (const Text& line : record::FormLines(*player, record::Today())) formLines << Q(line);
    Form->setText(formLines.join(u'\n'));

    QStringList heads;
    for (std::string_view head : record::WindowHeadings(grouping_)) heads << Q(head);
    Table->setHorizontalHeaderLabels(heads);
    const std::vector<record::TableRow> rows = record::TableRows(*player, grouping_);
    const record::Table table = record::PlayerTable(rows, grouping_);
    Table->setRowCount(static_cast<int>(table.rows.size()));
    std::vector<PlotPoint> rates, margins;
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        for (std::size_t c = 0; c < record::kTableColumns; ++c) {
            auto* item = new QTableWidgetItem(Q(table.rows[r][c]));
            if (c > 0 && c + 1 < record::kTableColumns) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            Table->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
        const record::Tally& t = *rows[r].tally;
        const chance::Figures& f = rows[r].figures;
        PlotPoint rate;
        if (t.games > 0) {
            rate.value = f.rate;
            rate.low = f.interval.low;
            rate.high = f.interval.high;
            rate.line = f.chance;
        }
        rates.push_back(rate);
        PlotPoint margin;
        if (t.margins > 0) margin.value = t.MarginMean();
        margins.push_back(margin);
    }
    const QString first = table.rows.empty() ? QString() : Q(table.rows.front()[0]);
    const QString last = table.rows.empty() ? QString() : Q(table.rows.back()[0]);
    const auto percent = [](double v) { return QString::number(v * 100, 'f', 0) + QStringLiteral(" %"); };
    RatePlot->SetData(std::move(rates), RecordPlot::Style::PointsWithRanges, 1, percent, first, last);
    MarginPlot->SetData(
        std::move(margins), RecordPlot::Style::Bars, 0, [](double v) { return Q(record::DecimalText(v)); }, first,
        last);

    // Progress in calendar time, whatever the table's rows.
    std::vector<PlotPoint> progress;
    for (const record::ProgressPoint& p : record::Progress(*player)) {
        PlotPoint point;
        point.x = p.dayNumber;
        point.value = p.last20;
        point.second = p.last50;
        point.line = p.chance;
        progress.push_back(point);
    }
    const auto dayOf = [](double number) {
        return Q(record::DayText(record::DayOfNumber(static_cast<std::int32_t>(number))));
    };
    const QString firstDay = progress.empty() ? QString() : dayOf(progress.front().x);
    const QString lastDay = progress.empty() ? QString() : dayOf(progress.back().x);
    ProgressPlot->SetData(std::move(progress), RecordPlot::Style::LinesOverTime, 1, percent, firstDay, lastDay);
}
