#include <QApplication>
#include <memory>

#include "app/commandline.h"
#include "app/form1.h"
#include "app/resultscommand.h"
#include "app/startup.h"
#include "game/form2.h"
#include "platform/placement.h"
#include "platform/qtplatform.h"
#include "platform/standardstreams.h"

int main(int argc, char** argv) {
    // Before anything opens a file or a connection that could take a
    // closed stream's number.
    platform::OpenClosedStandardStreams();
    // Read before the application object exists: --help, --version, a
    // wrong option and --results need no display and leave no file behind.
    const CommandLineAction action = ReadCommandLine(argc, argv);
    if (action.mode == StartMode::Print) return PrintAction(action);
    // The record needs no window system either: no application object.
    if (action.mode == StartMode::Results) return PrintResults(action.results);
    // On a Wayland desktop, Wayland itself (platform/qtplatform.h); read by
    // the application object, so set before it.
    AskForPlatform();
    QApplication app(argc, argv);
    SetDesktopIdentity();
    LoadStandardTexts();
    ToolboxStartup();
    const ProgramWindows w = CreateWindows();
    // The windows live until the end of the program; the game window takes
    // its dialogs with it.
    const std::unique_ptr<TForm2> form2(w.Form2);
    const std::unique_ptr<TForm1> form1(w.Form1);
    CentreOnScreen(w.Form1);
    w.Form1->show();
    return QApplication::exec();
}
