#include "forms/form2.h"

#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QTimer>
#include <QWindow>
#include <cstdio>

#include "files/textfiles.h"
#include "qt/cp1251qt.h"
#include "qt/fonts.h"
#include "qt/stopsignals.h"
#include "results/resultswindow.h"
#include "screen/fieldlabel.h"
#include "system/clock.h"
#include "system/random.h"
#include "text/letters.h"
#include "widgets/application.h"
#include "widgets/errorbox.h"
#include "widgets/inputdialog.h"
#include "widgets/labels.h"
#include "widgets/vcltimer.h"

namespace {
constexpr int kFieldWidth = 500;
constexpr int kFieldHeight = 450;
constexpr int kSideTextFontHeight = 19;

QAction* AddItem(QMenu* menu, std::string_view caption, QKeySequence key, std::function<void()> handler) {
    QAction* a = menu->addAction(cp1251::ToQString(caption));
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(a, &QAction::triggered, a, [handler = std::move(handler)] { Guarded(handler); });
    return a;
}
}  // namespace

TForm2::TForm2(QWidget* parent, Keeping& keeping) : QMainWindow(parent), keeping_(keeping) {
    // Told from the event loop, never from inside the write: a failed line
    // may come in the middle of judging a game, and the game goes on.
    keeping_.Faults().Tell = [this](const Text& message) {
        QTimer::singleShot(0, this, [message] { ShowMessageBox(ApplicationTitle(), message); });
    };
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    auto* client = new QWidget(this);
    setCentralWidget(client);
    Label1 = new FieldLabel(client);
    Label2 = new QLabel(client);
    Label3 = new QLabel(client);
    Label2->setFont(DesignFont(kSideTextFontHeight));
    Label3->setFont(DesignFont(kSideTextFontHeight));
    Label2->setStyleSheet(QStringLiteral("color: #008000"));
    Label3->setStyleSheet(QStringLiteral("color: #ff0000"));
    Label2->move(Label2->x(), 8);
    Label3->move(Label3->x(), 64);

    QMenu* n1 = menuBar()->addMenu(cp1251::ToQString("Игра"_w));
    N2 = AddItem(n1, "Новая игра"_w, Qt::Key_F2, [this] { game_->N2Click(); });
    n1->addSeparator();
    N5 = AddItem(n1, "Параметры..."_w, Qt::Key_F5, [this] { N5Click(); });
    ResultsItem = AddItem(n1, "Мои результаты..."_w, Qt::Key_F3, [this] { ResultsClick(); });
    n1->addSeparator();
    N14 = AddItem(n1, "Выход"_w, QKeySequence(Qt::ALT | Qt::Key_F4), [this] { N14Click(); });
    QMenu* n15 = menuBar()->addMenu(cp1251::ToQString("Справка"_w));
    N16 = AddItem(n15, "Вызов справки..."_w, Qt::Key_F1, [this] { N16Click(); });

    trace_ = qEnvironmentVariableIntValue("KVADRIKS_TRACE") != 0;
    Timer1 = new VclTimer(this, 100, true);
    FormCreate();
}

// What the program keeps outlives the window: a failure it meets from now
// on (the last lines, written as the program goes) is told on standard
// error only.
TForm2::~TForm2() { keeping_.Faults().Tell = nullptr; }

void TForm2::FormCreate() {
    setWindowTitle(cp1251::ToQString(ApplicationTitle()));
    keeping_.LoadSettings();
    SetCaption(Label2, "Нет имени игрока!"_w);
    SetCaption(Label3, "");
    GameHost& host = *this;
    game_ = std::make_unique<GameLogic>(Label1->Canvas(), Label1->FieldScreen(), *Timer1, ProgramClock(),
                                        ProgramRandom(), host, keeping_.Settings().Values, ApplicationTitle());

    const FieldLayout field = LayoutField(kFieldWidth, kFieldHeight);
    Label1->move(0, 0);
    Label1->SetFieldSize(field.fieldWidth, field.fieldHeight);
    Label2->move(field.sideTextLeft, Label2->y());
    Label3->move(Label2->x(), Label3->y());
    centralWidget()->setFixedSize(field.clientWidth, field.clientHeight);
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    Label1->OnMouseDown = [this](int x, int y) {
        Guarded([&] {
            const std::optional<Judgement> judged = game_->Label1MouseDown(x, y);
            if (!judged) return;
            keeping_.Tally().Add(judged->TimesConfirmed());
            if (trace_) TraceJudging(*judged);
        });
    };
    Label1->OnMouseMove = [this](int x, int y) { Guarded([&] { game_->Label1MouseMove(x, y); }); };
    Timer1->OnTimer([this] { Guarded([this] { game_->Timer1Timer(); }); });
}

// KVADRIKS_TRACE=1 prints every judged game's times to stderr, so that an
// outside observer of the screen can check them:
//   screen BETWEEN   (what stood between the program and the screen at the
//          last picture: x11 bare, x11 composited, xwayland, wayland
//          presented, wayland sent or none)
//   square INDEX DURATION_MS LIT_MS SHOWN_AT_MS SOURCE   (one line per flash;
//          SOURCE: presented, server or sent, game/screenport.h)
//   judged SQUARES RIGHT CLICKED
void TForm2::TraceJudging(const Judgement& judged) const {
    const std::string_view between = Label1->FieldScreen().Between();
    std::fprintf(stderr, "screen %.*s\n", static_cast<int>(between.size()), between.data());
    for (const Flash& f : judged.flashes) {
        const std::string_view source = SourceName(f.source);
        std::fprintf(stderr, "square %d %d %.3f %.3f %.*s\n", f.index,
                     judged.squares[static_cast<std::size_t>(f.index)].DurationMs, f.goneAt - f.shownAt, f.shownAt,
                     static_cast<int>(source.size()), source.data());
    }
    std::fprintf(stderr, "judged %zu %zu %d\n", judged.squares.size(), judged.right, judged.chosen);
    std::fflush(stderr);
}

// Minimised, unmapped or otherwise taken off the screen (an unmap reaches Qt
// as an expose with nothing to show), the field cannot be seen, and a flash
// it shows then is no flash the player saw.
void TForm2::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (!watchingExposure_ && windowHandle()) {
        windowHandle()->installEventFilter(this);
        watchingExposure_ = true;
    }
}

bool TForm2::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Expose && watched == windowHandle())
        FieldOnScreen(windowHandle()->isExposed() && !isMinimized());
    return QMainWindow::eventFilter(watched, e);
}

void TForm2::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange)
        FieldOnScreen(!isMinimized() && windowHandle() && windowHandle()->isExposed());
}

void TForm2::FieldOnScreen(bool seen) {
    Guarded([&] {
        if (seen)
            game_->FieldSeen();
        else
            game_->FieldHidden();
    });
}

void TForm2::N5Click() {
    game_->BackToWelcome();
    if (ShowSettingsDialog) ShowSettingsDialog();
    Label1->Canvas().Repaint();
}

void TForm2::N16Click() {
    game_->BackToWelcome();
    if (ShowHelpWindow) ShowHelpWindow();
    Label1->Canvas().Repaint();
}

void TForm2::N14Click() { close(); }

// As the settings and the help: the game goes back to its welcome state first.
void TForm2::ResultsClick() {
    game_->BackToWelcome();
    ResultsWindow window(this, keeping_.HistoryToRead(), keeping_.Tally());
    window.exec();
    Label1->Canvas().Repaint();
}

// A prompt closed because the program is asked to stop has no answer; once
// asked to stop, the program opens none.
std::optional<Text> TForm2::AskName() {
    if (platform::StopRequested()) return std::nullopt;
    Text name = ::AskName();
    if (platform::StopRequested()) return std::nullopt;
    return name;
}

void TForm2::SetLabel2(std::string_view text) { SetCaption(Label2, text); }

void TForm2::SetLabel3(std::string_view text) { SetCaption(Label3, text); }

void TForm2::AppendHistory(std::string_view line) { keeping_.History().Add(line); }
