#include "params/BlockRunner.h"
#include "BlockHandler.h"
#include "app/TOrvaVar.h"
#include "catalogue/FixedLists.h"
#include "device/SharedConnection.h"
#include "params/BlockFormTables.h"
#include "params/FormContextNow.h"
#include "support/SimApp.h"

#include <gtest/gtest.h>

namespace {
using Fault = BlockHandler::Fault;

// A block form's runner over the in-process virtual printer of a model, selected as the tool selects it
// (the ESC printer object created for ESC models).
struct BlockRig : SimApp {
    explicit BlockRig(const QString& model) : SimApp(model), handler(new BlockHandler(*findProfile(model))) {
        printer.registerHandler(std::unique_ptr<ProtocolHandler>(handler));
        for (const char* f : {"PrinterTypeList_Mobile.ini", "ProtocolType.ini", "PrinterMap.ini",
                              "Option.ini", "Permissions.ini"})
            copyShipped(f);
        orva = std::make_unique<TOrvaVar>();
        ctx.orva = orva.get();
        const ModelProfile& p = *findProfile(model);
        ctx.g.current = {model, model, model, p.language, "USB", p.blockSize};
        orva->capabilities.refresh(model);
        previous = installSharedConnection(&shared);
        if (p.language == 0) shared.LibCreate(SharedConnection::Esc, model);
    }
    ~BlockRig() { installSharedConnection(previous); }

    BlockHandler* handler;
    std::unique_ptr<TOrvaVar> orva;
    SharedConnection shared;
    SharedConnection* previous = nullptr;
};

struct Form {
    const char* formClass;
    const char* model;
    QByteArray readRequest;  // what the printer receives for the read (after any font query)
    QByteArray writeRequest; // what precedes the block on a write
    int size;
};
void PrintTo(const Form& f, std::ostream* os) {
    *os << f.formClass << " on " << f.model;
}
const Form kForms[] = {
    {"T_frmParaSet_PX40", "KV-PX40", "ZZZCR\n", "ZZZCW ", 256},
    {"T_frmParaSet_GB53", "GB53",
     "\x12"
     "b",
     "\x12"
     "c",
     256},
    {"T_frmParaSet_GB54", "GB54",
     "\x12"
     "b",
     "\x12"
     "c",
     256},
    {"T_frmParaSet_GB55", "GB55",
     "\x12"
     "b",
     "\x12"
     "c",
     256},
    {"T_frmParaSet_VN15", "KV-VN16",
     "\x12"
     "b",
     "\x12"
     "c",
     512},
    {"T_frmParaSet_RK20", "KV-RK20",
     "\x12"
     "b",
     "\x12"
     "c",
     256},
};
std::string testName(const ::testing::TestParamInfo<Form>& info) {
    return QString::fromLatin1(info.param.model).remove('-').toStdString();
}
} // namespace

class EveryBlockRunner : public ::testing::TestWithParam<Form> {};

// The read and the write on the wire: the variant's requests, GB54's font query first, the whole block
// at the size read, only the changed row's bytes and the checksum differing.
TEST_P(EveryBlockRunner, WireFramesOfReadAndWrite) {
    const Form f = GetParam();
    BlockRig rig(f.model);
    const ParamTable& table = *blockFormTable(f.formClass);
    BlockRunner runner(table, formContextNow());
    const BlockRunner::ReadOutcome read = runner.read();
    ASSERT_TRUE(read.status.ok) << read.status.text().toStdString();
    EXPECT_EQ(read.block.size(), f.size);
    QByteArray received = rig.printer.received();
    const bool fontQuery = table.formClass == QLatin1String("T_frmParaSet_GB54");
    EXPECT_EQ(received.contains("getval \"font_language\""), fontQuery);
    EXPECT_TRUE(received.endsWith(f.readRequest)) << received.toHex().toStdString();
    if (fontQuery) {
        EXPECT_EQ(runner.context().fontLanguage, QString("1"));
    }

    rig.printer.clearRecord();
    const BlockRunner::WriteOutcome write = runner.write(read.block, {{"bt.name", WireValue::ofText("Z")}});
    ASSERT_TRUE(write.status.ok);
    received = rig.printer.received();
    EXPECT_EQ(received, f.writeRequest + write.block);
    EXPECT_EQ(rig.handler->block(), write.block);
    for (int i = 0; i < f.size - 2; ++i) {
        const bool nameByte = i >= 10 && i < 10 + 18;
        if (!nameByte) {
            EXPECT_EQ(write.block[i], read.block[i]) << "byte " << i;
        }
    }
}

// Faults of the printer, per form: the result the form shows, and no write without a block read.
TEST_P(EveryBlockRunner, FaultsGiveTheirResultAndNothingIsWritten) {
    const Form f = GetParam();
    struct Case {
        const char* name;
        Fault fault;
        int param;
        const char* key; // nullptr: the block is read
    } cases[] = {
        {"first byte", Fault::WrongFirstByte, 0, "_Err_ReadData"},
        // Every shipped model tests the checksum, the GB55 too: its switch names a model not shipped.
        {"checksum", Fault::WrongChecksum, 0, "_Err_CheckSum"},
        {"short", Fault::ShortBlock, 100, "_Err_ReadData"},
        {"two pieces", Fault::TwoPieces, 200, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlockRig rig(f.model);
        rig.handler->setFault(c.fault, c.param);
        const QByteArray before = rig.handler->block();
        BlockRunner runner(*blockFormTable(f.formClass), formContextNow());
        const BlockRunner::ReadOutcome read = runner.read();
        if (!c.key) {
            EXPECT_TRUE(read.status.ok) << read.status.text().toStdString();
            continue;
        }
        EXPECT_EQ(read.status.key, c.key);
        EXPECT_TRUE(read.block.isEmpty());
        rig.printer.clearRecord();
        const BlockRunner::WriteOutcome write =
            runner.write(read.block, {{"bt.name", WireValue::ofText("Z")}});
        EXPECT_EQ(write.status.key, "FormParaSet_PX40_MSGNothingRead");
        EXPECT_TRUE(rig.printer.received().isEmpty());
        EXPECT_EQ(rig.handler->block(), before);
    }
}

// A port that does not open: the forms that open at showing report it as their open failure, the others
// as the read's "_Err_OpenPort"; nothing is sent.
TEST_P(EveryBlockRunner, BusyPort) {
    const Form f = GetParam();
    BlockRig rig(f.model);
    rig.printer.setFault(VirtualPrinter::Fault::BusyPort);
    const ParamTable& table = *blockFormTable(f.formClass);
    BlockRunner runner(table, formContextNow());
    const BlockRunner::ReadOutcome read = runner.read();
    EXPECT_FALSE(read.status.ok);
    EXPECT_EQ(read.openFailed, table.block->createAndOpen);
    EXPECT_EQ(read.status.key, "_Err_OpenPort");
    EXPECT_TRUE(rig.printer.received().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Forms, EveryBlockRunner, ::testing::ValuesIn(kForms), testName);

// The checksum switch of the GB55 form skips the test only for the one GB5 model of its list, which the
// catalogue does not ship: a shipped GB55 tests its checksum like every other model.
TEST(BlockChecksumSwitch, OnlyTheListedUnshippedModelSkipsTheTest) {
    ModelCapabilities caps;
    for (const char* model : {"GB55", "GB54", "GB53"}) {
        caps.refresh(QString::fromLatin1(model));
        EXPECT_EQ(caps.blockChecksumNotTested, 0) << model;
    }
    caps.refresh(QStringLiteral("GB57"));
    EXPECT_EQ(caps.blockChecksumNotTested, 1);
}
