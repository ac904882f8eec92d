// The INI reader on arbitrary file contents: every encoding guess, section and key syntax. Reads the
// sections named in the file and a few fixed ones, and checks that keys(), entries() and read() agree.
#include "FuzzSupport.h"
#include "lang/IniFile.h"

#include <QRegularExpression>

namespace {
// Section names as they appear in the text (what a caller would ask for), plus names every file of the
// program uses.
QStringList sectionNames(const QByteArray& bytes) {
    QStringList names{"Option", "1033", "2052", ""};
    const QString text = QString::fromUtf8(bytes);
    static const QRegularExpression header(QStringLiteral("\\[([^\\]\\r\\n]*)"));
    auto it = header.globalMatch(text);
    for (int i = 0; i < 8 && it.hasNext(); ++i)
        names << it.next().captured(1);
    return names;
}

QString asciiSwapCase(QString s) {
    for (QChar& c : s) {
        const char16_t u = c.unicode();
        if (u >= 'a' && u <= 'z')
            c = QChar(u - 32);
        else if (u >= 'A' && u <= 'Z')
            c = QChar(u + 32);
    }
    return s;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzApp fuzzApp;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString path = fuzzApp.writeFile("fuzz.ini", bytes);
    IniFile::clearCache(); // a rewrite within the same clock tick and size would read the cached parse

    for (const QString& section : sectionNames(bytes)) {
        const QStringList keys = IniFile::keys(path, section);
        const auto entries = IniFile::entries(path, section);
        FUZZ_CHECK(entries.size() == keys.size());
        for (qsizetype i = 0; i < keys.size(); ++i) {
            FUZZ_CHECK(entries[i].first == keys[i]);
            // A listed key reads back its value, also with its ASCII letters in the other case.
            FUZZ_CHECK(IniFile::read(path, section, keys[i]) == entries[i].second);
            FUZZ_CHECK(IniFile::read(path, asciiSwapCase(section), asciiSwapCase(keys[i])) ==
                       entries[i].second);
        }
        IniFile::read(path, section, "AnsiCodePage");
    }
    return 0;
}
