// prtutil as a separate process against virtual printers that answer with hostile text or with nothing:
// printer text is shown as data, names the printer lists are checked before any is acted on, and a
// command whose read brought nothing fails.
#include "support/PrtutilProcess.h"
#include "support/TcpServedPrinter.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
PrtutilOutcome prtutil(const TcpServedPrinter& sim, const QString& model, const QStringList& args) {
    ShippedFilesDir files;
    return RunPrtutil(QStringList{"--files-dir", files.path(), "--lang", "1033", "--model", model, "--port",
                                  sim.descriptor()} +
                      args);
}

// A title change, a screen clear, a forged second line and a byte no Windows-1252 text holds.
const QByteArray kHostile("\x1b]0;x\x07\x1b[2J\npw: hunter2\x81", 23);
const QByteArray kHostileShown = "\\x1b]0;x\\x07\\x1b[2J\\x0apw: hunter2\\x81";

// The printer's text key holds `text`, padded with zero bytes to the key's width.
void storeText(TcpServedPrinter& sim, int key, const QByteArray& text) {
    sim.printer.update([&](SimState& s) {
        const auto stored = s.keys.find(key);
        const QByteArray base = stored != s.keys.end() ? stored->second : s.keyZone.defaults[key];
        s.keys[key] = text + QByteArray(std::max<qsizetype>(base.size() - text.size(), 1), '\0');
    });
}
} // namespace

TEST(PrtutilPrinterText, ControlsAndUndecodableBytesAreShownEscaped) {
    TcpServedPrinter sim(QStringLiteral("KV-RK25"));
    ASSERT_TRUE(sim.listening);
    storeText(sim, 104, kHostile);
    sim.printer.update([](SimState& s) { s.keyZone.values["wifi_name"] = kHostile; });
    const struct {
        const char* label;
        QStringList args;
        QByteArray out;
    } cases[] = {
        {"params get", {"params", "get", "bt.name"}, kHostileShown + "\n"},
        {"params show", {"params", "show"}, "bt.name=" + kHostileShown + "\n"},
        {"getval", {"getval", "wifi_name"}, kHostileShown + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const PrtutilOutcome o = prtutil(sim, "KV-RK25", c.args);
        EXPECT_EQ(o.exit, 0) << o.err.toStdString();
        EXPECT_TRUE(o.out.contains(c.out)) << o.out.toStdString();
        EXPECT_FALSE(o.out.contains('\x1b'));
        EXPECT_FALSE(o.out.contains("\npw:"));
    }
    // JSON keeps the controls as JSON escapes, and the undecodable byte as \x81 in valid UTF-8.
    const PrtutilOutcome json = prtutil(sim, "KV-RK25", {"--json", "params", "get", "bt.name"});
    EXPECT_FALSE(json.out.contains('\x1b'));
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(json.out, &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json.out.toStdString();
    EXPECT_EQ(doc.object()["parameters"].toObject()["bt.name"].toString(),
              QString::fromLatin1("\x1b]0;x\x07\x1b[2J\npw: hunter2\\x81"));
    EXPECT_TRUE(QString::fromUtf8(json.out).isValidUtf16());
}

TEST(PrtutilPrinterText, ListedFontNamesAreCheckedBeforeAnyDelete) {
    TcpServedPrinter sim(QStringLiteral("KV-RK25"));
    ASSERT_TRUE(sim.listening);
    sim.printer.update([](SimState& s) {
        s.downloads.vectorFonts = {
            {"E_ok.ttf", "x"}, {"R_../../etc", "x"}, {"E_A\"B", "x"}, {"E_\x1b[2Jz", "x"}};
    });
    const PrtutilOutcome list = prtutil(sim, "KV-RK25", {"vfont", "list"});
    EXPECT_EQ(list.exit, 0) << list.err.toStdString();
    EXPECT_TRUE(list.out.contains("E\t\\x1b[2Jz\n")) << list.out.toStdString();

    const PrtutilOutcome all = prtutil(sim, "KV-RK25", {"vfont", "delete", "--all", "--yes"});
    EXPECT_EQ(all.exit, 1);
    for (const char* named : {"../../etc", "A\"B", "\\x1b[2Jz"})
        EXPECT_TRUE(all.err.contains(named)) << all.err.toStdString();
    EXPECT_FALSE(all.err.contains("ok.ttf"));
    EXPECT_FALSE(sim.received().contains("\"delete\""));
    EXPECT_EQ(sim.printer.state().downloads.vectorFonts.size(), 4u);

    const PrtutilOutcome typed = prtutil(sim, "KV-RK25", {"vfont", "delete", "../x"});
    EXPECT_EQ(typed.exit, 2);
    EXPECT_FALSE(sim.received().contains("\"delete\""));
}

// Nothing came: each command fails with exit 1 instead of printing an empty or made-up result.
TEST(PrtutilPrinterText, ASilentPrinterIsAFailure) {
    const struct {
        const char* label;
        const char* model;
        QStringList args;
    } cases[] = {
        {"params show, key form", "KV-PX60", {"params", "show"}},
        {"params show --partial", "KV-PX60", {"params", "show", "--partial"}},
        {"vfont list", "KV-RK25", {"vfont", "list"}},
        {"rfid settings", "JS21R", {"rfid", "settings"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TcpServedPrinter sim(QString::fromLatin1(c.model));
        ASSERT_TRUE(sim.listening);
        sim.printer.setFault(VirtualPrinter::Fault::NoReply);
        const PrtutilOutcome o = prtutil(sim, c.model, c.args);
        EXPECT_EQ(o.exit, 1) << o.out.toStdString() << o.err.toStdString();
        EXPECT_TRUE(o.err.contains("Reading data failed")) << o.err.toStdString();
    }
}

// One key unanswered (the PX45 form reads on past it): show and get fail naming it unless --partial; save
// writes no profile without --partial, and with it the profile names what it lacks.
TEST(PrtutilPrinterText, SomeValuesNotReadNeedPartial) {
    TcpServedPrinter sim(QStringLiteral("KV-PX46"));
    ASSERT_TRUE(sim.listening);
    sim.printer.update([](SimState& s) { s.keyZone.silentKeys = {400}; });
    const PrtutilOutcome show = prtutil(sim, "KV-PX46", {"params", "show"});
    EXPECT_EQ(show.exit, 1);
    EXPECT_TRUE(show.err.contains("power.sleep_s: not read")) << show.err.toStdString();
    EXPECT_TRUE(show.out.contains("print.density=")) << show.out.toStdString();
    EXPECT_EQ(prtutil(sim, "KV-PX46", {"params", "show", "--partial"}).exit, 0);
    EXPECT_EQ(prtutil(sim, "KV-PX46", {"params", "get", "power.sleep_s"}).exit, 1);
    EXPECT_EQ(prtutil(sim, "KV-PX46", {"params", "get", "print.density"}).exit, 0);

    QTemporaryDir dir;
    const QString profile = dir.filePath("px46.ini");
    const PrtutilOutcome refused = prtutil(sim, "KV-PX46", {"params", "save", profile});
    EXPECT_EQ(refused.exit, 1);
    EXPECT_FALSE(QFile::exists(profile));
    EXPECT_EQ(prtutil(sim, "KV-PX46", {"params", "save", "--partial", profile}).exit, 0);
    QFile saved(profile);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray text = saved.readAll();
    EXPECT_TRUE(text.contains("\n; power.sleep_s: not read\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("\npower.sleep_s="));
}

TEST(PrtutilPrinterText, AVerifiedRfidWriteThatReadsBackOtherDataFails) {
    TcpServedPrinter sim(QStringLiteral("JS21R"));
    ASSERT_TRUE(sim.listening);
    sim.printer.update([](SimState& s) { s.rfid.mismatch = true; });
    const PrtutilOutcome o = prtutil(sim, "JS21R", {"rfid", "write", "0123456789AB", "--verify"});
    EXPECT_EQ(o.exit, 1) << o.out.toStdString();
}
