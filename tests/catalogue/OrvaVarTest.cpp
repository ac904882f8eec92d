/*
 * Exercises TOrvaVar, the tool state that reads Option.ini and builds option tables (two-state,
 * protocol, density, numeric range, time, paper type) for the current model and its permission
 * values. It also covers text lookups, key filters, port error texts and a three-column button
 * grid. The fixture writes a language file before TOrvaVar is constructed, because its constant
 * pairs read those texts. Its select() stores the model in the shared context, refreshes
 * capabilities and only then rebuilds the tables.
 */
#include "app/TConstVar.h"
#include "app/TOrvaVar.h"

#include "support/TestApp.h"

#include <gtest/gtest.h>

namespace {

// Members are initialised in declaration order: app, then the texts file, then orva.
class OrvaVarTest : public ::testing::Test {
protected:
    // Writes the [1033] texts that the tables and pairs show. It returns a bool only so that it
    // can run as a member initialiser.
    static bool writeTexts(TestApp& app) {
        app.writeFile(
            "UtilityForMobileLanguage.ini",
            "[1033]\n_Enable=On\n_Disable=Off\nLang_Word_Minutes=min\n"
            "Lang_Word_ProtocolT_CPCL=CPCL\nLang_Word_ProtocolT_ESC=ESC\n"
            "FormParaSet_PX45_cmbPaperType_Item1=Continuous\nFormParaSet_PX40_cmbPaperType_Item3=Mark\n"
            "FormParaSet_PX45_cmbPaperType_Item2=Label\nFormParaSet_PX45_cmbPaperType_Item3=Front\n"
            "FormParaSet_PX45_cmbPaperType_Item4=Back\nFormParaSet_PX45_cmbPaperType_Item5=Hole\n"
            "Lang_NeededY=Yes\nLang_NeededN=No\n_Err_OpenPort=Open failed\n"
            "Lang_Word_cannotFindUSBPrinter=No USB printer\n");
        return true;
    }
    // Mirrors a model selection; the tests call it whenever they need the tables rebuilt for a
    // model.
    void select(const QString& model) {
        app.ctx.g.current.model = model;
        orva.capabilities.refresh(model);
        orva.rebuildOptionTables();
    }
    TestApp app;
    bool textsWritten = writeTexts(app); // before TOrvaVar reads its constant pairs
    TOrvaVar orva;
};

// Without Option.ini the defaults are "Label" and an empty edition key. A second instance built
// after the file exists reads both. ReadOption matches section and key without regard to case and
// gives an empty string for a missing key.
TEST_F(OrvaVarTest, ToolTypeAndEditionKeyFromOptionIni) {
    EXPECT_EQ(orva.toolType, "Label"); // missing Option.ini
    EXPECT_EQ(orva.oemCo, "");
    app.writeFile("Option.ini", "[Option]\nToolType=Mobile\nOemCo=Mobile_MARLO\n");
    TOrvaVar second;
    EXPECT_EQ(second.toolType, "Mobile");
    EXPECT_EQ(second.oemCo, "Mobile_MARLO");
    EXPECT_EQ(second.ReadOption("option", "oemco"), "Mobile_MARLO");
    EXPECT_EQ(second.ReadOption("Option", "Missing"), "");
}

// edition() returns the base TOemClass until CreateEdition installs the class for the tool type
// and edition key.
TEST_F(OrvaVarTest, EditionIsTheBaseUntilCreated) {
    EXPECT_EQ(typeid(orva.edition()), typeid(TOemClass));
    orva.CreateEdition("Label", "Label_Ondrel");
    EXPECT_EQ(typeid(orva.edition()), typeid(TOemLabelOndrel));
    EXPECT_EQ(orva.edition().oemCo, "Label_Ondrel");
}

// FeatureTest reads the model from the shared context and reports the list it matched. With an
// empty model it fails.
TEST_F(OrvaVarTest, FeatureTestUsesCurrentModel) {
    orva.loadFeatureLists();
    app.ctx.g.current.model = "KV-RK10";
    QString list;
    EXPECT_TRUE(orva.FeatureTest("FTNNo_AdvancedSettings_0", &list));
    EXPECT_EQ(list, ",KV-RK10,");
    app.ctx.g.current.model = "";
    EXPECT_FALSE(orva.FeatureTest("FTNNo_AdvancedSettings_0"));
}

// KV-RK10 reverses the two-state mapping (1 is On), offers only CPCL and has ten densities from 1
// to 10. An ordinary model has four densities from 0 and a range of 91 values.
TEST_F(OrvaVarTest, TablesForOrdinaryModelAndKvRk10) {
    select("KV-PX60");
    EXPECT_EQ(orva.twoState.textOf(0), "On");
    EXPECT_EQ(orva.twoState.textOf(1), "Off");
    EXPECT_EQ(orva.protocolStyle.texts, (QStringList{"CPCL", "ESC"}));
    EXPECT_EQ(orva.protocolStyle.values, (QList<int>{0, 1}));
    EXPECT_EQ(orva.density.size(), 4);
    EXPECT_EQ(orva.density.texts.first(), "0");
    EXPECT_EQ(orva.numericRange.size(), 91);

    select("KV-RK10");
    EXPECT_EQ(orva.twoState.textOf(1), "On");
    EXPECT_EQ(orva.twoState.textOf(0), "Off");
    EXPECT_EQ(orva.protocolStyle.texts, QStringList{"CPCL"});
    EXPECT_EQ(orva.density.size(), 10);
    EXPECT_EQ(orva.density.textOf(0), "1");
    EXPECT_EQ(orva.density.textOf(9), "10");

    select("RK10"); // comma-enclosed test: not KV-RK10
    EXPECT_EQ(orva.twoState.textOf(0), "On");
    EXPECT_EQ(orva.density.size(), 4);
}

// Worked rows: only 0127000053 = 1 shrinks the range to 61 (values 0..60). 0128000051 = 2 gives 37
// time entries instead of 7, always ending at 360. With 0121000050 set, paper types drop to none,
// or to {2} when 0121000052 is also set.
TEST_F(OrvaVarTest, PermissionDependentTables) {
    struct {
        int p0127000053, p0128000051, p0121000050, p0121000052;
        int rangeSize, timeSize;
        QList<int> paperValues;
    } cases[] = {
        {0, 0, 0, 0, 91, 7, {0, 1, 2, 4, 5, 6}},
        {1, 2, 0, 1, 61, 37, {0, 1, 2, 4, 5, 6}},
        {2, 1, 1, 0, 91, 7, {}},
        {0, 2, 1, 1, 91, 37, {2}},
    };
    // All four numbers are set on each pass so that no value carries over from the previous case.
    for (const auto& c : cases) {
        orva.permissions.setValue("0127000053", c.p0127000053);
        orva.permissions.setValue("0128000051", c.p0128000051);
        orva.permissions.setValue("0121000050", c.p0121000050);
        orva.permissions.setValue("0121000052", c.p0121000052);
        select("KV-PX60");
        EXPECT_EQ(orva.numericRange.size(), c.rangeSize);
        EXPECT_EQ(orva.numericRange.values.last(), c.rangeSize - 1);
        EXPECT_EQ(orva.time.size(), c.timeSize);
        EXPECT_EQ(orva.time.values.last(), 360);
        EXPECT_EQ(orva.time.texts.first(), "0min");
        EXPECT_EQ(orva.paperType.values, c.paperValues);
    }
}

// The texts map to values in both directions: 4 gives "Front", and "Mark" gives 1. A value with no
// entry gives an empty text and found false. A text lookup needs the exact spelling and returns -1
// otherwise.
TEST_F(OrvaVarTest, PaperTypeLookups) {
    select("KV-PX60");
    bool found = false;
    EXPECT_EQ(orva.paperTypeText(4, &found), "Front");
    EXPECT_TRUE(found);
    EXPECT_EQ(orva.paperTypeText(3, &found), "");
    EXPECT_FALSE(found);
    EXPECT_EQ(orva.paperTypeValue("Mark", &found), 1);
    EXPECT_TRUE(found);
    EXPECT_EQ(orva.paperTypeValue("mark", &found), -1); // exact text only
    EXPECT_FALSE(found);
    EXPECT_EQ(TOrvaVar::IndexOfText({"a", "b"}, "b"), 1);
    EXPECT_EQ(TOrvaVar::IndexOfText({"a", "b"}, ""), -1);
}

// The yes/no and on/off pairs take their texts from the language file. TConstVar::all() must match
// the fixed 22-code array in order.
TEST_F(OrvaVarTest, ConstantPairs) {
    EXPECT_EQ(orva.neededYesNo.textOf(TConstVar::Yes), "Yes");
    EXPECT_EQ(orva.neededYesNo.textOf(TConstVar::No), "No");
    EXPECT_EQ(orva.enableDisable.valueOf("On"), 1);
    EXPECT_EQ(orva.enableDisable.valueOf("Off"), 0);
    const auto codes = TConstVar::all();
    const std::array<int, 22> expected = {1, 0, 0, 1, 2, 2, 1, 0, 1, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 1, 2};
    EXPECT_EQ(codes, expected);
}

// Backspace is in every accepted list, so each filter lets editing keys through.
TEST(OrvaFilters, CharacterFilters) {
    using F = bool (*)(char16_t);
    struct {
        const char* name;
        F filter;
        const char16_t* accepted;
        const char16_t* rejected;
    } cases[] = {
        {"alnum", &TOrvaVar::KeyAlphanumeric, u"\b09AZaz", u" -_.,~\x7f\x4e2d"},
        {"digit", &TOrvaVar::KeyDigit, u"\b0159", u"aA .-"},
        {"printable", &TOrvaVar::KeyPrintable, u"\b ~,\x7f", u"\x1f\x80\x4e2d\t"},
        {"hex", &TOrvaVar::KeyHex, u"\b09afAF", u"gG x"},
        {"ipv4", &TOrvaVar::KeyIpv4, u"\b09.", u"a:, "},
        {"noComma", &TOrvaVar::KeyPrintableNoComma, u"\b a~", u",\x1f\x4e2d"},
    };
    // The strings end at a zero character, so a NUL itself is never tested.
    for (const auto& c : cases) {
        for (const char16_t* p = c.accepted; *p; ++p)
            EXPECT_TRUE(c.filter(*p)) << c.name << " " << int(*p);
        for (const char16_t* p = c.rejected; *p; ++p)
            EXPECT_FALSE(c.filter(*p)) << c.name << " " << int(*p);
    }
}

// Code -3 with the second argument 1 gives the USB text. The other shown cases give the
// open-failure text, a colon and the code.
TEST_F(OrvaVarTest, PortErrorText) {
    EXPECT_EQ(TOrvaVar::PortErrorText(-3, 1), "No USB printer");
    EXPECT_EQ(TOrvaVar::PortErrorText(-3, 2), "Open failed:-3");
    EXPECT_EQ(TOrvaVar::PortErrorText(5, 4), "Open failed:5");
}

// Buttons 94 wide and 24 high are placed 100 apart across and 30 apart down, starting at 6,6. The
// fourth button wraps to left 6, top 36. After resetGrid the next button starts again at top 6.
TEST_F(OrvaVarTest, LayoutGridOfThreeColumns) {
    struct {
        int left, top, rows, lastColumn;
    } expected[] = {{6, 6, 1, 0}, {106, 6, 1, 1}, {206, 6, 1, 2}, {6, 36, 2, 0}, {106, 36, 2, 1}};
    orva.resetGrid();
    for (const auto& e : expected) {
        const auto pos = orva.placeNextButton(94, 24);
        EXPECT_EQ(pos.left, e.left);
        EXPECT_EQ(pos.top, e.top);
        EXPECT_EQ(orva.gridRows(), e.rows);
        EXPECT_EQ(orva.gridLastColumn(), e.lastColumn);
    }
    EXPECT_EQ(orva.gridCounter(), 5);
    orva.resetGrid();
    EXPECT_EQ(orva.placeNextButton(94, 24).top, 6);
}

// Without a companion table the refresh clears a preset permission to 0, so the range returns to
// its default 91 entries.
TEST_F(OrvaVarTest, RefreshWithoutCompanionLeavesPermissionsZero) {
    orva.permissions.setValue("0127000053", 1);
    app.ctx.g.current.model = "KV-PX60";
    orva.refreshForSelection();
    EXPECT_EQ(orva.permissions.value("0127000053"), 0);
    EXPECT_EQ(orva.numericRange.size(), 91);
    EXPECT_EQ(orva.capabilities.ackSetKey, 2);
}
} // namespace

namespace {
// The printer link exists as soon as the tool state is built.
TEST(OrvaPrinterLink, CreatedWithTheToolState) {
    TestApp app;
    TOrvaVar orva;
    ASSERT_TRUE(orva.printer);
    EXPECT_FALSE(orva.printer->Driver); // a driver comes with the first selection
}
} // namespace
