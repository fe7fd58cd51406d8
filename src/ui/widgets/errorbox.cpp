#include "widgets/errorbox.h"

#include <QMessageBox>

#include "qt/cp1251qt.h"
#include "widgets/application.h"
#include "widgets/modal.h"

void ShowStandardError(const std::exception& error) {
    Text message = error.what();
    if (message.empty() || message.back() != '.') message += '.';
    QMessageBox box(QMessageBox::Critical, cp1251::ToQString(ApplicationTitle()), cp1251::ToQString(message),
                    QMessageBox::Ok, OpeningWindow());
    box.exec();
}
