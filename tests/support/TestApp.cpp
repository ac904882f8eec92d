/*
 * Gives each test its own program folder inside a temporary directory, with files/, icons/ and
 * debugroot/ paths under it, and installs that context as app(). Whatever context was installed
 * before is remembered and put back when the TestApp is destroyed.
 */
#include "support/TestApp.h"

#include "lang/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TestApp::TestApp() {
    hadPrevious_ = hasApp();
    if (hadPrevious_) previous_ = &app();
    ctx.g.exeDir = dir.path() + "/";
    ctx.g.filesDir = ctx.g.exeDir + "files/";
    ctx.g.iconsDir = ctx.g.exeDir + "icons/";
    ctx.g.debugRoot = ctx.g.exeDir + "debugroot/";
    ctx.g.uiLanguageId = "1033";
    QDir().mkpath(ctx.g.filesDir);
    ctx.clock = &clock;
    ctx.prompts = &prompts;
    setApp(&ctx);
    // Clearing the INI cache keeps contents read through an earlier test's context from being
    // served to this one.
    IniFile::clearCache();
}

TestApp::~TestApp() {
    setApp(hadPrevious_ ? previous_ : nullptr);
}

QString TestApp::writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = ctx.g.filesDir + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
    return path;
}

void TestApp::copyShipped(const QString& name) {
    QFile::remove(ctx.g.filesDir + name);
    QFile::copy(shippedFilesDir() + name, ctx.g.filesDir + name);
}

QString shippedFilesDir() {
    return QStringLiteral(PRT_SOURCE_DIR "/data/files/");
}
