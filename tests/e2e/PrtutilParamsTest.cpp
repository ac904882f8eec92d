// prtutil params as a separate process against virtual printers served by the test: the RK25 round
// trip (set, show, save, load onto a second printer, diff) and the exit statuses of each subcommand.
#include "LinkProfile.h"
#include "support/PrtutilProcess.h"
#include "support/TcpServedPrinter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
using Outcome = PrtutilOutcome;

// Every call gets a fresh ShippedFilesDir. `input` is fed to standard input, which is where a PIN
// given as "-" is read from.
Outcome prtutil(const TcpServedPrinter& sim, const QString& model, const QStringList& args,
                const QByteArray& input = {}) {
    ShippedFilesDir files;
    return RunPrtutil(QStringList{"--files-dir", files.path(), "--lang", "1033", "--model", model, "--port",
                                  sim.descriptor()} +
                          args,
                      input);
}
} // namespace

TEST(PrtutilParams, Rk25SetShowSaveLoadAndDiffOntoASecondPrinter) {
    TcpServedPrinter first(QStringLiteral("KV-RK25")), second(QStringLiteral("KV-RK25"));
    ASSERT_TRUE(first.listening && second.listening);
    // bt.pin=- takes the PIN from the "1234\n" on standard input, never from the command line.
    const Outcome set = prtutil(first, "KV-RK25",
                                {"params", "set", "bt.state=1", "bt.name=Shop", "bt.simple_pairing=0",
                                 "bt.pin=-", "feed.after_positioning_mm=-5"},
                                "1234\n");
    EXPECT_EQ(set.exit, 0) << set.err.toStdString();
    // Keys hold NUL-terminated text, so the first five bytes are the four characters plus the
    // terminator.
    EXPECT_EQ(first.key(104).left(5), QByteArray("Shop\0", 5));
    EXPECT_EQ(first.key(105).left(5), QByteArray("1234\0", 5));
    // D8FF, read little-endian as a signed 16-bit value, is -40: the stored form of the -5 that
    // was set.
    EXPECT_EQ(first.key(208), QByteArray::fromHex("D8FF"));

    const Outcome show = prtutil(first, "KV-RK25", {"params", "show"});
    EXPECT_EQ(show.exit, 0) << show.err.toStdString();
    EXPECT_TRUE(show.out.contains("bt.name=Shop\n"));
    // show masks the PIN as asterisks; only get with --show-secrets prints it (see 433).
    EXPECT_TRUE(show.out.contains("bt.pin=********\n"));
    EXPECT_TRUE(show.out.contains("feed.after_positioning_mm=-5\n"));
    EXPECT_FALSE(show.out.contains("1234"));
    const Outcome secret = prtutil(first, "KV-RK25", {"params", "get", "bt.pin", "--show-secrets"});
    EXPECT_EQ(secret.out, "1234\n");

    QTemporaryDir dir;
    const QString profile = dir.filePath("rk25.ini");
    EXPECT_EQ(prtutil(first, "KV-RK25", {"params", "save", profile}).exit, 0);
    // The saved profile holds the PIN, so neither group nor others may read it.
    EXPECT_EQ(QFile::permissions(profile) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    const Outcome before = prtutil(second, "KV-RK25", {"params", "diff", profile});
    // Exit status 3 means the printer differs from the file. The second printer still has its
    // default of 2.
    EXPECT_EQ(before.exit, 3);
    EXPECT_TRUE(before.out.contains("feed.after_positioning_mm: printer=2 file=-5\n"))
        << before.out.toStdString();
    const Outcome load = prtutil(second, "KV-RK25", {"params", "load", profile});
    EXPECT_EQ(load.exit, 0) << load.err.toStdString();
    // load reports bt.name as skipped on standard error and still succeeds; the feed value is
    // written.
    EXPECT_TRUE(load.err.contains("bt.name: skipped"));
    EXPECT_EQ(second.key(208), QByteArray::fromHex("D8FF"));
    EXPECT_EQ(prtutil(second, "KV-RK25", {"params", "diff", profile}).exit, 0);

    // Another form's printer: diff refuses the profile as load does, before the printer is read.
    TcpServedPrinter px40(QStringLiteral("KV-PX40"));
    // A KV-RK25 profile is refused with a usage error by both diff and load on a KV-PX40.
    for (const char* command : {"diff", "load"}) {
        SCOPED_TRACE(command);
        const Outcome other = prtutil(px40, "KV-PX40", {"params", command, profile});
        EXPECT_EQ(other.exit, 2);
        EXPECT_TRUE(other.err.contains("is a profile of rk25, this printer has px40"))
            << other.err.toStdString();
    }
    // Nothing at all reached the KV-PX40, which shows the form check happens before the printer is
    // contacted.
    EXPECT_TRUE(px40.received().isEmpty());
}

TEST(PrtutilParams, RefusalsAreUsageErrorsAndSendNoSetkey) {
    TcpServedPrinter sim(QStringLiteral("KV-RK25"));
    ASSERT_TRUE(sim.listening);
    const struct {
        const char* label;
        QStringList args;
        const char* message;
    } cases[] = {
        {"feed out of range", {"params", "set", "feed.after_positioning_mm=-6"}, "-5"},
        {"unknown name", {"params", "set", "print.colour=1"}, "print.colour"},
        {"PIN on the command line", {"params", "set", "bt.pin=1234"}, "standard input"},
        {"factory-only row", {"params", "set", "bt.multi_link=1"}, "read-only"},
        {"not NAME=VALUE", {"params", "set", "bt.name"}, "NAME=VALUE"},
    };
    // The same printer serves every case, so the setkey check below covers everything sent so far.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Outcome o = prtutil(sim, "KV-RK25", c.args);
        EXPECT_EQ(o.exit, 2);
        EXPECT_TRUE(o.err.contains(c.message)) << o.err.toStdString();
        EXPECT_FALSE(sim.received().contains("setkey"));
    }
    // A block-form printer is read through its block.
    TcpServedPrinter px40(QStringLiteral("KV-PX40"));
    // A KV-PX40 parameter is read without error, unlike the key-based KV-RK25 reads above.
    const Outcome block = prtutil(px40, "KV-PX40", {"params", "get", "print.density"});
    EXPECT_EQ(block.exit, 0) << block.err.toStdString();
}

TEST(PrtutilParams, AnUnreachablePrinterIsExitOne) {
    ShippedFilesDir files;
    const Outcome o = RunPrtutil({"--files-dir", files.path(), "--lang", "1033", "--model", "KV-RK25",
                                  "--port", "NET,127.0.0.1:1", "params", "show"});
    // Nothing listens on port 1. A connection failure gives exit status 1, unlike the usage
    // errors' 2.
    EXPECT_EQ(o.exit, 1);
}

TEST(PrtutilParams, ListNamesTheFormsParametersWithoutAPrinter) {
    ShippedFilesDir files;
    // list needs neither --model nor --port; it reads the named form from the shipped files.
    const Outcome o = RunPrtutil(
        {"--files-dir", files.path(), "--lang", "1033", "params", "list", "--form", "T_frmParaSet_LW70"});
    EXPECT_EQ(o.exit, 0) << o.err.toStdString();
    // Each line is name, unit and allowed values, separated by tabs; an empty unit leaves two
    // tabs.
    EXPECT_TRUE(o.out.startsWith("bt.name\t\ttext, at most 15\nbt.pin\t\t4 digits\n")) << o.out.toStdString();
    EXPECT_TRUE(o.out.contains("power.off_min\tmin\t5..360\n"));
}

// A printer that answers 80 ms after each request (a busy printer), and one behind a Bluetooth-like link
// (every reply 20 to 120 ms late), show and save exactly what the prompt printer does: no reply is taken
// as the answer to the next key.
TEST(PrtutilParams, ALatePrinterShowsAndSavesWhatThePromptOneDoes) {
    QString error;
    // The same "bt" link profile is reused for every model below.
    const auto bt = parseLink(QStringLiteral("bt"), &error);
    ASSERT_TRUE(bt);
    for (const char* model : {"KV-PX60", "KV-RK25", "GB53", "KV-VN10"}) {
        TcpServedPrinter prompt{QString::fromLatin1(model)};
        ASSERT_TRUE(prompt.listening);
        const Outcome expected = prtutil(prompt, model, {"params", "show"});
        ASSERT_EQ(expected.exit, 0) << expected.err.toStdString();
        QTemporaryDir dir;
        ASSERT_EQ(prtutil(prompt, model, {"params", "save", dir.filePath("prompt.ini")}).exit, 0);
        QFile promptProfile(dir.filePath("prompt.ini"));
        ASSERT_TRUE(promptProfile.open(QIODevice::ReadOnly));
        const QByteArray saved = promptProfile.readAll();
        // Each model is compared against a printer with an 80 ms LateReply fault and against one
        // behind the bt link.
        for (const char* slow : {"late=80", "link bt"}) {
            SCOPED_TRACE(std::string(model) + ", " + slow);
            TcpServedPrinter late{QString::fromLatin1(model)};
            ASSERT_TRUE(late.listening);
            if (QByteArray(slow) == "late=80")
                late.printer.setFault(VirtualPrinter::Fault::LateReply, 80);
            else
                late.printer.setLink(*bt);
            const Outcome got = prtutil(late, model, {"params", "show"});
            EXPECT_EQ(got.exit, 0) << got.err.toStdString();
            EXPECT_EQ(got.out, expected.out);
            // left(4) names the files late.ini and link.ini, so neither overwrites prompt.ini.
            const QString path = dir.filePath(QStringLiteral("%1.ini").arg(QLatin1String(slow).left(4)));
            ASSERT_EQ(prtutil(late, model, {"params", "save", path}).exit, 0);
            QFile profile(path);
            ASSERT_TRUE(profile.open(QIODevice::ReadOnly));
            // The profile must match byte for byte, so a reply taken for the wrong key would show
            // up here.
            EXPECT_EQ(profile.readAll(), saved);
        }
    }
}
