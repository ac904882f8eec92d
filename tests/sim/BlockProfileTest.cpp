#include "BlockHandler.h"
#include "KeyZone.h"
#include "ModelProfile.h"
#include "StateFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
bool sealed(const QByteArray& b) {
    quint16 sum = 0;
    for (qsizetype i = 0; i < b.size() - 2; ++i)
        sum = quint16(sum + static_cast<unsigned char>(b[i]));
    return static_cast<unsigned char>(b[b.size() - 2]) == (sum & 0xFF) &&
           static_cast<unsigned char>(b[b.size() - 1]) == (sum >> 8);
}
} // namespace

// Each model's block is laid out as its parameter form reads it: the Bluetooth name where the form looks
// for it, nothing running into the next field, the size from the catalogue, a valid checksum.
TEST(SimBlockProfiles, EachFamilyHasItsOwnLayout) {
    struct Case {
        const char* model;
        const char* family;
        int size, nameAt;
        QByteArray name;
        int nextFieldAt; // the field after the name (its PIN), which the name must not reach
    } cases[] = {
        {"KV-PX40", "", 256, 10, "Printer-001", 28},     {"GB51", "GB51", 256, 10, "GB51-Printer", 28},
        {"GB52", "GB52", 256, 10, "GB52-BT", 20},        {"GB53", "GB53", 256, 10, "GB53-BT", 20},
        {"GB54", "GB54", 256, 10, "GB54-Printer", 28},   {"GB55", "GB55", 256, 10, "GB55-Printer", 28},
        {"GB56", "GB56", 256, 44, "GB56-Printer", 66},   {"KV-VN16", "VN15", 512, 10, "VN-Printer", 28},
        {"KV-RK21", "RK20", 256, 10, "RK20-Printer", 28}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        const ModelProfile* p = findProfile(c.model);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->blockFamily, c.family);
        const QByteArray b = BlockHandler(*p).block();
        EXPECT_EQ(b.size(), c.size);
        EXPECT_EQ(b[0], 0x78);
        EXPECT_TRUE(sealed(b));
        EXPECT_EQ(b.mid(c.nameAt, c.name.size() + 1), c.name + '\0');
        EXPECT_LT(c.nameAt + c.name.size(), c.nextFieldAt);
        EXPECT_EQ(b.mid(c.nextFieldAt, 4), "0000");
    }
    EXPECT_EQ(keyZoneFor(*findProfile("GB54")).values.at("font_language"), "1");
    EXPECT_EQ(keyZoneFor(*findProfile("GB53")).values.count("font_language"), 0u);
}

// --state keeps the parameter block beside the keys; a damaged block line is refused.
TEST(SimBlockProfiles, StateFileKeepsTheBlock) {
    QTemporaryDir dir;
    const QString path = dir.filePath("state.txt");
    const QByteArray block = BlockHandler::defaultBlock(256);
    QString error;
    ASSERT_TRUE(saveState(path, {{104, "GB53"}}, &error, {}, nullptr, block)) << error.toStdString();
    std::map<int, QByteArray> keys;
    QByteArray loaded;
    ASSERT_TRUE(loadState(path, &keys, &error, nullptr, nullptr, &loaded)) << error.toStdString();
    EXPECT_EQ(loaded, block);
    EXPECT_EQ(keys.at(104), "GB53");
    for (const char* bad : {"block=\n", "block=7g\n"}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bad);
        f.close();
        EXPECT_FALSE(loadState(path, &keys, &error, nullptr, nullptr, &loaded)) << bad;
    }
}
