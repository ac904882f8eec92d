// Walks the shipped configuration in data/files: every selectable model must resolve to a command
// language, an SDK model name and a parameter form, and together the models must reach every form
// type, Wi-Fi dialog and function button.
#include "catalogue/Catalogue.h"
#include "catalogue/CommandLanguage.h"
#include "catalogue/Editions.h"
#include "catalogue/FixedLists.h"
#include "catalogue/FormChoice.h"
#include "catalogue/ModelList.h"
#include "catalogue/ModelNameList.h"
#include "catalogue/Permissions.h"
#include "catalogue/TFTNVar.h"
#include "companion/PermissionTable.h"
#include "lang/IniFile.h"

#include "support/TestApp.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Each test gets the shipped files copied into the test app's files folder and loaded from there.
class ShippedCatalogueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only these six files are copied; every load below reads them from the files folder.
        for (const char* f : {"PrinterTypeList_Mobile.ini", "ProtocolType.ini", "PrinterMap.ini",
                              "CompanyPrinterList_Mobile.txt", "Option.ini", "Permissions.ini"})
            app.copyShipped(f);
        models = ReadCompanyModelList();
        catalogue.load();
        // The base edition is used, so the language lists are the ones shipped without an
        // edition's changes.
        languages.load(TOemClass());
        ftn.load("Mobile", "");
        QFile f(app.ctx.g.filesDir + "Permissions.ini");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The raw text is kept so that permissionsOf can parse any model's section without
        // reopening the file. If the file cannot be opened, the ASSERT ends SetUp.
        permissionsIni = f.readAll().toStdString();
    }
    // Builds one model's permission values from its own section of Permissions.ini, one entry per
    // known number.
    PermissionValues permissionsOf(const QString& model) const {
        const auto section = PermissionTable::parseSection(permissionsIni, model.toStdString());
        PermissionValues p;
        for (const char* n : PermissionValues::numbers())
            p.setValue(n, PermissionTable::valueOf(section, n));
        return p;
    }

    TestApp app;
    QStringList models;
    StartupCatalogue catalogue;
    LanguageLists languages;
    TFTNVar ftn;
    std::string permissionsIni;
};

TEST_F(ShippedCatalogueTest, OptionIniSelectsTheMobileToolAndOwnEdition) {
    EXPECT_EQ(ReadFilesIni("Option.ini", "Option", "ToolType"), "Mobile");
    EXPECT_EQ(ReadFilesIni("Option.ini", "Option", "OemCo"), "");
    // removeDuplicates returns how many entries it dropped, so 0 means each model name is listed
    // once.
    EXPECT_GE(models.size(), 12);
    EXPECT_EQ(models.removeDuplicates(), 0);
}

TEST_F(ShippedCatalogueTest, EveryModelResolvesToLanguageSdkModelAndForm) {
    // The library each form type works through (-1: a key-frame or printer-link form, any language).
    const QMap<int, int> formLanguage = {{1, 0},   {2, 0},   {3, 0},  {4, 0},  {5, 0},  {6, 0},
                                         {7, 0},   {8, 0},   {9, -1}, {10, 3}, {11, 1}, {12, 1},
                                         {13, -1}, {14, -1}, {15, 0}, {16, 1}};
    for (const QString& model : models) {
        SCOPED_TRACE(model.toStdString());
        // Surrounding spaces would make the exact comma-list matches fail.
        EXPECT_EQ(model, model.trimmed());
        const int language = languages.languageOf(model, -1);
        EXPECT_NE(language, -1) << "no command language";
        // The bools add up to the number of language lists the model is in, and that number must
        // be exactly one.
        const int inLists = int(ModelInList(model, languages.tspl)) + ModelInList(model, languages.esc) +
                            ModelInList(model, languages.cpcl) + ModelInList(model, languages.zpl);
        EXPECT_EQ(inLists, 1) << "in more than one language list";
        EXPECT_FALSE(ReadFilesIni("PrinterMap.ini", "Map", model).isEmpty()) << "no SDK model name";
        const int form = ChooseParameterForm(model, catalogue).type;
        ASSERT_TRUE(formLanguage.contains(form));
        // A form with -1 accepts any language but ZPL.
        if (formLanguage[form] >= 0) {
            EXPECT_EQ(language, formLanguage[form]) << "form type " << form;
        } else {
            EXPECT_NE(language, ProtocolLanguage::Zpl);
        }
    }
}

TEST_F(ShippedCatalogueTest, NoModelIsCaughtByAnotherModelsEntry) {
    // The suffix test would let a name match the tail of a longer one; the shipped names avoid it.
    QStringList lists;
    // Every key under ParameterSet names a catalogue list, and these are checked along with the
    // four language lists.
    for (const QString& key :
         IniFile::keys(app.ctx.g.filesDir + "PrinterTypeList_Mobile.ini", "ParameterSet"))
        lists << CatalogueList(key);
    lists << languages.tspl << languages.esc << languages.cpcl << languages.zpl;
    for (const QString& model : models)
        for (const QString& list : lists)
            EXPECT_EQ(ModelInList(model, list), ModelInListEnclosed(model, list))
                << model.toStdString() << " in " << list.toStdString();
    // A list without a leading or trailing comma would hide its first or last model from the
    // enclosed test.
    for (const QString& list : lists)
        if (!list.isEmpty()) {
            EXPECT_TRUE(list.startsWith(',') && list.endsWith(',')) << list.toStdString();
        }
}

// Gathers, over all models, the parameter form types, the Wi-Fi form types and the names of the
// visible buttons. A Wi-Fi form is chosen only when the feature list or permission 0103510001 = 1
// enables Wi-Fi. Some buttons show when the model is absent from a list, others when it is
// present.
TEST_F(ShippedCatalogueTest, ModelsReachEveryFormWifiDialogAndButton) {
    QSet<int> forms, wifiForms;
    QSet<QString> buttons;
    const FixedLists& fixed = fixedLists();
    for (const QString& m : models) {
        forms << ChooseParameterForm(m, catalogue).type;
        const PermissionValues permissions = permissionsOf(m);
        const bool wifi = ftn.test(m, "FTNNo_WifiSet_0") || permissions.value("0103510001") == 1;
        if (wifi) wifiForms << ChooseWifiForm(m, ftn, permissions).type;
        const struct {
            const char* button;
            bool visible;
        } rows[] = {
            {"btnPrintText", !ftn.test(m, "FTNNo_btnPrintText_0")},
            {"btnSetCodepage", !ModelInList(m, catalogue.nIsbtnSetCodepage)},
            {"btnPrintConfigInfo", !ModelInList(m, catalogue.nIsbtnPrintConfigInfo)},
            {"btnDownloadFont", !ModelInList(m, catalogue.nIsbtnDownloadFont)},
            {"btnTempletManage", ModelInList(m, catalogue.isbtnTempletManage)},
            {"Button1", ModelInList(m, catalogue.isbtnHeadFeed)},
            {"btnDownloadImages", ModelInList(m, catalogue.isbtnDownloadImages)},
            {"btnWifi", wifi},
            {"Button3", ModelInCatalogue(m, "IsbtnSetArabic")},
            {"btnSetBTFunction2", ftn.test(m, "FTNNo_Bluetooth_0_SetBTFun2")},
            {"btnDownloadUserFont", ModelInCatalogueEnclosed(m, "IsbtnDownloadUserFont")},
            {"btnRfidSet", ModelInListEnclosed(m, fixed.rfid)},
            {"btnLabelAutoLearn", ModelInListEnclosed(m, fixed.labelLearn)},
            {"btnAdvancedSettings", ftn.test(m, "FTNNo_AdvancedSettings_0")},
        };
        for (const auto& r : rows)
            if (r.visible) buttons << r.button;
    }
    // Every form type 1..16 and Wi-Fi type 1..5 must be reached by at least one model. All 14 rows
    // must be visible for at least one model.
    for (int t = 1; t <= 16; ++t)
        EXPECT_TRUE(forms.contains(t)) << "parameter form type " << t;
    for (int t = 1; t <= 5; ++t)
        EXPECT_TRUE(wifiForms.contains(t)) << "Wi-Fi form type " << t;
    EXPECT_EQ(buttons.size(), 14) << QStringList(buttons.values()).join(',').toStdString();
}

// Each edition's own model names must also have a command language and an SDK model name.
TEST_F(ShippedCatalogueTest, EditionNamesResolveToALanguageToo) {
    for (const char* oem : {"Mobile_Printer", "Mobile_Logistics"}) {
        const auto edition = CreateEdition("Mobile", oem);
        LanguageLists lists;
        lists.load(*edition);
        for (const QString& m : edition->modelNames) {
            EXPECT_NE(lists.languageOf(m, -1), -1) << m.toStdString();
            EXPECT_FALSE(ReadFilesIni("PrinterMap.ini", "Map", m).isEmpty()) << m.toStdString();
        }
    }
}
} // namespace
