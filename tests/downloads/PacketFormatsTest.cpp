#include "downloads/PacketFormats.h"
#include "diag/Checksums.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

using namespace PacketFormats;

namespace {
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out += char(v);
    return out;
}
QByteArray file(int size) {
    QByteArray f(size, '\0');
    for (int i = 0; i < size; ++i)
        f[i] = char(i * 7 + 3);
    return f;
}
quint16 sumOf(const QByteArray& b) {
    return byteSum16(b);
}
} // namespace

// A 3000-byte font in 2048-byte packets: two packets, the second with 952 file bytes and 1096 bytes FF;
// each ends with the sum of everything before it, filling included.
TEST(FilePacket, Dc2fThreeThousandBytesInTwoPackets) {
    const QByteArray f = file(3000);
    ASSERT_EQ(packetCount(f.size(), 2048), 2);
    const QByteArray first = filePacket(f, 0, 2048, kDc2fFill);
    const QByteArray second = filePacket(f, 1, 2048, kDc2fFill);
    ASSERT_EQ(first.size(), 2060);
    ASSERT_EQ(second.size(), 2060);
    EXPECT_EQ(first.first(10), bytes({0xDD, 0xCC, 0xBB, 0xAA, 0, 0, 0, 0, 0x00, 0x08}));
    EXPECT_EQ(second.first(10), bytes({0xDD, 0xCC, 0xBB, 0xAA, 1, 0, 0, 0, 0xB8, 0x03})); // 952
    EXPECT_EQ(first.sliced(10, 2048), f.first(2048));
    EXPECT_EQ(second.sliced(10, 952), f.sliced(2048));
    EXPECT_EQ(second.sliced(962, 1096), QByteArray(1096, char(0xFF)));
    const quint16 sum = sumOf(second.first(2058));
    EXPECT_EQ(second.sliced(2058), bytes({sum & 0xFF, sum >> 8}));
}

// A 2500-byte vector font: 1024, 1024 and 452 file bytes, the last followed by 572 zero bytes.
TEST(FilePacket, VectorFontTwentyFiveHundredBytesFilledWithZeros) {
    const QByteArray f = file(2500);
    ASSERT_EQ(packetCount(f.size(), 1024), 3);
    const QByteArray last = filePacket(f, 2, 1024, kVectorFill);
    ASSERT_EQ(last.size(), 1036);
    EXPECT_EQ(last.first(10), bytes({0xDD, 0xCC, 0xBB, 0xAA, 2, 0, 0, 0, 0xC4, 0x01})); // 452
    EXPECT_EQ(last.sliced(10, 452), f.sliced(2048));
    EXPECT_EQ(last.sliced(462, 572), QByteArray(572, '\0'));
    // The sum covers the header and the file bytes (the zeros add nothing).
    const quint16 sum = sumOf(last.first(10) + f.sliced(2048));
    EXPECT_EQ(last.sliced(1034), bytes({sum & 0xFF, sum >> 8}));
}

// A 5000-byte file in 4096-byte "font_download" packets: 4096 and 904 data bytes at offsets 0 and 4096,
// each behind the 27-byte command line with its offset, length and CRC; no filling.
TEST(ParameterPacket, FiveThousandBytesInTwoPackets) {
    const QByteArray f = file(5000);
    const QByteArray line("\x1B\x1C\x26\x20\x56\x31\x20"
                          "do \"font_download\"\r\n");
    ASSERT_EQ(line.size(), 27);
    const QByteArray first = parameterPacket("\"font_download\"", f.first(4096), 0);
    const QByteArray second = parameterPacket("\"font_download\"", f.sliced(4096), 4096);
    EXPECT_EQ(first.first(27), line);
    EXPECT_EQ(first.sliced(27, 8), bytes({0, 0, 0, 0, 0x00, 0x10, 0, 0}));
    EXPECT_EQ(second.sliced(27, 8), bytes({0x00, 0x10, 0, 0, 0x88, 0x03, 0, 0}));
    EXPECT_EQ(second.size(), 27 + 12 + 904);
    EXPECT_EQ(second.sliced(39), f.sliced(4096));
    EXPECT_EQ(kibCeil(4096), 4);
    EXPECT_EQ(kibCeil(4096) + kibCeil(904), 5);
}

// The printers' CRC starts from 0: "abc" goes out as 2F 67 9A 35 behind an "ota" line of 17 bytes.
TEST(ParameterPacket, OtaCarriesTheCrcFromZero) {
    const QByteArray packet = parameterPacket("\"ota\"", "abc", 8192);
    ASSERT_EQ(packet.size(), 17 + 12 + 3);
    EXPECT_EQ(packet.first(17), QByteArray("\x1B\x1C\x26\x20\x56\x31\x20"
                                           "do \"ota\"\r\n"));
    EXPECT_EQ(packet.sliced(17, 12), bytes({0, 0x20, 0, 0, 3, 0, 0, 0, 0x2F, 0x67, 0x9A, 0x35}));
}

TEST(Crc32FromZero, KnownValues) {
    EXPECT_EQ(crc32FromZero("abc"), 0x359A672Fu);
    EXPECT_EQ(crc32FromZero("123456789"), 0xD202D277u);
    EXPECT_EQ(crc32FromZero(""), 0xFFFFFFFFu);
}

struct FileReplyCase {
    const char* name;
    int packetIndex;
    std::function<void(QByteArray&)> change;
    ReplyCheck expected;
};
class FileReply : public testing::TestWithParam<FileReplyCase> {};

// The reply repeats bytes 0..7, carries status 0 and the sum of its first ten bytes; every check is made
// whatever the read reported.
TEST_P(FileReply, IsCheckedWhole) {
    const QByteArray packet = filePacket(file(5000), GetParam().packetIndex, 1024, kDc2fFill);
    QByteArray reply = packet.first(8) + QByteArray(2, '\0');
    const quint16 sum = byteSum16(reply);
    reply += bytes({sum & 0xFF, sum >> 8});
    GetParam().change(reply);
    EXPECT_EQ(checkFileReply(packet, reply), GetParam().expected);
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, FileReply, testing::Values(
    FileReplyCase{"good", 4, [](QByteArray&) {}, ReplyCheck::Ok},
    FileReplyCase{"packet 5 echoing index 4", 4, [](QByteArray& r) { r[4] = 3; }, ReplyCheck::Io},
    FileReplyCase{"status not 0", 4, [](QByteArray& r) { r[8] = 1; r[10] = char(r[10] + 1); }, ReplyCheck::Io},
    FileReplyCase{"status and sum wrong", 4, [](QByteArray& r) { r[9] = 1; }, ReplyCheck::Io},
    FileReplyCase{"sum off by one", 4, [](QByteArray& r) { r[10] = char(r[10] + 1); }, ReplyCheck::CheckSum},
    FileReplyCase{"eleven bytes", 4, [](QByteArray& r) { r.chop(1); }, ReplyCheck::Io},
    FileReplyCase{"thirteen bytes", 4, [](QByteArray& r) { r += 'x'; }, ReplyCheck::Io},
    FileReplyCase{"wrong mark", 0, [](QByteArray& r) { r[0] = 0; }, ReplyCheck::Io}),
    [](const auto& info) { return CaseName(info.index, info.param.name); });
// clang-format on

struct ParameterReplyCase {
    const char* name;
    QByteArray reply;
    bool ok;
};
class ParameterReply : public testing::TestWithParam<ParameterReplyCase> {};
TEST_P(ParameterReply, NeedsTheMarkAndByteSevenZero) {
    EXPECT_EQ(parameterReplyOk(GetParam().reply), GetParam().ok);
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, ParameterReply, testing::Values(
    ParameterReplyCase{"good, bytes 3 to 6 anything", bytes({0x1B, 0x1C, 0x26, 9, 9, 9, 9, 0}), true},
    ParameterReplyCase{"byte 7 not 0", bytes({0x1B, 0x1C, 0x26, 0, 0, 0, 0, 1}), false},
    ParameterReplyCase{"wrong mark", bytes({0x1B, 0x1C, 0x27, 0, 0, 0, 0, 0}), false},
    ParameterReplyCase{"seven bytes", bytes({0x1B, 0x1C, 0x26, 0, 0, 0, 0}), false},
    ParameterReplyCase{"nine bytes", bytes({0x1B, 0x1C, 0x26, 0, 0, 0, 0, 0, 0}), false}),
    [](const auto& info) { return CaseName(info.index, info.param.name); });
// clang-format on

struct PackLengthCase {
    const char* name;
    QByteArray reply;
    int size;
};
class PackLength : public testing::TestWithParam<PackLengthCase> {};
TEST_P(PackLength, OnlyFourBytesGiveTheSize) {
    EXPECT_EQ(packetSizeFromReply(GetParam().reply), GetParam().size);
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, PackLength, testing::Values(
    PackLengthCase{"four bytes 1024", bytes({0x00, 0x04, 0, 0}), 1024},
    PackLengthCase{"four bytes 512", bytes({0x00, 0x02, 0, 0}), 512},
    PackLengthCase{"two bytes", bytes({0x00, 0x04}), 4096},
    PackLengthCase{"five bytes", bytes({0x00, 0x04, 0, 0, 0}), 4096},
    PackLengthCase{"text 1024", QByteArray("1024"), 875704369},
    PackLengthCase{"zero", bytes({0, 0, 0, 0}), 4096},
    PackLengthCase{"nothing", QByteArray(), 4096}),
    [](const auto& info) { return CaseName(info.index, info.param.name); });
// clang-format on

TEST(ProgressText, ReplacesTheFirstMarkers) {
    EXPECT_EQ(progressText("{2} KiB of {1} KiB ({1})", 3, 2), "2 KiB of 3 KiB ({1})");
}

// The progress put into the pause text is not searched for markers again.
TEST(ProgressText, PauseTextKeepsTheProgressAsItIs) {
    EXPECT_EQ(pauseText("{1}; wait {2} s", "2 of 3", 12), "2 of 3; wait 12 s");
    EXPECT_EQ(pauseText("{1} / {2}", "{2} left", 5), "{2} left / 5");
}
