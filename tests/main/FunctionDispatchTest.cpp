/*
 * Checks how the main window dispatches each printer model: which function buttons show, which
 * parameter and Wi-Fi form types are chosen, and which language a model gets, all compared with
 * hand-worked values for the shipped catalogue. Further tests pin the mapping from form type
 * numbers to form class names, the font and DFU form lists, the configuration-print plans, the
 * empty-model case and the button grid. Most tests start from a ShippedCatalogue and select a
 * model before asking FunctionDispatch or the catalogue lists; the grid test instead writes its
 * own catalogue into a TestApp.
 */
#include "main/FunctionDispatch.h"
#include "ShippedCatalogue.h"
#include "catalogue/FormChoice.h"

#include <gtest/gtest.h>

namespace {

// What each shipped model gets, worked out from the shipped catalogue by hand. Buttons in InitCtlRight
// order: print text, code page, configuration, font, templates, parameters, head feed (print length),
// command test, images, Wi-Fi, Arabic, Bluetooth, vector fonts, RFID, label learning, advanced.
struct ModelCase {
    // Model name as it appears in the company list and the catalogue.
    const char* model;
    // One '1' or '0' per button in the order above, 16 in all; KV-RK10's "0010010101010011", for
    // example, shows configuration, parameters, command test, Wi-Fi, Bluetooth, label learning and
    // advanced.
    const char* buttons;
    // Expected ChooseParameterForm type, which parameterFormClass must turn into a form name.
    int parameterType;
    // Expected ChooseWifiForm type, checked the same way against wifiFormClass.
    int wifiType;
    // Expected languageOf result for the model.
    int language;
};
const ModelCase kShippedModels[] = {
    {"GB5-II", "1111011110000000", 3, 4, 0},   {"GB52", "1111011110000000", 4, 4, 0},
    {"KV-VN10", "1111011110100000", 1, 4, 0},  {"KV-VN15", "1111010111100000", 2, 3, 0},
    {"KV-RK20", "1111010110000000", 10, 4, 3}, {"KV-PX40", "1111110110000000", 11, 4, 1},
    {"KV-PX45", "1111110100000000", 16, 4, 1}, {"KV-PX60", "1011010101010000", 13, 2, 3},
    {"KV-RK10", "0010010101010011", 13, 5, 3}, {"KV-RK25", "1111010101001000", 14, 1, 0},
    {"LW70", "1111010100000000", 9, 4, 0},     {"JS21R", "1110110100000100", 12, 4, 1},
    {"GB5-III", "1111011100000000", 15, 4, 0}, {"GB51", "1111011100000000", 3, 4, 0},
    {"GB53", "1111011100000000", 5, 4, 0},     {"GB54", "1111011100000000", 6, 4, 0},
    {"GB55", "1111011100000000", 7, 4, 0},     {"GB56", "1111011100000000", 8, 4, 0},
    {"KV-VN11", "1111011100000000", 1, 4, 0},  {"KV-VN16", "1111010100000000", 2, 4, 0},
    {"KV-RK21", "1111010100000000", 10, 4, 3}, {"KV-PX41", "1111110100000000", 11, 4, 1},
    {"KV-PX46", "1111110100000000", 12, 4, 1}, {"KV-RK26", "1111010101001000", 14, 4, 0},
    {"LW71", "1101010100000000", 9, 4, 0},     {"JS21", "1111010100000000", 15, 4, 0},
    {"FL80", "1111010100000000", 12, 4, 1},    {"TM33", "1111010100000000", 12, 4, 1},
    {"KV-RK27", "1111010101001000", 14, 2, 0},
};

TEST(FunctionDispatchShipped, EveryShippedModelGetsItsButtonsFormsAndLanguage) {
    ShippedCatalogue c;
    for (const ModelCase& m : kShippedModels) {
        c.select(m.model);
        // visibleButtons returns one bool per button, which the loop below joins into the same 0/1
        // string form as the table.
        const auto visible = FunctionDispatch::visibleButtons(m.model, *c.orva);
        QString got;
        for (bool v : visible)
            got += v ? '1' : '0';
        EXPECT_EQ(got, QString(m.buttons)) << m.model;
        const FormChoice parameter = ChooseParameterForm(m.model, c.orva->catalogue);
        EXPECT_EQ(parameter.type, m.parameterType) << m.model;
        // A type that maps to no form fails here even when it equals the table's value.
        EXPECT_FALSE(FunctionDispatch::parameterFormClass(parameter.type).isEmpty());
        const FormChoice wifi = ChooseWifiForm(m.model, c.orva->ftn, c.orva->permissions);
        EXPECT_EQ(wifi.type, m.wifiType) << m.model;
        EXPECT_FALSE(FunctionDispatch::wifiFormClass(wifi.type).isEmpty());
        // The -1 argument is passed unchanged to every model, so only the model name varies the
        // result.
        EXPECT_EQ(c.orva->languageOf(m.model, -1), m.language) << m.model;
    }
}

// Only one direction is checked: each non-blank line of the company list must name a table model,
// but table models missing from the list still pass.
TEST(FunctionDispatchShipped, TableCoversTheCompanyModelList) {
    ShippedCatalogue c;
    QFile f(c.t.ctx.g.filesDir + "CompanyPrinterList_Mobile.txt");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QStringList covered;
    for (const ModelCase& m : kShippedModels)
        covered << m.model;
    for (const QByteArray& line : f.readAll().split('\n')) {
        // trimmed() also drops a trailing '\r', so a list with CRLF line ends still compares equal
        // to the bare model names.
        if (line.trimmed().isEmpty()) continue;
        EXPECT_TRUE(covered.contains(QString(line.trimmed()))) << line.toStdString();
    }
}

// Types outside the known ranges (parameter 0 and 17, Wi-Fi 6) must give an empty name; parameter
// types 5 and 15 share the GB53 form.
TEST(FunctionDispatchForms, TypeNumbersNameTheirForms) {
    const struct {
        int type;
        const char* form;
    } parameter[] = {{1, "T_frmParaSet_VN10"},
                     {2, "T_frmParaSet_VN15"},
                     {3, "T_frmParaSet_GB51"},
                     {4, "T_frmParaSet_GB52"},
                     {5, "T_frmParaSet_GB53"},
                     {6, "T_frmParaSet_GB54"},
                     {7, "T_frmParaSet_GB55"},
                     {8, "T_frmParaSet_GB56"},
                     {9, "T_frmParaSet_LW70"},
                     {10, "T_frmParaSet_RK20"},
                     {11, "T_frmParaSet_PX40"},
                     {12, "T_frmParaSet_PX45"},
                     {13, "TfrmParaSet_PX60_2"},
                     {14, "TfrmParaSet_RK25"},
                     {15, "T_frmParaSet_GB53"},
                     {16, "TfrmParaSet_M_IK__Special_KV_PX45"},
                     {0, ""},
                     {17, ""}};
    for (const auto& p : parameter)
        EXPECT_EQ(FunctionDispatch::parameterFormClass(p.type), QString(p.form)) << p.type;
    const struct {
        int type;
        const char* form;
    } wifi[] = {{1, "TfrmWifiSetting_Mobile_3"},
                {2, "TfrmWifiSetting_Mobile_2"},
                {3, "TfrmWifiSetting_Mobile_KV_VN15"},
                {4, "T_frmWifiSetting_Mobile"},
                {5, "TfrmWifiSetting_Mobile_4_Alike2_NumKey__KV_RK10"},
                {6, ""}};
    for (const auto& w : wifi)
        EXPECT_EQ(FunctionDispatch::wifiFormClass(w.type), QString(w.form)) << w.type;
    // Only language 1 selects the mobile print-text form; 0, 3 and 4 all get the plain one.
    EXPECT_EQ(FunctionDispatch::printTextFormClass(1), "T_frmPrintTextMobile");
    for (int language : {0, 3, 4})
        EXPECT_EQ(FunctionDispatch::printTextFormClass(language), "T_frmPrintText");
}

TEST(FunctionDispatchForms, PressTimeListsPickTheFontAndDfuForms) {
    ShippedCatalogue c;
    EXPECT_EQ(FunctionDispatch::downloadFontFormClass("KV-PX46"), "T_frmDownloadFont_PX45");
    EXPECT_EQ(FunctionDispatch::downloadFontFormClass("KV-PX40"), "T_frmDownloadFont");
    EXPECT_EQ(FunctionDispatch::dfuFormClass("TM33"), "TfrmDFU_PX45");
    EXPECT_EQ(FunctionDispatch::dfuFormClass("KV-PX40"), "");
    // Read at each press: a changed catalogue counts at once.
    c.t.writeFile("PrinterTypeList_Mobile.ini", "[ParameterSet]\nTM33_DFU=,KV-PX40,\n");
    // The rewritten file puts KV-PX40 in the TM33_DFU list, so the same call that returned ""
    // above now names the DFU form.
    EXPECT_EQ(FunctionDispatch::dfuFormClass("KV-PX40"), "TfrmDFU_PX45");
}

TEST(FunctionDispatchConfigPrint, PlansFollowLanguageListsAndTheLibrary) {
    ShippedCatalogue c;
    using Plan = FunctionDispatch::ConfigPrintPlan;
    // Shared expectation for KV-PX40 with language 4, KV-VN10 and KV-RK20.
    const QByteArray gs("\x1D\x28\x41\x02\x00\x00\x02", 7);
    const struct {
        const char* model;
        int language;
        bool tookOver;
        bool protocolTypeGet;
        Plan::Kind kind;
        QByteArray bytes;
    } cases[] = {
        {"KV-PX40", 1, false, false, Plan::WriteBytes, "SELFTEST\r\n"},
        {"KV-PX40", 4, false, false, Plan::WriteBytes, gs}, // ZPL is not TSPL here
        {"GB52", 0, false, false, Plan::WriteBytes, QByteArray("\x12\x57", 2)},
        {"KV-VN10", 0, false, false, Plan::WriteBytes, gs},
        {"KV-RK20", 3, false, false, Plan::WriteBytes, gs},
        {"KV-VN10", 0, true, false, Plan::WriteBytes, {}}, // the library printed: open and close only
        {"KV-PX60", 3, false, false, Plan::Nothing, {}},
        {"KV-RK10", 3, false, true, Plan::KeyProtocolSelfTest, {}},
        {"KV-PX60", 3, true, true, Plan::WriteBytes, {}},
        {"KV-RK25", 0, false, false, Plan::ConfigPageCommand, {}},
        {"KV-RK25", 0, true, false, Plan::ConfigPageCommand, {}},
    };
    // Worked cases: KV-PX60 with neither flag gets Nothing, with both flags WriteBytes with no
    // bytes; KV-RK25 gets ConfigPageCommand whatever tookOver is; KV-VN10 keeps WriteBytes but its
    // bytes become empty once tookOver is set.
    for (const auto& k : cases) {
        const Plan plan =
            FunctionDispatch::planConfigPrint(k.model, k.language, k.tookOver, k.protocolTypeGet);
        EXPECT_EQ(plan.kind, k.kind) << k.model << " " << k.language << " " << k.tookOver;
        EXPECT_EQ(plan.bytes, k.bytes) << k.model << " " << k.language;
    }
}

// With the companion library absent the model name is empty: the suffix test looks for "," and finds it
// in every non-empty list.
TEST(FunctionDispatchEmptyModel, EveryNonEmptyListMatches) {
    ShippedCatalogue c;
    c.t.ctx.companion = nullptr;
    // Selecting "" makes every catalogue lookup below run with an empty model name.
    c.select("");
    const auto visible = FunctionDispatch::visibleButtons("", *c.orva);
    QString got;
    for (bool v : visible)
        got += v ? '1' : '0';
    // "NIs" lists hide, "Is" lists show; comma-enclosed tests search ",," and fail.
    EXPECT_EQ(got, "1000111110100000");
    // With every list matching, the empty model also gets parameter type 1 and language 1.
    EXPECT_EQ(ChooseParameterForm("", c.orva->catalogue).type, 1);
    EXPECT_EQ(c.orva->languageOf("", -1), 1);
}

TEST(FunctionDispatchGrid, HidingEveryOptionalButtonPutsParametersAndCommandsSideBySide) {
    TestApp t;
    // A catalogue with only four "NIs" lists naming model M, so only those four buttons can be
    // hidden by name.
    t.writeFile("PrinterTypeList_Mobile.ini",
                "[ParameterSet]\nNIsbtnSetCodepage=,M,\nNIsbtnPrintConfigInfo=,M,\n"
                "NIsbtnDownloadFont=,M,\nNIsbtnPrintText=,M,\n");
    TOrvaVar orva;
    t.ctx.orva = &orva;
    // Both the feature lists and the catalogue lists must be loaded before visibleButtons reads
    // them.
    orva.loadFeatureLists();
    orva.loadCatalogueLists();
    const auto visible = FunctionDispatch::visibleButtons("M", orva);
    QStringList shown;
    // buttonNames follows the same order as visibleButtons, so index i names the i-th flag.
    for (int i = 0; i < FunctionDispatch::kButtonCount; ++i)
        if (visible[i]) shown << FunctionDispatch::buttonNames()[i];
    // Only the names and their order are compared: parameters stays ahead of command test and
    // every other button is hidden.
    EXPECT_EQ(shown, (QStringList{"btnParameterSetting", "btnCommandTest"}));
}

} // namespace
