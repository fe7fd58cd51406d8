// The masked edit field with a mask taken from the input, fed text by every
// way in and edited at every position: it never shows more or fewer places
// than its mask has, and reports no more characters than it shows.
#include <fuzzer/FuzzedDataProvider.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <cstdint>
#include <cstdlib>

#include "qt/cp1251qt.h"
#include "widgets/maskedit.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void Key(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(w, &press);
}

QString Chars(FuzzedDataProvider& in) { return cp1251::ToQString(in.ConsumeRandomLengthString(40)); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: at exit Qt's own statics may already be gone.
    static QApplication* app = new QApplication(*argc, *argv);
    (void)app;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    MaskEdit edit;
    edit.SetEditMask(in.ConsumeRandomLengthString(24));
    if (in.ConsumeBool()) edit.SetPasswordChar(in.ConsumeIntegral<char>());
    const bool masked = edit.InputPositions() > 0;
    const qsizetype places = edit.text().size();

    while (in.remaining_bytes() > 0) {
        const int at = in.ConsumeIntegralInRange(-2, static_cast<int>(edit.text().size()) + 2);
        switch (in.ConsumeIntegralInRange(0, 10)) {
            case 0:
                edit.setCursorPosition(at);
                Key(&edit, Qt::Key_Backspace);
                break;
            case 1:
                edit.setCursorPosition(at);
                Key(&edit, Qt::Key_Delete);
                break;
            case 2:
                edit.setCursorPosition(at);
                static_cast<QLineEdit&>(edit).insert(Chars(in));
                break;
            case 3:
                QGuiApplication::clipboard()->setText(Chars(in));
                Key(&edit, Qt::Key_V, Qt::ControlModifier);
                break;
            case 4: {
                const QString t = Chars(in);
                for (QChar c : t) Key(&edit, 0, Qt::NoModifier, QString(c));
                break;
            }
            case 5: edit.SetText(in.ConsumeRandomLengthString(40)); break;
            case 6: static_cast<QLineEdit&>(edit).setText(Chars(in)); break;
            case 7: edit.setSelection(at, in.ConsumeIntegralInRange(-4, 30)); break;
            case 8: Key(&edit, Qt::Key_X, Qt::ControlModifier); break;
            case 9: {
                QInputMethodEvent commit;
                commit.setCommitString(Chars(in));
                QApplication::sendEvent(&edit, &commit);
                break;
            }
            default: Key(&edit, in.ConsumeBool() ? Qt::Key_End : Qt::Key_Home); break;
        }
        if (masked) {
            Check(edit.text().size() == places);
            Check(static_cast<qsizetype>(edit.FieldText().size()) <= places);
        }
    }
    // Backspace and Delete at every place, and past both ends.
    for (int at = -1; masked && at <= places + 1; ++at) {
        edit.setCursorPosition(at);
        Key(&edit, Qt::Key_Delete);
        edit.setCursorPosition(at);
        Key(&edit, Qt::Key_Backspace);
        Check(edit.text().size() == places);
    }
    return 0;
}
