#include "support/PrtutilProcess.h"
#include "support/TcpServedPrinter.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// prtutil in a program folder without the companion library (no PrtDll beside it): it says so once at
// start, and a printer still gets the commands of its own model.
namespace {
PrtutilOutcome run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.closeWriteChannel();
    return FinishPrtutil(p);
}

TEST(PrtutilWithoutCompanion, WarnsOnceAndSendsTheModelsOwnCommands) {
    QTemporaryDir lone;
    const QString alone = lone.path() + "/prtutil";
    ASSERT_TRUE(QFile::copy(QStringLiteral(PRTUTIL_PATH), alone)); // keeps the program's permissions
    ShippedFilesDir files;
    TcpServedPrinter printer;
    const QStringList args{
        "--files-dir", files.path(),         "--lang",      "1033", "--json", "--model", "GB54",
        "--port",      printer.descriptor(), "config-print"};

    const PrtutilOutcome with = run(QStringLiteral(PRTUTIL_PATH), args);
    const PrtutilOutcome without = run(alone, args);
    ASSERT_EQ(with.exit, 0) << with.err.toStdString();
    ASSERT_EQ(without.exit, 0) << without.err.toStdString();
    EXPECT_FALSE(with.err.contains("companion")) << with.err.toStdString();
    EXPECT_EQ(without.err.count("prtutil: warning: The companion command library "), 1)
        << without.err.toStdString();
    EXPECT_TRUE(QString::fromLocal8Bit(without.err).contains(lone.path())) << without.err.toStdString();

    // The GB54's configuration print in its own command language, as with the library; never the label
    // printers' text command.
    const auto sent = [](const QByteArray& out) {
        return QByteArray::fromHex(
            QJsonDocument::fromJson(out).object().value("bytes").toString().toLatin1());
    };
    EXPECT_EQ(sent(with.out), QByteArray("\x12\x57", 2)) << with.out.toStdString();
    EXPECT_EQ(sent(without.out), QByteArray("\x12\x57", 2)) << without.out.toStdString();
}
} // namespace
