/*
 * Judges by the running Qt platform plugin's name; unlisted names yield false.
 */
#include "display/windowsystem.h"

#include <QGuiApplication>

bool SetsWindowOpacity() {
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform == QLatin1String("windows");
}
