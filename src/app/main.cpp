#include <QApplication>
#include <memory>

#include "cli/commandline.h"
#include "cli/resultscommand.h"
#include "display/placement.h"
#include "forms/form1.h"
#include "forms/form2.h"
#include "forms/startup.h"
#include "keeping/keeping.h"
#include "qt/qtplatform.h"
#include "system/standardstreams.h"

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
    // On a Wayland desktop, Wayland itself (qt/qtplatform.h); read by
    // the application object, so set before it.
    AskForPlatform();
    QApplication app(argc, argv);
    SetDesktopIdentity();
    LoadStandardTexts();
    ToolboxStartup();
    ProgramWindows w = CreateWindows();
    // The windows live until the end of the program; the game window takes
    // its dialogs with it. What the program keeps goes after them.
    const std::unique_ptr<Keeping> keeping = std::move(w.keeping);
    const std::unique_ptr<TForm2> form2(w.Form2);
    const std::unique_ptr<TForm1> form1(w.Form1);
    CentreOnScreen(w.Form1);
    w.Form1->show();
    return QApplication::exec();
}
