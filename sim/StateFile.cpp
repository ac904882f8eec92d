/*
 * Reads and writes the --state file line by line: loadState sorts each line by its prefix into
 * parameter keys, NV images, stored files or the parameter block, and saveState writes them back
 * in that same format. Every hex field is checked by converting it back to hex and comparing with
 * the text, so a stray character or an odd number of digits fails the whole load with the file
 * name and line number. Images pass through a packed form, eight dots a byte, built by imageLine
 * and unpacked by parseImage.
 */
#include "StateFile.h"

#include <QFile>
#include <QSaveFile>

namespace {
const QByteArray kImage = QByteArrayLiteral("nv-image=");
const QByteArray kStoredFile = QByteArrayLiteral("stored-file=");

// Takes "F|N,name hex,data hex". The name must not be empty, but the data may be. With null files
// the line is only checked, so a load that does not want files still rejects a malformed line.
bool parseStoredFile(const QByteArray& text, StoredFileMemory* files) {
    const QList<QByteArray> parts = text.split(',');
    if (parts.size() != 3 || (parts[0] != "F" && parts[0] != "N")) return false;
    const QByteArray name = QByteArray::fromHex(parts[1]), data = QByteArray::fromHex(parts[2]);
    if (name.isEmpty() || name.toHex() != parts[1].toLower() || data.toHex() != parts[2].toLower())
        return false;
    // A name seen twice in the same memory keeps its last data.
    if (files) (parts[0] == "F" ? files->flash : files->dram)[name] = data;
    return true;
}
const QByteArray kBlock = QByteArrayLiteral("block=");

QByteArray imageLine(const SimRaster& r) {
    // Each row is padded to whole bytes: a width of 10 gives 2 bytes a row, and the dot at x = 9
    // sets bit 0x80 >> 1 = 0x40 of the row's second byte.
    const int rowBytes = (r.width + 7) / 8;
    QByteArray rows(qsizetype(rowBytes) * r.height, '\0');
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x)
            if (r.dot(x, y))
                rows[qsizetype(y) * rowBytes + x / 8] =
                    char(rows[qsizetype(y) * rowBytes + x / 8] | (0x80 >> (x % 8)));
    return kImage + QByteArray::number(r.width) + ',' + QByteArray::number(r.height) + ',' + rows.toHex() +
           '\n';
}

bool parseImage(const QByteArray& text, SimRaster* r) {
    const QList<QByteArray> parts = text.split(',');
    bool okW = false, okH = false;
    if (parts.size() != 3) return false;
    r->width = parts[0].toInt(&okW);
    r->height = parts[1].toInt(&okH);
    const QByteArray rows = QByteArray::fromHex(parts[2]);
    // Sizes are limited to 1..65535, and the hex must give exactly (W+7)/8 bytes per row for H
    // rows, so the unpacking below never reads past the data.
    if (!okW || !okH || r->width < 1 || r->height < 1 || r->width > 65535 || r->height > 65535 ||
        rows.toHex() != parts[2].toLower() || rows.size() != qsizetype((r->width + 7) / 8) * r->height)
        return false;
    const int rowBytes = (r->width + 7) / 8;
    r->dots.assign(std::size_t(r->width) * r->height, 0);
    for (int y = 0; y < r->height; ++y)
        for (int x = 0; x < r->width; ++x)
            r->dots[std::size_t(y) * r->width + x] =
                (rows[qsizetype(y) * rowBytes + x / 8] >> (7 - x % 8)) & 1;
    return true;
}
} // namespace

bool loadState(const QString& path, std::map<int, QByteArray>* keys, QString* error,
               std::vector<SimRaster>* images, StoredFileMemory* files, QByteArray* block) {
    // The outputs are cleared first, so a missing file leaves them empty. files is not cleared, so
    // stored files already in it stay unless a line names them again.
    keys->clear();
    if (images) images->clear();
    if (block) block->clear();
    QFile f(path);
    if (!f.exists()) return true;
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return false;
    }
    int lineNo = 0;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        ++lineNo;
        // Blank lines and lines starting with '#' are skipped. saveState writes neither, so they
        // are lost on the next save.
        if (line.isEmpty() || line.startsWith('#')) continue;
        if (line.startsWith(kImage)) {
            SimRaster r;
            if (!parseImage(line.mid(kImage.size()), &r)) {
                *error =
                    QStringLiteral("%1 line %2: expected \"nv-image=W,H,hex rows\"").arg(path).arg(lineNo);
                return false;
            }
            if (images) images->push_back(std::move(r));
            continue;
        }
        if (line.startsWith(kStoredFile)) {
            if (!parseStoredFile(line.mid(kStoredFile.size()), files)) {
                *error = QStringLiteral("%1 line %2: expected \"stored-file=F|N,name hex,data hex\"")
                             .arg(path)
                             .arg(lineNo);
                return false;
            }
            continue;
        }
        if (line.startsWith(kBlock)) {
            const QByteArray hex = line.mid(kBlock.size());
            const QByteArray bytes = QByteArray::fromHex(hex);
            // An empty block line fails here, which matches saveState leaving an empty block out.
            if (bytes.isEmpty() || bytes.toHex() != hex.toLower()) {
                *error = QStringLiteral("%1 line %2: expected \"block=hex bytes\"").arg(path).arg(lineNo);
                return false;
            }
            // Only the last block line is kept.
            if (block) *block = bytes;
            continue;
        }
        // Any other line must be "key=hex". A key outside 0..65535, a missing '=' or a leading '='
        // is rejected. An empty value is accepted, and a later line for the same key replaces the
        // earlier one.
        const qsizetype eq = line.indexOf('=');
        bool ok = eq > 0;
        const int key = ok ? line.left(eq).toInt(&ok) : 0;
        const QByteArray hex = line.mid(eq + 1).trimmed();
        const QByteArray value = QByteArray::fromHex(hex);
        if (!ok || key < 0 || key > 0xFFFF || value.toHex() != hex.toLower()) {
            *error = QStringLiteral("%1 line %2: expected \"key=hex bytes\"").arg(path).arg(lineNo);
            return false;
        }
        (*keys)[key] = value;
    }
    return true;
}

bool saveState(const QString& path, const std::map<int, QByteArray>& keys, QString* error,
               const std::vector<SimRaster>& images, const StoredFileMemory* files, const QByteArray& block) {
    // QSaveFile writes into a temporary file and replaces path only on commit, so a failure before
    // commit leaves the old state file as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    // Keys come out in ascending order because the map is sorted. Stored files follow, flash first
    // and then plain memory, each sorted by name.
    for (const auto& [key, value] : keys)
        f.write(QByteArray::number(key) + '=' + value.toHex() + '\n');
    for (const SimRaster& r : images)
        f.write(imageLine(r));
    if (files)
        for (const auto& [kind, memory] : {std::pair{"F", &files->flash}, std::pair{"N", &files->dram}})
            for (const auto& [name, data] : *memory)
                f.write(kStoredFile + kind + ',' + name.toHex() + ',' + data.toHex() + '\n');
    if (!block.isEmpty()) f.write(kBlock + block.toHex() + '\n');
    if (!f.commit()) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    return true;
}

bool checkStateWritable(const QString& path, QString* error) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    // Opening already created the temporary file. cancelWriting makes the QSaveFile discard it
    // instead of renaming it, so path is never touched.
    f.cancelWriting();
    return true;
}
