#pragma once
#include <QDir>
#include <QString>
#include <QWidget>

// Saves a picture of a window to $PRT_SCREENSHOT_DIR/<name>.png when that variable is set (for looking at
// the dialogs); does nothing otherwise. Usage: saveScreenshot(dialog, "px40-en").
inline void saveScreenshot(QWidget* window, const QString& name) {
    const QString dir = qEnvironmentVariable("PRT_SCREENSHOT_DIR");
    if (dir.isEmpty() || !window) return;
    QDir().mkpath(dir);
    window->grab().save(dir + "/" + name + ".png");
}
