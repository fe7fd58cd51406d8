// The help window: the rules beside a small picture.
#pragma once

#include "widgets/noescapedialog.h"

#include "text/cp1251.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TForm4 final : public NoEscapeDialog {
public:
    explicit TForm4(QWidget* parent = nullptr);

    QLabel* Image1;
    QPlainTextEdit* Memo1;
    QPushButton* Button1;

    void Button1Click();

    // The help text, lines parted by a lone CR.
    static Text HelpText(std::string_view title);

private:
    void FormCreate();
};
