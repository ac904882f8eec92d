/*
 * Runs prtutil as a child process and checks, for each command, the bytes that reach the printer,
 * the exact standard output, the error text and the exit status. The printer is a TcpServedPrinter
 * in this process (its record of received bytes and its state can be read), a PatternSink that
 * only counts and checks streamed bytes, or a separate prtsim process. Each test builds a
 * FilesDir, and the helpers put --files-dir and --lang 1033 first, then on() adds a KV-PX40 model
 * and the printer's port. The expected statuses are 0 for success, 1 for a port or printer failure
 * and 2 for a refused command line, where nothing may be sent. The printer-list tests instead look
 * at PrinterList.txt on disk after concurrent runs and in folders that cannot be written.
 */
#include "support/PrtutilProcess.h"
#include "support/TcpServedPrinter.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

// prtutil as a separate process against a virtual printer over TCP loopback: the printer is served from
// this process (so its record of received bytes can be checked) or is prtsim itself.
namespace {
// Seven bytes that the wire cases expect ahead of the text commands (getkey, setkey, getval,
// setval, do), but not ahead of raw send, print-length, TSPL or code page bytes.
const QByteArray kPrefix("\x1B\x1C\x26\x20\x56\x31\x20", 7);

// The shipped configuration in a folder of its own, so list changes stay in the test.
class FilesDir : public ShippedFilesDir {
public:
    // Reads the list file from this test's own folder, so a test can compare the file byte for
    // byte before and after a run.
    QByteArray list() const { return read("PrinterList.txt"); }
    // The ASSERT inside this helper only returns from the helper on failure; the calling test
    // keeps running but is marked failed.
    void writeList(const QByteArray& text) const { ASSERT_TRUE(write("PrinterList.txt", text)); }
};

using Outcome = PrtutilOutcome;

// The caller's arguments follow the files folder and language 1033, so every message checked by
// its text is the English one.
Outcome prtutil(const FilesDir& files, const QStringList& args) {
    return RunPrtutil(QStringList{"--files-dir", files.path(), "--lang", "1033"} + args);
}

// Only for the in-process printer: the descriptor names the port the TcpServedPrinter listens on.
QStringList on(const TcpServedPrinter& sim, QStringList args) {
    return QStringList{"--model", "KV-PX40", "--port", sim.descriptor()} + args;
}

// Each command's bytes on the wire, its plain output and its exit status, against a fresh KV-PX40
// (TSPL, parameter block of 256 bytes).
struct WireCase {
    // Used as the test name, so each must be unique and made only of letters, digits and
    // underscores.
    const char* name;
    QStringList args;
    // Every byte the printer must have received for the run; compared as hex text.
    QByteArray wire;
    // The exact standard output; an empty string means the command must print nothing.
    QByteArray out;
};

// Worked examples from the cases: KeyGetNumber and KeyGetHexKeyNumber expect the same bytes, so
// 203 and 0xCB name the same key; in KeySetTwoBytes key 400 and value 0x1234 both go low byte
// first (90 01, 34 12); --area 0 turns the leading 01 into 00; --text pads AB with zeros to the
// given 8 bytes; setval lower-cases GAP unless --as-is; send --hex accepts commas and runs of
// spaces between tokens and reads the single digit 4 as 04.
const WireCase kWireCases[] = {
    {"KeyGetNumber",
     {"key", "get", "203", "1"},
     kPrefix + "getkey\r\n" + QByteArray::fromHex("01 CB 00 01"),
     "3\n"},
    {"KeyGetHexKeyNumber",
     {"key", "get", "0xCB", "1"},
     kPrefix + "getkey\r\n" + QByteArray::fromHex("01 CB 00 01"),
     "3\n"},
    {"KeyGetText",
     {"key", "get", "104", "32", "--text"},
     kPrefix + "getkey\r\n" + QByteArray::fromHex("01 68 00 20"),
     "Printer_BT\n"},
    {"KeyGetBlock",
     {"key", "get", "107", "6", "--block"},
     kPrefix + "getkey\r\n" + QByteArray::fromHex("01 6B 00 06"),
     "00 11 22 33 44 55\n"},
    {"KeySetNumberFactoryArea",
     {"--area", "0", "key", "set", "203", "1", "5"},
     kPrefix + "setkey\r\n" + QByteArray::fromHex("00 CB 00 01 05"),
     ""},
    {"KeySetTwoBytes",
     {"key", "set", "400", "2", "0x1234"},
     kPrefix + "setkey\r\n" + QByteArray::fromHex("01 90 01 02 34 12"),
     ""},
    {"KeySetTextPadded",
     {"key", "set", "104", "8", "AB", "--text"},
     kPrefix + "setkey\r\n" + QByteArray::fromHex("01 68 00 08 41 42 00 00 00 00 00 00"),
     ""},
    {"KeySetHexBlock",
     {"key", "set", "107", "6", "0x00,0x11 22 33 44 55", "--hex"},
     kPrefix + "setkey\r\n" + QByteArray::fromHex("01 6B 00 06 00 11 22 33 44 55"),
     ""},
    {"GetVal", {"getval", "arabic_mode"}, kPrefix + "getval \"arabic_mode\"\r\n", "0\n"},
    {"SetValLowerCases", {"setval", "paper_type", "GAP"}, kPrefix + "setval \"paper_type\" \"gap\"\r\n", ""},
    {"SetValAsIs",
     {"setval", "paper_type", "GAP", "--as-is"},
     kPrefix + "setval \"paper_type\" \"GAP\"\r\n",
     ""},
    {"Do", {"do", "reset_printer"}, kPrefix + "do \"reset_printer\"\r\n", ""},
    {"DoWithArguments", {"do", "download", "A", "B.txt"}, kPrefix + "do \"download\" A \"B.txt\"\r\n", ""},
    {"SendHexConsoleRules",
     {"send", "--hex", "0x1B,0x40  1b 4 123"},
     QByteArray("\x1B\x40\x1B\x04\x23", 5),
     ""},
    {"SendText", {"send", "--text", "AB"}, "AB", ""},
    {"SendAndRead", {"send", "--hex", "10 04 01", "--read", "1"}, "\x10\x04\x01", "16\n"},
    {"PrintLength", {"print-length"}, QByteArray("\x1D\x67\x32\x00\x14\x00", 6), "Printed length: 12\n"},
    {"LabelLearn", {"label-learn"}, kPrefix + "do \"paper_learn\"\r\n", ""},
    {"ConfigPrintTspl", {"config-print"}, "SELFTEST\r\n", ""},
    {"ArabicSet",
     {"arabic", "set", "2"},
     kPrefix + "setval \"arabic_mode\" \"2\"\r\n",
     "Settings saved Restart the printer for the setting to take effect.\n"},
    {"ArabicGet", {"arabic", "get"}, kPrefix + "getval \"arabic_mode\"\r\n", "0\n"},
    {"SelfTestReadsTheProtocolFirst",
     {"selftest"},
     kPrefix + "getkey\r\n" + QByteArray::fromHex("01 38 01 01") + "! UTILITIES\r\nR-SELFPRINT\r\nPRINT\r\n",
     ""},
    {"ConnectionTestSendsNothing", {"test"}, "", "Connected\n"},
    {"CodepageSetEscT", {"codepage", "set", "WPC1252"}, QByteArray("\x1B\x74\x10", 3), "Settings saved\n"},
    {"CodepageSetShortName", {"codepage", "set", "pc437"}, QByteArray("\x1B\x74\x00", 3), "Settings saved\n"},
    {"CodepageSetShortNameWithNumber",
     {"codepage", "set", "PC850"},
     QByteArray("\x1B\x74\x02", 3),
     "Settings saved\n"},
    {"CodepageSetWholeName",
     {"codepage", "set", "ISO8859-2(Latin2)"},
     QByteArray("\x1B\x74\x27", 3),
     "Settings saved\n"},
};

// Lets gtest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const WireCase& c, std::ostream* os) {
    *os << c.name;
}

class PrtutilWire : public testing::TestWithParam<WireCase> {};

// Each parameter gets its own printer and files folder, so no case sees bytes or settings left by
// another.
TEST_P(PrtutilWire, SendsTheBytesAndPrintsTheResult) {
    const WireCase& c = GetParam();
    TcpServedPrinter sim;
    ASSERT_TRUE(sim.listening);
    FilesDir files;
    const Outcome r = prtutil(files, on(sim, c.args));
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    // Both sides are turned into spaced hex text so a mismatch shows readable bytes in the failure
    // message.
    EXPECT_EQ(sim.received().toHex(' ').toStdString(), c.wire.toHex(' ').toStdString());
    EXPECT_EQ(r.out, c.out);
    // A successful command must write nothing on stderr, not even a warning.
    EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
}

// The name generator turns each WireCase's name into the test name, such as
// Commands/PrtutilWire.SendsTheBytesAndPrintsTheResult/KeyGetText.
INSTANTIATE_TEST_SUITE_P(Commands, PrtutilWire, testing::ValuesIn(kWireCases),
                         [](const testing::TestParamInfo<WireCase>& info) {
                             return std::string(info.param.name);
                         });

// A block read must fetch 256 bytes; a block write must send them back with a checksum the tool
// works out itself, and a later read must show the change.
TEST(Prtutil, BlockReadSavesTheCheckedBlockAndWriteStoresItWithANewChecksum) {
    TcpServedPrinter sim;
    FilesDir files;
    const QString hexFile = files.path() + "/block.hex";
    Outcome r = prtutil(files, on(sim, {"block", "read", "--out", hexFile}));
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    // The read request is this text alone; no prefix goes ahead of it.
    EXPECT_EQ(sim.received(), "ZZZCR\n");
    QFile f(hexFile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The saved file holds the block as hex text, which turns back into exactly 256 bytes.
    QByteArray block = QByteArray::fromHex(f.readAll());
    f.close();
    ASSERT_EQ(block.size(), 256);
    EXPECT_EQ(static_cast<unsigned char>(block[0]), 0x78);

    // Change one byte, leave the old checksum: the tool stores the right one.
    block[10] = 'Z';
    // The file is rewritten with the changed byte and the old checksum still in bytes 254 and 255.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(block.toHex(' '));
    f.close();
    // Drops the read's bytes from the record, so the wire checked below holds only the write: a
    // 6-byte header and the 256-byte block.
    sim.printer.clearRecord();
    r = prtutil(files, on(sim, {"block", "write", hexFile}));
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Settings saved\n");
    const QByteArray wire = sim.received();
    ASSERT_EQ(wire.size(), 6 + 256);
    EXPECT_EQ(wire.left(6), "ZZZCW ");
    // The expected checksum is a 16-bit sum of bytes 0 to 253 that wraps at 65536, stored low byte
    // first: a sum of 0x1234 must give 0x34 in byte 254 and 0x12 in byte 255.
    std::uint16_t sum = 0;
    for (int i = 0; i < 254; ++i)
        sum = std::uint16_t(sum + static_cast<unsigned char>(wire[6 + i]));
    // Bytes 0 to 253 go out as they stand in the file; only the last two are replaced.
    EXPECT_EQ(wire.mid(6, 254), block.left(254));
    EXPECT_EQ(static_cast<unsigned char>(wire[6 + 254]), sum & 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(wire[6 + 255]), sum >> 8);

    // Read back: the printer holds the change.
    r = prtutil(files, on(sim, {"--json", "block", "read"}));
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    // In JSON mode the read gives its block as hex text in the "hex" field.
    const QByteArray readBack =
        QByteArray::fromHex(QJsonDocument::fromJson(r.out).object().value("hex").toString().toLatin1());
    EXPECT_EQ(readBack.at(10), 'Z');
}

TEST(Prtutil, JsonGivesOneObjectPerCommand) {
    TcpServedPrinter sim;
    FilesDir files;
    Outcome r = prtutil(files, on(sim, {"--json", "key", "get", "203", "1"}));
    ASSERT_EQ(r.exit, 0);
    QJsonObject o = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(o.value("command").toString(), "key get");
    EXPECT_TRUE(o.value("ok").toBool());
    EXPECT_EQ(o.value("value").toInt(), 3);
    // One JSON object on a single line: the whole output holds exactly one newline.
    EXPECT_EQ(r.out.count('\n'), 1);

    r = prtutil(files, on(sim, {"--json", "print-length"}));
    o = QJsonDocument::fromJson(r.out).object();
    // The printed length comes as the string "12", not as a number.
    EXPECT_EQ(o.value("length").toString(), "12");

    // A refused acknowledgement: KV-PX40 does not acknowledge setkey.
    r = prtutil(files, on(sim, {"--json", "key", "set", "203", "1", "4", "--ack"}));
    // A refused acknowledgement counts as a printer failure (status 1), with the error in both the
    // JSON object and stderr.
    EXPECT_EQ(r.exit, 1);
    o = QJsonDocument::fromJson(r.out).object();
    EXPECT_FALSE(o.value("ok").toBool());
    EXPECT_EQ(o.value("error").toString(), "Settings could not be saved");
    EXPECT_TRUE(r.err.contains("Settings could not be saved"));
}

TEST(Prtutil, AcknowledgedKeyWriteSucceeds) {
    // KV-PX60 answers setkey with an acknowledgement, so the same --ack write that fails on
    // KV-PX40 succeeds here with status 0.
    TcpServedPrinter sim(QStringLiteral("KV-PX60"));
    FilesDir files;
    const Outcome r = prtutil(files, {"--json", "--model", "KV-PX60", "--port", sim.descriptor(), "key",
                                      "set", "203", "1", "4", "--ack"});
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(QJsonDocument::fromJson(r.out).object().value("status").toInt(), 0);
}

// A port that refuses: every printer command ends with status 1 and the program's open-failure text.
TEST(Prtutil, PortFailuresGiveStatusOneAndTheLanguageText) {
    // These tests expect nothing to listen on loopback port 1, so every connect is refused.
    FilesDir files;
    const QStringList port{"--model", "KV-PX40", "--port", "NET,127.0.0.1:1"};
    const QList<QStringList> commands{{"test"},         {"key", "get", "203", "1"}, {"getval", "arabic_mode"},
                                      {"print-length"}, {"block", "read"},          {"send", "--text", "A"},
                                      {"label-learn"},  {"arabic", "set", "1"},     {"config-print"}};
    for (const QStringList& command : commands) {
        const Outcome r = prtutil(files, port + command);
        EXPECT_EQ(r.exit, 1) << command.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("The port could not be opened:"))
            << command.join(' ').toStdString() << ": " << r.err.toStdString();
        // A failed port must not be reported as a usage error, so no help text may follow it.
        EXPECT_FALSE(r.err.contains("Usage:")) << command.join(' ').toStdString();
    }
}

// The operating system's reason comes with the message: on the line below it, and as "detail" in JSON.
TEST(Prtutil, AnOpenFailureCarriesTheSystemsReason) {
    FilesDir files;
    const QStringList port{"--model", "KV-PX40", "--port", "NET,127.0.0.1:1"};
    const Outcome plain = prtutil(files, port + QStringList{"test"});
    EXPECT_EQ(plain.exit, 1);
    // The exact stderr: the language text, then the system's reason on its own line; the final
    // empty element comes from the trailing newline.
    EXPECT_EQ(QString::fromLocal8Bit(plain.err).split('\n'),
              QStringList({"prtutil: The port could not be opened:3",
                           "prtutil: connect to 127.0.0.1:1: Connection refused", ""}));

    const Outcome json = prtutil(files, QStringList{"--json"} + port + QStringList{"test"});
    EXPECT_EQ(json.exit, 1);
    const QJsonObject object = QJsonDocument::fromJson(json.out).object();
    EXPECT_FALSE(object.value("ok").toBool());
    // JSON keeps the language text in "error" and the system's reason apart in "detail".
    EXPECT_EQ(object.value("error").toString(), "The port could not be opened:3");
    EXPECT_EQ(object.value("detail").toString(), "connect to 127.0.0.1:1: Connection refused");

    // The self-test opens the printer link rather than the shared connection: the same reason comes along.
    const Outcome selftest =
        prtutil(files, QStringList{"--model", "KV-PX60", "--port", "NET,127.0.0.1:1", "selftest"});
    EXPECT_EQ(selftest.exit, 1);
    EXPECT_TRUE(
        QString::fromLocal8Bit(selftest.err).contains("prtutil: connect to 127.0.0.1:1: Connection refused"))
        << selftest.err.toStdString();
}

TEST(Prtutil, ChineseMessagesWithLang2052) {
    FilesDir files;
    // Started directly instead of through prtutil(), which always passes --lang 1033.
    QProcess p;
    p.start(QStringLiteral(PRTUTIL_PATH), {"--files-dir", files.path(), "--lang", "2052", "--model",
                                           "KV-PX40", "--port", "NET,127.0.0.1:1", "test"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 1);
    // Language 2052 must give the open-failure text in Chinese, decoded from the local 8-bit
    // encoding.
    EXPECT_TRUE(QString::fromLocal8Bit(p.readAllStandardError()).contains(QString::fromUtf8("打开端口失败")));
}

// Usage errors: status 2, the reason and the help text; nothing reaches the printer.
struct UsageCase {
    // The full argument list after the model and port options that on() adds.
    QStringList args;
    // A piece of text the error output must contain, not its whole text.
    const char* reason;
};

TEST(Prtutil, UsageErrorsSendNothing) {
    TcpServedPrinter sim;
    FilesDir files;
    // Files that are no regular file or hold no block: a FIFO without a writer, an empty file and a block
    // file longer than any block's hex text.
    const QString fifo = files.path() + "/fifo", empty = files.path() + "/empty",
                  huge = files.path() + "/huge.hex";
    // Mode 0600; the two FIFO cases rely on it, so its creation is asserted.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Opening for writing creates a zero-length file; the temporary QFile closes at the end of the
    // statement.
    QFile(empty).open(QIODevice::WriteOnly);
    QFile hugeFile(huge);
    ASSERT_TRUE(hugeFile.open(QIODevice::WriteOnly));
    // One mebibyte of spaces and then one byte's hex digits: the file must be refused for its size
    // alone, though it holds the hex of only one byte.
    hugeFile.write(QByteArray(1 << 20, ' ') + "78");
    hugeFile.close();
    const UsageCase cases[] = {
        {{"send", "--file", "/dev/zero"}, "/dev/zero: is not a regular file"},
        {{"send", "--file", fifo}, "fifo: is not a regular file"},
        {{"send", "--file", files.path()}, "is a directory"},
        {{"send", "--file", empty}, "empty: is empty"},
        {{"block", "write", "/dev/zero"}, "/dev/zero: is not a regular file"},
        {{"block", "write", fifo}, "fifo: is not a regular file"},
        {{"block", "write", huge}, "huge.hex: larger than the hex text of a 256-byte block"},
        {{"key", "get", "203"}, "LENGTH is required"},
        {{"key", "get", "203", "3"}, "LENGTH: 1, 2 or 4"},
        {{"key", "get", "x", "1"}, "KEY and LENGTH are numbers"},
        {{"key", "set", "203", "1", "300"}, "not a number of 1 byte"},
        {{"key", "set", "107", "6", "00 11", "--hex"}, "VALUE holds 2 byte(s), LENGTH says 6"},
        {{"key", "get", "1", "1", "--text", "--block"}, "excludes"},
        {{"send", "--hex", "1B ZZ"}, "Command Error!1|ZZ"},
        {{"send", "--hex", " , "}, "Command Error!0|"},
        {{"send", "--hex", "0X1B"}, "Command Error!0|0X1B"},
        {{"send", "--hex", "1B", "--text", "A"}, "excludes"},
        {{"send"}, "give exactly one of --hex, --text and --file"},
        {{"send", "--file", "/no/such/file"}, "/no/such/file"},
        {{"arabic", "set", "7"}, "7 not in range"},
        {{"codepage", "set", "CP-NOWHERE"}, "a code page of the printers' lists"},
        {{"setval", "a\"b", "1"}, "double quote"},
        {{"do", "download", "only-one"}, "no argument or two"},
        {{"block", "write", "/no/such/block"}, "/no/such/block"},
        {{"nonsense"}, "A subcommand is required"},
    };
    // Each refusal must give status 2, its reason and the help text.
    for (const UsageCase& c : cases) {
        const Outcome r = prtutil(files, on(sim, c.args));
        EXPECT_EQ(r.exit, 2) << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(c.reason))
            << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
        EXPECT_TRUE(r.err.contains("Usage:")) << c.args.join(' ').toStdString();
    }
    // Checked once after all the cases: not one of them may have reached the printer.
    EXPECT_TRUE(sim.received().isEmpty()) << sim.received().toHex(' ').toStdString();

    // Options of the printer choice.
    for (const QStringList& args :
         {QStringList{"--model", "KV-PX40", "test"}, QStringList{"--printer", "4", "test"},
          QStringList{"--model", "KV-PX40", "--port", "Bogus,1", "test"}}) {
        // Without a port, with a printer index of 4, or with an unknown port type, the choice of
        // printer itself is refused with status 2.
        const Outcome r = prtutil(files, args);
        EXPECT_EQ(r.exit, 2) << args.join(' ').toStdString() << ": " << r.err.toStdString();
    }
}

// Bytes a sink expects: byte i of the stream.
unsigned char patternByte(std::uint64_t i) {
    // Wraps at 251, so values stay between 0 and 250: byte 1 is 7 and byte 36 is 252 % 251 = 1;
    // the i / 4093 term shifts the sequence by one after each 4093 bytes.
    return static_cast<unsigned char>((i * 7 + i / 4093) % 251);
}

// A TCP listener that takes one connection and checks every byte against the pattern.
class PatternSink {
public:
    // Binds to loopback with port 0, so the system picks a free port, which getsockname then
    // reports.
    PatternSink() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 1);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // The thread waits up to 30 s for one connection; if none comes it ends without counting
        // anything, and the destructor's join returns once it has ended.
        thread_ = std::thread([this] {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 30000) != 1) return;
            const int fd = ::accept(listener_, nullptr, nullptr);
            std::vector<unsigned char> buffer(1 << 16);
            // Reads up to 64 KiB at a time until the peer closes or an error occurs; received_
            // counts every byte and is also the index used to check it against the pattern.
            for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
                for (ssize_t i = 0; i < n; ++i, ++received_)
                    if (buffer[std::size_t(i)] != patternByte(received_)) intact_ = false;
            ::close(fd);
        });
    }
    // Joins before closing the listener, so the thread never polls a closed descriptor.
    ~PatternSink() {
        thread_.join();
        ::close(listener_);
    }
    // The form of port string that prtutil accepts for a network printer.
    QString descriptor() const { return QStringLiteral("NET,127.0.0.1:%1").arg(port_); }
    // Once the connection has ended.
    std::uint64_t received() {
        // Joining waits for the peer to close. The new no-op thread keeps thread_ joinable,
        // because the destructor joins again and joining a thread that has already been joined
        // throws.
        thread_.join();
        thread_ = std::thread([] {});
        return received_;
    }
    // Meaningful only after received(), which joins the thread that writes intact_.
    bool intact() const { return intact_; }

private:
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    // Written only by the thread and read only after a join, so no lock is needed.
    std::uint64_t received_ = 0;
    // Cleared at the first byte that differs from the pattern and never set again.
    bool intact_ = true;
};

// Writes the same sequence the sink expects, so any byte that is dropped, added or reordered in
// transit shows up as a mismatch.
void writePatternFile(const QString& path, std::uint64_t size) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    QByteArray piece(1 << 20, '\0');
    // Fills 1 MiB pieces from the absolute offset; the last write is cut to what is left, so a 64
    // MiB file takes exactly 64 full pieces.
    for (std::uint64_t at = 0; at < size; at += std::uint64_t(piece.size())) {
        for (int i = 0; i < piece.size(); ++i)
            piece[i] = char(patternByte(at + std::uint64_t(i)));
        ASSERT_EQ(f.write(piece.constData(),
                          qint64(std::min<std::uint64_t>(size - at, std::uint64_t(piece.size())))),
                  qint64(std::min<std::uint64_t>(size - at, std::uint64_t(piece.size()))));
    }
}

// The highest peak memory of the child processes waited for so far, in KiB.
long childrenPeakKiB() {
    // On Linux ru_maxrss for RUSAGE_CHILDREN is the peak resident size, in KiB, of the largest
    // child waited for, so the value can only grow from one call to the next.
    rusage usage{};
    ::getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_maxrss;
}

// send --file streams: every byte arrives in order, the result counts them, and a file 64 times larger
// costs no more memory than a small one.
TEST(Prtutil, SendFileStreamsTheWholeFileInFlatMemory) {
    FilesDir files;
    long smallPeak = 0;
    // 1 MiB first to set a baseline, then 64 MiB, each written to the same path.
    for (const std::uint64_t size : {std::uint64_t(1) << 20, std::uint64_t(64) << 20}) {
        const QString path = files.path() + "/payload.bin";
        writePatternFile(path, size);
        PatternSink sink;
        const Outcome r = prtutil(
            files, {"--json", "--model", "KV-VN10", "--port", sink.descriptor(), "send", "--file", path});
        ASSERT_EQ(r.exit, 0) << r.err.toStdString();
        EXPECT_EQ(QJsonDocument::fromJson(r.out).object().value("sent").toInteger(), qint64(size))
            << r.out.toStdString();
        // The sink must count exactly the file's size and see every byte in order.
        EXPECT_EQ(sink.received(), size);
        EXPECT_TRUE(sink.intact());
        // Taken only after the first, small run, so the baseline covers the children run so far.
        if (smallPeak == 0) smallPeak = childrenPeakKiB();
    }
    // Growth must stay under 16 MiB for a file 64 MiB larger, which a tool that held the whole
    // file in memory would exceed.
    EXPECT_LT(childrenPeakKiB() - smallPeak, 16 * 1024) << "peak memory grew with the file";
}

TEST(Prtutil, HelpOfEveryCommand) {
    FilesDir files;
    // The general help must exit 0 and name every listed command.
    Outcome r = prtutil(files, {"--help"});
    EXPECT_EQ(r.exit, 0);
    for (const char* command : {"ports", "printers", "test", "key", "getval", "setval", "do", "send",
                                "selftest", "config-print", "print-length", "label-learn", "block", "arabic"})
        EXPECT_TRUE(r.out.contains(command)) << command;
    // Help for a single subcommand must also exit 0 and show that subcommand's own options.
    r = prtutil(files, {"key", "set", "--help"});
    EXPECT_EQ(r.exit, 0);
    EXPECT_TRUE(r.out.contains("--ack"));
}

// The printer list: the manager's rules, and every save leaves a readable file.
TEST(Prtutil, ManagesThePrinterList) {
    FilesDir files;
    Outcome r = prtutil(files, {"printers", "list"});
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    const QByteArray first = r.out;
    // With no list file yet, the list shows the default printer as record 0.
    EXPECT_TRUE(first.startsWith("0\t")) << first.toStdString();
    const QByteArray defaultList = files.list();
    // Listing saves the default record to the file; it ends in USB|USB| and an empty description.
    EXPECT_TRUE(defaultList.endsWith("|USB|USB|\r\n")) << defaultList.toStdString();

    r = prtutil(files, {"printers", "add", "KV-PX40", "net", "10.0.0.1", "desk"});
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    // The connection type is upper-cased and the address becomes a NET, descriptor; the new record
    // is appended to the file as-is.
    EXPECT_EQ(r.out, "1\tKV-PX40\tNET\tNET,10.0.0.1\tdesk\n");
    EXPECT_EQ(files.list(), defaultList + "KV-PX40|NET|NET,10.0.0.1|desk\r\n");

    r = prtutil(files, {"printers", "modify", "1", "KV-PX40", "COM", "/dev/ttyUSB0,9600,e,7,2,p"});
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    // Modifying record 1 replaces its line in place and clears the description it had.
    EXPECT_EQ(files.list(), defaultList + "KV-PX40|COM|/dev/ttyUSB0,9600,e,7,2,p|\r\n");

    // Refused: what the printer manager would not let through.
    const QList<QStringList> refused{
        {"printers", "add", "NO-SUCH-MODEL", "USB", "USB"},
        {"printers", "add", "KV-PX40", "NET", "192.168.1"},
        {"printers", "add", "KV-PX40", "NET", "192.168.1.300"},
        {"printers", "add", "KV-PX40", "USB", "USB", "a|b"},
        {"printers", "add", "KV-PX40", "USB", "USB", QString(65, 'n')},
        {"printers", "add", "KV-PX40", "COM", "/dev/lp0"},
        {"printers", "add", "KV-PX40", "BT", "x"},
        {"printers", "modify", "7", "KV-PX40", "USB", "USB"},
        {"printers", "delete", "9"},
    };
    // Taken before the refused runs: none of them may change the file by even a byte.
    const QByteArray before = files.list();
    for (const QStringList& args : refused) {
        r = prtutil(files, args);
        EXPECT_EQ(r.exit, 2) << args.join(' ').toStdString() << ": " << r.err.toStdString();
    }
    EXPECT_EQ(files.list(), before);

    r = prtutil(files, {"printers", "delete", "0"});
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    // As the main window saves after a delete: a leading empty line.
    EXPECT_EQ(files.list(), "\r\nKV-PX40|COM|/dev/ttyUSB0,9600,e,7,2,p|\r\n");
    r = prtutil(files, {"printers", "delete", "0"});
    // The one remaining printer cannot be deleted; that is a refusal with status 2.
    EXPECT_EQ(r.exit, 2);
    EXPECT_TRUE(r.err.contains("last printer"));
    r = prtutil(files, {"--json", "printers", "list"});
    const QJsonObject o = QJsonDocument::fromJson(r.out).object();
    EXPECT_EQ(o.value("printers").toArray().size(), 1);
}

// Twenty prtutil runs adding at the same moment keep twenty records: each locks the file, re-reads it
// and adds its own.
TEST(Prtutil, ConcurrentAddsKeepEveryRecord) {
    FilesDir files;
    // One record to start with, so the count below includes it.
    files.writeList("KV-PX40|USB|USB|first\r\n");
    constexpr int kRuns = 20;
    std::vector<std::unique_ptr<QProcess>> runs;
    for (int i = 0; i < kRuns; ++i) {
        runs.push_back(std::make_unique<QProcess>());
        // All twenty are started before any is waited for, so their adds overlap; these runs pass
        // no --lang.
        runs.back()->start(QStringLiteral(PRTUTIL_PATH),
                           {"--files-dir", files.path(), "printers", "add", "KV-PX40", "NET",
                            QStringLiteral("10.0.0.%1").arg(i + 1), QStringLiteral("run %1").arg(i)});
    }
    for (auto& p : runs) {
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
    }
    const QList<QByteArray> lines = files.list().split('\n');
    // Worked count: 21 records each ending in CR LF give 22 pieces when split on LF, the last of
    // them empty.
    EXPECT_EQ(lines.size(), kRuns + 2) << "the first record, twenty added, and the end of the last line";
    for (int i = 0; i < kRuns; ++i)
        EXPECT_TRUE(
            files.list().contains(QStringLiteral("|NET,10.0.0.%1|run %2\r\n").arg(i + 1).arg(i).toLatin1()))
            << i;
}

// A folder where nothing can be written: the list still shows the default printer and says it could not
// be saved.
TEST(Prtutil, ListingInAReadOnlyFolderShowsTheDefaultRecord) {
    FilesDir files;
    // Read and search rights only, so no file can be created in the folder.
    QFile::setPermissions(files.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // If a file can be created anyway (as root), rights are restored and the test is skipped,
    // since it would prove nothing.
    if (QFile probe(files.path() + "/probe"); probe.open(QIODevice::WriteOnly)) {
        QFile::setPermissions(files.path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        GTEST_SKIP() << "running as root";
    }
    const Outcome r = prtutil(files, {"printers", "list"});
    // Rights are restored right after the run and before any check, so nothing after this point
    // meets the locked folder.
    QFile::setPermissions(files.path(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.startsWith("0\t")) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains("\tUSB\tUSB\t")) << r.out.toStdString();
    EXPECT_TRUE(r.err.contains("warning")) << r.err.toStdString();
    // The list shows the default record but must not have created the file.
    EXPECT_FALSE(QFile::exists(files.path() + "/PrinterList.txt"));
}

TEST(Prtutil, AnUnreadableListIsNeverReplaced) {
    FilesDir files;
    files.writeList("KV-PX40|USB|USB|\r\n");
    // No rights at all on the list file; if it can still be opened (as root), the test is skipped.
    QFile::setPermissions(files.path() + "/PrinterList.txt", QFileDevice::Permissions());
    if (QFile(files.path() + "/PrinterList.txt").open(QIODevice::ReadOnly)) GTEST_SKIP() << "running as root";
    const Outcome r = prtutil(files, {"printers", "add", "KV-PX40", "USB", "USB"});
    // An add that cannot read the list fails with status 1 instead of writing a list built from
    // nothing.
    EXPECT_EQ(r.exit, 1);
    QFile::setPermissions(files.path() + "/PrinterList.txt",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Read access must come back before the content can be compared with what was written first.
    EXPECT_EQ(files.list(), "KV-PX40|USB|USB|\r\n");
}

// prtsim itself as the printer: a list record points at it, and a value written by one prtutil run is
// read by the next.
TEST(Prtutil, WorksAgainstPrtsim) {
    QProcess sim;
    // Port 0 lets prtsim pick the port, which it reports on its first output line.
    sim.start(QStringLiteral(PRTSIM_PATH), {"--model", "KV-PX40", "--listen", "127.0.0.1:0"});
    ASSERT_TRUE(sim.waitForReadyRead(5000));
    const QString line = QString::fromLatin1(sim.readLine()).trimmed();
    ASSERT_TRUE(line.startsWith("listening 127.0.0.1:")) << line.toStdString();
    // The port is the text after the last colon of that line.
    const QString descriptor = "NET,127.0.0.1:" + line.section(':', -1);
    FilesDir files;
    files.writeList(("KV-PX40|NET|" + descriptor + "|demo\r\n").toLatin1());
    // --printer 0 picks the one record of the written list, which points at prtsim.
    Outcome r = prtutil(files, {"--printer", "0", "test"});
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(r.out, "Connected\n");
    // These runs give no printer option; the test expects them to reach prtsim anyway, and the 7
    // written by one run must be read back by the next.
    r = prtutil(files, {"key", "set", "203", "1", "7"});
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    r = prtutil(files, {"key", "get", "203", "1"});
    EXPECT_EQ(r.out, "7\n");
    // prtsim is stopped at the end so it does not outlive the test.
    sim.terminate();
    sim.waitForFinished(3000);
}
} // namespace
