#include "widgets/inputdialog.h"

#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <algorithm>

#include "display/placement.h"
#include "qt/cp1251qt.h"
#include "text/letters.h"
#include "widgets/application.h"
#include "widgets/labels.h"
#include "widgets/maskedit.h"
#include "widgets/modal.h"
#include "widgets/noescapedialog.h"

QDialog* ActiveInputDialog = nullptr;
std::vector<MaskEdit*> InputFields;
int InputOutcome = 2;

namespace {

constexpr int kMargin = 8;
constexpr int kWrapWidth = 700;
constexpr int kMinFieldWidth = 200;
constexpr int kFieldHeight = 21;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

QPushButton* MakeButton(QWidget* parent, std::string_view caption, int left, int top) {
    auto* b = new QPushButton(cp1251::ToQString(caption), parent);
    b->setGeometry(left, top, kButtonWidth, kButtonHeight);
    return b;
}

// The label wraps at 700 pixels and takes the size of the wrapped text; a
// single longer word widens it.
void SizeWrappedLabel(QLabel* label, const QString& text) {
    const QFontMetrics fm(label->font());
    const QRect r = fm.boundingRect(QRect(0, 0, kWrapWidth, 1 << 20), Qt::TextWordWrap, text);
    label->resize(r.width(), std::max(r.height(), fm.height()));
}

}  // namespace

void AskFields(std::string_view caption, const LineList& labels, const LineList& texts, const LineList& masks,
               const std::vector<char>& passwordChars, const LineList& buttonCaptions,
               const std::vector<ButtonHandler>& buttonHandlers, LineList& results) {
    if (ActiveInputDialog) return;
    const Text title = caption.empty() ? ApplicationTitle() : Text(caption);
    const auto n = static_cast<std::size_t>(
        std::max({1, static_cast<std::int32_t>(labels.size()), static_cast<std::int32_t>(texts.size()),
                  static_cast<std::int32_t>(masks.size())}));
    const auto m = static_cast<std::size_t>(
        std::min({static_cast<std::int32_t>(n), static_cast<std::int32_t>(buttonHandlers.size())}));
    int w = kMinFieldWidth;

    auto* dialog = new NoEscapeDialog(OpeningWindow());
    const QPointer<QDialog> alive(dialog);  // its parent could go first
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    dialog->setWindowTitle(cp1251::ToQString(title));
    ActiveInputDialog = dialog;
    InputFields.assign(n, nullptr);

    for (std::size_t k = 0; k < n; ++k) {
        auto* label = new QLabel(dialog);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        const QString prompt = cp1251::ToQString(LineAt(labels, static_cast<long long>(k)));
        label->setText(prompt);
        const int top = k == 0 ? kMargin : InputFields[k - 1]->y() + InputFields[k - 1]->height() + kMargin;
        label->move(kMargin, top);
        SizeWrappedLabel(label, prompt);
        w = std::max(w, label->width());

        auto* field = new MaskEdit(dialog);
        field->setGeometry(kMargin, label->y() + label->height() + kMargin, w, kFieldHeight);
        field->SetPasswordChar(k < passwordChars.size() ? passwordChars[k] : '\0');
        field->SetEditMask(LineAt(masks, static_cast<long long>(k)));
        field->SetText(LineAt(texts, static_cast<long long>(k)));
        InputFields[k] = field;
    }
    for (MaskEdit* field : InputFields) field->resize(w, kFieldHeight);

    for (std::size_t k = 0; k < m; ++k) {
        const MaskEdit* field = InputFields[k];
        QPushButton* b = MakeButton(dialog, LineAt(buttonCaptions, static_cast<long long>(k)),
                                    field->x() + field->width() + kMargin, field->y() - 4);
        QObject::connect(b, &QPushButton::clicked, b, [b, handler = buttonHandlers[k]] { handler(b); });
        w = std::max(w, b->x() + b->width() - kMargin);
    }

    const int clientWidth = w + 2 * kMargin;
    const MaskEdit* last = InputFields.back();
    const int buttonsTop = last->y() + last->height() + kMargin;
    QPushButton* ok = MakeButton(dialog, "OK", clientWidth / 2 - kButtonWidth - 4, buttonsTop);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, ok, [] { OkClick(); });
    QPushButton* cancel = MakeButton(dialog, "Отмена"_w, clientWidth / 2 + 4, buttonsTop);
    QObject::connect(cancel, &QPushButton::clicked, cancel, [] { CancelClick(); });
    dialog->setFixedSize(clientWidth, ok->y() + ok->height() + kMargin);

    // The caret starts in the first field.
    for (std::size_t k = 1; k < n; ++k) QWidget::setTabOrder(InputFields[k - 1], InputFields[k]);
    InputFields[0]->setFocus();

    InputOutcome = 2;
    CentreOnScreen(dialog);
    dialog->exec();

    results.clear();
    if (InputOutcome == 1)
        for (const MaskEdit* field : InputFields) results.push_back(TrimSpaces(field->FieldText()));

    InputFields.clear();
    delete alive.data();
    ActiveInputDialog = nullptr;
}

Text AskText(std::string_view caption, std::string_view prompt, std::string_view initialText, std::string_view mask,
             char passwordChar) {
    LineList results;
    AskFields(caption, {Text(prompt)}, {Text(initialText)}, {Text(mask)}, {passwordChar}, {}, {}, results);
    return LineAt(results, 0);
}

Text AskName() { return AskText("Ввод имени"_w, "В поле ввода введите Ваше имя:"_w, "", ">c<ccccccccccccccccc", '\0'); }

void OkClick() {
    for (const MaskEdit* field : InputFields)
        if (!field->FieldText().empty()) InputOutcome = 1;
    if (InputOutcome == 2) {
        ShowMessageBox("", "Пожалуйста, введите требуемые данные!"_w);
        return;
    }
    if (ActiveInputDialog) ActiveInputDialog->done(QDialog::Accepted);
}

void CancelClick() {
    if (ActiveInputDialog) ActiveInputDialog->done(QDialog::Rejected);
}

void ShowMessageBox(std::string_view caption, std::string_view text) {
    const Text title = caption.empty() ? ApplicationTitle() : Text(caption);
    QMessageBox box(QMessageBox::NoIcon, cp1251::ToQString(title), cp1251::ToQString(text), QMessageBox::Ok,
                    OpeningWindow());
    box.exec();
}
