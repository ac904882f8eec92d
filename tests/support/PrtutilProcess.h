#pragma once
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// For tests that run prtutil (PRTUTIL_PATH) as a separate process.

// The shipped configuration (files/ beside prtutil) copied into a folder of its own, so what a test
// changes stays in the test.
class ShippedFilesDir {
public:
    ShippedFilesDir() {
        const QDir shipped(QFileInfo(QStringLiteral(PRTUTIL_PATH)).absolutePath() + "/files");
        for (const QString& name : shipped.entryList(QDir::Files))
            QFile::copy(shipped.filePath(name), path() + "/" + name);
    }
    QString path() const { return dir_.path(); }
    // Replaces the file NAME of the folder; false when it cannot be written.
    bool write(const QString& name, const QByteArray& bytes) const {
        QFile f(path() + "/" + name);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
    }
    // The file NAME of the folder; empty when it cannot be read.
    QByteArray read(const QString& name) const {
        QFile f(path() + "/" + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir dir_;
};

// What a finished prtutil left: its exit status (-1 when it crashed or ran over 30 s) and its output.
struct PrtutilOutcome {
    int exit = -1;
    QByteArray out, err;
};

// Waits up to 30 s for a started prtutil (killed beyond) and takes what it left.
inline PrtutilOutcome FinishPrtutil(QProcess& p) {
    PrtutilOutcome r;
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.exit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Runs prtutil with ARGS, INPUT on its standard input, and the given locale when one is named.
inline PrtutilOutcome RunPrtutil(const QStringList& args, const QByteArray& input = {},
                                 const QString& locale = {}) {
    QProcess p;
    if (!locale.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("LC_ALL", locale);
        env.insert("LANG", locale);
        p.setProcessEnvironment(env);
    }
    p.start(QStringLiteral(PRTUTIL_PATH), args);
    p.write(input);
    p.closeWriteChannel();
    return FinishPrtutil(p);
}
