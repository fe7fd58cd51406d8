/*
 * Carries three numbers, as free text, between a settings store and three edit fields. Each show
 * made by the program fills the fields from the store; Apply sends the typed texts back, and OK is
 * Apply followed by Cancel. The store alone carries a change out, since both OK and Cancel close
 * the dialog through reject().
 */
#include "forms/form3.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <limits>

#include "keeping/settingsstore.h"
#include "qt/cp1251qt.h"
#include "widgets/errorbox.h"
#include "widgets/labels.h"

namespace {

QLabel* MakeLabel(QWidget* parent, std::string_view caption, int left, int top) {
    auto* l = new QLabel(parent);
    l->move(left, top);
    SetCaption(l, caption);
    return l;
}

QLineEdit* MakeEdit(QWidget* parent, int left, int top) {
    auto* e = new QLineEdit(parent);
    // Any text can be typed, however long: the conversion decides what it is worth.
    e->setMaxLength(std::numeric_limits<int>::max());
    e->setGeometry(left, top, 41, 21);
    return e;
}

QPushButton* MakeButton(QWidget* parent, std::string_view caption, int left, int top) {
    auto* b = new QPushButton(cp1251::ToQString(caption), parent);
    b->setGeometry(left, top, 75, 25);
    return b;
}

}  // namespace

TForm3::TForm3(SettingsStore& store, QWidget* parent) : NoEscapeDialog(parent), store_(store) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(cp1251::ToQString("Параметры игры (настройки игры)"_w));
    setFixedSize(407, 119);

    Label1 = MakeLabel(this, "Количество квадратов на поле (5-100):"_w, 8, 8);
    Label2 = MakeLabel(this, "Минимальное время отображения красного квадрата (50-1000 мс):"_w, 8, 32);
    Label3 = MakeLabel(this, "Задержка между отображениями красных квадратов (50-1000 мс):"_w, 8, 56);
    Edit1 = MakeEdit(this, 360, 8);
    Edit2 = MakeEdit(this, 360, 32);
    Edit3 = MakeEdit(this, 360, 56);
    Button1 = MakeButton(this, "OK", 80, 88);
    Button2 = MakeButton(this, "Отмена"_w, 168, 88);
    Button3 = MakeButton(this, "Применить"_w, 256, 88);
    // Enter pressed in an edit field clicks OK.
    Button1->setDefault(true);

    // OK first: it holds the focus when the dialog opens.
    setTabOrder(Button1, Button2);
    setTabOrder(Button2, Button3);
    setTabOrder(Button3, Edit1);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);

    connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { Guarded([this] { Button2Click(); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { Guarded([this] { Button3Click(); }); });
}

void TForm3::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, such as a restore after minimising;
    // refilling then would wipe what the player has typed.
    if (!e->spontaneous()) FormShow();
}

// Text typed but never applied is gone at the next opening, because the fields are refilled from
// the store.
void TForm3::FormShow() {
    Edit1->setText(QString::number(store_.Values.SquareCount));
    Edit2->setText(QString::number(store_.Values.MinShowMs));
    Edit3->setText(QString::number(store_.Values.GapMs));
    Button1->setFocus();
}

// The three texts go over unparsed, in the order count, shortest show, gap, matching the fields
// FormShow fills.
void TForm3::Button3Click() {
    store_.Apply(
        {cp1251::FromQString(Edit1->text()), cp1251::FromQString(Edit2->text()), cp1251::FromQString(Edit3->text())});
}

void TForm3::Button1Click() {
    Button3Click();  // a conversion error stops here and the dialog stays
    Button2Click();
}

// Closes for OK as well as Cancel, and does not take back values already applied with Button3.
void TForm3::Button2Click() { reject(); }
