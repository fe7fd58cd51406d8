#include <QApplication>

#include "game/form2.h"
#include "help/form4.h"
#include "platform/application.h"
#include "platform/fonts.h"
#include "platform/modal.h"
#include "platform/random.h"
#include "settings/form3.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    InstallFontSubstitutes();
    QApplication::setFont(DesignFont(PointsToPixels(8)));
    Randomize();
    SetApplicationTitle("Квадрикс"_w);
    TForm2 form2;
    TForm3 form3(form2.Store());
    TForm4 form4;
    form2.ShowSettingsDialog = [&] { CentreOnScreen(&form3); form3.exec(); };
    form2.ShowHelpWindow = [&] { CentreOnScreen(&form4); form4.exec(); };
    ShowModal(&form2);
    return 0;
}
