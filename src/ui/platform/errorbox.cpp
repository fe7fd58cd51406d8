#include "platform/errorbox.h"

#include <QMessageBox>

#include "platform/application.h"
#include "platform/cp1251qt.h"
#include "platform/modal.h"

void ShowStandardError(const std::exception& error) {
    Text message = error.what();
    if (message.empty() || message.back() != '.') message += '.';
    QMessageBox box(QMessageBox::Critical, cp1251::ToQString(ApplicationTitle()), cp1251::ToQString(message),
                    QMessageBox::Ok, OpeningWindow());
    box.exec();
}
