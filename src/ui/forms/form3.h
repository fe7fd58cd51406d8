// The settings dialog: three values, OK, Cancel and Apply.
#pragma once

#include "widgets/noescapedialog.h"

class QLabel;
class QLineEdit;
class QPushButton;
class SettingsStore;

class TForm3 final : public NoEscapeDialog {
public:
    explicit TForm3(SettingsStore& store, QWidget* parent = nullptr);

    QLabel *Label1, *Label2, *Label3;
    QLineEdit *Edit1, *Edit2, *Edit3;
    QPushButton *Button1, *Button2, *Button3;

    // Runs Button3Click, then Button2Click if no error stopped it.
    void Button1Click();
    void Button2Click();
    void Button3Click();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void FormShow();
    // Held by reference, so the store must outlive the dialog; showing reads its Values, applying
    // hands it texts.
    SettingsStore& store_;
};
