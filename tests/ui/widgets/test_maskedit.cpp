// The masked edit field against text that arrives by every other way than
// typing: both clipboards, the edit menu, drops, QLineEdit's own calls and
// input methods.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLibraryInfo>
#include <QMenu>
#include <QMimeData>
#include <QtTest>
#include <functional>

#include "forms/startup.h"
#include "qt/cp1251qt.h"
#include "support/uitest.h"
#include "widgets/maskedit.h"

namespace {

const char* const kNameMask = ">c<ccccccccccccccccc";

// False when the platform has no such way in.
using WayIn = std::function<bool(MaskEdit&, const QString&)>;
// The same, for text that arrives at a point of the field.
using WayInAt = std::function<bool(MaskEdit&, QPoint, const QString&)>;

// The point of the field where the caret stands before place `at`.
QPoint PointAt(MaskEdit& e, int at) {
    e.setCursorPosition(at);
    return e.inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
}

void TypeOneByOne(MaskEdit& e, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&e, &press);
    }
}

// Opens the field's edit menu with a right click at the point.
QMenu* OpenMenu(QLineEdit& e, QPoint at) {
    QContextMenuEvent click(QContextMenuEvent::Mouse, at, e.mapToGlobal(at));
    QApplication::sendEvent(&e, &click);
    return e.findChild<QMenu*>(QStringLiteral("qt_edit_menu"));
}

// The menu's action for Qt's text (in whatever language Qt speaks), or null.
QAction* MenuAction(QMenu* menu, const char* qtText) {
    for (QAction* a : menu ? menu->actions() : QList<QAction*>())
        if (a->text().section(u'\t', 0, 0) == QCoreApplication::translate("QLineEdit", qtText)) return a;
    return nullptr;
}

// Pastes the text with the menu's Paste; without a menu nothing comes in.
void PasteFromMenu(MaskEdit& e, QPoint rightClick, const QString& text) {
    QGuiApplication::clipboard()->setText(text);
    QMenu* menu = OpenMenu(e, rightClick);
    if (QAction* paste = MenuAction(menu, "&Paste")) paste->trigger();
    if (menu) menu->close();
}

bool Drop(MaskEdit& e, QPoint at, const QString& text) {
    QMimeData data;
    data.setText(text);
    // The application hands a drop only to the widget that took the drag's entry.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&e, &enter);
    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&e, &drop);
    return true;
}

bool MiddleClick(MaskEdit& e, QPoint at, const QString& text) {
    if (!QGuiApplication::clipboard()->supportsSelection()) return false;
    QGuiApplication::clipboard()->setText(text, QClipboard::Selection);
    QTest::mouseClick(&e, Qt::MiddleButton, Qt::NoModifier, at);
    return true;
}

}  // namespace

Q_DECLARE_METATYPE(WayIn)
Q_DECLARE_METATYPE(WayInAt)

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
        QTest::newRow("middle click") << WayIn(
            [](MaskEdit& e, const QString& t) { return MiddleClick(e, QPoint(5, e.height() / 2), t); });
        QTest::newRow("drop") << WayIn(
            [](MaskEdit& e, const QString& t) { return Drop(e, QPoint(5, e.height() / 2), t); });
        QTest::newRow("edit menu") << WayIn([](MaskEdit& e, const QString& t) {
            PasteFromMenu(e, QPoint(5, e.height() / 2), t);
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

    // Text that arrives at once at a point of the name field ends as typing
    // it there one by one does: a capital first, no blanks before it, the
    // places it fills overwritten, what the mask refuses left out.
    void textEntersAsTyped_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("incoming");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<WayInAt>("enter");
        struct Case {
            const char* name;
            QString start;
            int at;
            QString incoming, expected;
        };
        const Case cases[] = {
            {"empty, on the blanks", {}, 3, QString::fromUtf8("петров-водкин"), QString::fromUtf8("Петров-водкин")},
            {"empty, at the start", {}, 0, QString::fromUtf8("петров-водкин"), QString::fromUtf8("Петров-водкин")},
            {"after a name, on the blanks", QString::fromUtf8("анна"), 12, QString::fromUtf8("-МАРИЯ"),
             QString::fromUtf8("Анна-мария")},
            {"inside a name", QString::fromUtf8("анна"), 1, QString::fromUtf8("ЛЛ"), QString::fromUtf8("Алла")},
            {"more than the places", QString::fromUtf8("ян"), 9, QString(30, u'z'),
             QStringLiteral("Ян") + QString(16, u'z')},
            {"what the field refuses", {}, 5, QString::fromUtf8("ü游jOHN"), QStringLiteral("John")},
        };
        const auto clickThen = [](std::function<void(MaskEdit&, const QString&)> then) {
            return WayInAt([then](MaskEdit& e, QPoint at, const QString& t) {
                QTest::mouseClick(&e, Qt::LeftButton, Qt::NoModifier, at);
                then(e, t);
                return true;
            });
        };
        const auto pasteBy = [](int key, Qt::KeyboardModifier modifier) {
            return [key, modifier](MaskEdit& e, const QString& t) {
                QGuiApplication::clipboard()->setText(t);
                Key(&e, key, modifier);
            };
        };
        const std::pair<const char*, WayInAt> ways[] = {
            {"typed", clickThen(TypeOneByOne)},
            {"Ctrl+V", clickThen(pasteBy(Qt::Key_V, Qt::ControlModifier))},
            {"Shift+Insert", clickThen(pasteBy(Qt::Key_Insert, Qt::ShiftModifier))},
            {"edit menu", clickThen([](MaskEdit& e, const QString& t) {
                 PasteFromMenu(e, QPoint(e.width() - 5, e.height() / 2), t);
             })},
            {"middle click", MiddleClick},
            {"drop", Drop},
        };
        for (const Case& c : cases)
            for (const auto& [way, enter] : ways)
                QTest::addRow("%s, %s", c.name, way) << c.start << c.at << c.incoming << c.expected << enter;
    }

    void textEntersAsTyped() {
        QFETCH(QString, start);
        QFETCH(int, at);
        QFETCH(QString, incoming);
        QFETCH(QString, expected);
        QFETCH(WayInAt, enter);
        MaskEdit typed, edit;
        for (MaskEdit* e : {&typed, &edit}) {
            e->SetEditMask(kNameMask);
            e->SetText(cp1251::FromQString(start));
            e->show();
        }
        const QPoint point = PointAt(edit, at);
        QCOMPARE(edit.cursorPositionAt(point), at);
        if (!enter(edit, point, incoming)) QSKIP("this platform lacks this way in; the X11 run covers it");
        QTest::mouseClick(&typed, Qt::LeftButton, Qt::NoModifier, PointAt(typed, at));
        // The caret stands where the text will go, never on the blanks past it.
        QCOMPARE(typed.cursorPosition(), std::min(at, static_cast<int>(start.size())));
        TypeOneByOne(typed, incoming);

        QCOMPARE(cp1251::ToQString(edit.FieldText()), cp1251::ToQString(typed.FieldText()));
        QCOMPARE(edit.text(), typed.text());
        QCOMPARE(cp1251::ToQString(edit.FieldText()), expected);
        QCOMPARE(edit.text().size(), 18);
    }

    // The masked field has the edit menu of the settings dialog's plain
    // fields, in Qt's Russian texts; it has no history, so no undo.
    void editMenuIsQtsOwnInRussian() {
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm")))
            QSKIP("Qt's Russian texts are not installed");
        LoadStandardTexts();
        const auto texts = [](QMenu* menu) {
            QStringList out;
            for (const QAction* a : menu->actions()) out << a->text().section(u'\t', 0, 0);
            return out;
        };
        MaskEdit masked;
        masked.SetEditMask(kNameMask);
        QLineEdit plain;
        QMenu* maskedMenu = OpenMenu(masked, QPoint(5, 5));
        QMenu* plainMenu = OpenMenu(plain, QPoint(5, 5));
        QVERIFY(maskedMenu);
        QVERIFY(plainMenu);
        const QStringList expected{QString::fromUtf8("&Вырезать"),
                                   QString::fromUtf8("&Копировать"),
                                   QString::fromUtf8("В&ставить"),
                                   QString::fromUtf8("Удалить"),
                                   QString(),
                                   QString::fromUtf8("Выделить всё")};
        QCOMPARE(texts(maskedMenu), expected);
        QCOMPARE(texts(plainMenu).mid(0, 3),
                 (QStringList{QString::fromUtf8("&Отменить действие"), QString::fromUtf8("&Повторить действие"), {}}));
        QCOMPARE(texts(plainMenu).mid(3), expected);
        maskedMenu->close();
        plainMenu->close();
    }

    // Each action of the menu acts on the places as the keys do: what it
    // takes is what the field reports, what it brings is typed.
    void editMenuGoesThroughTheMask_data() {
        QTest::addColumn<QByteArray>("action");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("from");  // the selection, or the caret when `length` is 0
        QTest::addColumn<int>("length");
        QTest::addColumn<char>("password");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("reported");
        // The clipboard afterwards: what Paste found there, what Cut or Copy
        // put there, or "<kept>" where nothing was put there.
        QTest::addColumn<QString>("clipboard");
        const QString anna = QString::fromUtf8("анна мария");
        QTest::newRow("paste over a selection") << QByteArray("&Paste") << anna << 1 << 3 << '\0' << true
                                                << QString::fromUtf8("Алла мария") << QString::fromUtf8("ЛЛА");
        QTest::newRow("paste with the caret on the blanks")
            << QByteArray("&Paste") << QString() << 7 << 0 << '\0' << true << QString::fromUtf8("Петров-водкин")
            << QString::fromUtf8("петров-водкин");
        QTest::newRow("copy takes no blanks") << QByteArray("&Copy") << anna << 5 << 13 << '\0' << true
                                              << QString::fromUtf8("Анна мария") << QString::fromUtf8("мария");
        QTest::newRow("cut") << QByteArray("Cu&t") << anna << 4 << 14 << '\0' << true << QString::fromUtf8("Анна")
                             << QString::fromUtf8(" мария");
        QTest::newRow("delete leaves places") << QByteArray("Delete") << anna << 1 << 3 << '\0' << true
                                              << QString::fromUtf8("А    мария") << QStringLiteral("<kept>");
        QTest::newRow("no copy under a password") << QByteArray("&Copy") << anna << 0 << 18 << '*' << false
                                                  << QString::fromUtf8("Анна мария") << QStringLiteral("<kept>");
        QTest::newRow("no cut under a password") << QByteArray("Cu&t") << anna << 0 << 18 << '*' << false
                                                 << QString::fromUtf8("Анна мария") << QStringLiteral("<kept>");
    }

    void editMenuGoesThroughTheMask() {
        QFETCH(QByteArray, action);
        QFETCH(QString, start);
        QFETCH(int, from);
        QFETCH(int, length);
        QFETCH(char, password);
        QFETCH(bool, enabled);
        QFETCH(QString, reported);
        QFETCH(QString, clipboard);
        MaskEdit edit;
        edit.SetEditMask(kNameMask);
        edit.SetPasswordChar(password);
        edit.SetText(cp1251::FromQString(start));
        edit.show();
        if (length > 0)
            edit.setSelection(from, length);
        else
            edit.setCursorPosition(from);
        const bool pasting = action == "&Paste";
        QGuiApplication::clipboard()->setText(pasting ? clipboard : QStringLiteral("<kept>"));

        QMenu* menu = OpenMenu(edit, QPoint(5, 5));
        QVERIFY(menu);
        QAction* a = MenuAction(menu, action.constData());
        QVERIFY(a);
        QCOMPARE(a->isEnabled(), enabled);
        a->trigger();
        menu->close();
        QCOMPARE(cp1251::ToQString(edit.FieldText()), reported);
        QCOMPARE(edit.text().size(), 18);
        QCOMPARE(QGuiApplication::clipboard()->text(), clipboard);
    }
};

QTEST_MAIN(MaskEditTest)
#include "test_maskedit.moc"
