// The masked edit field against text that arrives by every other way than
// typing: both clipboards, drops, QLineEdit's own calls and input methods.
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QtTest>
#include <functional>

#include "platform/maskedit.h"
#include "uitest.h"

namespace {

const char* const kNameMask = ">c<ccccccccccccccccc";

// False when the platform has no such way in.
using WayIn = std::function<bool(MaskEdit&, const QString&)>;

}  // namespace

Q_DECLARE_METATYPE(WayIn)

class MaskEditTest : public QObject {
    Q_OBJECT

private slots:
    // 2,000 characters offered to an 18-place name field by each way in: the
    // field takes 18 of them through the mask, shows 18 places, reports
    // what it shows, and End then Backspace stays inside the places.
    void longTextGoesThroughTheMask_data() {
        QTest::addColumn<WayIn>("enter");
        QTest::newRow("Ctrl+V") << WayIn([](MaskEdit& e, const QString& t) {
            QGuiApplication::clipboard()->setText(t);
            Key(&e, Qt::Key_V, Qt::ControlModifier);
            return true;
        });
        QTest::newRow("Shift+Insert") << WayIn([](MaskEdit& e, const QString& t) {
            QGuiApplication::clipboard()->setText(t);
            Key(&e, Qt::Key_Insert, Qt::ShiftModifier);
            return true;
        });
        QTest::newRow("middle click") << WayIn([](MaskEdit& e, const QString& t) {
            if (!QGuiApplication::clipboard()->supportsSelection()) return false;
            QGuiApplication::clipboard()->setText(t, QClipboard::Selection);
            QTest::mouseClick(&e, Qt::MiddleButton, Qt::NoModifier, QPoint(5, e.height() / 2));
            return true;
        });
        QTest::newRow("drop") << WayIn([](MaskEdit& e, const QString& t) {
            QMimeData data;
            data.setText(t);
            const QPoint at(5, e.height() / 2);
            // The application hands a drop only to the widget that took the drag's entry.
            QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&e, &enter);
            QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(&e, &drop);
            return true;
        });
        QTest::newRow("QLineEdit::insert") << WayIn([](MaskEdit& e, const QString& t) {
            e.setCursorPosition(0);
            static_cast<QLineEdit&>(e).insert(t);
            return true;
        });
        QTest::newRow("QLineEdit::setText") << WayIn([](MaskEdit& e, const QString& t) {
            static_cast<QLineEdit&>(e).setText(t);
            return true;
        });
        QTest::newRow("input method") << WayIn([](MaskEdit& e, const QString& t) {
            QInputMethodEvent commit;
            commit.setCommitString(t);
            QApplication::sendEvent(&e, &commit);
            return true;
        });
    }

    void longTextGoesThroughTheMask() {
        QFETCH(WayIn, enter);
        MaskEdit edit;
        edit.SetEditMask(kNameMask);
        edit.show();
        edit.setFocus();
        QString text;
        for (int i = 0; i < 2000; ++i) text += QChar(u'a' + i % 26);
        if (!enter(edit, text)) QSKIP("this platform lacks this way in; the X11 run covers it");

        const QString shown = edit.text();
        const Text reported = edit.FieldText();
        Key(&edit, Qt::Key_End);
        Key(&edit, Qt::Key_Backspace);
        const Text afterBackspace = edit.FieldText();
        Key(&edit, Qt::Key_Delete);

        const QString expected = QStringLiteral("Abcdefghijklmnopqr");
        QCOMPARE(shown, expected);
        QCOMPARE(cp1251::ToQString(reported), expected);
        QCOMPARE(cp1251::ToQString(afterBackspace), expected.left(17));
        QCOMPARE(edit.text().size(), 18);
    }

    // Text over the places of a selection replaces it; the places past it keep theirs.
    void insertOverASelectionStaysInPlace() {
        MaskEdit edit;
        edit.SetEditMask("00-00");
        edit.SetText("1234");
        edit.setSelection(0, 2);
        static_cast<QLineEdit&>(edit).insert(QStringLiteral("9x8"));
        QCOMPARE(edit.FieldText(), Text("98-34"));
        QCOMPARE(edit.text(), QStringLiteral("98-34"));
    }

    void cutGoesThroughTheMask() {
        MaskEdit edit;
        edit.SetEditMask(kNameMask);
        edit.show();
        edit.SetText("anna maria");
        edit.setSelection(5, 5);
        Key(&edit, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("maria"));
        QCOMPARE(edit.FieldText(), Text("Anna"));
        QCOMPARE(edit.text().size(), 18);

        edit.SetPasswordChar('*');
        edit.SetText("secret");
        // The field shows the password character itself, not the platform's dots.
        QCOMPARE(edit.echoMode(), QLineEdit::Normal);
        QCOMPARE(edit.text().left(7), QStringLiteral("******_"));
        edit.selectAll();
        Key(&edit, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("maria"));  // nothing given away
        QCOMPARE(edit.FieldText(), Text());
    }
};

QTEST_MAIN(MaskEditTest)
#include "test_maskedit.moc"
