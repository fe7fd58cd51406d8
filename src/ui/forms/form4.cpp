/*
 * Shows a picture beside a scrolling read-only text, in a window of fixed size. The constructor
 * places the widgets and then calls FormCreate, which writes into Memo1 and so must come after it
 * is made. The text goes from kHelpFormat through HelpText, which fills in its slots, to
 * FormCreate, which turns it into a QString with line feeds for the memo.
 */
#include "forms/form4.h"

#include <QBitmap>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>

#include "qt/cp1251qt.h"
#include "qt/fonts.h"
#include "text/format.h"
#include "widgets/application.h"
#include "widgets/errorbox.h"

namespace {

// Five %s slots, filled by position in HelpText: title, authors, two mail addresses, site. A slot
// added or moved here needs the same change there. The single _w at the end covers all the joined
// pieces.
constexpr std::string_view kHelpFormat =
    "Игра \"%s\"\r"
    "\r"
    "Цель игры:\r"
    "Найти квадрат, длительность по времени показа которого была больше всего.\r"
    "\r"
    "Правила игры:\r"
    "После начала игры на игровом поле будут размещены квадраты синего цвета. Каждый квадрат (в случайном "
    "порядке) будет загораться красным цветом на определенное время. Ваша задача состоит в том, найти такой "
    "квадрат, который загорался ДОЛЬШЕ всех, и нажать на него кнопкой мыши.\r"
    "Примечание: значение времени даны в миллисекундах.\r"
    "Знак ~ перед временем: экран не сообщил, когда показал квадрат, и время может отличаться от "
    "увиденного на кадр экрана.\r"
    "Если дольше всех горели несколько квадратов одинаково долго, верным считается тот из них, чей номер "
    "меньше; квадраты нумеруются с 0 по столбцам слева направо, в столбце сверху вниз, как в истории игр. "
    "Остальные квадраты с тем же временем обведены рамкой, и перед их временем стоит знак =.\r"
    "\r"
    "Об авторах:\r"
    "%s\r"
    "E-mail: %s, %s\r"
    "Сайт: %s\r"
    "\r"
    "Свойства этой программы:\r"
    "Дата создания: 29.09.2013\r"
    "Дата изменения: 29.09.2013"_w;

}  // namespace

TForm4::TForm4(QWidget* parent) : NoEscapeDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(500, 399);

    Image1 = new QLabel(this);
    QPixmap picture(QStringLiteral(":/pictures/help.png"));
    // The colour of the lower-left pixel is not drawn: the window shows through.
    const QColor see = picture.toImage().pixelColor(0, picture.height() - 1);
    // Every pixel of exactly that colour turns transparent, inside the picture too. The mask must
    // be set before the label takes the pixmap.
    picture.setMask(picture.createMaskFromColor(see, Qt::MaskInColor));
    Image1->setPixmap(picture);
    Image1->setGeometry(8, 8, picture.width(), picture.height());

    Memo1 = new QPlainTextEdit(this);
    // Reaches the window's right and bottom edges (96 + 404 = 500); the button ends at 8 + 81 =
    // 89, clear of it.
    Memo1->setGeometry(96, 0, 404, 399);
    Memo1->setFont(DesignFont(16, true));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // Comes after setReadOnly, which sets these flags itself; the keyboard flag lets text be
    // selected without a mouse.
    Memo1->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    Button1 = new QPushButton(cp1251::ToQString("Понятно!"_w), this);
    Button1->setGeometry(8, 368, 81, 25);
    Button1->setToolTip(cp1251::ToQString("То же самое, что и кнопка \"OK\""_w));
    // Read once, here, so a pause set later does not reach this button. In milliseconds: 1000000
    // is nearly 17 minutes.
    Button1->setToolTipDuration(HintHidePause());
    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
    setTabOrder(Memo1, Button1);

    FormCreate();
}

Text TForm4::HelpText(std::string_view title) {
    return Format(kHelpFormat, {Arg(title), Arg("Команда Квадрикс"_w), Arg("team@example.org"),
                                Arg("kvadriks@example.org"), Arg("https://www.example.org/kvadriks")});
}

void TForm4::FormCreate() {
    const Text& title = ApplicationTitle();
    setWindowTitle(cp1251::ToQString(Format("Справка по программе \"%s\""_w, {Arg(title)})));
    QString text = cp1251::ToQString(HelpText(title));
    text.replace(QChar(u'\r'), QChar(u'\n'));
    Memo1->setPlainText(text);
}

void TForm4::Button1Click() { close(); }
