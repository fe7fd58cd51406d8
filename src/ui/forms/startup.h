// The program's start: the toolbox settings, the four windows in their
// order, and the title screen that runs the rest.
#pragma once

#include <memory>

class Keeping;
class TForm1;
class TForm2;
class TForm3;
class TForm4;

// The windows, and what the program keeps, which the windows use and which
// outlives them. The caller owns Form1 and Form2 (Form2 owns the dialogs).
struct ProgramWindows {
    std::unique_ptr<Keeping> keeping;
    TForm1* Form1;
    TForm2* Form2;
    TForm3* Form3;
    TForm4* Form4;
};

// How the desktop knows the program: its name, version and domain, the menu
// entry it belongs to, and the icon every window shows.
void SetDesktopIdentity();
// Qt's own Russian texts for what its widgets show by themselves (the edit
// fields' menus); the program's own texts are its own.
void LoadStandardTexts();
// Hint pause, the random generator seeded once, file errors reported as
// failed calls, the stop signals, the watcher.
void ToolboxStartup();
// Sets the title and creates the windows; the caller shows Form1 and runs the loop.
ProgramWindows CreateWindows();
