#include "authorcard/fotoautor.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "display/placement.h"
#include "keyboard/keystate.h"
#include "qt/cp1251qt.h"
#include "widgets/modal.h"
#include "widgets/noescapedialog.h"
#include "widgets/vcltimer.h"

namespace {

constexpr int kClosePollMs = 10;
constexpr int kOuterWidth = 400;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 25;

}  // namespace

Text CardCaption() { return Text("Команда Квадрикс"_w); }

Text CardBody() {
    return Text(
        "Квадрикс сделали друзья, которые всё спорили, "
        "чей глаз вернее чувствует время.\n\n"
        "Сначала были листок в клетку и секундомер, потом квадраты "
        "переехали на экран, а секундомер стал считать миллисекунды.\n\n"
        "Пишите нам: team@example.org"_w);
}

tFotoAutor* tFotoAutor::ShowCard() {
    auto* card = new tFotoAutor;
    card->BuildCard();
    return card;
}

void tFotoAutor::BuildCard() {
    const QPixmap photo(QStringLiteral(":/pictures/card.png"));

    // The card belongs to the window its keys were typed into.
    QWidget* typedInto = QApplication::activeWindow();
    CardForm = new NoEscapeDialog(typedInto ? typedInto
                                            : OpeningWindow());  // Esc alone stays; Shift with Esc closes, by the timer
    CardForm->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                             Qt::MSWindowsFixedSizeDialogHint);
    CardPhoto = new QLabel(CardForm);
    CardText = new QLabel(CardForm);
    CardButton = new QPushButton(CardForm);
    CloseTimer = new VclTimer(nullptr, kClosePollMs, false);

    CardForm->setWindowTitle(cp1251::ToQString(CardCaption()));
    CardPhoto->setPixmap(photo);
    QObject::connect(CardButton, &QPushButton::clicked, CardButton, [this] { CloseCard(); });
    CardButton->setText(cp1251::ToQString("Исчезни!"_w));
    CardText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    CardText->setWordWrap(true);
    CardText->setTextFormat(Qt::PlainText);
    CardText->setText(cp1251::ToQString(CardBody()));

    // The outer width, frame included, is 400. The frame is known only once
    // the window manager has framed the card, so the card is laid out with
    // the frame expected and again, centred anew, with the real one.
    PlaceWhenFramed(CardForm, [this, photoSize = photo.size()] {
        LayOutCard(photoSize);
        MoveToCentre(CardForm);
    });

    CloseTimer->OnTimer([this] { CloseTick(); });
    CloseTimer->SetEnabled(true);

    if (OnCardBuilt) OnCardBuilt(this);
    CardForm->exec();
}

void tFotoAutor::LayOutCard(QSize photo) {
    const QMargins frame = ExpectedFrame(CardForm);
    const int clientWidth = kOuterWidth - frame.left() - frame.right();
    const int clientHeight = photo.height();
    CardForm->setFixedSize(clientWidth, clientHeight);
    CardPhoto->setGeometry(clientWidth - photo.width(), 0, photo.width(), photo.height());
    const int photoLeft = CardPhoto->x();
    CardButton->setGeometry(photoLeft / 2 - kButtonWidth / 2, clientHeight - kButtonHeight - 10, kButtonWidth,
                            kButtonHeight);
    CardText->setGeometry(8, 8, photoLeft - 16, CardButton->y() - 16);
}

void tFotoAutor::CloseTick() {
    const KeyState& keys = ProgramKeys();
    if (keys.IsDown(VK_SHIFT) && keys.IsDown(VK_ESCAPE)) CloseCard();
}

void tFotoAutor::CloseCard() {
    if (CardForm) CardForm->done(QDialog::Rejected);
}

tFotoAutor::~tFotoAutor() {
    delete CardForm.data();
    CardForm = nullptr;
    delete CloseTimer;
}
