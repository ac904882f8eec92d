#include "ModelCatalogue.h"
#include "BlockHandler.h"
#include "VirtualPrinter.h"
#include "catalogue/Catalogue.h"
#include "catalogue/CommandLanguage.h"
#include "catalogue/Editions.h"
#include "catalogue/FixedLists.h"
#include "catalogue/ModelList.h"
#include "catalogue/ModelNameList.h"
#include "lang/IniFile.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

// The virtual printer's models come from the catalogue files, as the tool's facts about them do.
namespace {
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}

const QStringList kCatalogueFiles{CatalogueFile::catalogue(), CatalogueFile::protocol(),
                                  CatalogueFile::printerMap(), CatalogueFile::companyList()};

ModelCatalogue shippedCatalogue() {
    QString error;
    const auto c = ModelCatalogue::load(shippedFilesDir(), &error);
    EXPECT_TRUE(c) << error.toStdString();
    return c.value_or(ModelCatalogue{});
}

QByteArray exchange(VirtualPrinter& printer, const QByteArray& request) {
    printer.deliver(reinterpret_cast<const unsigned char*>(request.constData()), std::size_t(request.size()));
    unsigned char buf[1024];
    const std::size_t n = printer.fetch(buf, sizeof buf, -1);
    return QByteArray(reinterpret_cast<char*>(buf), qsizetype(n));
}
} // namespace

// Every model the tool can be set up for has a profile, and each fact of it is what the tool itself
// concludes from the same files at selection.
TEST(ModelCatalogue, EveryCatalogueModelHasTheToolsFacts) {
    TestApp t;
    for (const QString& f : kCatalogueFiles)
        t.copyShipped(f);
    const ModelCatalogue catalogue = shippedCatalogue();

    QStringList expectedModels = ReadCompanyModelList();
    expectedModels << IniFile::keys(t.ctx.g.filesDir + CatalogueFile::printerMap(),
                                    CatalogueFile::printerMapSection());
    for (const QString& model : expectedModels)
        EXPECT_NE(catalogue.find(model), nullptr) << model.toStdString();

    LanguageLists languages;
    languages.load(TOemClass{});
    StartupCatalogue lists;
    lists.load();
    for (const QString& model : catalogue.names()) {
        SCOPED_TRACE(model.toStdString());
        const ModelProfile* p = catalogue.find(model);
        ASSERT_NE(p, nullptr);
        ModelCapabilities caps;
        caps.refresh(model);
        EXPECT_EQ(p->language, languages.languageOf(model, -1));
        EXPECT_EQ(p->blockSize, lists.paraBlockLength(model));
        // The tool waits for setkey acknowledgements on its own list; its acknowledged setkeys (the RK25
        // parameter form, the basic Wi-Fi dialog) need them from these models too.
        const bool ackedForms = ModelInList(model, CatalogueList("RK25_ParameterSetting")) ||
                                ModelInListEnclosed(model, CatalogueList("RK25_WifiReset"));
        EXPECT_EQ(p->ackSetKey, caps.ackSetKey == 2 || ackedForms);
        EXPECT_EQ(p->ackSave, caps.ackSave == 2);
    }
}

// The profiles the in-process tests use (findProfile) are the shipped catalogue's, and the models whose
// facts were once wrong or missing have the catalogue's values.
TEST(ModelCatalogue, ShippedProfiles) {
    EXPECT_EQ(profileNames(), shippedCatalogue().names());
    const struct {
        const char* model;
        int language, blockSize;
        bool ackSetKey, ackSave;
    } cases[] = {
        {"KV-RK10", 3, 256, true, true},   {"KV-PX60", 3, 256, true, true},
        {"KV-RK25", 0, 256, true, true},   {"KV-PX45", 1, 256, false, true},
        {"KV-VN16", 0, 512, false, false}, {"KV-VN10", 0, 256, false, false},
        {"KV-RK20", 3, 256, false, false}, {"KV-PX48", 1, 256, false, false},
        {"KV-RK27", 0, 256, true, false},  {"KV-RK26", 0, 256, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        const ModelProfile* p = findProfile(c.model);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->language, c.language);
        EXPECT_EQ(p->blockSize, c.blockSize);
        EXPECT_EQ(p->ackSetKey, c.ackSetKey);
        EXPECT_EQ(p->ackSave, c.ackSave);
    }
    EXPECT_EQ(findProfile("kv-rk10"), nullptr); // names compare exactly, as the tool's lists do
}

// Each model's printer answers as its profile says: the acknowledgements, and the block request of its
// language with a block of its size.
TEST(ModelCatalogue, EveryModelAnswersAsItsProfileSays) {
    const ModelCatalogue catalogue = shippedCatalogue();
    for (const QString& model : catalogue.names()) {
        SCOPED_TRACE(model.toStdString());
        const ModelProfile& p = *catalogue.find(model);
        VirtualPrinter printer(p);
        printer.registerHandler(std::make_unique<BlockHandler>(p));
        ASSERT_TRUE(printer.acceptConnection());
        // setkey of key 203 to 5 in area 1
        EXPECT_EQ(exchange(printer, hex("1B1C2620563120 7365746B6579 0D0A 01 CB00 01 05")),
                  p.ackSetKey ? hex("CB0000") : QByteArray());
        EXPECT_EQ(exchange(printer, hex("1B1C2620563120") + "do \"save_param_zone\"\r\n"),
                  p.ackSave ? hex("00") : QByteArray());
        const bool letters = p.language == 1 || p.language == 4;
        const QByteArray block = exchange(printer, letters ? QByteArray("ZZZCR\n") : hex("1262"));
        ASSERT_EQ(block.size(), p.blockSize);
        EXPECT_EQ(block.at(0), 0x78);
    }
}

// Another files folder gives other profiles (prtsim --files-dir): a model added to the lists, one in no
// language list (the tool's starting language, ESC), and a folder without a catalogue.
TEST(ModelCatalogue, ReadsTheGivenFolder) {
    TestApp t;
    t.writeFile(CatalogueFile::protocol(), "[Protocol]\r\nTSPL=,A-1,\r\nZPL=,Z-9,\r\n");
    t.writeFile(CatalogueFile::catalogue(), "[ParameterSet]\r\nPara512Length=,Z-9,\r\n");
    t.writeFile(CatalogueFile::companyList(), "N-0\r\n\r\nZ-9\r\n");
    QString error;
    const auto c = ModelCatalogue::load(t.ctx.g.filesDir, &error);
    ASSERT_TRUE(c) << error.toStdString();
    EXPECT_EQ(c->names(), QStringList({"N-0", "Z-9", "A-1"}));
    EXPECT_EQ(c->find("Z-9")->language, 4);
    EXPECT_EQ(c->find("Z-9")->blockSize, 512);
    EXPECT_EQ(c->find("A-1")->language, 1);
    EXPECT_EQ(c->find("N-0")->language, 0);

    EXPECT_FALSE(ModelCatalogue::load(t.ctx.g.filesDir + "missing/", &error));
    EXPECT_TRUE(error.contains("no model catalogue")) << error.toStdString();
}
