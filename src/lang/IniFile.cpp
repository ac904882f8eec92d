/*
 * Parses INI text into per-section hash tables and serves reads from one path-keyed cache shared
 * by every thread. load stats the file and returns the cached Parsed while size, modification time
 * and code page still match; otherwise it reads, decodes (decodeFile) and parses the bytes and
 * replaces the entry. read, keys and entries then look up the section and key by trimmed,
 * lower-cased name. entriesIn runs the same decode and parse on bytes the caller already holds and
 * never touches the cache. Results are handed out as shared_ptr<const Parsed>, so a caller holding
 * one keeps it alive after clearCache or a reload replaces the entry.
 */
#include "lang/IniFile.h"

#include "lang/AnsiCodec.h"

#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <filesystem>
#include <memory>
#include <mutex>

namespace {

// values is keyed by lower-case name so look-ups ignore case, while order keeps each key as
// spelled in the file, which is what keys() and entries() return.
struct Section {
    QHash<QString, QString> values; // lower-case key -> value (first occurrence)
    QStringList order;              // keys as written, first occurrence
};

// size and mtimeNs are compared with a fresh stat in load to decide whether this parse is still
// current; codePage takes part in that check only when it is non-zero.
struct Parsed {
    qint64 size = -1;
    qint64 mtimeNs = 0;
    int codePage = 0; // the ANSI code page the file was decoded with; 0 for a Unicode file
    QHash<QString, std::shared_ptr<Section>> sections; // lower-case name -> first section of that name
};

// Guards only the look-up and the insert into g_cache; parsing runs outside the lock, so two
// threads may parse the same file at once and the later insert is the one kept.
std::mutex g_mutex;
QHash<QString, std::shared_ptr<const Parsed>> g_cache;

// The file's text; *codePage receives the ANSI code page used, 0 when the file is Unicode.
QString decodeFile(const QByteArray& raw, int* codePage) {
    *codePage = 0;
    // The three BOM bytes are dropped before decoding so they never become part of the first
    // section or key name.
    if (raw.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(raw.mid(3));
    if (raw.startsWith("\xFF\xFE")) {
        auto dec = QStringDecoder(QStringDecoder::Utf16LE);
        return dec(raw.mid(2));
    }
    // Stateless makes an incomplete sequence at the end of the buffer count as an error instead of
    // being held back for more input, so hasError covers the whole file.
    auto utf8 = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8(raw);
    // A pure ASCII file is valid UTF-8, so it keeps codePage 0 and its cache entry survives a
    // change of ANSI code page.
    if (!utf8.hasError()) return text;
    *codePage = AnsiCodec::codePage();
    return AnsiCodec::displayText(AnsiCodec::decode(raw, *codePage));
}

// Example: `  "a b"  ` gives `a b`; `"a b'` and a lone `"` are kept as they are, since both ends
// must carry the same quote and the value must be at least two characters long.
QString unquote(QString v) {
    v = v.trimmed();
    if (v.size() >= 2 && ((v.front() == '"' && v.back() == '"') || (v.front() == '\'' && v.back() == '\'')))
        v = v.mid(1, v.size() - 2);
    return v;
}

// Line ends are '\n' or '\r'; a "\r\n" pair therefore yields an empty line between them, which the
// isEmpty test skips.
std::shared_ptr<Parsed> parse(const QString& text) {
    auto p = std::make_shared<Parsed>();
    std::shared_ptr<Section> current;
    bool currentIsDuplicate = false;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && text[end] != '\n' && text[end] != '\r')
            ++end;
        const QStringView line = QStringView(text).mid(pos, end - pos).trimmed();
        pos = end + 1;
        if (line.isEmpty() || line.front() == ';') continue;
        if (line.front() == '[') {
            // Without a closing ']' the rest of the line becomes the section name.
            const qsizetype close = line.indexOf(']');
            const QString name =
                (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed().toString().toLower();
            auto it = p->sections.find(name);
            // A repeated section name is flagged so that every key under the later header is
            // ignored and the first section alone holds values.
            currentIsDuplicate = it != p->sections.end();
            if (!currentIsDuplicate) it = p->sections.insert(name, std::make_shared<Section>());
            current = it.value();
            continue;
        }
        // Keys before the first section header have no section and are dropped.
        if (!current || currentIsDuplicate) continue;
        const qsizetype eq = line.indexOf('=');
        // eq <= 0 skips lines without '=' and lines whose key would be empty ("=x").
        if (eq <= 0) continue;
        const QString key = line.left(eq).trimmed().toString();
        const QString lower = key.toLower();
        // A later occurrence of a key in the same section, in any case, is ignored, so the first
        // value wins.
        if (current->values.contains(lower)) continue;
        current->values.insert(lower, unquote(line.mid(eq + 1).toString()));
        current->order << key;
    }
    return p;
}

std::shared_ptr<const Parsed> load(const QString& path) {
    std::error_code ec;
    const std::filesystem::path fsPath = path.toStdU16String();
    if (!std::filesystem::is_regular_file(fsPath, ec)) return nullptr;
    const qint64 size = static_cast<qint64>(std::filesystem::file_size(fsPath, ec));
    const qint64 mtime = std::filesystem::last_write_time(fsPath, ec).time_since_epoch().count();
    {
        std::lock_guard lock(g_mutex);
        auto it = g_cache.find(path);
        // An entry decoded with another ANSI code page than the one in force is stale too.
        if (it != g_cache.end() && it.value()->size == size && it.value()->mtimeNs == mtime &&
            (it.value()->codePage == 0 || it.value()->codePage == AnsiCodec::codePage()))
            return it.value();
    }
    QFile f(path);
    // A file that cannot be opened returns null and leaves any older cache entry in place.
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    int codePage = 0;
    auto parsed = parse(decodeFile(f.readAll(), &codePage));
    parsed->codePage = codePage;
    parsed->size = size;
    parsed->mtimeNs = mtime;
    std::lock_guard lock(g_mutex);
    // insert replaces a stale entry for the same path.
    g_cache.insert(path, parsed);
    return parsed;
}

} // namespace

namespace IniFile {

QString read(const QString& path, const QString& section, const QString& key) {
    const auto p = load(path);
    // A missing or unreadable file, section or key all read as an empty string.
    if (!p) return {};
    const auto s = p->sections.value(section.trimmed().toLower());
    if (!s) return {};
    return s->values.value(key.trimmed().toLower());
}

QStringList keys(const QString& path, const QString& section) {
    const auto p = load(path);
    if (!p) return {};
    const auto s = p->sections.value(section.trimmed().toLower());
    return s ? s->order : QStringList{};
}

namespace {
// A section's entries in file order; none when the file or the section is missing.
QList<QPair<QString, QString>> entriesOf(const Parsed* p, const QString& section) {
    QList<QPair<QString, QString>> out;
    // p is null when load failed, which yields an empty list like a missing section.
    const auto s = p ? p->sections.value(section.trimmed().toLower()) : nullptr;
    if (!s) return out;
    out.reserve(s->order.size());
    for (const QString& key : s->order)
        out.append({key, s->values.value(key.toLower())});
    return out;
}
} // namespace

QList<QPair<QString, QString>> entries(const QString& path, const QString& section) {
    return entriesOf(load(path).get(), section);
}

QList<QPair<QString, QString>> entriesIn(const QByteArray& raw, const QString& section) {
    int codePage = 0;
    // The code page found while decoding is not needed here, since nothing is cached.
    return entriesOf(parse(decodeFile(raw, &codePage)).get(), section);
}

void clearCache() {
    std::lock_guard lock(g_mutex);
    g_cache.clear();
}

} // namespace IniFile
