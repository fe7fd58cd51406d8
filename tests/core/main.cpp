#include <gtest/gtest.h>

#include <QGuiApplication>

#include "qt/fonts.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    InstallFontSubstitutes();
    return RUN_ALL_TESTS();
}
