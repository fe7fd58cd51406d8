#include "qt/fonts.h"

#include <QGuiApplication>
#include <QStringList>

int PointsToPixels(int points) {
    // For 8 points, (768 + 36) / 72 gives 11 in integer division; the exact height is 10.67.
    return (points * 96 + 36) / 72;  // rounded, as the designs' font heights are
}

QFont DesignFont(int pixelHeight, bool bold) {
    QFont font(QString::fromLatin1(kDesignFace));
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

void InstallFontSubstitutes() {
    QStringList standIns;
    standIns << QStringLiteral("Liberation Sans") << QStringLiteral("Arimo") << QStringLiteral("DejaVu Sans");
    QFont::insertSubstitutions(QString::fromLatin1(kDesignFace), standIns);
}

void UseDesignFonts() {
    InstallFontSubstitutes();
    QGuiApplication::setFont(DesignFont(PointsToPixels(8)));
}
