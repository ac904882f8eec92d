/*
 * Tests SelectPrinter, RecordFor and KeyProtocolSelfTest on the program's real start-up steps in a
 * temporary program folder. Every transport is replaced by a loopback to one VirtualPrinter that
 * runs on a virtual clock. The Selection fixture copies the shipped configuration and, unless a
 * subclass turns it off, the command library. The cases check the current-printer globals and the
 * TDevNewPrt link after selection, the catalogue match without the library, and the exact bytes
 * and timing of the key-protocol self-test.
 */
#include "app/PrinterSelection.h"
#include "ModelProfile.h"
#include "VirtualPrinter.h"
#include "app/AppRuntime.h"
#include "app/TOrvaVar.h"
#include "base/Clock.h"
#include "catalogue/CommandLanguage.h"
#include "catalogue/FormChoice.h"
#include "device/LoopbackTransport.h"
#include "device/SharedConnection.h"
#include "device/TDevNewPrt.h"
#include "device/TransportFactory.h"
#include "diag/Prompts.h"
#include "lang/IniFile.h"
#include "main/FunctionDispatch.h"
#include "support/TestApp.h"
#include "support/VirtualTimePort.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The program's start-up on the shipped configuration and our command library, without windows; every
// port leads to one in-process virtual printer.
class Selection : public testing::Test {
protected:
    void SetUp() override {
        QDir().mkpath(exeDir() + "files");
        QDir().mkpath(exeDir() + "PrtDll");
        const QDir shipped(shippedFilesDir());
        for (const QString& name : shipped.entryList(QDir::Files))
            QFile::copy(shipped.filePath(name), exeDir() + "files/" + name);
        // withLibrary is virtual and SetUp runs after construction, so the override in
        // SelectionWithoutLibrary takes effect here.
        if (withLibrary()) {
            ASSERT_TRUE(QFile::copy(COMMAND_LIBRARY, CompanionLibraries::commandLibraryPath(exeDir())));
        }
        // Each test has a new folder, so ini contents cached by an earlier test must not be
        // reused.
        IniFile::clearCache();
        AppRuntime::Options o;
        // The program path acts as the first argument and "-EN" selects the English interface.
        o.arguments = {exeDir() + "prtutil", "-EN"};
        o.exeDir = exeDir();
        o.debugRoot = dir.path() + "/debug/";
        o.systemLanguageId = 1033;
        // The steps run in the order Startup checks, and the catalogue lists are loaded before the
        // companion library.
        runtime = std::make_unique<AppRuntime>(o, clock, prompts);
        runtime->moduleInit();
        runtime->earlySwitches();
        runtime->createGlobals();
        runtime->formCreate();
        runtime->loadConfiguration();
        app().orva->loadCatalogueLists();
        runtime->initCompanionLibrary();
        // The printer runs on the virtual clock, so the timings the tests assert are exact tick
        // counts.
        printer.setTimeSource([this] { return clock.tickCount(); });
    }
    QString exeDir() const { return dir.path() + "/"; }
    virtual bool withLibrary() const { return true; }

    QTemporaryDir dir;
    VirtualClock clock;
    ScriptedPrompts prompts;
    std::unique_ptr<AppRuntime> runtime;
    // Members initialise in declaration order: the printer exists before the maker that points to
    // it and is destroyed after it.
    VirtualPrinter printer{*findProfile("KV-PX40")};
    ScopedTransportMaker maker{[this](const PortDescriptor&, const PortTimeouts&) {
        return std::make_unique<LoopbackTransport>(&printer);
    }};
    SharedConnection shared;
    TDevNewPrt link;
};

// One selection and what it should leave behind: model, SDK model, command language number,
// parameter length and port type number.
struct SelectionCase {
    PrinterRecord record;
    QString model, sdkModel;
    int language;
    int paraLength;
    int portTypeNo;
};

TEST_F(Selection, SetsTheCurrentPrinterAsTheMainWindowDoes) {
    // The same link and shared connection serve every case, so each selection replaces the
    // previous one.
    const SelectionCase cases[] = {
        {{"KV-PX40", "USB", "USB", ""}, "KV-PX40", "KV-PX40", 1, 256, 1},
        {{"KV-PX41", "NET", "NET,10.0.0.1", "x"}, "KV-PX41", "KV-PX40", 1, 256, 4},
        {{"KV-VN16", "COM", "/dev/ttyS0,9600,n,8,1,n", ""}, "KV-VN16", "KV-VN15", 0, 512, 2},
        {{"KV-RK21", "LPT", "/dev/lp0", ""}, "KV-RK21", "KV-RK20", 3, 256, 3},
    };
    for (const SelectionCase& c : cases) {
        const SelectionResult result = SelectPrinter(c.record, link, shared);
        const CurrentPrinter& cur = app().g.current;
        const std::string name = c.record.name.toStdString();
        EXPECT_TRUE(result.created()) << name << ": " << result.createError.toStdString();
        EXPECT_EQ(cur.displayName, c.record.name) << name;
        EXPECT_EQ(cur.model, c.model) << name;
        EXPECT_EQ(cur.sdkModel, c.sdkModel) << name;
        EXPECT_EQ(cur.language, c.language) << name;
        EXPECT_EQ(cur.port, c.record.descriptor) << name;
        EXPECT_EQ(cur.paraLength, c.paraLength) << name;
        EXPECT_EQ(link.PortKind, c.record.portType) << name;
        EXPECT_EQ(link.PortTypeNo, c.portTypeNo) << name;
        EXPECT_EQ(link.PortDescriptor, c.record.descriptor) << name;
        ASSERT_TRUE(link.Driver) << name;
        EXPECT_EQ(link.Driver->SdkModelName, c.sdkModel) << name;
        EXPECT_EQ(link.IsOpen, 0) << name; // nothing is opened at selection time
    }
    // Selection shows no box and sends no byte to the printer.
    EXPECT_TRUE(prompts.boxes.empty());
    EXPECT_TRUE(printer.received().isEmpty());
}

TEST_F(Selection, AModelInNoLanguageListKeepsThePreviousLanguage) {
    // Selecting a listed model first sets language 3, so the test can show that an unlisted model
    // leaves it unchanged.
    SelectPrinter({"KV-RK20", "USB", "USB", ""}, link, shared);
    ASSERT_EQ(app().g.current.language, 3);
    SelectPrinter({"NOT-IN-ANY-LIST", "USB", "USB", ""}, link, shared);
    EXPECT_EQ(app().g.current.language, 3);
    EXPECT_EQ(app().g.current.sdkModel, "GB5-II");
}

// The same program folder without the command library (an empty PrtDll folder).
class SelectionWithoutLibrary : public Selection {
protected:
    bool withLibrary() const override { return false; }
};

// Without the library the listed name is the model the catalogue is matched with, so each printer keeps
// its own command language, SDK model and parameter form. (An empty model would match every list: TSPL,
// the first language list, and the VN10 form for every printer.)
TEST_F(SelectionWithoutLibrary, MatchesTheCatalogueWithTheListedName) {
    // Precondition: the library really is absent.
    ASSERT_FALSE(runtime->companion().hasCommands());
    namespace PL = ProtocolLanguage;
    const struct {
        const char* name;
        const char* sdkModel;
        int language;
        int form;
    } cases[] = {
        {"GB54", "GB54", PL::Esc, 6},         {"KV-PX40", "KV-PX40", PL::Tspl, 11},
        {"KV-PX41", "KV-PX40", PL::Tspl, 11}, {"KV-VN16", "KV-VN15", PL::Esc, 2},
        {"KV-RK21", "KV-RK20", PL::Cpcl, 10},
    };
    for (const auto& c : cases) {
        const SelectionResult result = SelectPrinter({c.name, "USB", "USB", ""}, link, shared);
        const CurrentPrinter& cur = app().g.current;
        EXPECT_TRUE(result.created()) << c.name;
        EXPECT_EQ(cur.model, c.name);
        EXPECT_EQ(cur.sdkModel, c.sdkModel) << c.name;
        EXPECT_EQ(cur.language, c.language) << c.name;
        // The parameter form type is chosen from the model alone and the catalogue.
        EXPECT_EQ(ChooseParameterForm(cur.model, app().orva->catalogue).type, c.form) << c.name;
    }
    // The GB54's self-test in its own command language, not the label printers' text command.
    SelectPrinter({"GB54", "USB", "USB", ""}, link, shared);
    // The plan uses the current model and language, so the bytes must come from this printer's
    // command language.
    const auto plan =
        FunctionDispatch::planConfigPrint(app().g.current.model, app().g.current.language, false, true);
    EXPECT_EQ(plan.bytes, QByteArray("\x12\x57", 2));
}

// Said once at start when the library is missing, naming where it was looked for; nothing with it.
TEST_F(SelectionWithoutLibrary, StartUpHasAWarningNamingTheLibrary) {
    // The warning names the full path where the library was expected.
    const QString warning = runtime->companionWarning();
    EXPECT_TRUE(warning.startsWith("The companion command library ")) << warning.toStdString();
    EXPECT_TRUE(warning.contains(CompanionLibraries::commandLibraryPath(exeDir()))) << warning.toStdString();
}

TEST_F(Selection, StartUpHasNoCompanionWarningWithTheLibrary) {
    EXPECT_EQ(runtime->companionWarning(), "");
}

// RecordFor keeps the name and descriptor as given and derives the kind: "USB" and "NET," with an
// address are recognised directly, a device path with line settings is COM, and /dev/lp0 is LPT.
// An unrecognised descriptor, or "NET," with no address, gives an empty kind.
TEST(RecordFor, TakesThePortKindFromTheDescriptor) {
    const struct {
        const char* descriptor;
        const char* kind;
    } cases[] = {{"USB", "USB"},
                 {"NET,127.0.0.1:9101", "NET"},
                 {"/dev/ttyUSB0,115200,n,8,1,n", "COM"},
                 {"/dev/lp0", "LPT"},
                 {"Invalid", ""},
                 {"NET,", ""}};
    for (const auto& c : cases) {
        const PrinterRecord r = RecordFor("KV-PX40", c.descriptor);
        EXPECT_EQ(r.name, "KV-PX40");
        EXPECT_EQ(r.descriptor, c.descriptor);
        EXPECT_EQ(r.portType, c.kind) << c.descriptor;
    }
}

TEST_F(Selection, KeyProtocolSelfTestReadsTheProtocolThenPrints) {
    SelectPrinter({"KV-PX40", "USB", "USB", ""}, link, shared);
    // The simulated printer reports protocol type 1 through the stored key, so the self-test picks
    // the protocol-1 print command.
    printer.update([](SimState& s) { s.keys[312] = QByteArray(1, '\x01'); });
    QString error;
    ASSERT_TRUE(KeyProtocolSelfTest(link, &error)) << error.toStdString();
    // The expected traffic is one read-request frame followed by the protocol-1 self-test, and the
    // link is closed afterwards.
    const QByteArray prefix("\x1B\x1C\x26\x20\x56\x31\x20", 7);
    // Protocol type 1: the self-test is GS ( A.
    EXPECT_EQ(printer.received().toHex(' ').toStdString(),
              (prefix + "getkey\r\n" + QByteArray::fromHex("01 38 01 01") +
               QByteArray::fromHex("1D 28 41 02 00 00 02"))
                  .toHex(' ')
                  .toStdString());
    EXPECT_EQ(link.Driver->ProtocolType, 1);
    EXPECT_EQ(link.IsOpen, 0);
}

TEST_F(Selection, KeyProtocolSelfTestOfASilentPrinterKeepsTheKnownProtocolAndPrints) {
    SelectPrinter({"KV-PX40", "USB", "USB", ""}, link, shared);
    // The protocol is already known, so the silent printer's missing reply must not overwrite it.
    link.Driver->ProtocolType = 1;
    printer.setFault(VirtualPrinter::Fault::NoReply);
    const std::uint32_t start = clock.tickCount();
    QString error;
    ASSERT_TRUE(KeyProtocolSelfTest(link, &error)) << error.toStdString();
    // One read that brought nothing ends the series: no retry, and the self-test of protocol 1 follows.
    const QByteArray frame =
        QByteArray("\x1B\x1C\x26\x20\x56\x31\x20", 7) + "getkey\r\n" + QByteArray::fromHex("01 38 01 01");
    EXPECT_EQ(printer.received(), frame + QByteArray::fromHex("1D 28 41 02 00 00 02"));
    EXPECT_EQ(link.Driver->ProtocolType, 1);
    // The single read's 50 ms wait is the only time that passes.
    EXPECT_EQ(clock.tickCount() - start, 50u);
    EXPECT_EQ(link.IsOpen, 0);
}

TEST_F(Selection, KeyProtocolSelfTestSendsNothingAfterFourFailedReads) {
    // failingMaker replaces the fixture's maker for this test only and has to exist before
    // SelectPrinter builds the link.
    VirtualTimePort failing(clock, &printer);
    failing.failReads = true;
    ScopedTransportMaker failingMaker(
        [&](const PortDescriptor&, const PortTimeouts&) { return failing.transport(); });
    SelectPrinter({"KV-PX40", "USB", "USB", ""}, link, shared);
    const std::uint32_t start = clock.tickCount();
    QString error;
    EXPECT_FALSE(KeyProtocolSelfTest(link, &error));
    EXPECT_EQ(error, LangText("_Err_ReadData"));
    const QByteArray frame =
        QByteArray("\x1B\x1C\x26\x20\x56\x31\x20", 7) + "getkey\r\n" + QByteArray::fromHex("01 38 01 01");
    EXPECT_EQ(printer.received(), frame.repeated(4));
    // Four reads, each 50 ms after its frame, the attempts 100 ms apart; before each frame what is pending
    // is discarded without waiting.
    ASSERT_EQ(failing.requests.size(), 8u);
    for (std::size_t i = 0; i < failing.requests.size(); ++i)
        EXPECT_EQ(failing.requests[i].firstByteMs == 0, i % 2 == 0) << i;
    // 4 × 50 + 3 × 100 = 500 ticks: four reads and three gaps between attempts, with no gap after
    // the last.
    EXPECT_EQ(clock.tickCount() - start, 4 * 50 + 3 * 100u);
    EXPECT_EQ(link.IsOpen, 0);
    EXPECT_TRUE(prompts.boxes.empty());
}
} // namespace
