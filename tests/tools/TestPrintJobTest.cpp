#include "tools/TestPrintJob.h"
#include "LabelHandler.h"
#include "device/DeviceTestSupport.h"
#include "device/SharedConnection.h"
#include "lang/AnsiCodec.h"

#include <gtest/gtest.h>

using namespace TestPrintJob;

namespace {
struct PrintSim : SimApp {
    explicit PrintSim(const QString& model) : SimApp(model) {
        printer.registerHandler(std::make_unique<LabelHandler>());
        copyShipped("PrinterTypeList_Mobile.ini");
        writeFile(ctx.g.languageFile,
                  QByteArray("[1033]\n_Err_WriteData=Sending data failed\n_Err_ImportNull=Empty\n"
                             "_Err_OpenPort=Open failed\nLang_Word_ProtocolType=Command language\n"
                             "Lang_All_00010011_11=Reading the {0} failed\n"));
        previous = installSharedConnection(&shared);
        AnsiCodec::setCodePage(1252);
    }
    ~PrintSim() { installSharedConnection(previous); }
    Target target(int language, int threeWay = 0, bool query = false, int extraFeeds = 0) {
        Target t;
        t.model = t.sdkModel = printer.state().profile.name;
        t.language = language;
        t.port = "USB";
        t.threeWay = threeWay;
        t.query = query;
        t.extraFeeds = extraFeeds;
        return t;
    }
    SharedConnection shared;
    SharedConnection* previous = nullptr;
};
} // namespace

// Two lines on a TSPL printer: one label of the given size with both lines on the paper.
TEST(TestPrintJob, TsplLabelReachesThePaper) {
    PrintSim sim("KV-PX40");
    sim.shared.LibCreate(SharedConnection::Tspl, "KV-PX40");
    const Outcome out = printTspl(sim.shared, sim.target(1), "Hello\nWorld", "40", "", 56, 0);
    ASSERT_TRUE(out.ok) << out.error.toStdString();
    EXPECT_EQ(out.sent, "CLS\r\nSIZE 40 mm,10 mm\r\nTEXT 10,10,\"0\",0,1,1,\"Hello\"\r\nTEXT "
                        "10,64,\"0\",0,1,1,\"World\"\r\nPRINT 1\r\n");
    const auto paper = sim.printer.state().paper;
    ASSERT_EQ(paper.size(), 1u);
    EXPECT_EQ(paper[0].kind, "TSPL label 40 mm,10 mm");
    EXPECT_EQ(paper[0].lines, (QStringList{"Hello", "World"}));
    EXPECT_FALSE(sim.printer.connected());
}

// A chosen code page converts the TSPL text, whatever the system's code page: Chinese on a Western
// system goes out in code page 936 and Western text in 1252; without a choice the system's refuses it.
TEST(TestPrintJob, TsplTextInTheChosenCodePage) {
    struct Case {
        const char* name;
        const char* text;
        int codePage;
        QByteArray line; // the TEXT line sent; empty: refused
    } cases[] = {
        {"Chinese in 936", "测试", 936, "TEXT 10,10,\"0\",0,1,1,\"\xB2\xE2\xCA\xD4\"\r\n"},
        {"Western in 1252", "Café", 1252, "TEXT 10,10,\"0\",0,1,1,\"Caf\xE9\"\r\n"},
        {"Chinese without a choice", "测试", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintSim sim("KV-PX40");
        sim.shared.LibCreate(SharedConnection::Tspl, "KV-PX40");
        const Outcome out =
            printTspl(sim.shared, sim.target(1), QString::fromUtf8(c.text), "40", "30", 56, c.codePage);
        EXPECT_EQ(out.ok, !c.line.isEmpty()) << out.error.toStdString();
        EXPECT_EQ(out.textRefused, c.line.isEmpty());
        if (c.line.isEmpty())
            EXPECT_TRUE(sim.printer.received().isEmpty());
        else
            EXPECT_EQ(out.sent, "CLS\r\nSIZE 40 mm,30 mm\r\n" + c.line + "PRINT 1\r\n");
    }
}

// A lost line ends the print: no PRINT after it, the write error reported.
TEST(TestPrintJob, FailedWriteEndsTheTsplPrint) {
    PrintSim sim("KV-PX40");
    sim.shared.LibCreate(SharedConnection::Tspl, "KV-PX40");
    sim.printer.setFault(VirtualPrinter::Fault::DropConnection, 10);
    const Outcome out = printTspl(sim.shared, sim.target(1), "Hello\nWorld", "40", "30", 56, 0);
    EXPECT_FALSE(out.ok);
    EXPECT_EQ(out.error, "Sending data failed");
    EXPECT_FALSE(out.sent.contains("PRINT"));
    EXPECT_TRUE(sim.printer.state().paper.empty());
}

// The protocol query of CPCL printers: the model and its answer pick the variant.
TEST(TestPrintJob, ProtocolQueryPicksTheVariant) {
    struct Case {
        const char* name;
        int threeWay;
        int reply; // -1: no answer
        int variant;
        bool feeds;
        bool info;
    } cases[] = {
        {"RK25 answers 1", 1, 1, 6, false, false}, {"RK25 answers 0", 1, 0, 3, false, false},
        {"PX60 answers 0", 2, 0, 6, false, false}, {"PX60 answers 1", 2, 1, 2, true, false},
        {"RK10 answers 0", 3, 0, 2, true, false},  {"PX60 silent", 2, -1, 2, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrintSim sim("KV-PX60");
        sim.shared.LibCreate(SharedConnection::Cpcl, "KV-PX60");
        if (c.reply < 0)
            sim.printer.setFault(VirtualPrinter::Fault::NoReply);
        else
            sim.printer.setKeys({{312, QByteArray(1, char(c.reply))}});
        const Outcome out =
            printOther(sim.shared, sim.clock, sim.target(3, c.threeWay, true, 3), "A", 0, false);
        EXPECT_TRUE(out.ok) << out.error.toStdString();
        EXPECT_EQ(out.variant, c.variant);
        EXPECT_EQ(out.sent.endsWith("\r\n\r\n\r\n\r\n"), c.feeds) << out.sent.toStdString();
        EXPECT_EQ(out.info, c.info ? "Reading the Command language failed" : "");
    }
}

// Without the query: a CPCL printer gets the text and CR LF only; ESC and ZPL their variants.
TEST(TestPrintJob, VariantByLanguage) {
    struct Case {
        const char* model;
        int language;
        int variant;
        QByteArray sent;
    } cases[] = {
        {"KV-RK20", 3, 2, "A\r\nB\r\n"},
        {"GB5-II", 0, 5, "A\r\nB\n"},
        {"GB5-III", 0, 5,
         "\x1BS"
         "A\r\nB\n"},
        {"KV-RK25", 0, 1,
         "^XA\r\n^LL208^FO0,10^A@N,50,50,E:SIMSUN.TTF^FDA^FS\r\n^FO0,64^A@N,50,50,E:SIMSUN.TTF^FDB^FS\r\n^"
         "XZ\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        PrintSim sim(c.model);
        const Outcome out = printOther(sim.shared, sim.clock, sim.target(c.language), "A\nB", 0, false);
        ASSERT_TRUE(out.ok) << out.error.toStdString();
        EXPECT_EQ(out.variant, c.variant);
        EXPECT_EQ(sim.printer.received(), c.sent);
        EXPECT_FALSE(sim.printer.state().paper.empty());
    }
}

// Empty texts and texts the code page cannot carry send nothing.
TEST(TestPrintJob, RefusedTextsSendNothing) {
    PrintSim sim("GB5-II");
    for (const QString& text : {QString("  \n"), QString::fromUtf8("测试")}) {
        const Outcome out = printOther(sim.shared, sim.clock, sim.target(0), text, 0, false);
        EXPECT_FALSE(out.ok);
        EXPECT_FALSE(out.error.isEmpty());
    }
    EXPECT_TRUE(sim.printer.received().isEmpty());
    // The same text in a code page that carries it goes out.
    EXPECT_TRUE(printOther(sim.shared, sim.clock, sim.target(0), QString::fromUtf8("测试"), 936, false).ok);
}
