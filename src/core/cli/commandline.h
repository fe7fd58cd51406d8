// What the command line asks for, decided before anything of the window
// system exists: the game (the usual), or a text for the terminal and an
// exit code (--help, --version, a wrong option), which needs no display and
// leaves no file behind; or the player's record printed from the history
// (--results), which needs no display either. Qt's own options (-platform, -style, -display …)
// are let through for the application object to take from argv.
#pragma once

#include <QStringList>
#include <filesystem>
#include <string>

enum class StartMode {
    Play,     // open the windows
    Print,    // write the text and end with the exit code
    Results,  // print the player's record (cli/resultscommand.h)
};

enum class OutputStream { Out, Err };

// What --results asks for.
struct ResultsRequest {
    bool csv = false;
    bool csvExcel = false;   // CSV as a spreadsheet with a decimal comma opens it
    bool byRun = false;      // rows by run, not by day
    bool byCount = false;    // a row for each Count
    bool onePlayer = false;  // only the player named
    QString player;
    std::filesystem::path history;  // empty: the history the game would use
};

struct CommandLineAction {
    StartMode mode = StartMode::Play;
    OutputStream stream = OutputStream::Out;
    std::string text;  // UTF-8, every line ended by "\n"
    int exitCode = 0;
    ResultsRequest results;  // for StartMode::Results
};

// Exit code of a command line the program does not understand.
inline constexpr int kUsageExitCode = 2;

// The arguments as QCoreApplication::arguments() has them, the program's
// name first; no application object is needed.
CommandLineAction ReadCommandLine(const QStringList& args);

// main's own arguments, read before the application object exists; the
// history's path keeps the bytes the system gave.
CommandLineAction ReadCommandLine(int argc, char** argv);

// argv decoded as QCoreApplication would (the local 8-bit encoding, UTF-8 on
// Linux).
QStringList ArgumentsOf(int argc, char** argv);

// Writes the action's text to its stream and answers its exit code, or 1 when
// the text could not be written (standard output on a full disk, say).
int PrintAction(const CommandLineAction& action);
