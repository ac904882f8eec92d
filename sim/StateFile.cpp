#include "StateFile.h"

#include <QFile>
#include <QSaveFile>

bool loadState(const QString& path, std::map<int, QByteArray>* keys, QString* error) {
    keys->clear();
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
        if (line.isEmpty() || line.startsWith('#')) continue;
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

bool saveState(const QString& path, const std::map<int, QByteArray>& keys, QString* error) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("cannot write %1: %2").arg(path, f.errorString());
        return false;
    }
    for (const auto& [key, value] : keys)
        f.write(QByteArray::number(key) + '=' + value.toHex() + '\n');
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
    f.cancelWriting();
    return true;
}
