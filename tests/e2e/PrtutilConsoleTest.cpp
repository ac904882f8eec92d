// prtutil's test print and command console as a separate process against a virtual printer served by
// the test: what reaches the printer's paper, and what the repeated send prints.
#include "support/PrtutilProcess.h"
#include "support/TcpServedPrinter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
struct Outcome {
    int exit = -1;
    QString out, err;
};

Outcome prtutil(const TcpServedPrinter& sim, const QString& model, const QStringList& args) {
    ShippedFilesDir files;
    const PrtutilOutcome r = RunPrtutil(QStringList{"--files-dir", files.path(), "--lang", "1033", "--model",
                                                    model, "--port", sim.descriptor()} +
                                        args);
    return {r.exit, QString::fromUtf8(r.out), QString::fromUtf8(r.err)};
}

// One print-text case: the model (and its answer to the protocol query, key 312), the arguments after
// "print-text", the dialog and variant prtutil reports, the last bytes on the wire and the printer's
// paper afterwards.
struct PrintCase {
    const char* name;
    const char* model;
    int queryReply; // -1: the printer's own value
    QStringList args;
    const char* dialog;
    int variant;
    QByteArray wireEnd;
    QStringList paper; // "kind: line|line" per entry
};

const QString kHello = QString::fromUtf8("H\xC3\xA9llo"); // Héllo: not ASCII, in the ANSI code page

const PrintCase kPrintCases[] = {
    {"TsplLabelOnKvPx40",
     "KV-PX40",
     -1,
     {kHello + "\nWorld", "--width", "40", "--height", "20"},
     "print-text-mobile",
     0,
     "TEXT 10,64,\"0\",0,1,1,\"World\"\r\nPRINT 1\r\n",
     {"TSPL label 40 mm,20 mm: " + kHello + "|World"}},
    {"TsplLabelDefaultSize",
     "KV-PX40",
     -1,
     {"A"},
     "print-text-mobile",
     0,
     "CLS\r\nSIZE 30 mm,30 mm\r\nTEXT 10,10,\"0\",0,1,1,\"A\"\r\nPRINT 1\r\n",
     {"TSPL label 30 mm,30 mm: A"}},
    // A double quote goes as \["]: it cannot end the field and run the rest as commands.
    {"TsplQuoteStaysInTheField",
     "KV-PX40",
     -1,
     {"A\" KILL \"*"},
     "print-text-mobile",
     0,
     "TEXT 10,10,\"0\",0,1,1,\"A\\[\"] KILL \\[\"]*\"\r\nPRINT 1\r\n",
     {"TSPL label 30 mm,30 mm: A\" KILL \"*"}},
    {"TsplLabelInUtf8OnFl80",
     "FL80",
     -1,
     {QString::fromUtf8("Vi\xE1\xBB\x87t"), "--codepage", "65001"},
     "print-text-mobile",
     0,
     "TEXT 10,10,\"Z\",0,1,1,\"Vi\xE1\xBB\x87t\"\r\nPRINT 1\r\n",
     {QString::fromUtf8("TSPL label 30 mm,30 mm: Vi\xE1\xBB\x87t")}},
    {"PlainTextOnKvPx60",
     "KV-PX60",
     1,
     {"Hello\nWorld"},
     "print-text",
     2,
     "Hello\r\nWorld\r\n\r\n\r\n\r\n",
     {"text: Hello", "text: World", "feed: ", "feed: ", "feed: "}},
    {"CpclLabelOnKvPx60",
     "KV-PX60",
     0,
     {"Hello\nWorld"},
     "print-text",
     6,
     "! 0 200 200 80 1\r\nTEXT 5 0 30 40 Hello World\r\nPRINT\r\n",
     {"CPCL label: Hello World"}},
    {"ZplLabelOnKvRk25",
     "KV-RK25",
     -1,
     {"Hello\n^World"},
     "print-text",
     1,
     "^FO0,64^A@N,50,50,E:SIMSUN.TTF^FH^FD_5EWorld^FS\r\n^XZ\r\n",
     {"ZPL label ^LL208: Hello|^World"}},
    {"EscSFirstOnGb5III", "GB5-III", -1, {"Hello"}, "print-text", 5, "\x1BSHello\n", {"text: Hello"}},
};

void PrintTo(const PrintCase& c, std::ostream* os) {
    *os << c.name;
}

QStringList paperLines(const std::vector<PaperEntry>& paper) {
    QStringList out;
    for (const PaperEntry& e : paper)
        out << e.kind + ": " + e.lines.join('|');
    return out;
}

class PrtutilPrintText : public testing::TestWithParam<PrintCase> {};

TEST_P(PrtutilPrintText, ReachesThePaperInThePrintersLanguage) {
    const PrintCase& c = GetParam();
    TcpServedPrinter sim(c.model);
    ASSERT_TRUE(sim.listening);
    if (c.queryReply >= 0) sim.printer.setKeys({{312, QByteArray(1, char(c.queryReply))}});
    const Outcome r = prtutil(sim, c.model, QStringList{"--json", "print-text"} + c.args);
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    const QJsonObject json = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(json.value("dialog").toString(), c.dialog);
    EXPECT_EQ(json.value("variant").toInt(-1), c.variant);
    EXPECT_EQ(json.value("lines").toInt(), int(c.args.first().count('\n') + 1));
    EXPECT_TRUE(sim.received().endsWith(c.wireEnd))
        << sim.received().right(120).replace("\r", "\\r").replace("\n", "\\n").toStdString();
    EXPECT_EQ(paperLines(sim.paper()).join('\n').toStdString(), c.paper.join('\n').toStdString());
}

INSTANTIATE_TEST_SUITE_P(Dialogs, PrtutilPrintText, testing::ValuesIn(kPrintCases),
                         [](const testing::TestParamInfo<PrintCase>& info) {
                             return std::string(info.param.name);
                         });

// An empty text (also one of blanks and line breaks, also from a file) is a usage error: status 2, the
// message, and nothing sent, not even the basic-info read.
TEST(PrtutilPrintText, EmptyTextSendsNothing) {
    QTemporaryDir dir;
    const QString emptyFile = dir.filePath("empty.txt");
    {
        QFile f(emptyFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    for (const char* model : {"KV-PX40", "KV-PX60"}) {
        for (const QStringList& args :
             {QStringList{""}, QStringList{" \n \r\n"}, QStringList{"--file", emptyFile}}) {
            SCOPED_TRACE(std::string(model) + " " + args.join(' ').toStdString());
            TcpServedPrinter sim(model);
            const Outcome r = prtutil(sim, model, QStringList{"print-text"} + args);
            EXPECT_EQ(r.exit, 2);
            EXPECT_TRUE(r.err.contains("prtutil: Please enter a value")) << r.err.toStdString();
            EXPECT_EQ(sim.received(), QByteArray());
        }
    }
}

// A repeated send with read: one "sent K/COUNT" per send on standard error, one hex line per reply.
TEST(PrtutilConsole, RepeatedSendWithRead) {
    TcpServedPrinter sim;
    const Outcome r = prtutil(
        sim, "KV-PX40", {"send", "--hex", "10 04 01", "--read", "1", "--repeat", "3", "--interval", "100"});
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "16\n16\n16\n");
    EXPECT_EQ(r.err, "sent 1/3\nsent 2/3\nsent 3/3\n");
    EXPECT_EQ(sim.received(), QByteArray("\x10\x04\x01\x10\x04\x01\x10\x04\x01", 9));
}

// A printer that drops the connection after the first send: the repeat ends with status 1 and the
// write error, no further "sent".
TEST(PrtutilConsole, RepeatEndsAtAFailedWrite) {
    TcpServedPrinter sim;
    sim.printer.setFault(VirtualPrinter::Fault::DropConnection, 3);
    const Outcome r =
        prtutil(sim, "KV-PX40", {"send", "--hex", "10 04 01", "--repeat", "5", "--interval", "100"});
    EXPECT_EQ(r.exit, 1);
    EXPECT_TRUE(r.err.startsWith("sent 1/5\n")) << r.err.toStdString();
    EXPECT_FALSE(r.err.contains("sent 5/5")) << r.err.toStdString();
}
} // namespace
