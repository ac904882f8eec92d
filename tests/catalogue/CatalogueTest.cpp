/*
 * Tests the printer catalogue: which command language a model uses, how a model name maps to an
 * SDK model, the model-name list each edition shows, feature-number checks, per-model capability
 * values, permission values from the companion library, the Mobile_MARLO consistency check, when
 * catalogue keys are read, and which parameter and Wi-Fi form a model gets. Editions from
 * CreateEdition change several of these rules, and most tests write INI files into a TestApp
 * before reading them.
 */
#include "catalogue/Catalogue.h"
#include "catalogue/CommandLanguage.h"
#include "catalogue/ConsistencyCheck.h"
#include "catalogue/Editions.h"
#include "catalogue/FixedLists.h"
#include "catalogue/FormChoice.h"
#include "catalogue/ModelNameList.h"
#include "catalogue/Permissions.h"
#include "catalogue/PrinterMap.h"
#include "catalogue/TFTNVar.h"

#include "CompanionCopy.h"
#include "lang/IniFile.h"
#include "support/CaseName.h"
#include "support/TestApp.h"

#include <gtest/gtest.h>

namespace {

// ---- Command language -------------------------------------------------------------------------------

struct LanguageCase {
    // previous is the language already in force, returned when the model is in no list.
    const char* model;
    int previous;
    int expected;
};

class CommandLanguageTest : public ::testing::TestWithParam<LanguageCase> {};

// The first of TSPL, ESC, CPCL and ZPL whose comma-enclosed list holds the model gives 1, 0, 3 or
// 4; B is in TSPL and ESC and gets 1, an empty model is found in the first list and also gets 1,
// and a model in no list keeps previous.
TEST_P(CommandLanguageTest, FirstListInOrderTsplEscCpclZpl) {
    TestApp app;
    app.writeFile("ProtocolType.ini", "[Protocol]\nTSPL=,A,B,\nESC=,B,C,\nCPCL=,D,\nZPL=,E,\n");
    LanguageLists lists;
    lists.load(TOemClass());
    const LanguageCase& c = GetParam();
    EXPECT_EQ(lists.languageOf(c.model, c.previous), c.expected) << c.model;
}

INSTANTIATE_TEST_SUITE_P(Models, CommandLanguageTest,
                         ::testing::Values(LanguageCase{"A", 0, 1},
                                           LanguageCase{"B", 0, 1}, // TSPL before ESC
                                           LanguageCase{"C", 1, 0}, LanguageCase{"D", 0, 3},
                                           LanguageCase{"E", 0, 4}, LanguageCase{"X", 3, 3}, // none: kept
                                           LanguageCase{"X", 0, 0}, LanguageCase{"", 4, 1}),
                         [](const auto& info) {
                             // The row index keeps names distinct even where rows share a model,
                             // such as X.
                             return CaseName(info.index, std::string("model ") + info.param.model);
                         });

TEST(CommandLanguage, ListModes) {
    struct {
        int mode;
        const char* expected;
    } cases[] = {{1, ",F,"}, {2, ",E,"}, {3, ",F,,,E,"}, {0, ",F,"}, {7, ",F,"}};
    // Mode 1 keeps the first list, 2 the second, and 3 joins them so the commas double at the
    // seam; any other mode, such as 0 or 7, falls back to the first list.
    for (const auto& c : cases)
        EXPECT_EQ(ApplyListMode(c.mode, ",F,", ",E,"), c.expected) << c.mode;
}

TEST(CommandLanguage, EditionReplacesOrExtendsTheFileLists) {
    TestApp app;
    app.writeFile("ProtocolType.ini", "[Protocol]\nTSPL=,LB-O20X,\nESC=,KV-VN10,\nCPCL=,KV-RK20,\nZPL=,Z,\n");
    LanguageLists ondrel;
    // Label_Ondrel replaces the file's TSPL list with its own, sets ESC to ",," and empties ZPL,
    // so KV-VN10 from the file's ESC list no longer matches and the previous 3 is kept.
    ondrel.load(*CreateEdition("Label", "Label_Ondrel"));
    EXPECT_EQ(ondrel.tspl, ",LB-O20,LB-O30,LB-O40,LB-O50,");
    EXPECT_EQ(ondrel.esc, ",,");
    EXPECT_EQ(ondrel.zpl, "");
    EXPECT_EQ(ondrel.languageOf("KV-VN10", 3), 3); // the file's ESC list is not in force

    LanguageLists zentix;
    // Label_Zentix_ZX9 instead joins the file's list with its own as mode 3 does, so file models
    // still count: KV-VN10 is found in ESC and gives 0.
    zentix.load(*CreateEdition("Label", "Label_Zentix_ZX9"));
    EXPECT_EQ(zentix.tspl, ",LB-O20X,,,ZX9,ZX9-B,");
    EXPECT_EQ(zentix.zpl, ",Z,");
    EXPECT_EQ(zentix.languageOf("KV-VN10", 1), 0);
    EXPECT_EQ(zentix.languageOf("ZX9-B", 0), 1);
}

TEST(CommandLanguage, MissingFileKeepsThePreviousLanguage) {
    TestApp app;
    LanguageLists lists;
    lists.load(TOemClass());
    // Without ProtocolType.ini every list is empty, so even an empty model, which matched TSPL
    // above, keeps its previous value.
    EXPECT_EQ(lists.languageOf("KV-PX40", 3), 3);
    EXPECT_EQ(lists.languageOf("", 4), 4);
}

// ---- Printer map ------------------------------------------------------------------------------------

struct MapCase {
    const char* oemTool;
    const char* oemCo;
    const char* model;
    const char* expected;
};

class PrinterMapTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(PrinterMapTest, FourSteps) {
    TestApp app;
    CompanionLibraries companion;
    // The mapping steps take the map transform from the companion library, so the row stops here
    // if the library cannot be installed.
    ASSERT_TRUE(InstallCompanion(app, companion));
    // ToolType=Mobile is one of the two tool types that give the default GB5-II when nothing maps.
    app.writeFile("Option.ini", "[Option]\nToolType=Mobile\n");
    app.writeFile("PrinterMap.ini",
                  "[Map]\nKV-VN11=KV-VN10\nLB-V40=FROM-FILE\nKV-PX40L=FILE-ALIAS\nEMPTY=\n");
    const MapCase& c = GetParam();
    // GB5-II is the default returned when no step finds a model.
    EXPECT_EQ(MapPrinterModel(c.model, "GB5-II", *CreateEdition(c.oemTool, c.oemCo)), c.expected)
        << c.oemCo << " " << c.model;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PrinterMapTest,
    ::testing::Values(MapCase{"", "", "KV-VN11", "KV-VN10"}, // mode 0: file
                      MapCase{"", "", "KV-VN12", "GB5-II"},  // mode 0: not found
                      MapCase{"", "", "EMPTY", "GB5-II"},    // empty value: not found
                      MapCase{"", "", "", "GB5-II"},
                      MapCase{"Label", "Label_Vespin", "LB-X", "LB-X"},          // mode 1: the name itself
                      MapCase{"Label", "Label_Vespin", "LB-V40", "LB-V40"},      // mode 1 ignores the file
                      MapCase{"Label", "Label_Vespin", "KV-PX40S", "KV-PX40"},   // built-in alias
                      MapCase{"Label", "Label_Ondrel", "LB-O40", "KV-PX45"},     // edition pair
                      MapCase{"Label", "Label_Ondrel", "LB-O50", "LB-O50"},      // no pair
                      MapCase{"Mobile", "Mobile_Printer", "KV-PX45", "KV-PX40"}, // mode 2: pair after file
                      MapCase{"Mobile", "Mobile_Printer", "KV-VN11", "KV-VN10"}, // mode 2: file first
                      MapCase{"Mobile", "Mobile_Printer", "KV-PX40L", "FILE-ALIAS"}, // file before alias
                      MapCase{"Mobile", "Mobile_Printer", "KV-PX40W", "KV-PX40"},
                      MapCase{"Label", "Label_Vespin", "", "GB5-II"}), // empty: default
    [](const auto& info) {
        return CaseName(info.index, std::string(info.param.oemCo) + " " + info.param.model);
    });

// Without the library's map transform the mapped name stays as it is (an empty answer would give every
// printer the default SDK model); only a model the map does not know gets the default.
TEST(PrinterMap, WithoutTheCompanionLibraryTheMappedNameStays) {
    TestApp app;
    app.writeFile("PrinterMap.ini", "[Map]\nKV-VN11=KV-VN10\n");
    // With no companion library in the context, the name found in the file is kept as it is.
    EXPECT_EQ(MapPrinterModel("KV-VN11", "GB5-II", TOemClass()), "KV-VN10");
    EXPECT_EQ(MapPrinterModel("NOT-MAPPED", "GB5-II", TOemClass()), "GB5-II");
    CompanionLibraries absent; // nothing loaded: the wrapper answers empty
    app.ctx.companion = &absent;
    // This edition maps by its own pairs only, which leave the name as it is.
    EXPECT_EQ(MapPrinterModel("KV-VN11", "GB5-II", *CreateEdition("Label", "Label_Vespin")), "KV-VN11");
}

TEST(PrinterMap, DefaultOnlyForTheMobileAndLabelToolTypes) {
    struct {
        const char* option;
        int buildToolType;
        const char* expected;
    } cases[] = {{"[Option]\nToolType=Mobile\n", 1, "GB5-II"}, {"[Option]\nToolType=Label\n", 1, "GB5-II"},
                 {"[Option]\nToolType=Other\n", 1, ""},        {"[Option]\nToolType=mobile\n", 1, ""},
                 {"[Option]\nToolType=\n", 1, "GB5-II"},       {"", 2, "GB5-II"}};
    for (const auto& c : cases) {
        TestApp app;
        app.ctx.g.buildToolType = c.buildToolType;
        if (*c.option) app.writeFile("Option.ini", c.option);
        // ToolType is compared in exact case: Mobile and Label give the default, while Other and
        // mobile give empty; an empty ToolType or no file falls back to buildToolType. No
        // PrinterMap.ini exists, so KV-VN11 maps to nothing.
        EXPECT_EQ(MapPrinterModel("KV-VN11", "GB5-II", TOemClass()), c.expected) << c.option;
    }
}

// ---- Model names ------------------------------------------------------------------------------------

TEST(ModelNames, FillModelNameListByMode) {
    struct {
        const char* tool;
        const char* oem;
        QStringList expected;
    } cases[] = {
        {"Mobile", "", {"A", "B  ", "C"}},
        {"Label", "Label_Ondrel", {"LB-O20", "LB-O30", "LB-O40", "LB-O50"}},
        {"Label", "Label_Zentix_ZX9", {"A", "B  ", "C", "ZX9", "ZX9-B", "ZX9-W"}},
        {"Mobile", "Mobile_Printer", {"A", "B  ", "C", "KV-PX48"}},
    };
    for (const auto& c : cases) {
        TestApp app;
        // A stale list is put in first to show that the fill replaces it instead of appending.
        app.ctx.g.modelNames = QStringList{"stale"};
        // Blank and whitespace-only lines are dropped, while a name's trailing spaces are kept and
        // the last line needs no line end.
        app.writeFile("CompanyPrinterList_Mobile.txt", "A\r\n\r\n   \r\nB  \r\n\t\r\nC");
        // Label_Ondrel shows only its own names, while Label_Zentix_ZX9 and Mobile_Printer append
        // theirs to the company file's.
        FillModelNameList(*CreateEdition(c.tool, c.oem));
        EXPECT_EQ(app.ctx.g.modelNames, c.expected) << c.oem;
    }
}

TEST(ModelNames, MissingCompanyFileGivesOnlyTheEditionsNames) {
    TestApp app;
    // Without the company file the plain edition gives nothing, and an edition with names of its
    // own gives just those.
    EXPECT_TRUE(BuildModelNameList(TOemClass()).isEmpty());
    EXPECT_EQ(BuildModelNameList(*CreateEdition("Label", "Label_ElectricBusiness")), QStringList{"LB-E40"});
}

// ---- Feature numbers --------------------------------------------------------------------------------

TEST(FeatureNumbers, CommaEnclosedTestOfTheFeaturesList) {
    TestApp app;
    // Only NIsbtnPrintText comes from this file; the other features tested are absent from it, so
    // their lists come from TFTNVar itself.
    app.writeFile("PrinterTypeList_Mobile.ini", "[ParameterSet]\nNIsbtnPrintText=,KV-RK10,XX,\n");
    TFTNVar ftn;
    // An empty edition name loads the plain Mobile lists.
    ftn.load("Mobile", "");
    struct {
        const char* model;
        const char* feature;
        bool expected;
    } cases[] = {{"KV-RK10", "FTNNo_WifiSet_0", true},
                 {"KV-RK26", "FTNNo_WifiSet_0", true},
                 {"RK10", "FTNNo_WifiSet_0", false},
                 {"KV-VN15", "FTNNo_WifiSet_0_Type2_KV_VN15", true},
                 {"KV-PX60", "FTNNo_WifiSet_0_Type1", true},
                 {"KV-RK10", "FTNNo_WifiSet_0_Type1", false},
                 {"KV-RK10", "FTNNo_AdvancedSettings_0", true},
                 {"KV-PX60", "FTNNo_Bluetooth_0_SetBTFun2", true},
                 {"KV-PX60", "FTNNo_Bluetooth_0_SetBTFun", false},
                 {"", "FTNNo_WifiSet_0_RestoreFEsc", false},
                 {"KV-RK10", "FTNNo_ProtocolTypeGet_0", true},
                 {"KV-PX60", "FTNNo_ReadPrtBasicInfo_0", true},
                 {"KV-RK10", "FTNNo_btnPrintText_0", true},
                 {"XX", "FTNNo_btnPrintText_0", true},
                 {"LW70", "FTNNo_btnPrintText_0", false},
                 {"KV-RK10", "FTNNo_Unknown", false},
                 {"KV-RK10", "ftnno_wifiset_0", false},
                 {"KV-RK10", "", false}};
    // Matching is comma-enclosed, so RK10 does not match KV-RK10; feature names compare with case,
    // so the lower-case name fails, and an unknown or empty feature is false.
    for (const auto& c : cases)
        EXPECT_EQ(ftn.test(c.model, c.feature), c.expected) << c.model << " " << c.feature;

    QString list = "stale";
    // On a miss the optional out-parameter is cleared; on a hit it receives the list that matched.
    EXPECT_FALSE(ftn.test("KV-RK10", "FTNNo_Unknown", &list));
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(ftn.test("KV-RK10", "FTNNo_AdvancedSettings_0", &list));
    EXPECT_EQ(list, ",KV-RK10,");
}

TEST(FeatureNumbers, MarloHidesPrintTextForItsFixedList) {
    TestApp app;
    app.writeFile("PrinterTypeList_Mobile.ini", "[ParameterSet]\nNIsbtnPrintText=,KV-RK10,\n");
    TFTNVar marlo;
    // Under Mobile_MARLO the answer follows the edition's own fixed list instead of the file's, so
    // KV-RK10 from the file fails and the listed models pass.
    marlo.load("Mobile", "Mobile_MARLO");
    EXPECT_FALSE(marlo.test("KV-RK10", "FTNNo_btnPrintText_0"));
    for (const char* m : {"LW70", "KV-VN10", "KV-VN15", "KV-PX40", "KV-RK20", "GB5-II", "GB52"})
        EXPECT_TRUE(marlo.test(m, "FTNNo_btnPrintText_0")) << m;
    // A comma-enclosed list of n names holds n + 1 commas, so the count minus one gives 15 names.
    EXPECT_EQ(marlo.btnPrintText0.count(',') - 1, 15);
    TFTNVar labelMarlo; // only the Mobile tool's edition
    // The edition applies only under the Mobile tool, so under Label the file's list is in force
    // again.
    labelMarlo.load("Label", "Mobile_MARLO");
    EXPECT_TRUE(labelMarlo.test("KV-RK10", "FTNNo_btnPrintText_0"));
}

// ---- Capability values -------------------------------------------------------------------------------

TEST(Capabilities, RecomputedPerModel) {
    ModelCapabilities caps;
    // A new object holds zeros before any refresh.
    EXPECT_EQ(caps.ackSave, 0);
    struct Expect {
        const char* model;
        int gateway, unlock, ackSetKey, ackSave, shortSta, pwd8, threeWay, feeds, pairing, inverted;
        bool query;
    } cases[] = {
        {"KV-RK25", 1, 1, 0, 2, 1, 0, 1, 0, 0, 0, true},  {"KV-PX60", 1, 1, 2, 2, 0, 1, 2, 3, 0, 0, true},
        {"KV-RK10", 0, 1, 2, 2, 0, 1, 3, 3, 0, 2, true},  {"KV-PX45", 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, false},
        {"KV-PX40", 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, false}, {"RK25", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false},
        {"", 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, false},
    };
    for (const auto& c : cases) {
        // The same object is refreshed for every row, so each value must be computed again from
        // the model and not kept from the row before; RK25 without its prefix and the empty model
        // give all zeros.
        caps.refresh(c.model);
        EXPECT_EQ(caps.wifiGateway, c.gateway) << c.model;
        EXPECT_EQ(caps.unlockBeforeWrite, c.unlock) << c.model;
        // Unlock and save-zone, the short STA and AP names, and both eight-character password
        // minimums always take the same value for a model.
        EXPECT_EQ(caps.saveZoneAfterWrite, c.unlock) << c.model;
        EXPECT_EQ(caps.ackSetKey, c.ackSetKey) << c.model;
        EXPECT_EQ(caps.ackSave, c.ackSave) << c.model;
        EXPECT_EQ(caps.shortStaName, c.shortSta) << c.model;
        EXPECT_EQ(caps.shortApName, c.shortSta) << c.model;
        EXPECT_EQ(caps.staPasswordMin8, c.pwd8) << c.model;
        EXPECT_EQ(caps.apPasswordMin8, c.pwd8) << c.model;
        EXPECT_EQ(caps.threeWay, c.threeWay) << c.model;
        EXPECT_EQ(caps.extraFeeds, c.feeds) << c.model;
        EXPECT_EQ(caps.simplePairing, c.pairing) << c.model;
        EXPECT_EQ(caps.invertedTwoState, c.inverted) << c.model;
        EXPECT_EQ(caps.testPrintQuery(), c.query) << c.model;
    }
}

// ---- Permission values --------------------------------------------------------------------------------

TEST(Permissions, ZeroWithoutTheLibraryAndOutsideTheTable) {
    TestApp app;
    PermissionValues p;
    // With no companion object in the context, every listed permission reads 0.
    p.refresh(); // no companion object at all
    for (const char* n : PermissionValues::numbers())
        EXPECT_EQ(p.value(n), 0) << n;
    CompanionLibraries absent;
    app.ctx.companion = &absent;
    // A value set before refresh is overwritten with 0 when the library has nothing loaded.
    p.setValue("0127000053", 5);
    p.refresh();
    EXPECT_EQ(p.value("0127000053"), 0);
    // A number outside the table and the empty number also read 0.
    EXPECT_EQ(p.value("1234567890"), 0);
    EXPECT_EQ(p.value(""), 0);
}

TEST(Permissions, ThirtyEightDistinctTenDigitNumbers) {
    QStringList seen;
    for (const char* n : PermissionValues::numbers()) {
        const QString s = QString::fromLatin1(n);
        // Each number must have exactly ten characters and appear only once.
        EXPECT_EQ(s.size(), 10) << n;
        EXPECT_FALSE(seen.contains(s)) << n;
        seen << s;
    }
}

// ---- Consistency check ---------------------------------------------------------------------------------

TEST(ConsistencyCheck, MarloReportsEachDifference) {
    TestApp app;
    // The check's messages come from the shipped file's Chinese section, so the file is copied and
    // the interface language set to 2052.
    app.copyShipped("UtilityForMobileLanguage.ini");
    app.ctx.g.uiLanguageId = "2052";
    struct {
        const char* catalogue;
        QStringList expected;
    } cases[] = {
        {"[ParameterSet]\nIsbtnSetArabic=,KV-VN10,KV-VN15,\nIsbtnDownloadImages=,KV-VN10,KV-VN15,\n"
         "VN10_ParameterSetting=,KV-VN10,KV-VN15,\nVN15_ParameterSetting=,KV-VN16,\n",
         {}},
        {"[ParameterSet]\nIsbtnSetArabic=KV-VN10,KV-VN15,\nIsbtnDownloadImages=,KV-VN10,KV-VN15,\n"
         "VN10_ParameterSetting=,KV-VN10,KV-VN15,\nVN15_ParameterSetting=,KV-VN16,\n",
         {"配置信息不一致:设置阿拉伯字符变形(ERRNO:20191101_102601)"}},
        {"",
         {"配置信息不一致:设置阿拉伯字符变形(ERRNO:20191101_102601)",
          "配置信息不一致:图片下载(ERRNO:20191101_102602)", "配置信息不一致:参数设置(ERRNO:20191101_103801)",
          "配置信息不一致:参数设置(ERRNO:20191101_104401)"}},
    };
    for (const auto& c : cases) {
        app.writeFile("PrinterTypeList_Mobile.ini", c.catalogue);
        // Cached file contents are dropped so that this row's catalogue is read.
        IniFile::clearCache();
        TFTNVar ftn;
        ftn.load("Mobile", "Mobile_MARLO");
        app.prompts.boxes.clear();
        RunMarloConsistencyCheck("Mobile", "Mobile_MARLO", ftn);
        QStringList shown;
        for (const auto& box : app.prompts.boxes) {
            EXPECT_EQ(box.kind, "form");
            shown << box.text;
        }
        // A consistent catalogue gives no message, IsbtnSetArabic without its leading comma gives
        // one, and an empty catalogue gives all four.
        EXPECT_EQ(shown, c.expected) << c.catalogue;
        // Messages come only for the Mobile tool with the Mobile_MARLO edition; another edition or
        // tool gives none.
        EXPECT_TRUE(MarloConsistencyMessages("Mobile", "", ftn).isEmpty());
        EXPECT_TRUE(MarloConsistencyMessages("Label", "Mobile_MARLO", ftn).isEmpty());
    }
}

// ---- Catalogue keys and their moments --------------------------------------------------------------

TEST(CatalogueKeys, StartUpKeysAreReadOnceOthersEachTime) {
    TestApp app;
    app.writeFile(
        "PrinterTypeList_Mobile.ini",
        "[ParameterSet]\nPara512Length=,KV-VN16,\nIsbtnSetArabic=,KV-VN10,\nFontPacket1024B=,kv-rk20,\n");
    StartupCatalogue startup;
    // StartupCatalogue keeps the lists read at load, while ModelInCatalogue reads the file at each
    // call.
    startup.load();
    EXPECT_EQ(startup.paraBlockLength("KV-VN16"), 512);
    // A model missing from Para512Length gets 256.
    EXPECT_EQ(startup.paraBlockLength("KV-VN10"), 256);
    // The file lists kv-rk20 in lower case, so this list compares without case.
    EXPECT_TRUE(startup.fontPacket1024("KV-RK20"));
    EXPECT_TRUE(ModelInCatalogue("KV-VN10", "IsbtnSetArabic"));

    app.writeFile("PrinterTypeList_Mobile.ini",
                  "[ParameterSet]\nPara512Length=,KV-VN10,KV-VN15,\nIsbtnSetArabic=,KV-VN15,KV-VN16,\n");
    EXPECT_EQ(startup.paraBlockLength("KV-VN16"), 512); // still the start-up copy
    EXPECT_FALSE(ModelInCatalogue("KV-VN10", "IsbtnSetArabic"));
    EXPECT_TRUE(ModelInCatalogue("KV-VN16", "IsbtnSetArabic"));
    // ModelInCatalogue is a plain substring test, so VN15 matches, while ModelInCatalogueEnclosed
    // needs the whole entry between commas.
    EXPECT_TRUE(ModelInCatalogueEnclosed("KV-VN15", "IsbtnSetArabic"));
    EXPECT_FALSE(ModelInCatalogueEnclosed("VN15", "IsbtnSetArabic"));
    EXPECT_TRUE(ModelInCatalogue("VN15", "IsbtnSetArabic"));
}

TEST(CatalogueKeys, MissingFileAndKeysAreEmptyLists) {
    TestApp app;
    StartupCatalogue startup;
    startup.load();
    EXPECT_EQ(startup.paraBlockLength("KV-VN16"), 256);
    EXPECT_FALSE(startup.fontPacket1024("KV-RK20"));
    EXPECT_FALSE(ModelInCatalogue("KV-VN10", "IsbtnSetArabic"));
    EXPECT_FALSE(ModelInCatalogue("", "IsbtnSetArabic"));
    // An empty key gives an empty list.
    EXPECT_TRUE(CatalogueList("").isEmpty());
    // With no lists at all, KV-VN10 matches no rule and gets type 15.
    EXPECT_EQ(ChooseParameterForm("KV-VN10", startup).type, 15);
}

TEST(CatalogueKeys, PaperWidthInOrder) {
    TestApp app;
    app.writeFile("PrinterTypeList_Mobile.ini", "[ParameterSet]\nFTN_PaperWidth_1=,A,\nPaperWidth56=,A,B,\n"
                                                "PaperWidth80=,B,C,\nPaperWidth108=,D,\n");
    struct {
        const char* model;
        bool debug;
        int width;
    } cases[] = {{"A", false, 72}, {"A", true, 720}, {"B", false, 56},
                 {"C", false, 80}, {"D", true, 108}, {"E", false, 48}};
    // FTN_PaperWidth_1 gives 72, or 720 in debug mode; otherwise PaperWidth56, 80 and 108 are
    // tried in that order, so B gets 56, and a model in none gets 48.
    for (const auto& c : cases)
        EXPECT_EQ(PaperWidthFor(c.model, c.debug), c.width) << c.model;
}

// ---- Form choice --------------------------------------------------------------------------------------

TEST(FormChoiceTest, ParameterFormFirstMatchingRule) {
    TestApp app;
    app.writeFile(
        "PrinterTypeList_Mobile.ini",
        "[ParameterSet]\nVN10_ParameterSetting=,M1,\nGB53_ParameterSetting=,M1,M5,\n"
        "LW70_ParameterSetting=,L,\nPX45_ParameterSetting=,KV-PX45,P,\nRK25_ParameterSetting=,R,\n");
    StartupCatalogue startup;
    startup.load();
    struct {
        const char* model;
        int type;
    } cases[] = {{"M1", 1}, {"M5", 5}, {"L", 9}, {"KV-PX45", 16}, {"P", 12}, {"R", 14}, {"Z", 15}, {"", 1}};
    for (const auto& c : cases)
        EXPECT_EQ(ChooseParameterForm(c.model, startup).type, c.type) << c.model;
    // matchedList is the list of the rule that chose the form.
    EXPECT_EQ(ChooseParameterForm("M5", startup).matchedList, ",M1,M5,");

    // "LW70_ParameterSetting" is read at each press.
    app.writeFile("PrinterTypeList_Mobile.ini", "[ParameterSet]\nLW70_ParameterSetting=,L,L2,\n");
    // L2 is only in the rewritten file, so type 9 shows that the new list was used.
    EXPECT_EQ(ChooseParameterForm("L2", startup).type, 9);
}

TEST(FormChoiceTest, WifiFormFirstMatchingRule) {
    TestApp app;
    app.writeFile("PrinterTypeList_Mobile.ini", "[ParameterSet]\nRK25_WifiReset=,KV-RK25,\n");
    TFTNVar ftn;
    ftn.load("Mobile", "");
    struct {
        const char* model;
        int permission;
        int type;
    } cases[] = {{"KV-RK25", 2, 1}, {"KV-PX60", 0, 2}, {"KV-RK26", 1, 2}, {"KV-RK10", 2, 5},
                 {"KV-VN15", 0, 3}, {"KV-VN15", 2, 5}, {"KV-RK26", 0, 4}, {"RK25", 0, 4}};
    for (const auto& c : cases) {
        PermissionValues p;
        // Each row sets permission 0103510004: KV-RK25 from RK25_WifiReset gets 1 whatever the
        // value, while for KV-VN15 a value of 2 moves the form from 3 to 5, and RK25 without its
        // prefix gets 4.
        p.setValue("0103510004", c.permission);
        EXPECT_EQ(ChooseWifiForm(c.model, ftn, p).type, c.type) << c.model << " " << c.permission;
    }
}

} // namespace
