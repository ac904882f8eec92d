/*
 * Runs the console engine against an in-process KV-PX60 virtual printer on the virtual clock:
 * sends and reads with their log, the timed send cycle, failures of the line, correction of typed
 * values, and saving the log. Console installs its shared connection when built and puts the
 * previous one back when destroyed, so each test leaves the global connection as it found it.
 */
#include "tools/ConsoleEngine.h"
#include "LabelHandler.h"
#include "device/DeviceTestSupport.h"
#include "device/SharedConnection.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// Three bytes sent as a request; in these tests the virtual printer answers each one with the
// single byte 0x16.
const QByteArray kStatus("\x10\x04\x01", 3);

struct Console : SimApp {
    Console() : SimApp("KV-PX60") {
        previous = installSharedConnection(&shared);
        // The selection's printer object is created under its own model name, so lastSdkModel
        // tells it apart from the console's object.
        shared.LibCreate(SharedConnection::Esc, "KV-PX60-ESC");
    }
    ~Console() { installSharedConnection(previous); }
    SharedConnection shared;
    SharedConnection* previous = nullptr;
};
} // namespace

TEST(ConsoleEngine, SendAndReadKeepsThePortOpenBetweenSends) {
    Console c;
    ConsoleEngine engine(c.shared, c.clock, "USB");
    ASSERT_EQ(engine.start(), 0);
    for (int i = 0; i < 2; ++i) {
        const auto ex = engine.send(kStatus, 1);
        EXPECT_TRUE(ex.written);
        EXPECT_EQ(ex.reply, QByteArray("\x16", 1));
        EXPECT_TRUE(engine.isOpen());
    }
    EXPECT_EQ(c.printer.received(), kStatus + kStatus);
    // Four log entries: one TX line and one RX line for each of the two sends.
    EXPECT_EQ(engine.log().size(), 4u);
    EXPECT_TRUE(engine.logText().contains(" TX 10 04 01\r\n"));
    EXPECT_TRUE(engine.logText().contains(" RX 16\r\n"));
    // Read closes the port; the console's printer object gives way to the selection's again.
    engine.read(1);
    EXPECT_FALSE(engine.isOpen());
    EXPECT_EQ(c.shared.lastSdkModel(SharedConnection::Esc), ConsoleEngine::escModelName());
    engine.finish();
    EXPECT_EQ(c.shared.lastSdkModel(SharedConnection::Esc), "KV-PX60-ESC");
}

TEST(ConsoleEngine, CycleRunsStartToStartAndStopsCleanly) {
    Console c;
    ConsoleEngine engine(c.shared, c.clock, "USB");
    engine.start();
    ASSERT_EQ(engine.open(), 0);
    engine.startCycle(kStatus, 200, 1);
    const auto t0 = c.clock.tickCount();
    for (int i = 0; i < 5; ++i) {
        // Sleeping for nextDelay() between ticks keeps them 200 ms apart, start to start: tick i
        // begins at t0 + 200 * i, so the fifth begins at 800 ms.
        if (i) c.clock.sleep(engine.nextDelay());
        EXPECT_EQ(c.clock.tickCount() - t0, std::uint32_t(200 * i)) << "tick " << i;
        EXPECT_EQ(engine.tick().reply, QByteArray("\x16", 1));
    }
    EXPECT_EQ(engine.counter(), 5);
    // An interval shorter than a tick: the next tick follows at once, never two at a time.
    engine.startCycle(kStatus, 100, 1);
    c.printer.setFault(VirtualPrinter::Fault::LateReply, 0);
    // Each sleep in this tick moves the clock a further 5 ms, so the tick with the late reply runs
    // past its 100 ms interval.
    c.clock.onSleep = [&](std::uint32_t) { c.clock.advance(5); };
    engine.tick();
    c.clock.onSleep = nullptr;
    EXPECT_EQ(engine.nextDelay(), 0);
    // A Stop during the pause before the read ends the tick without reading from the closed port.
    c.clock.onSleep = [&](std::uint32_t) { engine.stopCycle(); };
    const auto ex = engine.tick();
    c.clock.onSleep = nullptr;
    EXPECT_TRUE(ex.interrupted);
    EXPECT_FALSE(ex.read);
    EXPECT_FALSE(engine.cycling());
    EXPECT_FALSE(engine.isOpen());
}

TEST(ConsoleEngine, FailuresOfTheLine) {
    struct Case {
        const char* name;
        VirtualPrinter::Fault fault;
        int param;
        bool written;
        bool reply;
    } cases[] = {{"no reply", VirtualPrinter::Fault::NoReply, 0, true, false},
                 {"dropped", VirtualPrinter::Fault::DropConnection, 0, true, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Console c;
        c.printer.setFault(k.fault, k.param);
        ConsoleEngine engine(c.shared, c.clock, "USB");
        engine.start();
        engine.open();
        engine.startCycle(kStatus, 100, 1);
        const auto first = engine.tick();
        EXPECT_EQ(first.written, k.written);
        EXPECT_EQ(!first.reply.isEmpty(), k.reply);
        if (k.fault == VirtualPrinter::Fault::DropConnection) {
            // The printer hung up: the next write fails and ends the cycle with the port closed.
            const auto second = engine.tick();
            EXPECT_FALSE(second.written);
            EXPECT_FALSE(engine.cycling());
            EXPECT_FALSE(engine.isOpen());
            // The failed second tick is not counted, so the counter stays at 1.
            EXPECT_EQ(engine.counter(), 1);
        }
    }
}

TEST(ConsoleEngine, EditCorrectionsAndBuffers) {
    struct Case {
        const char* text;
        int interval, readLength;
    } cases[] = {{"50", 100, 50}, {"0", 100, 1}, {"", 100, 1}, {"300", 300, 256}, {"1000", 1000, 256}};
    // Each text feeds both corrections. "50" stays 50 as a read length but is raised to a 100 ms
    // interval. "0" and "" give the minimums, 100 and 1. "300" and "1000" keep their interval,
    // while the read length stops at 256.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ConsoleEngine::correctedInterval(c.text), c.interval);
        EXPECT_EQ(ConsoleEngine::correctedReadLength(c.text), c.readLength);
    }
    // A TestApp is installed before buildBuffer is called. In text mode a bare LF is sent as CR
    // LF; with the second argument true, a token that is not hex gives an error.
    TestApp t;
    EXPECT_EQ(ConsoleEngine::buildBuffer("SELFTEST\n", false).bytes, "SELFTEST\r\n");
    EXPECT_FALSE(ConsoleEngine::buildBuffer("1B zz", true).error.isEmpty());
}

TEST(ConsoleEngine, SavesTheLogOnlyWhenAsked) {
    Console c;
    QTemporaryDir dir;
    ConsoleEngine engine(c.shared, c.clock, "USB");
    engine.start();
    engine.send(kStatus, 1);
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    QString error;
    ASSERT_TRUE(engine.saveLog(dir.filePath("log.txt"), &error)) << error.toStdString();
    QFile f(dir.filePath("log.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), engine.logText());
    // A path whose folder does not exist fails to save and fills in the error text.
    EXPECT_FALSE(engine.saveLog(dir.filePath("missing/log.txt"), &error));
    EXPECT_FALSE(error.isEmpty());
}
