// The command line as main reads it, before any application object exists:
// no display, no QCoreApplication in this test program.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QString>
#include <string>
#include <vector>

#include "cli/commandline.h"

namespace {

// The arguments after the program's name, as the system hands them to main.
CommandLineAction Read(const std::vector<const char*>& args) {
    std::vector<std::string> storage = {"kvadriks"};
    for (const char* a : args) storage.emplace_back(a);
    std::vector<char*> argv;
    for (std::string& s : storage) argv.push_back(s.data());
    return ReadCommandLine(static_cast<int>(argv.size()), argv.data());
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; at < text.size(); at = end + 1) {
        end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
    }
    return lines;
}

constexpr const char* kVersionLine = "kvadriks " KVADRIKS_VERSION;
constexpr const char* kAboutLine = "Квадрикс — игра на внимательность ко времени: какой квадрат горел дольше?";

struct Case {
    std::vector<const char*> args;
    StartMode mode;
    OutputStream stream;
    int exitCode;
    const char* firstLine;  // UTF-8; empty when nothing is printed
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << "kvadriks";
    for (const char* a : c.args) *os << " [" << a << "]";
}

}  // namespace

void PrintTo(StartMode mode, std::ostream* os) {
    *os << (mode == StartMode::Play ? "Play" : mode == StartMode::Print ? "Print" : "Results");
}
void PrintTo(OutputStream stream, std::ostream* os) { *os << (stream == OutputStream::Out ? "stdout" : "stderr"); }

namespace {

constexpr StartMode kPlay = StartMode::Play;
constexpr StartMode kPrint = StartMode::Print;
constexpr StartMode kResults = StartMode::Results;
constexpr OutputStream kOut = OutputStream::Out;
constexpr OutputStream kErr = OutputStream::Err;

class CommandLineTable : public testing::TestWithParam<Case> {};

TEST_P(CommandLineTable, ModeStreamExitCodeAndFirstLine) {
    const Case& c = GetParam();
    const CommandLineAction action = Read(c.args);
    EXPECT_EQ(action.mode, c.mode);
    EXPECT_EQ(action.stream, c.stream);
    EXPECT_EQ(action.exitCode, c.exitCode);
    EXPECT_EQ(FirstLine(action.text), c.firstLine);
    if (c.mode == kPlay) EXPECT_EQ(action.text, "");
    if (c.mode == kPrint) EXPECT_TRUE(action.text.ends_with('\n'));
}

// Qt's own options, as QGuiApplication, QApplication and the X11 platform
// take them: the game starts and Qt finds them in argv.
INSTANTIATE_TEST_SUITE_P(
    QtOptions, CommandLineTable,
    testing::Values(
        Case{{}, kPlay, kOut, 0, ""}, Case{{"-platform", "offscreen"}, kPlay, kOut, 0, ""},
        Case{{"--platform", "offscreen"}, kPlay, kOut, 0, ""}, Case{{"-style", "fusion"}, kPlay, kOut, 0, ""},
        Case{{"-style=fusion"}, kPlay, kOut, 0, ""}, Case{{"-stylesheet", "look.qss"}, kPlay, kOut, 0, ""},
        Case{{"-stylesheet=look.qss"}, kPlay, kOut, 0, ""}, Case{{"-display", ":1"}, kPlay, kOut, 0, ""},
        Case{{"-geometry", "640x480+10+10"}, kPlay, kOut, 0, ""}, Case{{"-reverse"}, kPlay, kOut, 0, ""},
        Case{{"-session", "1a2b_3c"}, kPlay, kOut, 0, ""},
        Case{{"-qwindowgeometry", "100x100+0+0"}, kPlay, kOut, 0, ""},
        Case{{"-qwindowtitle", "Квадрикс"}, kPlay, kOut, 0, ""}, Case{{"-qwindowicon", "icon.png"}, kPlay, kOut, 0, ""},
        Case{{"-platformpluginpath", "/opt/plugins"}, kPlay, kOut, 0, ""},
        Case{{"-platformtheme", "gtk3"}, kPlay, kOut, 0, ""},
        Case{{"-plugin", "evdevmouse", "-plugin", "evdevkeyboard"}, kPlay, kOut, 0, ""},
        Case{{"-widgetcount"}, kPlay, kOut, 0, ""}, Case{{"-name", "kv"}, kPlay, kOut, 0, ""},
        Case{{"-title", "Игра"}, kPlay, kOut, 0, ""}, Case{{"-icon", "icon.png"}, kPlay, kOut, 0, ""},
        Case{{"-visual", "0x21"}, kPlay, kOut, 0, ""}, Case{{"-nograb"}, kPlay, kOut, 0, ""},
        Case{{"-dograb"}, kPlay, kOut, 0, ""}, Case{{"-sync"}, kPlay, kOut, 0, ""},
        Case{{"-testability"}, kPlay, kOut, 0, ""}, Case{{"-qmljsdebugger=port:1234,block"}, kPlay, kOut, 0, ""},
        Case{{"-qmljsdebugger", "port:1234"}, kPlay, kOut, 0, ""},
        // A value is the next argument, whatever it looks like.
        Case{{"-qwindowtitle", "--help"}, kPlay, kOut, 0, ""}, Case{{"-title", "extra"}, kPlay, kOut, 0, ""},
        Case{{"-platform", "offscreen", "-style", "fusion", "-reverse"}, kPlay, kOut, 0, ""}));

INSTANTIATE_TEST_SUITE_P(HelpAndVersion, CommandLineTable,
                         testing::Values(Case{{"--version"}, kPrint, kOut, 0, kVersionLine},
                                         Case{{"-v"}, kPrint, kOut, 0, kVersionLine},
                                         Case{{"-version"}, kPrint, kOut, 0, kVersionLine},
                                         Case{{"-platform", "offscreen", "--version"}, kPrint, kOut, 0, kVersionLine},
                                         Case{{"--help"}, kPrint, kOut, 0, kAboutLine},
                                         Case{{"-h"}, kPrint, kOut, 0, kAboutLine},
                                         Case{{"-help"}, kPrint, kOut, 0, kAboutLine},
                                         Case{{"--version", "--help"}, kPrint, kOut, 0, kAboutLine},
                                         Case{{"-v", "-h"}, kPrint, kOut, 0, kAboutLine}));

// Anything else is a mistake, named as it was typed, on one line.
INSTANTIATE_TEST_SUITE_P(
    Mistakes, CommandLineTable,
    testing::Values(
        Case{{"--bogus"}, kPrint, kErr, 2, "kvadriks: неизвестный параметр «--bogus»"},
        Case{{"-bogus"}, kPrint, kErr, 2, "kvadriks: неизвестный параметр «-bogus»"},
        Case{{"-vh"}, kPrint, kErr, 2, "kvadriks: неизвестный параметр «-vh»"},
        Case{{"-platform", "offscreen", "--bogus=1"}, kPrint, kErr, 2, "kvadriks: неизвестный параметр «--bogus=1»"},
        Case{{"--help", "--bogus"}, kPrint, kErr, 2, "kvadriks: неизвестный параметр «--bogus»"},
        Case{{"-title", "--x", "--x=1"}, kPrint, kErr, 2, "kvadriks: неизвестный параметр «--x=1»"},
        Case{{"--version=2", "--bogus"}, kPrint, kErr, 2, "kvadriks: параметр «--version» указывается без значения"},
        Case{{"--日本"}, kPrint, kErr, 2, "kvadriks: неизвестный параметр «--日本»"},
        Case{{"--bo\ngus"}, kPrint, kErr, 2, "kvadriks: неизвестный параметр «--bo?gus»"},
        Case{{"extra"}, kPrint, kErr, 2, "kvadriks: лишний аргумент «extra»"},
        Case{{"-platform", "offscreen", "extra"}, kPrint, kErr, 2, "kvadriks: лишний аргумент «extra»"},
        Case{{"--version", "extra"}, kPrint, kErr, 2, "kvadriks: лишний аргумент «extra»"},
        Case{{"--", "-v"}, kPrint, kErr, 2, "kvadriks: лишний аргумент «-v»"},
        Case{{"-"}, kPrint, kErr, 2, "kvadriks: лишний аргумент «-»"},
        Case{{""}, kPrint, kErr, 2, "kvadriks: лишний аргумент «»"},
        Case{{"ли\tшний"}, kPrint, kErr, 2, "kvadriks: лишний аргумент «ли?шний»"},
        Case{{"-platform"}, kPrint, kErr, 2, "kvadriks: после «-platform» нужно значение"},
        Case{{"-style", "fusion", "--display"}, kPrint, kErr, 2, "kvadriks: после «--display» нужно значение"},
        Case{{"--version=2"}, kPrint, kErr, 2, "kvadriks: параметр «--version» указывается без значения"},
        Case{{"-reverse=yes"}, kPrint, kErr, 2, "kvadriks: параметр «-reverse» указывается без значения"}));

// What --help prints: what the program is, then only its own options, each
// with a Russian description; Qt's options are passed on, not listed.
TEST(CommandLineHelp, ListsTheProgramsOwnOptionsInRussian) {
    const CommandLineAction help = Read({"--help"});
    const QString decoded = QString::fromUtf8(help.text.data(), static_cast<qsizetype>(help.text.size()));
    EXPECT_EQ(decoded.toUtf8().toStdString(), help.text) << "not UTF-8";
    std::vector<std::string> optionLines;
    for (const std::string& line : Lines(help.text)) {
        const QString text = QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
        EXPECT_LE(text.size(), 80) << line;
        if (text.trimmed().startsWith(u'-')) optionLines.push_back(line);
    }
    ASSERT_EQ(optionLines.size(), 8u) << help.text;
    EXPECT_TRUE(optionLines[0].starts_with("  -h, --help ")) << optionLines[0];
    EXPECT_TRUE(optionLines[1].starts_with("  -v, --version ")) << optionLines[1];
    EXPECT_TRUE(optionLines[2].starts_with("  --results ")) << optionLines[2];
    // Each description is Russian and starts in the same column.
    std::vector<qsizetype> columns;
    for (const std::string& line : optionLines) {
        const QString text = QString::fromUtf8(line);
        const qsizetype column = text.indexOf(QRegularExpression(QStringLiteral("\\S")), text.indexOf(u"  ", 2));
        ASSERT_GT(column, 0) << line;
        columns.push_back(column);
        EXPECT_EQ(text[column].script(), QChar::Script_Cyrillic) << line;
    }
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NE(optionLines[i].find("выйти"), std::string::npos) << optionLines[i];
    for (qsizetype column : columns) EXPECT_EQ(column, columns[0]) << help.text;
}

// A mistake: its line on the error stream, then the usage that --help shows
// below the program's description.
TEST(CommandLineHelp, MistakeIsOneLineThenTheUsage) {
    const std::string help = Read({"--help"}).text;
    const std::size_t usage = help.find("Запуск: kvadriks");
    ASSERT_NE(usage, std::string::npos) << help;
    for (const std::vector<const char*>& args : {std::vector<const char*>{"--bogus"}, {"extra"}, {"-platform"}}) {
        const CommandLineAction mistake = Read(args);
        EXPECT_EQ(mistake.text.substr(mistake.text.find('\n') + 1), help.substr(usage)) << args[0];
    }
}

// --results and what goes with it; the options that shape the record mean
// nothing without it.
INSTANTIATE_TEST_SUITE_P(
    Results, CommandLineTable,
    testing::Values(
        Case{{"--results"}, kResults, kOut, 0, ""},
        Case{{"--results", "--csv", "--by", "run", "--player", "Тестер", "--history", "/h.txt"}, kResults, kOut, 0, ""},
        Case{{"--csv"}, kPrint, kErr, 2, "kvadriks: параметр «--csv» действует только вместе с --results"},
        Case{{"--results", "--csv-excel"}, kResults, kOut, 0, ""},
        Case{{"--csv-excel"}, kPrint, kErr, 2, "kvadriks: параметр «--csv-excel» действует только вместе с --results"},
        Case{{"--results", "--csv", "--csv-excel"},
             kPrint,
             kErr,
             2,
             "kvadriks: параметры «--csv» и «--csv-excel» не указываются вместе"},
        Case{{"--history", "/h.txt"},
             kPrint,
             kErr,
             2,
             "kvadriks: параметр «--history» действует только вместе с --results"},
        Case{{"--results", "--by", "week"},
             kPrint,
             kErr,
             2,
             "kvadriks: после «--by» нужно day, run или count, а не «week»"},
        Case{{"--results", "--by", "count"}, kResults, kOut, 0, ""},
        Case{{"--results", "--player"}, kPrint, kErr, 2, "kvadriks: после «--player» нужно значение"},
        Case{{"--results", "--help"}, kPrint, kOut, 0, kAboutLine}));

TEST(CommandLine, ResultsRequest) {
    const ResultsRequest plain = Read({"--results"}).results;
    EXPECT_FALSE(plain.csv || plain.csvExcel || plain.byRun || plain.onePlayer);
    EXPECT_TRUE(Read({"--results", "--csv-excel"}).results.csvExcel);
    const ResultsRequest byCount = Read({"--results", "--by", "count"}).results;
    EXPECT_TRUE(byCount.byCount && !byCount.byRun);
    EXPECT_TRUE(plain.history.empty());
    const ResultsRequest all =
        Read({"--results", "--csv", "--by", "run", "--player", "Тестер", "--history", "/h.txt"}).results;
    EXPECT_TRUE(all.csv && all.byRun && all.onePlayer);
    EXPECT_EQ(all.player, QStringLiteral("Тестер"));
    EXPECT_EQ(all.history, std::filesystem::path("/h.txt"));
    // An empty name is a name: only the runs with no name typed.
    EXPECT_TRUE(Read({"--results", "--player", ""}).results.onePlayer);
}

// A path is the system's bytes: one that is not UTF-8 reaches the reader as
// typed. The last --history counts, and a value is taken whatever it looks like.
TEST(CommandLine, HistoryPathKeepsTheSystemsBytes) {
    EXPECT_EQ(Read({"--results", "--history", "/h\xff.txt"}).results.history.native(), "/h\xff.txt");
    EXPECT_EQ(Read({"--results", "--history=/a\xfe", "--player", "--history", "--history", "/b\xfd"})
                  .results.history.native(),
              "/b\xfd");
    EXPECT_EQ(Read({"--results", "--player", "--history", "--history=/c\xfc"}).results.history.native(), "/c\xfc");
}

TEST(CommandLine, NoArgumentsAtAllPlays) { EXPECT_EQ(ReadCommandLine({}).mode, StartMode::Play); }

// Everything above ran without an application object, as main reads the
// command line before it makes one.
TEST(CommandLine, NeedsNoApplicationObject) {
    Read({"--help"});
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
}

}  // namespace
