/*
 * Tests a companion command library loaded at run time. Its permission-table parser is first
 * called directly, then the library is loaded through CompanionLibraries after InstallCompanion
 * copies it into the test's program folder, and finally a full printer selection runs with and
 * without it. Permission lookups depend on call order: getPermissionByNo returns 0 until
 * cmdsSetPrinterBasName names a model, and cmdsSetFilesDir changes the folder the table is read
 * from. selectPrinter passes the companion's model name into the catalogue mapping, so the two
 * selection tests show which results the library changes.
 */
#include "app/TOrvaVar.h"
#include "base/CompanionLibraries.h"
#include "catalogue/FormChoice.h"
#include "catalogue/PrinterMap.h"
#include "companion/PermissionTable.h"

#include "CompanionCopy.h"
#include "support/TestApp.h"

#include <QTemporaryDir>
#include <climits>
#include <gtest/gtest.h>

namespace {

// ---- The permission table parser (compiled into the library) -----------------------------------

TEST(PermissionTable, GarbledValuesReadAsZero) {
    // The text mixes valid pairs with malformed ones: spaces around key and value, non-numeric and
    // partly numeric values, values at and just past the int limits, an empty value, a sign with
    // no digits, hex and decimal forms, a repeated key, a line with no '=', and headers that
    // differ only in case.
    const std::string ini =
        "\xEF\xBB\xBF; comment\n[KV-PX40]\n0000000001=1\n0000000002 =  2 \n0000000003=abc\n0000000004=1x\n"
        "0000000005=99999999999999999999\n0000000006=2147483647\n0000000007=-2147483648\n"
        "0000000008=2147483648\n0000000009=\n0000000010=+3\n0000000011=-\nnot a pair\n0000000001=7\n"
        "0000000012=0x10\n0000000013=1.5\n[kv-px40]\n0000000014=9\n[KV-PX41]\n0000000015=4\n";
    const auto section = PermissionTable::parseSection(ini, "KV-PX40");
    // Traced from the expectations: spaces are trimmed (2), a leading '+' is accepted (3), INT_MAX
    // and INT_MIN are kept, and one past INT_MAX or any trailing non-digit reads 0. Key 1 reads 1
    // although a later line sets 7, so the first value wins. Key 14 sits under a second header
    // matching the section, and key 15 sits in another section; both read 0.
    struct {
        const char* number;
        int value;
    } cases[] = {{"0000000001", 1},
                 {"0000000002", 2},
                 {"0000000003", 0},
                 {"0000000004", 0},
                 {"0000000005", 0},
                 {"0000000006", INT_MAX},
                 {"0000000007", INT_MIN},
                 {"0000000008", 0},
                 {"0000000009", 0},
                 {"0000000010", 3},
                 {"0000000011", 0},
                 {"0000000012", 0},
                 {"0000000013", 0},
                 {"0000000014", 0},
                 {"0000000015", 0},
                 {"9999999999", 0},
                 {"", 0}};
    // Each failure message names its key, so a mismatch points to its case.
    for (const auto& c : cases)
        EXPECT_EQ(PermissionTable::valueOf(section, c.number), c.value) << c.number;
    // Section names match regardless of case: "kv-px41" finds [KV-PX41].
    EXPECT_EQ(PermissionTable::valueOf(PermissionTable::parseSection(ini, "kv-px41"), "0000000015"), 4);
    // A name that is only a prefix of a header matches no section.
    EXPECT_TRUE(PermissionTable::parseSection(ini, "KV-PX4").empty());
    EXPECT_TRUE(PermissionTable::parseSection("", "KV-PX40").empty());
    // A header with no closing bracket still opens the section, its one pair is read, and the bare
    // '[' adds nothing.
    EXPECT_TRUE(PermissionTable::parseSection("[KV-PX40\n1=1\n[", "KV-PX40").size() == 1);
    // The explicit length 7 keeps the NUL bytes in the std::string; with them and an empty section
    // name the result is empty.
    EXPECT_TRUE(PermissionTable::parseSection(std::string("\0\0[\xFF]=\n", 7), "").empty());
}

// ---- The library through the loader ------------------------------------------------------------

class CompanionPresent : public ::testing::Test {
protected:
    // The table is written before InstallCompanion so the loaded library finds it. The "junk"
    // value under KV-RK10 is the one the permission test expects to read as 0.
    void SetUp() override {
        app.writeFile("Permissions.ini",
                      "[KV-RK10]\n0103510004=2\n0127000053=junk\n[KV-PX60]\n0127000053=1\n");
        ASSERT_TRUE(InstallCompanion(app, companion));
    }
    TestApp app;
    CompanionLibraries companion;
};

// transformPrtName trims spaces and tabs at both ends, and transformPrtMapModel returns its input
// unchanged. Both cap a 1000-character input at 255 characters.
TEST_F(CompanionPresent, NamesAreTrimmedAndMapModelsKept) {
    EXPECT_EQ(companion.transformPrtName("  KV-PX40 \t"), "KV-PX40");
    EXPECT_EQ(companion.transformPrtName(""), "");
    EXPECT_EQ(companion.transformPrtMapModel(" KV-PX40 "), " KV-PX40 ");
    const QString longName(1000, 'A');
    EXPECT_EQ(companion.transformPrtName(longName).size(), 255);
    EXPECT_EQ(companion.transformPrtMapModel(longName).size(), 255);
}

// The names the catalogue is matched with: the library's answer, or the name as given when the library
// gives nothing back for it (a blank name trims to nothing).
TEST_F(CompanionPresent, MatchingNamesAreTheTransformsOrTheNameUnchanged) {
    // A blank name trims to nothing, so modelNameFor falls back to the name as given: "   " stays
    // "   ".
    EXPECT_TRUE(companion.hasNameTransforms());
    EXPECT_EQ(companion.modelNameFor(" KV-PX40 "), "KV-PX40");
    EXPECT_EQ(companion.modelNameFor("   "), "   ");
    EXPECT_EQ(companion.modelNameFor(""), "");
    EXPECT_EQ(companion.mapModelFor("KV-PX40"), "KV-PX40");
}

// Each selection reads only that model's section, so a number found under the other model reads 0.
// Selecting the same model again re-reads the file, which is how the rewritten value 5 is seen.
// doAfterInitParaSetPermission is called with no check on its effect.
TEST_F(CompanionPresent, PermissionsOfTheModelTheLibraryWasTold) {
    EXPECT_EQ(companion.getPermissionByNo("0103510004"), 0); // no model yet
    companion.cmdsSetPrinterBasName("KV-RK10");
    EXPECT_EQ(companion.getPermissionByNo("0103510004"), 2);
    EXPECT_EQ(companion.getPermissionByNo("0127000053"), 0);
    companion.cmdsSetPrinterBasName("KV-PX60");
    EXPECT_EQ(companion.getPermissionByNo("0127000053"), 1);
    EXPECT_EQ(companion.getPermissionByNo("0103510004"), 0);
    // A changed table is seen at the next selection.
    app.writeFile("Permissions.ini", "[KV-PX60]\n0127000053=5\n");
    companion.cmdsSetPrinterBasName("KV-PX60");
    EXPECT_EQ(companion.getPermissionByNo("0127000053"), 5);
    companion.doAfterInitParaSetPermission();
}

// --files-dir and the per-user folder move the permission table too: the program names its folder.
TEST_F(CompanionPresent, PermissionsComeFromTheFolderTheProgramNames) {
    // The second table holds 7 rather than 2, so the value shows which folder was read. Both
    // folder switches take effect without a new model selection.
    QTemporaryDir elsewhere;
    QFile f(elsewhere.path() + "/Permissions.ini");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[KV-RK10]\n0103510004=7\n");
    f.close();
    companion.cmdsSetPrinterBasName("KV-RK10");
    EXPECT_EQ(companion.getPermissionByNo("0103510004"), 2) << "the table beside the library";
    companion.cmdsSetFilesDir(elsewhere.path());
    EXPECT_EQ(companion.getPermissionByNo("0103510004"), 7);
    companion.cmdsSetFilesDir(app.ctx.g.filesDir);
    EXPECT_EQ(companion.getPermissionByNo("0103510004"), 2);
}

// Types 1 and 2 give hex text for keys carrying the "KN__" prefix. Type 3, a missing prefix, a
// bare prefix, and names holding a quote, a space or CR/LF all give empty text.
TEST_F(CompanionPresent, CommandHexTextForKeyNames) {
    struct {
        int type;
        const char* key;
        const char* hex;
    } cases[] = {
        {2, "KN__manu_id", "1B 1C 26 20 56 31 20 67 65 74 76 61 6C 20 22 6D 61 6E 75 5F 69 64 22 0D 0A"},
        {1, "KN__paper_learn", "1B 1C 26 20 56 31 20 64 6F 20 22 70 61 70 65 72 5F 6C 65 61 72 6E 22 0D 0A"},
        {3, "KN__manu_id", ""},
        {2, "manu_id", ""},
        {2, "KN__", ""},
        {2, "KN__a\"b", ""},
        {2, "KN__a b", ""},
        {2, "KN__a\r\nb", ""},
        {2, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(companion.getCommandHexStrByKey(c.type, c.key), c.hex) << c.key;
    // A command that does not fit the buffer is not cut: the text is empty.
    EXPECT_EQ(companion.getCommandHexStrByKey(2, "KN__" + QString(70, 'x')), "");
    // A 50-character name still fits, so the buffer limit lies between the two lengths.
    EXPECT_FALSE(companion.getCommandHexStrByKey(2, "KN__" + QString(50, 'x')).isEmpty());
}

// The setters accept these values, including an empty OEM name. The ready flag turns true only
// after cmdsTrySetAppToReady. printConfigInfo returns false even in debug mode, and registerIo is
// called with every argument null.
TEST_F(CompanionPresent, SettingsReadyAndConfigurationPrint) {
    companion.cmdsSetIsDebug(true);
    companion.cmdsSetBaseDbgPath("/tmp/x/");
    companion.cmdsSetToolType("Mobile");
    companion.cmdsSetOemCo("");
    companion.cmdsSetPrinterDefName("KV-PX40");
    EXPECT_FALSE(companion.cmdsGetAppIsReady());
    companion.cmdsTrySetAppToReady();
    EXPECT_TRUE(companion.cmdsGetAppIsReady());
    EXPECT_FALSE(companion.printConfigInfo());
    companion.registerIo(nullptr, nullptr, nullptr, nullptr, nullptr);
}

// ---- A selection with and without the library ---------------------------------------------------

struct SelectionResult {
    // Copies of the selection's outputs, taken before the local TOrvaVar goes out of scope.
    QString model, sdkModel;
    int language = 0, wifiForm = 0, permission = 0;
};

// Copies the shipped catalogue files, then loads feature lists, edition and catalogue lists in
// that order before the selection is made. app.ctx.orva points at the local TOrvaVar only for the
// length of this call.
SelectionResult selectPrinter(TestApp& app, const QString& displayName) {
    app.copyShipped("PrinterTypeList_Mobile.ini");
    app.copyShipped("ProtocolType.ini");
    app.copyShipped("PrinterMap.ini");
    app.copyShipped("Option.ini");
    TOrvaVar orva;
    app.ctx.orva = &orva;
    orva.loadFeatureLists();
    orva.CreateEdition(orva.toolType, orva.oemCo);
    orva.loadCatalogueLists();
    auto& current = app.ctx.g.current;
    CompanionLibraries* companion = app.ctx.companion;
    current.displayName = displayName;
    // Without a companion the display name is used as the model; with one, modelNameFor may trim
    // it. The companion is told both names before the SDK model is mapped.
    current.model = companion ? companion->modelNameFor(displayName) : displayName;
    if (companion) {
        companion->cmdsSetPrinterDefName(current.displayName);
        companion->cmdsSetPrinterBasName(current.model);
    }
    current.sdkModel = MapPrinterModel(current.model, "GB5-II", orva.edition());
    orva.refreshForSelection();
    current.language = orva.languageOf(current.model, current.language);
    // The wifi form and the permission for 0103510004 are read from orva.permissions after
    // refreshForSelection.
    SelectionResult r{current.model, current.sdkModel, current.language,
                      ChooseWifiForm(current.model, orva.ftn, orva.permissions).type,
                      orva.permissions.value("0103510004")};
    // Cleared because orva is local and the pointer would dangle after return.
    app.ctx.orva = nullptr;
    return r;
}

TEST(CompanionSelection, WithTheLibrary) {
    TestApp app;
    app.copyShipped("Permissions.ini");
    CompanionLibraries companion;
    ASSERT_TRUE(InstallCompanion(app, companion));
    // The padded name is trimmed to "KV-RK10". The shipped table gives 2 for this number, and the
    // wifi form is 5.
    const SelectionResult r = selectPrinter(app, " KV-RK10 ");
    EXPECT_EQ(r.model, "KV-RK10");
    EXPECT_EQ(r.sdkModel, "KV-RK10");
    EXPECT_EQ(r.language, 3);
    EXPECT_EQ(r.permission, 2);
    EXPECT_EQ(r.wifiForm, 5);
}

TEST(CompanionSelection, WithoutTheLibrary) {
    TestApp app;
    CompanionLibraries companion;
    // With no library loaded, modelNameFor and mapModelFor return their input unchanged.
    companion.load(app.ctx.g.exeDir); // no PrtDll folder: nothing is loaded
    ASSERT_FALSE(companion.hasCommands());
    EXPECT_FALSE(companion.hasNameTransforms());
    EXPECT_EQ(companion.modelNameFor("GB54"), "GB54");
    EXPECT_EQ(companion.mapModelFor("GB54"), "GB54");
    app.ctx.companion = &companion;
    const SelectionResult r = selectPrinter(app, "KV-RK10");
    // The name transforms are absent: the catalogue is matched with the name as listed (an empty name would
    // match every list, giving every printer the default SDK model and TSPL, the first language list).
    EXPECT_EQ(r.model, "KV-RK10");
    EXPECT_EQ(r.sdkModel, "KV-RK10");
    EXPECT_EQ(r.language, 3); // CPCL, as with the library
    // The permission is 0 and the wifi form 4, against 2 and 5 with the library, so the form
    // choice follows the permission table.
    EXPECT_EQ(r.permission, 0);
    EXPECT_EQ(r.wifiForm, 4);
    EXPECT_EQ(companion.getCommandHexStrByKey(2, "KN__manu_id"), "");
    EXPECT_FALSE(companion.printConfigInfo());
}
} // namespace
