// Every language key that the code names must have a Chinese and an English text in the shipped file.
#include "lang/IniFile.h"
#include "support/TestApp.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

QSet<QString> keysNamedInSources() {
    // String literals shaped like language keys; prefixes and other fragments that build keys end in '_'
    // or are listed as known non-keys.
    static const QRegularExpression literal(QStringLiteral(
        R"re("((?:_MSG_Title_|_Err_|_Msg_|Lang_|Form)[A-Za-z0-9_]*[A-Za-z0-9]|_[A-Z][A-Za-z0-9_]*[A-Za-z0-9])")re"));
    static const QSet<QString> notKeys = {"Form", "_Version" /* section "Global" */};
    QSet<QString> keys;
    QDirIterator it(QStringLiteral(PRT_SOURCE_DIR "/src"), {"*.cpp", "*.h"}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains("/companion/")) continue; // a separate module with no language texts
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto m = literal.globalMatch(text); m.hasNext();) {
            const QString key = m.next().captured(1);
            if (!notKeys.contains(key)) keys.insert(key);
        }
    }
    return keys;
}

TEST(ShippedLanguageFile, HasEveryKeyTheCodeUsesInChineseAndEnglish) {
    const QString file = shippedFilesDir() + "UtilityForMobileLanguage.ini";
    QStringList missing;
    for (const QString& key : keysNamedInSources()) {
        for (const char* section : {"2052", "1033"}) {
            if (IniFile::read(file, section, key).isEmpty()) missing << QString("%1 [%2]").arg(key, section);
        }
    }
    missing.sort();
    EXPECT_TRUE(missing.isEmpty()) << missing.join('\n').toStdString();
}

TEST(ShippedLanguageFile, DeclaresItsLanguagesAndVersion) {
    const QString file = shippedFilesDir() + "UtilityForMobileLanguage.ini";
    const QString list = IniFile::read(file, "LanguageCollect", "List");
    EXPECT_TRUE(list.contains("2052"));
    EXPECT_TRUE(list.contains("1033"));
    EXPECT_FALSE(IniFile::read(file, "LanguageCollect", "DefaultLanguageID").isEmpty());
    EXPECT_FALSE(IniFile::read(file, "Global", "_Version").isEmpty());
}

} // namespace
