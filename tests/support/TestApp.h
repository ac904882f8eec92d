#pragma once
#include "base/AppContext.h"
#include "base/Clock.h"
#include "diag/Prompts.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <memory>

// An application context for one test: a temporary program folder with files/, the virtual clock and
// scripted prompts, installed as app() for the test's lifetime. Files are written with writeFile().
class TestApp {
public:
    TestApp();
    ~TestApp();
    TestApp(const TestApp&) = delete;
    TestApp& operator=(const TestApp&) = delete;

    // Writes bytes to FilesDir + name (creating folders) and returns the full path.
    QString writeFile(const QString& name, const QByteArray& bytes);
    // Copies the shipped data/files/NAME into FilesDir.
    void copyShipped(const QString& name);

    AppContext ctx;
    VirtualClock clock;
    ScriptedPrompts prompts;
    QTemporaryDir dir;

private:
    AppContext* previous_ = nullptr;
    bool hadPrevious_ = false;
};

// The shipped data/files folder of the source tree.
QString shippedFilesDir();
