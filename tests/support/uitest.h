// What the window tests share: the program's texts as Qt shows them, a key
// sent to a widget, a step run once a modal window is up, a folder of its
// own for each test function's settings and history, and their main.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>

#include "qt/cp1251qt.h"
#include "qt/fonts.h"

inline QString Q(std::string_view cp1251Text) { return cp1251::ToQString(cp1251Text); }

inline void Key(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(w, &press);
}

// Runs `then` once a modal window other than `except` is up.
inline void WhenModal(std::function<void(QWidget*)> then, QWidget* except = nullptr) {
    QTimer::singleShot(0, [then, except] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || w == except) {
            WhenModal(then, except);
            return;
        }
        then(w);
    });
}

// A fresh folder for each test function: Renew() in init(), Drop() in cleanup().
class TestFolder {
public:
    void Renew() { dir_ = std::make_unique<QTemporaryDir>(); }
    void Drop() { dir_.reset(); }
    QString QPath() const { return dir_->path(); }
    std::filesystem::path Path() const { return std::filesystem::path(QPath().toStdString()); }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

// A window test's main: an offscreen application with the program's fonts.
template <class Tests>
int RunWindowTests(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    UseDesignFonts();
    Tests tests;
    return QTest::qExec(&tests, argc, argv);
}
