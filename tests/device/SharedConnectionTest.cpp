/*
 * Checks SharedConnection, which owns one printer object for the current selection and opens,
 * reads and closes it through the library of the current command language. SharedMockTest puts
 * mock libraries behind it to see which calls are made and how results such as 5 and -6 are
 * handled. SharedSimTest uses the real libraries and the virtual printer, and BindSelectedPrinter
 * gives a TDevNewPrt link the same handle. Further tests compare the status-returning Try forms
 * with the reporting forms, route the companion I/O callbacks through an installed connection, and
 * list serial and parallel ports.
 */
#include "device/SharedConnection.h"
#include "DeviceTestSupport.h"
#include "device/CompanionIoCallbacks.h"
#include "device/PortEnumeration.h"
#include "device/SdkResult.h"
#include "device/TDevNewPrt.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>

using ::testing::_;
using ::testing::DoAll;
using ::testing::NiceMock;
using ::testing::Return;
using ::testing::SetArgPointee;

namespace {
// Mock libraries behind a shared connection; the TSPL library is the current one.
class SharedMockTest : public ::testing::Test {
protected:
    SimApp env;
    NiceMock<MockSdk> esc{PrinterSdk::Family::Esc}, tspl, cpcl{PrinterSdk::Family::Cpcl};
    SharedConnection shared{SdkSet{&esc, &tspl, &cpcl}};
    void SetUp() override {
        // Language 1 makes tspl the current library. The defaults give every created object fake
        // handle 8 and let destroy null it.
        env.ctx.g.current.language = 1;
        ON_CALL(tspl, PrinterCreator(_, _)).WillByDefault(DoAll(SetArgPointee<0>(fakeHandle(8)), Return(0)));
        ON_CALL(tspl, PrinterDestroy(_)).WillByDefault(DoAll(SetArgPointee<0>(nullptr), Return(0)));
    }
};

TEST_F(SharedMockTest, OpenWithoutPrinterObjectIsMinusSix) {
    EXPECT_CALL(tspl, PortOpen(_, _)).Times(0);
    // No LibCreate has run, so there is no object and the open stops at -6 without a library call.
    EXPECT_EQ(shared.LibOpen("USB"), -6);
    shared.Port = "USB";
    // LibOpenOrReport opens the Port member, keeps the result in LastResult and shows a box on
    // failure.
    EXPECT_FALSE(shared.LibOpenOrReport());
    EXPECT_EQ(shared.LastResult, -6);
    ASSERT_EQ(env.prompts.boxes.size(), 1u);
    EXPECT_EQ(env.prompts.boxes[0].text, "Open failed:-6");
}

TEST_F(SharedMockTest, TsplSerialPortIsOpenedOnceUntilClosed) {
    const QString com = "COM3,115200,n,8,1,n";
    shared.Port = com;
    ASSERT_EQ(shared.LibCreate("KV-PX40"), 0);
    EXPECT_CALL(tspl, PortOpen(_, com)).Times(2).WillRepeatedly(Return(0));
    EXPECT_EQ(shared.LibOpen(com), 0);
    EXPECT_TRUE(shared.ComPortOpen);
    // ComPortOpen short-cuts this second open; PortOpen is expected twice in all, the second time
    // after LibClose.
    EXPECT_EQ(shared.LibOpen(com), 0); // no library call
    shared.LibClose();
    EXPECT_FALSE(shared.ComPortOpen);
    EXPECT_EQ(shared.LibOpen(com), 0);
}

TEST_F(SharedMockTest, TsplRetriesAlreadyOpenAndAFailedSerialOpenClearsTheFlag) {
    ASSERT_EQ(shared.LibCreate("KV-PX40"), 0);
    {
        ::testing::InSequence seq;
        // Result 5 makes TSPL close and open once more; the failure of that second open is what
        // LibOpen returns.
        EXPECT_CALL(tspl, PortOpen(_, _)).WillOnce(Return(5));
        EXPECT_CALL(tspl, PortClose(_)).WillOnce(Return(0));
        EXPECT_CALL(tspl, PortOpen(_, _)).WillOnce(Return(SdkResult::OpenFailed));
    }
    EXPECT_EQ(shared.LibOpen("/dev/ttyUSB0,9600,n,8,1,n"), SdkResult::OpenFailed);
    // The failed retry leaves ComPortOpen clear, so a later open calls the library again.
    EXPECT_FALSE(shared.ComPortOpen);
}

TEST_F(SharedMockTest, OpenOrReportCountsAlreadyOpenAsSuccess) {
    env.ctx.g.current.language = 0;
    ON_CALL(esc, PrinterCreator(_, _)).WillByDefault(DoAll(SetArgPointee<0>(fakeHandle(9)), Return(0)));
    ASSERT_EQ(shared.LibCreate("KV-VN10"), 0);
    // esc is current here. For LibOpenOrReport, result 5 counts as success and is kept in
    // LastResult, while 3 fails and shows a box.
    EXPECT_CALL(esc, PortOpen(_, _)).WillOnce(Return(5)).WillOnce(Return(3));
    EXPECT_TRUE(shared.LibOpenOrReport());
    EXPECT_EQ(shared.LastResult, 5);
    EXPECT_FALSE(shared.LibOpenOrReport());
    ASSERT_EQ(env.prompts.boxes.size(), 1u);
    EXPECT_EQ(env.prompts.boxes[0].text, "Open failed:3");
}

TEST_F(SharedMockTest, ReadRetryCollectsUntilCountOrAttemptsRunOut) {
    ASSERT_EQ(shared.LibCreate("KV-PX40"), 0);
    std::vector<unsigned char> buf(256, 0xEE);
    int received = -1;
    {
        ::testing::InSequence seq;
        // The first attempt asks for the full 256 and gets 100.
        EXPECT_CALL(tspl, ReadData(_, _, 256, _)).WillOnce([](SdkHandle, unsigned char* b, int, int* n) {
            std::fill_n(b, 100, 0x11);
            *n = 100;
            return 0;
        });
        // The second attempt asks only for the 156 still missing and writes after the first 100
        // bytes, as buf[99] and buf[100] show.
        EXPECT_CALL(tspl, ReadData(_, _, 156, _)).WillOnce([](SdkHandle, unsigned char* b, int, int* n) {
            std::fill_n(b, 156, 0x22);
            *n = 156;
            return 0;
        });
    }
    EXPECT_EQ(shared.LibReadRetry(buf.data(), 256, &received, 100, 2), 0);
    EXPECT_EQ(received, 256);
    EXPECT_EQ(buf[99], 0x11);
    EXPECT_EQ(buf[100], 0x22);
    // A single wait of 100 on the virtual clock falls between the two attempts.
    EXPECT_EQ(env.clock.totalSlept(), 100u);
    ::testing::Mock::VerifyAndClearExpectations(&tspl);

    // Two empty reads use up both attempts; running out is not an error, and received is 0.
    EXPECT_CALL(tspl, ReadData(_, _, 256, _)).Times(2).WillRepeatedly(DoAll(SetArgPointee<3>(0), Return(0)));
    EXPECT_EQ(shared.LibReadRetry(buf.data(), 256, &received, 100, 2), 0);
    EXPECT_EQ(received, 0);
    ::testing::Mock::VerifyAndClearExpectations(&tspl);

    // A failing read ends the retries with its result.
    EXPECT_CALL(tspl, ReadData(_, _, _, _))
        .WillOnce(DoAll(SetArgPointee<3>(0), Return(SdkResult::Disconnected)));
    // Only one read happens although five attempts are allowed: the failure ends the loop and is
    // returned.
    EXPECT_EQ(shared.LibReadRetry(buf.data(), 256, &received, 150, 5), SdkResult::Disconnected);
}

TEST_F(SharedMockTest, FailedHoldOpenLeavesHeldOpenClear) {
    env.ctx.g.current.port = "USB";
    ASSERT_EQ(shared.LibCreate("KV-PX40"), 0);
    EXPECT_CALL(tspl, PortOpen(_, _)).WillOnce(Return(SdkResult::OpenFailed));
    // A failed hold shows one box and leaves HeldOpen false.
    EXPECT_FALSE(shared.LibHoldOpen());
    EXPECT_FALSE(shared.HeldOpen);
    EXPECT_EQ(env.prompts.boxes.size(), 1u);
    EXPECT_CALL(tspl, PortClose(_)).Times(0);
    // LibEndHold closes only what a hold opened.
    shared.LibEndHold(); // nothing was opened, nothing is closed
    ::testing::Mock::VerifyAndClearExpectations(&tspl);

    EXPECT_CALL(tspl, PortOpen(_, _)).WillOnce(Return(0));
    EXPECT_TRUE(shared.LibHoldOpen());
    EXPECT_TRUE(shared.HeldOpen);
    // While the port is held, a second hold succeeds without a second PortOpen.
    EXPECT_TRUE(shared.LibHoldOpen()); // no second open
    EXPECT_CALL(tspl, PortClose(_)).Times(1);
    shared.LibEndHold();
    EXPECT_FALSE(shared.HeldOpen);
}

TEST_F(SharedMockTest, AnotherSelectionDestroysThePreviousObject) {
    ASSERT_EQ(shared.LibCreate("KV-PX40"), 0);
    // Choosing another model destroys the old object once, then creates the new one, which gets
    // handle 16.
    EXPECT_CALL(tspl, PrinterDestroy(_)).Times(1);
    EXPECT_CALL(tspl, PrinterCreator(_, QString("KV-PX41")))
        .WillOnce(DoAll(SetArgPointee<0>(fakeHandle(16)), Return(0)));
    ASSERT_EQ(shared.LibCreate("KV-PX41"), 0);
    EXPECT_EQ(shared.LibHandle(), fakeHandle(16));
    ::testing::Mock::VerifyAndClearExpectations(&tspl);
}

// The real libraries over the loopback virtual printer.
class SharedSimTest : public ::testing::Test {
protected:
    SimApp env{QStringLiteral("KV-VN10")};
    SharedConnection shared;
    TDevNewPrt link;
    void SetUp() override {
        // The second name is the model the driver reports and the third the model given to the
        // library; language 0 selects the ESC library.
        env.ctx.g.current = CurrentPrinter{"My printer", "KV-VN11", "KV-VN10", 0, "USB", 512};
        // Binds the link and the shared connection to the selected printer on a USB port, giving
        // both the same handle.
        BindSelectedPrinter(link, shared, "USB");
    }
};

TEST_F(SharedSimTest, BindingSharesOneHandleWithTheLink) {
    EXPECT_EQ(link.PortKind, "USB");
    // Type numbers follow TDevNewPrt::PortTypeOf: USB is 1 and COM is 2.
    EXPECT_EQ(link.PortTypeNo, 1);
    EXPECT_EQ(link.PortDescriptor, "USB");
    ASSERT_TRUE(link.Driver);
    EXPECT_EQ(link.Driver->LanguageId, 0);
    EXPECT_EQ(link.Driver->ModelName, "KV-VN11");
    EXPECT_EQ(link.Driver->SdkModelName, "KV-VN10");
    EXPECT_NE(shared.LibHandle(), nullptr);
    EXPECT_EQ(link.Driver->Handle, shared.LibHandle());
    EXPECT_TRUE(env.prompts.boxes.empty());
}

TEST_F(SharedSimTest, ABadSdkModelIsReturnedAndTheBindingGoesOn) {
    env.ctx.g.current.sdkModel.clear();
    // An empty SDK model makes creation fail with BadModel. BindSelectedPrinter returns that code
    // and shows nothing, yet still builds the driver.
    EXPECT_EQ(BindSelectedPrinter(link, shared, "COM"), SdkResult::BadModel);
    EXPECT_TRUE(env.prompts.boxes.empty());
    ASSERT_TRUE(link.Driver);
    EXPECT_EQ(link.PortTypeNo, 2);
    EXPECT_FALSE(link.Open(false));
    // No object was created, so the link's open stops at -6.
    EXPECT_EQ(link.LastOpenResult, -6);
}

TEST_F(SharedSimTest, ReleaseThenOpenAgainRecreatesTheObject) {
    const unsigned char hi[] = {'h', 'i'};
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(shared.LibOpenOrReport());
        EXPECT_EQ(shared.LibWrite(hi, 2), 0);
        // LibRelease destroys the object; the next LibOpenOrReport creates it anew.
        shared.LibRelease();
        EXPECT_EQ(shared.LibHandle(), nullptr);
    }
    // The link's stale copy is never used: its open takes the re-created object.
    ASSERT_TRUE(link.OpenOrReport());
    // The link takes the handle of the re-created object rather than the one it copied when bound.
    EXPECT_EQ(link.Driver->Handle, shared.LibHandle());
    EXPECT_EQ(link.Driver->WriteBytes(hi, 2), 0);
    link.Close();
    // Two bytes come from each of the two rounds and two from the link.
    EXPECT_EQ(env.printer.received(), "hihihi");
    EXPECT_TRUE(env.prompts.boxes.empty());
}

TEST_F(SharedSimTest, LinkExchangeOverTheVirtualPrinter) {
    // The virtual printer answers "ping" with "pong".
    env.printer.replyOn("ping", "pong");
    ASSERT_TRUE(link.OpenOrReport());
    const QByteArray out("ping");
    EXPECT_EQ(link.Driver->WriteBytes(reinterpret_cast<const unsigned char*>(out.data()), 4), 0);
    unsigned char buf[8];
    int n = 0;
    EXPECT_EQ(link.Driver->ReadBytes(buf, 8, &n), 0);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buf), n), "pong");
    env.printer.queueReply("left over");
    // DrainInput discards the queued reply, so the next read gets nothing.
    link.DrainInput();
    EXPECT_EQ(link.Driver->ReadBytes(buf, 8, &n), 0);
    EXPECT_EQ(n, 0);
    link.Close();
    // Close drops the connection to the virtual printer.
    EXPECT_FALSE(env.printer.connected());
}

TEST_F(SharedSimTest, LateReplyArrivesOnRetryByTheVirtualClock) {
    // The fault holds replies back by 150 on the virtual clock.
    env.printer.setFault(VirtualPrinter::Fault::LateReply, 150);
    ASSERT_TRUE(shared.LibOpenOrReport());
    env.printer.queueReply("0123456789");
    unsigned char buf[10];
    int received = 0;
    EXPECT_EQ(shared.LibReadRetry(buf, 10, &received, 100, 2), 0);
    // Two attempts with one wait of 100 between them end before 150 have passed.
    EXPECT_EQ(received, 0); // 100 ms is not enough
    EXPECT_EQ(shared.LibReadRetry(buf, 10, &received, 100, 2), 0);
    // This call's wait carries the clock past 150, and all ten bytes arrive.
    EXPECT_EQ(received, 10);
}

TEST_F(SharedSimTest, ConnectionTestReportsAndLeavesThePortClosed) {
    EXPECT_TRUE(ConnectionTest(shared, "USB", "USB", true));
    EXPECT_EQ(env.prompts.boxes.back().text, "Connected");
    EXPECT_EQ(env.prompts.boxes.back().icon, Prompts::Icon::Information);
    // A successful test leaves the virtual printer disconnected.
    EXPECT_FALSE(env.printer.connected());
    // The port was left closed, so this is a fresh open, not an "already open" one.
    ASSERT_TRUE(link.Open(false)); // not "already open"

    link.Close();
    env.printer.setFault(VirtualPrinter::Fault::BusyPort);
    const struct {
        bool usbHint;
        const char* kind;
        QString text;
    } failures[] = {
        {true, "USB", "No USB printer"},
        {false, "USB", "Open failed:" + QString::number(SdkResult::OpenFailed)},
        {true, "NET", "Open failed:" + QString::number(SdkResult::OpenFailed)},
    };
    for (const auto& f : failures) {
        // Only a USB kind with the hint on gives "No USB printer"; every failure keeps the
        // transport's reason as the detail.
        EXPECT_FALSE(ConnectionTest(shared, "USB", f.kind, f.usbHint));
        EXPECT_EQ(env.prompts.boxes.back().text, f.text);
        EXPECT_EQ(env.prompts.boxes.back().icon, Prompts::Icon::Error);
        EXPECT_EQ(env.prompts.boxes.back().detail, "the virtual printer's port is busy");
    }
}

// The Try forms give the failure back with the transport's reason and show nothing; the …OrReport forms
// show the same text with the reason as the box's detail.
TEST_F(SharedSimTest, OpenFailuresComeBackAsValuesWithTheReason) {
    env.ctx.g.current.port = "USB";
    env.printer.setFault(VirtualPrinter::Fault::BusyPort);
    const QString busy = "the virtual printer's port is busy";
    const QString text = "Open failed:" + QString::number(SdkResult::OpenFailed);
    const struct {
        const char* name;
        std::function<Status()> tryForm;
        std::function<bool()> reportingForm;
    } cases[] = {
        {"link", [&] { return link.TryOpen(); }, [&] { return link.OpenOrReport(); }},
        {"shared open", [&] { return shared.LibTryOpen(); }, [&] { return shared.LibOpenOrReport(); }},
        {"shared hold", [&] { return shared.LibTryHoldOpen(); }, [&] { return shared.LibHoldOpen(); }},
        {"connection test", [&] { return TryConnectionTest(shared, "USB", "NET", true); },
         [&] { return ConnectionTest(shared, "USB", "NET", true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        env.prompts.boxes.clear();
        // A Try form returns a Status with the code, text and the transport's reason, and shows no
        // box.
        const Status failed = c.tryForm();
        EXPECT_FALSE(failed.ok);
        EXPECT_EQ(failed.code, SdkResult::OpenFailed);
        EXPECT_EQ(failed.text(), text);
        EXPECT_EQ(failed.detail, busy);
        EXPECT_TRUE(env.prompts.boxes.empty());

        // The reporting form shows the same text, with the reason as the detail.
        EXPECT_FALSE(c.reportingForm());
        ASSERT_EQ(env.prompts.boxes.size(), 1u);
        EXPECT_EQ(env.prompts.boxes[0].text, text);
        EXPECT_EQ(env.prompts.boxes[0].detail, busy);
    }
}

TEST_F(SharedSimTest, CompanionCallbacksRunThroughTheSharedConnection) {
    // installSharedConnection returns the connection it replaces, which is put back at the end.
    SharedConnection* previous = installSharedConnection(&shared);
    env.printer.replyOn("cmd", "ok");
    EXPECT_EQ(CompanionIoCallbacks::isPortOpen(), 1);
    // The callbacks answer 1 for success and 0 for failure; openPort records its result in
    // LastResult.
    EXPECT_EQ(CompanionIoCallbacks::openPort(), 1);
    EXPECT_EQ(shared.LastResult, 0);
    const unsigned char cmd[] = {'c', 'm', 'd'};
    EXPECT_EQ(CompanionIoCallbacks::writeData(cmd, 3), 1);
    unsigned char buf[4];
    int n = 0;
    EXPECT_EQ(CompanionIoCallbacks::readData(buf, 4, &n), 1);
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(buf), n), "ok");
    EXPECT_EQ(CompanionIoCallbacks::closePort(), 1);
    // After closePort a write fails with 0, and LastResult holds NotOpen.
    EXPECT_EQ(CompanionIoCallbacks::writeData(cmd, 3), 0);
    EXPECT_EQ(shared.LastResult, SdkResult::NotOpen);
    // A null buffer makes the read fail with 0.
    EXPECT_EQ(CompanionIoCallbacks::readData(nullptr, 4, &n), 0);
    installSharedConnection(previous);
}

TEST(PortEnumeration, ListsSerialAndParallelPortsWithTheTrailingColon) {
    QTemporaryDir dev;
    // Only names made of lp and digits count as parallel ports; lpx and tty0 are skipped.
    for (const char* name : {"lp1", "lp0", "lpx", "tty0", "lp12"}) {
        QFile f(dev.path() + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    PortSources sources{[] { return QStringList{"/dev/ttyUSB1", "/dev/ttyS0"}; }, dev.path()};
    // The serial list comes from the first source, sorted, with a colon appended to each name.
    EXPECT_EQ(EnumeratePorts("COM", sources), QStringList({"/dev/ttyS0:", "/dev/ttyUSB1:"}));
    EXPECT_EQ(EnumeratePorts("LPT", sources),
              QStringList({dev.path() + "/lp0:", dev.path() + "/lp1:", dev.path() + "/lp12:"}));
    EXPECT_TRUE(EnumeratePorts("NET", sources).isEmpty());

    // An empty serial list and a missing directory give empty results, not errors.
    PortSources none{[] { return QStringList{}; }, dev.path() + "/missing"};
    EXPECT_TRUE(EnumeratePorts("COM", none).isEmpty());
    EXPECT_TRUE(EnumeratePorts("LPT", none).isEmpty());
}
} // namespace
