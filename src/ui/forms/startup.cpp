#include "forms/startup.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "authorcard/fotoautorwatcher.h"
#include "display/placement.h"
#include "display/windowsystem.h"
#include "files/osfiles.h"
#include "forms/form1.h"
#include "forms/form2.h"
#include "forms/form3.h"
#include "forms/form4.h"
#include "keeping/filesplace.h"
#include "keeping/historylog.h"
#include "keeping/keeping.h"
#include "qt/fonts.h"
#include "qt/stopsignals.h"
#include "system/random.h"
#include "text/letters.h"
#include "widgets/application.h"
#include "widgets/inputdialog.h"
#include "widgets/vcltimer.h"

void SetDesktopIdentity() {
    // An ASCII name for folders and the window class; the title stays the
    // program's own caption, and no display name is set, which would be added
    // to every window's caption.
    QCoreApplication::setApplicationName(QStringLiteral("kvadriks"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("example.org"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KVADRIKS_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.kvadriks"));
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/kvadriks-%1.png").arg(size), QSize(size, size));
    QApplication::setWindowIcon(icon);
}

void LoadStandardTexts() {
    static QTranslator qtTexts;
    if (qtTexts.load(QLocale(QLocale::Russian), QStringLiteral("qtbase"), QStringLiteral("_"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTexts);
}

void ToolboxStartup() {
    SettleWindowsAsTheyGo();  // before the first window
    UseDesignFonts();
    SetHintHidePause(1000000);
    Randomize();
    platform::ReportFileErrorsAsFailures();
    platform::QuitOnStopSignals(HistoryLog::FarewellAll);
    FotoAutorWatcher::CreateWatcher(qApp);  // the application keeps it for the whole run
}

ProgramWindows CreateWindows() {
    SetApplicationTitle("Квадрикс"_w);
    ProgramWindows w{};
    w.Form1 = new TForm1;
    w.keeping = std::make_unique<Keeping>(ChooseFilesPlace());
    w.Form2 = new TForm2(nullptr, *w.keeping);
    w.Form1->GameWindow = w.Form2;
    // Said once, before the title's time starts, so that no game is played
    // in the belief that it is kept.
    if (const Text& warning = w.keeping->Place().warning; !warning.empty()) ShowMessageBox(ApplicationTitle(), warning);
    // Both dialogs are opened from the game window and belong to it (so the
    // game window owns them too).
    w.Form3 = new TForm3(w.keeping->Settings(), w.Form2);
    w.Form4 = new TForm4(w.Form2);
    w.Form2->ShowSettingsDialog = [form3 = w.Form3] {
        CentreOnScreen(form3);
        form3->exec();
    };
    w.Form2->ShowHelpWindow = [form4 = w.Form4] {
        CentreOnScreen(form4);
        form4->exec();
    };
    return w;
}
