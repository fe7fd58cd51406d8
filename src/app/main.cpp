#include <QApplication>
#include <memory>

#include "app/commandline.h"
#include "app/form1.h"
#include "app/startup.h"
#include "game/form2.h"
#include "help/form4.h"
#include "platform/placement.h"
#include "settings/form3.h"

int main(int argc, char** argv) {
    // Read before the application object exists: --help, --version and a
    // wrong option need no display and leave no file behind.
    const CommandLineAction action = ReadCommandLine(ArgumentsOf(argc, argv));
    if (action.mode == StartMode::Print) return PrintAction(action);
    QApplication app(argc, argv);
    SetDesktopIdentity();
    LoadStandardTexts();
    ToolboxStartup();
    const ProgramWindows w = CreateWindows();
    // The windows live until the end of the program.
    const std::unique_ptr<TForm4> form4(w.Form4);
    const std::unique_ptr<TForm3> form3(w.Form3);
    const std::unique_ptr<TForm2> form2(w.Form2);
    const std::unique_ptr<TForm1> form1(w.Form1);
    CentreOnScreen(w.Form1);
    w.Form1->show();
    return QApplication::exec();
}
