// Printers that answer late: every reading operation gives the prompt printer's values while the reply
// comes within its read, "not read" once it comes later, and never the answer to another request.
#include "LinkProfile.h"
#include "WaitRig.h"
#include "device/BlockExchange.h"
#include "device/CommandHelpers.h"
#include "device/KeyProtocolShared.h"
#include "device/PortTimeouts.h"
#include "lang/IniFile.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

namespace {
const QString kNotRead = QStringLiteral("(not read)");
const int kReadTimeoutMs = defaultTimeouts(PortDescriptor::Kind::Net).readMs;

// One reading operation: its result as text (kNotRead when it brought nothing) and how late its reply
// may come and still be read (its pause plus its waits).
struct Step {
    const char* what;
    int budgetMs;
    std::function<QString(WaitRig&)> read;
};

QString orNotRead(bool ok, const QString& value) {
    return ok ? value : kNotRead;
}

// GetKey1, GetKey2 or GetKey4 of the link.
template <typename T>
Step linkKey(const char* what, int (TDevNewPrt::*get)(std::uint8_t, std::uint16_t, T*), std::uint16_t key) {
    return {what, 50 + kReadTimeoutMs, [get, key](WaitRig& r) {
                T v = 0;
                return orNotRead((r.link.*get)(1, key, &v) == int(sizeof(T)), QString::number(v));
            }};
}
Step linkKey1(std::uint16_t key) {
    return linkKey("GetKey1", &TDevNewPrt::GetKey1, key);
}
Step linkKey2(std::uint16_t key) {
    return linkKey("GetKey2", &TDevNewPrt::GetKey2, key);
}
Step linkKey4(std::uint16_t key) {
    return linkKey("GetKey4", &TDevNewPrt::GetKey4, key);
}
Step linkText(std::uint16_t key) {
    return {"GetKeyText", 100 + kReadTimeoutMs, [key](WaitRig& r) {
                QString text;
                return orNotRead(r.link.GetKeyText(1, key, 32, &text) == 1, text);
            }};
}
Step linkBlock(std::uint16_t key, int n) {
    return {"GetKeyBlock", 100 + kReadTimeoutMs, [key, n](WaitRig& r) {
                QByteArray bytes(n, '\0');
                const bool ok =
                    r.link.GetKeyBlock(1, key, n, reinterpret_cast<unsigned char*>(bytes.data())) == 1;
                return orNotRead(ok, QString::fromLatin1(bytes.toHex()));
            }};
}
Step linkGetVal(const char* name) {
    // getval's retries keep listening for two seconds after its read.
    return {"GetVal", 50 + kReadTimeoutMs + 2000, [name](WaitRig& r) {
                const QString v = r.link.GetVal(QByteArray("\"") + name + "\"");
                return orNotRead(!v.isEmpty(), v);
            }};
}
Step cmdGetVal(const char* name) {
    return {"CmdGetVal", 50 + kReadTimeoutMs, [name](WaitRig&) {
                const QString v = CmdGetVal(QStringLiteral("\"%1\"").arg(QLatin1String(name)));
                return orNotRead(!v.isEmpty(), v);
            }};
}
Step libKey1(std::uint16_t key) {
    return {"LibGetKey1", 50 + kReadTimeoutMs, [key](WaitRig&) {
                std::uint8_t v = 0;
                return orNotRead(LibGetKey1(1, key, &v) == 1, QString::number(v));
            }};
}
// Over a port opened for it and released after, as the forms use it.
Step libText(std::uint16_t key) {
    return {"LibGetKeyText", 50 + kReadTimeoutMs, [key](WaitRig& r) {
                EXPECT_TRUE(r.shared.LibOpenOrReport());
                const QString v = LibGetKeyText(1, key, 32);
                r.shared.LibRelease();
                return orNotRead(!v.isEmpty(), v);
            }};
}
Step printLength() {
    return {"ReadPrintLength", 20 + kReadTimeoutMs, [](WaitRig&) {
                QString length, error;
                return orNotRead(ReadPrintLength(false, &length, &error), length);
            }};
}
Step blockRead() {
    // The block's second read series waits for it again.
    return {"BlockRead", 200 + kReadTimeoutMs + 100 + 50 + kReadTimeoutMs, [](WaitRig& r) {
                QByteArray block;
                const auto status =
                    BlockExchange::readBlock(r.shared, BlockExchange::Variant::Tspl, {}, &block);
                EXPECT_TRUE(r.shared.LibOpenOrReport()); // the block read closes the port it used
                return orNotRead(status == BlockExchange::ReadStatus::Ok, QString::number(qChecksum(block)));
            }};
}

struct Scenario {
    const char* name;
    const char* model;
    int language;
    bool viaLink; // open the link (else the shared connection) before the steps
    std::vector<Step> steps;
};

void PrintTo(const Scenario& s, std::ostream* os) {
    *os << s.name;
}

const Scenario kScenarios[] = {
    {"LinkKeys",
     "KV-PX60",
     3,
     true,
     {linkKey1(203), linkKey4(401), linkKey2(207), linkText(104), linkBlock(107, 6), linkKey1(106),
      linkKey4(400)}},
    {"LinkGetVal",
     "KV-PX60",
     3,
     true,
     {linkGetVal("version"), linkGetVal("wifi_mode"), linkGetVal("wifi_name")}},
    {"TextCommands",
     "KV-PX60",
     3,
     false,
     {cmdGetVal("version"), cmdGetVal("wifi_mode"), cmdGetVal("wifi_name"), cmdGetVal("wifi_ip")}},
    {"SharedKeys", "KV-PX40", 1, false, {libText(104), libKey1(203), libKey1(106), libText(116)}},
    {"PrintLengthAmongGetVals",
     "KV-PX40",
     1,
     false,
     {cmdGetVal("version"), printLength(), cmdGetVal("wifi_mode")}},
    {"BlockAmongGetVals", "KV-PX40", 1, false, {cmdGetVal("version"), blockRead(), cmdGetVal("wifi_name")}},
};

// The results of a scenario's steps against a printer whose replies come lateMs after each request
// (-1: no fault at all), over a link of that profile ("tcp" adds nothing).
std::vector<QString> run(const Scenario& s, int lateMs, const QString& link = QStringLiteral("tcp")) {
    WaitRig rig(s.model, s.language);
    rig.printer.setRecording(false);
    if (lateMs >= 0) rig.printer.setFault(VirtualPrinter::Fault::LateReply, lateMs);
    QString error;
    const auto profile = parseLink(link, &error);
    EXPECT_TRUE(profile) << error.toStdString();
    if (profile) rig.printer.setLink(*profile);
    if (s.viaLink)
        EXPECT_TRUE(rig.link.Open(false));
    else
        EXPECT_TRUE(rig.shared.LibOpenOrReport());
    std::vector<QString> out;
    for (const Step& step : s.steps)
        out.push_back(step.read(rig));
    return out;
}

class LateReplies : public ::testing::TestWithParam<std::tuple<Scenario, int>> {};

TEST_P(LateReplies, GiveThePromptValuesOrNotReadNeverAnotherRequestsAnswer) {
    const auto& [scenario, lateMs] = GetParam();
    const std::vector<QString> prompt = run(scenario, -1);
    for (const QString& value : prompt)
        ASSERT_NE(value, kNotRead) << "the prompt printer answers every step";
    const std::vector<QString> late = run(scenario, lateMs);
    ASSERT_EQ(late.size(), prompt.size());
    for (std::size_t i = 0; i < late.size(); ++i) {
        const Step& step = scenario.steps[i];
        SCOPED_TRACE(std::string(step.what) + " (step " + std::to_string(i + 1) + ")");
        if (lateMs < step.budgetMs)
            EXPECT_EQ(late[i], prompt[i]);
        else
            EXPECT_EQ(late[i], kNotRead);
    }
}

// 0 to 250 ms come within every read; 450 ms is beyond the read timeout of every read but getval's
// retries; 700 ms beyond those too.
INSTANTIATE_TEST_SUITE_P(All, LateReplies,
                         ::testing::Combine(::testing::ValuesIn(kScenarios),
                                            ::testing::Values(0, 30, 80, 250, 450, 700)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_Late" +
                                    std::to_string(std::get<1>(info.param)) + "ms";
                         });

// Over a Bluetooth-like link (every reply 20 to 120 ms late, the same delays every run) and a 9600-baud
// serial line (each byte a millisecond after the one before) every step reads what the prompt printer gives.
class RealLinks : public ::testing::TestWithParam<std::tuple<Scenario, const char*>> {};

TEST_P(RealLinks, GiveThePromptValues) {
    const auto& [scenario, link] = GetParam();
    EXPECT_EQ(run(scenario, -1, QString::fromLatin1(link)), run(scenario, -1));
}

INSTANTIATE_TEST_SUITE_P(All, RealLinks,
                         ::testing::Combine(::testing::ValuesIn(kScenarios),
                                            ::testing::Values("bt", "serial:9600")),
                         [](const auto& info) {
                             std::string link = std::get<1>(info.param);
                             link.erase(std::remove(link.begin(), link.end(), ':'), link.end());
                             return std::string(std::get<0>(info.param).name) + "_" + link;
                         });

// A reply that came after its read gave up is discarded before the next request, whose own answer is
// then read: one late reply costs one value, not every value after it.
TEST(LateReplyRecovery, OneLateReplyIsDiscardedAndTheNextRequestReadsItsOwnAnswer) {
    WaitRig rig("KV-PX60", 3);
    ASSERT_TRUE(rig.link.Open(false));
    rig.printer.setFault(VirtualPrinter::Fault::LateReply, 500);
    std::uint8_t density = 0;
    EXPECT_EQ(rig.link.GetKey1(1, 203, &density), 0);
    rig.printer.setFault(VirtualPrinter::Fault::None);
    std::uint8_t pairing = 0;
    ASSERT_EQ(rig.link.GetKey1(1, 106, &pairing), 1);
    EXPECT_EQ(pairing, 1);
    std::int32_t powerOff = 0;
    ASSERT_EQ(rig.link.GetKey4(1, 401, &powerOff), 4);
    EXPECT_EQ(powerOff, 120);
}

// A silent printer is waited for once more (its reply might still come), then no longer.
TEST(LateReplyRecovery, ASilentPrinterCostsOneExtraWaitNotOnePerRequest) {
    WaitRig rig("KV-PX60", 3);
    ASSERT_TRUE(rig.link.Open(false));
    rig.printer.setFault(VirtualPrinter::Fault::NoReply);
    std::uint8_t v = 0;
    std::vector<int> took;
    for (int i = 0; i < 4; ++i) {
        const std::uint32_t start = rig.clock.tickCount();
        EXPECT_EQ(rig.link.GetKey1(1, 203, &v), 0);
        took.push_back(int(rig.clock.tickCount() - start));
    }
    EXPECT_EQ(took[0], 50 + kReadTimeoutMs);
    EXPECT_EQ(took[1], 2 * kReadTimeoutMs + 50 + kReadTimeoutMs);
    EXPECT_EQ(took[2], 50 + kReadTimeoutMs);
    EXPECT_EQ(took[3], 50 + kReadTimeoutMs);
}

// The read timeout per port kind, and Option.ini's one value for every kind (only a sane one).
TEST(ReadTimeouts, PerPortKindAndFromOptionIni) {
    TestApp env;
    using K = PortDescriptor::Kind;
    EXPECT_EQ(defaultTimeouts(K::Net).readMs, 300);
    EXPECT_EQ(defaultTimeouts(K::Usb).readMs, 300);
    EXPECT_EQ(defaultTimeouts(K::Serial).readMs, 500);
    EXPECT_EQ(defaultTimeouts(K::Parallel).readMs, 500);
    const struct {
        const char* value;
        int net, serial;
    } cases[] = {
        {"800", 800, 800},   {"50", 50, 50},     {"10000", 10000, 10000}, {"49", 300, 500},
        {"10001", 300, 500}, {"fast", 300, 500}, {"", 300, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        env.writeFile("Option.ini", QByteArray("[Option]\nReadTimeoutMs=") + c.value + "\n");
        IniFile::clearCache(); // a rewrite within the same second may keep its size
        EXPECT_EQ(defaultTimeouts(K::Net).readMs, c.net);
        EXPECT_EQ(defaultTimeouts(K::Serial).readMs, c.serial);
    }
}
} // namespace
