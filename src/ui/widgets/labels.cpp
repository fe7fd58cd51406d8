#include "widgets/labels.h"

#include <QLabel>

#include "qt/cp1251qt.h"

void SetCaption(QLabel* label, std::string_view text) {
    QString s = cp1251::ToQString(text);
    s.replace(QChar(u'\r'), QChar(u'\n'));
    label->setTextFormat(Qt::PlainText);
    label->setText(s);
    label->adjustSize();
}
