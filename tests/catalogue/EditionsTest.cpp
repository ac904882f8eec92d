/*
 * Checks that CreateEdition picks an edition class from the exact pair of tool type and OEM name,
 * and that the class carries the expected name, map and language-list modes and counts. A
 * parameterised table covers each named edition plus near-misses that fall back to TOemClass.
 * Separate tests check Ondrel's language lists, the Mobile_Printer pair lookup, and the
 * description built from key-table text. Each test creates a TestApp before calling CreateEdition;
 * the description test writes its key table through it first.
 */
#include "catalogue/Editions.h"

#include "support/CaseName.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>
#include <typeinfo>

namespace {
// One row: the two lookup keys, the expected dynamic type, and the expected modes and sizes of
// modelNames and mapPairs.
struct EditionCase {
    const char* toolType;
    const char* oemCo;
    const std::type_info* type;
    int nameMode;
    int names;
    int mapMode;
    int pairs;
    int languageMode; // the same for TSPL, ESC and CPCL in every edition
};

// Each parameterised run gets its own TestApp.
class EditionTable : public ::testing::TestWithParam<EditionCase> {
protected:
    TestApp app;
};

// typeid(*e) compares the dynamic type, so a subclass must match exactly; a base-class result
// fails even if its modes agree.
TEST_P(EditionTable, CreatesTheRowsClassWithItsModes) {
    const EditionCase& c = GetParam();
    const auto e = CreateEdition(c.toolType, c.oemCo);
    ASSERT_TRUE(e);
    EXPECT_EQ(typeid(*e), *c.type);
    EXPECT_EQ(e->toolType, c.toolType);
    EXPECT_EQ(e->oemCo, c.oemCo);
    EXPECT_EQ(e->modelNameMode, c.nameMode);
    EXPECT_EQ(e->modelNames.size(), c.names);
    EXPECT_EQ(e->mapMode, c.mapMode);
    EXPECT_EQ(e->mapPairs.size(), c.pairs);
    EXPECT_EQ(e->tsplMode, c.languageMode);
    EXPECT_EQ(e->escMode, c.languageMode);
    EXPECT_EQ(e->cpclMode, c.languageMode);
    // Every map pair must have '=' after at least one character, that is a non-empty key.
    for (const QString& p : e->mapPairs)
        EXPECT_GT(p.indexOf('='), 0) << p.toStdString();
}

using T = TOemClass;
// Rows for mismatched case, a leading space, swapped tool types, empty keys or an unknown OEM all
// expect TOemClass with file-only modes and empty lists.
INSTANTIATE_TEST_SUITE_P(
    Editions, EditionTable,
    ::testing::Values(
        EditionCase{"Mobile", "Mobile_MARLO", &typeid(TOemMobileMarlo), T::NamesFileOnly, 0, T::MapFileOnly,
                    0, T::ListReplace},
        EditionCase{"Mobile", "Mobile_Printer", &typeid(TOemMobile_Printer), T::NamesFileThenEdition, 1,
                    T::MapFileThenEdition, 1, T::ListAppend},
        EditionCase{"Mobile", "Mobile_Logistics", &typeid(TOemMobile_Logistics), T::NamesFileThenEdition, 1,
                    T::MapFileThenEdition, 0, T::ListAppend},
        EditionCase{"Label", "Label_Vespin", &typeid(TOemLabelVespin), T::NamesEditionOnly, 1,
                    T::MapEditionOnly, 0, T::ListFromFile},
        EditionCase{"Label", "Label_Tarquel", &typeid(TOemLabelTarquel), T::NamesEditionOnly, 1,
                    T::MapEditionOnly, 0, T::ListFromFile},
        EditionCase{"Label", "Label_Ondrel", &typeid(TOemLabelOndrel), T::NamesEditionOnly, 4,
                    T::MapEditionOnly, 3, T::ListReplace},
        EditionCase{"Label", "Label_Halvo_OfPexon", &typeid(TOemLabel_Halvo_OfPexon), T::NamesEditionOnly, 2,
                    T::MapEditionOnly, 1, T::ListReplace},
        EditionCase{"Label", "Label_Fenwold", &typeid(TOemLabel_Fenwold), T::NamesEditionOnly, 1,
                    T::MapEditionOnly, 0, T::ListReplace},
        EditionCase{"Label", "Label_CrossBorderEBussiness", &typeid(TOemLabel_CrossBorderEBussiness),
                    T::NamesEditionOnly, 1, T::MapEditionOnly, 0, T::ListReplace},
        EditionCase{"Label", "Label_Drumlin_OfPexon_OrHalvo", &typeid(TOemLabel_Drumlin_OfPexon_OrHalvo),
                    T::NamesEditionOnly, 1, T::MapEditionOnly, 1, T::ListReplace},
        EditionCase{"Label", "Label_ElectricBusiness", &typeid(TOemLabel_ElectricBusiness),
                    T::NamesFileThenEdition, 1, T::MapFileThenEdition, 1, T::ListAppend},
        EditionCase{"Label", "Label_Zentix_ZX9", &typeid(TOemLabel_Zentix_ZX9), T::NamesFileThenEdition, 3,
                    T::MapFileThenEdition, 3, T::ListAppend},
        // Anything else is the base edition: the match is exact and case-sensitive on both keys.
        EditionCase{"Mobile", "Label_Vespin", &typeid(TOemClass), T::NamesFileOnly, 0, T::MapFileOnly, 0,
                    T::ListFromFile},
        EditionCase{"Label", "Mobile_MARLO", &typeid(TOemClass), T::NamesFileOnly, 0, T::MapFileOnly, 0,
                    T::ListFromFile},
        EditionCase{"mobile", "Mobile_MARLO", &typeid(TOemClass), T::NamesFileOnly, 0, T::MapFileOnly, 0,
                    T::ListFromFile},
        EditionCase{"Mobile", "mobile_marlo", &typeid(TOemClass), T::NamesFileOnly, 0, T::MapFileOnly, 0,
                    T::ListFromFile},
        EditionCase{"Mobile", " Mobile_MARLO", &typeid(TOemClass), T::NamesFileOnly, 0, T::MapFileOnly, 0,
                    T::ListFromFile},
        EditionCase{"Mobile", "", &typeid(TOemClass), T::NamesFileOnly, 0, T::MapFileOnly, 0,
                    T::ListFromFile},
        EditionCase{"", "", &typeid(TOemClass), T::NamesFileOnly, 0, T::MapFileOnly, 0, T::ListFromFile},
        EditionCase{"Label", "Unknown_Co", &typeid(TOemClass), T::NamesFileOnly, 0, T::MapFileOnly, 0,
                    T::ListFromFile}),
    [](const auto& info) {
        // Test names join the index with both keys, so rows with empty keys still get distinct
        // names.
        return CaseName(info.index, std::string(info.param.toolType) + " " + info.param.oemCo);
    });

// Ondrel's TSPL list is wrapped in commas, its ESC and CPCL lists are just ",,", and its ZPL list
// is empty.
TEST(Editions, OndrelAndPrinterListsAndPairs) {
    TestApp app;
    const auto ondrel = CreateEdition("Label", "Label_Ondrel");
    EXPECT_EQ(ondrel->tsplList, ",LB-O20,LB-O30,LB-O40,LB-O50,");
    EXPECT_EQ(ondrel->escList, ",,");
    EXPECT_EQ(ondrel->cpclList, ",,");
    EXPECT_TRUE(ondrel->zplList.isEmpty());

    const auto printer = CreateEdition("Mobile", "Mobile_Printer");
    bool found = false;
    // pairFor matches exact names only: "KV-PX45" maps to "KV-PX40" and sets found, while the
    // prefix "KV-PX4" gives empty text and clears found.
    EXPECT_EQ(printer->pairFor("KV-PX45", &found), "KV-PX40");
    EXPECT_TRUE(found);
    EXPECT_TRUE(printer->pairFor("KV-PX4", &found).isEmpty()); // exact name only
    EXPECT_FALSE(found);
    EXPECT_EQ(printer->cpclList, "KV-PX45");
    EXPECT_EQ(printer->zplMode, TOemClass::ListFromFile);
}

// The description is "--" followed by the text found under that key in section [1033] of
// UtilityForMobileLanguage.ini, here "--Standard".
TEST(Editions, DescriptionIsTheKeyTableTextAfterTwoDashes) {
    TestApp app;
    app.writeFile("UtilityForMobileLanguage.ini", "[1033]\nLang_All_00210217_12=Standard\n");
    EXPECT_EQ(CreateEdition("Mobile", "")->description, "--Standard");
}
} // namespace
