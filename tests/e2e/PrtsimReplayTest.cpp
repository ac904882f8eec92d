// Traces recorded with `prtutil --trace` against prtsim over a Bluetooth-like link, replayed by
// `prtsim --replay` to the same prtutil command, and read by tshark with our dissector.
#include "support/PcapngReader.h"
#include "support/PrtutilProcess.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// prtsim started with ARGS listening on a free TCP port, stopped (SIGTERM) when this goes; what it
// wrote on standard error is kept.
struct Prtsim {
    explicit Prtsim(const QStringList& args) {
        process.start(QStringLiteral(PRTSIM_PATH), args + QStringList{"--listen", "127.0.0.1:0"});
        if (!process.waitForReadyRead(5000)) return;
        const QString line = QString::fromLatin1(process.readLine()).trimmed();
        if (line.startsWith("listening ")) descriptor = "NET,127.0.0.1:" + line.section(':', -1);
    }
    ~Prtsim() { stop(); }
    // Stops it; what it reported on standard error.
    QByteArray stop() {
        // stop() runs once when called directly and again from the destructor. The state check
        // makes the second call just return the error text already kept.
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            process.waitForFinished(5000);
            // Standard error is read only after the process has finished, so it holds everything
            // written up to termination.
            err += process.readAllStandardError();
        }
        return err;
    }
    QProcess process;
    QString descriptor;
    QByteArray err;
};

// Every run gets the fixed language id 1033, the model and the port descriptor before the
// command's own arguments.
PrtutilOutcome prtutil(const ShippedFilesDir& files, const QString& model, const QString& descriptor,
                       const QStringList& args, const QByteArray& input = {}) {
    return RunPrtutil(
        QStringList{"--files-dir", files.path(), "--lang", "1033", "--model", model, "--port", descriptor} +
            args,
        input);
}

// Records the command against prtsim --model MODEL --link bt into `trace`.
PrtutilOutcome record(const QString& trace, const QString& model, const QStringList& args,
                      const QByteArray& input = {}) {
    ShippedFilesDir files;
    // The simulator lives only inside this function, so it is stopped as soon as the recorded run
    // returns, before the replaying prtsim is started on the trace.
    Prtsim sim({"--model", model, "--link", "bt"});
    // This is EXPECT rather than ASSERT because the function returns a value. With an empty
    // descriptor, prtutil still runs and fails, and the exit check in the caller reports it.
    EXPECT_FALSE(sim.descriptor.isEmpty());
    return prtutil(files, model, sim.descriptor, QStringList{"--trace", trace} + args, input);
}
} // namespace

// Each case records a command over the bt link and then replays the trace to the same command. The
// replay must give the same exit status and output, and prtsim must report nothing on standard
// error.
TEST(PrtsimReplay, ATraceRecordedOverBluetoothReplaysToTheSameOutput) {
    const struct {
        const char* name;
        QString model;
        QStringList args;
        QByteArray input;
    } cases[] = {
        {"key form read", "KV-RK25", {"params", "show"}, {}},
        {"block form read with the PIN starred", "KV-PX40", {"params", "show"}, {}},
        {"Wi-Fi read with its passwords starred", "KV-PX60", {"wifi", "read"}, {}},
        {"block write carrying the PIN, whose checksum differs from the trace's",
         "KV-PX40",
         {"params", "set", "bt.name=Till3"},
         {}},
        {"setkey of a PIN given on standard input",
         "KV-RK10",
         {"bt", "write", "--state", "on", "--name", "Till 3", "--simple-pairing", "on", "--pin-stdin"},
         "4321\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString trace = dir.filePath("t.pcapng");
        const PrtutilOutcome recorded = record(trace, c.model, c.args, c.input);
        ASSERT_EQ(recorded.exit, 0) << recorded.err.toStdString();
        // No case's trace, as PcapngTrace returns it, may hold "4321", the PIN that the last case
        // gives on standard input.
        EXPECT_FALSE(PcapngTrace::read(trace).all(2).contains("4321"));

        ShippedFilesDir files;
        Prtsim replay({"--replay", trace});
        ASSERT_FALSE(replay.descriptor.isEmpty());
        const PrtutilOutcome replayed = prtutil(files, c.model, replay.descriptor, c.args, c.input);
        EXPECT_EQ(replayed.exit, recorded.exit) << replayed.err.toStdString();
        EXPECT_EQ(replayed.out, recorded.out);
        // An empty report from stop() means every request during the replay found its recorded
        // reply.
        EXPECT_EQ(replay.stop(), "");
    }
}

// The trace holds only the exchange for key 138 of length 1, so a request for key 104 of length 31
// has no match. prtutil then fails with empty output, and prtsim writes the unmatched request
// bytes on standard error.
TEST(PrtsimReplay, ARequestTheTraceDoesNotHoldIsAnsweredWithNothingAndReported) {
    QTemporaryDir dir;
    const QString trace = dir.filePath("t.pcapng");
    ASSERT_EQ(record(trace, "KV-RK25", {"key", "get", "138", "1"}).exit, 0);

    ShippedFilesDir files;
    Prtsim replay({"--replay", trace, "--replay-speed", "0"});
    const PrtutilOutcome other =
        prtutil(files, "KV-RK25", replay.descriptor, {"key", "get", "104", "31", "--text"});
    EXPECT_NE(other.exit, 0);
    EXPECT_TRUE(other.out.isEmpty()) << other.out.toStdString();
    // getkey, CR LF, area 1, key 104 (68 00), length 31 (1f)
    EXPECT_TRUE(replay.stop().contains(
        "replay: no recorded reply to 1b 1c 26 20 56 31 20 67 65 74 6b 65 79 0d 0a 01 68 00 1f\n"));
}

// A file that is not a trace and a path that does not exist must both make prtsim exit by itself
// with status 2 and a "--replay" message. waitForFinished fails the case if prtsim keeps running
// instead.
TEST(PrtsimReplay, AnUnreadableTraceIsAUsageError) {
    QTemporaryDir dir;
    QFile notATrace(dir.filePath("notes.txt"));
    ASSERT_TRUE(notATrace.open(QIODevice::WriteOnly));
    notATrace.write("the printer printed nothing\n");
    notATrace.close();
    for (const QString& path : {notATrace.fileName(), dir.filePath("missing.pcapng")}) {
        SCOPED_TRACE(path.toStdString());
        QProcess p;
        p.start(QStringLiteral(PRTSIM_PATH), {"--replay", path, "--listen", "127.0.0.1:0"});
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 2);
        EXPECT_TRUE(p.readAllStandardError().startsWith("prtsim: --replay: "));
    }
}

#ifdef TSHARK_PATH
TEST(WiresharkDissector, TsharkShowsEachGetkeyAndItsReplyOfAKeyFormRead) {
    QTemporaryDir dir;
    const QString trace = dir.filePath("t.pcapng");
    ASSERT_EQ(record(trace, "KV-RK25", {"params", "show"}).exit, 0);
    QProcess tshark;
    tshark.start(QStringLiteral(TSHARK_PATH),
                 {"-X", QStringLiteral("lua_script:") + DISSECTOR_PATH, "-r", trace, "-V", "-P"});
    ASSERT_TRUE(tshark.waitForFinished(60000));
    const QByteArray shown = tshark.readAllStandardOutput();
    EXPECT_EQ(tshark.exitCode(), 0) << tshark.readAllStandardError().toStdString();
    for (const char* decoded : {
             "> getkey area 1 key 138 length 1",
             "< getkey reply key 138 value 01",
             "< getkey reply key 104 value \"Printer_BT\"",
             "Command: getkey",
             "Area: customer (1)",
             "Key: 104",
             "Length: 31",
             "Value as text: Printer_BT",
             "[Reply to: getkey]",
         }) {
        SCOPED_TRACE(decoded);
        EXPECT_TRUE(shown.contains(decoded));
    }
    // This text in tshark's output would mean some frames were left undecoded.
    EXPECT_FALSE(shown.contains("User encapsulation not handled"));
}
#else
// The test keeps the same name when tshark is absent, so it is still listed, as skipped.
TEST(WiresharkDissector, TsharkShowsEachGetkeyAndItsReplyOfAKeyFormRead) {
    GTEST_SKIP() << "tshark was not found when the build was configured";
}
#endif
