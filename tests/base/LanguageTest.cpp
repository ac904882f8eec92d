/*
 * Tests how the interface language is chosen and its texts are loaded: the language switch from
 * the command line, system ids mapped to the language file's sections, resolution against the
 * file's LanguageCollect list, the words TConstLangV holds, the CommonTexts and KeyTable loaders,
 * the companion language library taking over the key table, font-size parsing, and built-in
 * English texts for messages. Most tests write a language file into a TestApp first, and the
 * loaders read it from there.
 */
#include "base/CompanionLibraries.h"
#include "lang/BuiltInTexts.h"
#include "lang/CommonTexts.h"
#include "lang/IniFile.h"
#include "lang/LanguageFont.h"
#include "lang/LanguageId.h"
#include "lang/TConstLangV.h"
#include "support/TestApp.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Only the first argument is looked at, and it must match in upper case, so "-en", a switch in
// second place, no arguments and another first switch all give an empty id.
TEST(LanguageSwitch, OnlyTheFirstArgumentInExactCaseCounts) {
    const struct {
        QStringList args;
        const char* id;
    } cases[] = {
        {{"-CN"}, "2052"},
        {{"-EN"}, "1033"},
        {{"-TW"}, "1028"},
        {{"-JP"}, "1041"},
        {{"-RU"}, "1049"},
        {{"-PT"}, "1046"},
        {{"-ES"}, "1034"},
        {{"-en"}, ""},
        {{"x", "-EN"}, ""},
        {{}, ""},
        {{"-SwitchProgrammer", "-CN"}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageId::fromArguments(c.args), c.id) << c.args.join(' ').toStdString();
}

TEST(LanguageSwitch, SystemIdsAreMappedToTheFileSections) {
    // Pairs of system id and expected section: several ids fold into 1034, 1046 or 1028, while ids
    // such as 4100, 2052 and 1033 pass through unchanged.
    const int cases[][2] = {{2058, 1034}, {3082, 1034}, {20490, 1034}, {1034, 1034}, {2070, 1046},
                            {3076, 1028}, {5124, 1028}, {4100, 4100},  {2052, 2052}, {1033, 1033}};
    for (const auto& c : cases)
        EXPECT_EQ(LanguageId::mapSystemId(c[0]), c[1]) << c[0];
    EXPECT_EQ(LanguageId::windowsIdForLocaleName("es_MX"), 2058);
    // The encoding suffix after the dot does not stop the lookup, and a name such as C that names
    // no language gives 0.
    EXPECT_EQ(LanguageId::windowsIdForLocaleName("zh_CN.UTF-8"), 2052);
    EXPECT_EQ(LanguageId::windowsIdForLocaleName("C"), 0);
}

TEST(ResolveLanguageId, ChecksTheListWithAPlainSubstringTest) {
    TestApp t;
    // The list holds 20520, not 2052; the third check below passes only because membership is a
    // plain substring test.
    const QString path = t.writeFile("L.ini", "[LanguageCollect]\nList=20520,1034\nDefaultLanguageID=1033\n");
    EXPECT_EQ(LanguageId::resolve("", 2058, path), "1034");     // Spanish (Mexico) → Spanish
    EXPECT_EQ(LanguageId::resolve("1028", 2052, path), "1033"); // -TW missing from the list → default
    EXPECT_EQ(LanguageId::resolve("2052", 1033, path), "2052"); // 20520 contains 2052
    // With no file there is neither list nor default, so the result is empty.
    EXPECT_EQ(LanguageId::resolve("", 9999, t.ctx.g.filesDir + "missing.ini"), ""); // no list, no default
}

TEST(TConstLangV, ReadsItsWordsAndStripsTheOnesFromTheSpace) {
    TestApp t;
    t.writeFile("UtilityForMobileLanguage.ini",
                "[LanguageCollect]\nList=2052,1033\nDefaultLanguageID=1033\n[1033]\nLang_Word_Space=1 1\n"
                "Lang_Word_Exclamation=!\n_OK=OK\n");
    TConstLangV lang(t.ctx.g.exeDir, t.ctx.g.filesDir, "-", 1033, 1);
    EXPECT_EQ(lang.languageId, "1033"); // "-" is no id in the list: the default
    EXPECT_EQ(lang.languageFile, "UtilityForMobileLanguage.ini");
    // "1 1" in the file becomes a single space: the 1 on each side is stripped after reading,
    // which keeps a bare space from being lost to the reader's trimming.
    EXPECT_EQ(lang.space, " ");
    EXPECT_EQ(lang.exclamation, "!");
    EXPECT_EQ(lang.exclamation2, "!");
    EXPECT_EQ(lang.ok, "OK");
}

TEST(TConstLangV, LanguageFileFollowsTheToolType) {
    const struct {
        const char* option;
        int build;
        const char* file;
    } cases[] = {
        {"", 1, "UtilityForMobileLanguage.ini"},
        {"", 2, "UtilityForLabelLanguage.ini"},
        {"[Option]\nToolType=Label\n", 1, "UtilityForLabelLanguage.ini"},
        {"[Option]\nToolType=Mobile\n", 2, "UtilityForMobileLanguage.ini"},
    };
    // An Option.ini ToolType, when present, decides the language file over the build's tool type;
    // without one, build 1 gives the Mobile file and build 2 the Label file.
    for (const auto& c : cases) {
        // A fresh TestApp for each row keeps an Option.ini written for one row out of the next.
        TestApp t;
        if (*c.option) t.writeFile("Option.ini", c.option);
        TConstLangV lang(t.ctx.g.exeDir, t.ctx.g.filesDir, "1033", 1033, c.build);
        EXPECT_EQ(lang.languageFile, c.file) << c.option << c.build;
    }
}

TEST(CommonTexts, ReadsTheSixtyThreeTextsInOrderAndMissingOnesAreEmpty) {
    TestApp t;
    t.writeFile("UtilityForMobileLanguage.ini", "[1033]\n_Read=Read\n_E_ITW=Too long\n");
    CommonTexts::load();
    // All 63 keys are listed in a fixed order whether or not the file holds them; those it lacks
    // read as empty.
    EXPECT_EQ(CommonTexts::keys().size(), 63);
    EXPECT_EQ(CommonTexts::keys().first(), "_MSG_Title_Message");
    EXPECT_EQ(CommonTexts::keys().last(), "_E_ITW");
    EXPECT_EQ(CommonTexts::text("_Read"), "Read");
    EXPECT_EQ(CommonTexts::text("_E_ITW"), "Too long");
    EXPECT_EQ(CommonTexts::text("_Set"), "");
}

TEST(KeyTable, ReadsTheNumberedKeysOfTheCurrentLanguage) {
    TestApp t;
    t.writeFile("UtilityForMobileLanguage.ini",
                "[1033]\nLang_All_00010001_11=a\nLang_Pos_00010030_11=b {0}\n_Read=not in the table\n"
                "[2052]\nLang_All_00010002_11=c\n");
    // load returns how many texts it read: only the two numbered keys of 1033, since _Read is not
    // a table key and the 2052 key belongs to another language.
    EXPECT_EQ(KeyTable::load(), 2);
    EXPECT_EQ(KeyTable::text("Lang_All_00010001_11"), "a");
    EXPECT_EQ(KeyTable::text("Lang_Pos_00010030_11"), "b {0}");
    EXPECT_EQ(KeyTable::text("_Read"), "");
    EXPECT_EQ(KeyTable::text("Lang_All_00010002_11"), "");
}

// Key names compare without case, as everywhere in the INI file.
TEST(KeyTable, LookUpsIgnoreCase) {
    TestApp t;
    t.writeFile("UtilityForMobileLanguage.ini",
                "[1033]\nlang_all_00210153_11=RFID\nLANG_POS_00010030_11=Debug {0}\n");
    KeyTable::load();
    EXPECT_EQ(KeyTable::text("Lang_All_00210153_11"), "RFID");
    EXPECT_EQ(KeyTable::text("Lang_Pos_00010030_11"), "Debug {0}");
}

TEST(KeyTable, ComesFromTheLanguageLibraryWhenItIsLoadedCutAt255) {
    TestApp t;
    QDir().mkpath(t.ctx.g.exeDir + "PrtDll");
    // The fake library is copied to the path CompanionLibraries expects under the exe directory,
    // so load finds a language library but no command library.
    ASSERT_TRUE(QFile::copy(FAKE_LANG_LIBRARY, CompanionLibraries::langLibraryPath(t.ctx.g.exeDir)));
    CompanionLibraries libs;
    libs.load(t.ctx.g.exeDir);
    ASSERT_TRUE(libs.hasLang());
    EXPECT_FALSE(libs.hasCommands());
    // With the libraries in the context, KeyTable asks the library, which answers "lib:" plus the
    // key, so the file's text "file" is not seen.
    t.ctx.companion = &libs;
    t.writeFile("UtilityForMobileLanguage.ini", "[1033]\nLang_All_00010001_11=file\nLang_All_Long=x\n");
    KeyTable::load();
    EXPECT_EQ(KeyTable::text("Lang_All_00010001_11"), "lib:Lang_All_00010001_11");
    // Every key of the table is asked, also one the file lacks.
    EXPECT_EQ(KeyTable::text("Lang_All_00210153_11"), "lib:Lang_All_00210153_11");
    // The library answers 400 characters for the key Long; the text read back is cut to 255.
    EXPECT_EQ(ReadLanguageText("UtilityForMobileLanguage.ini", "1033", "Long").size(), 255);
    // Absent command library: every wrapper is a no-op with empty or zero output.
    EXPECT_EQ(libs.transformPrtName("KV-PX40"), "");
    EXPECT_EQ(libs.getPermissionByNo("0121000050"), 0);
    EXPECT_FALSE(libs.printConfigInfo());
    // Unloads and clears the context pointer so later tests cannot reach a library that is gone.
    libs.unload();
    t.ctx.companion = nullptr;
}

TEST(LanguageFont, EmptyOrNonNumericSizesAreAbsent) {
    const struct {
        const char* text;
        int minimum;
        std::optional<int> expected;
    } cases[] = {{"9", 1, 9},
                 {" 12 ", 1, 12},
                 {"", 1, std::nullopt},
                 {"big", 1, std::nullopt},
                 {"0", 1, std::nullopt},
                 {"0", 0, 0},
                 {"-3", 0, std::nullopt},
                 {"9.5", 1, std::nullopt}};
    // Empty text, text that is not a whole number, and numbers below the minimum give nullopt;
    // surrounding spaces are allowed, as " 12 " shows, and "0" passes only with a minimum of 0.
    for (const auto& c : cases)
        EXPECT_EQ(ParseFontNumber(c.text, c.minimum), c.expected) << c.text;
}

// The messages prtutil and the start-up can show keep a built-in English text, equal to the shipped one.
TEST(LanguageFile, BuiltInTextsAreTheShippedEnglishAndFillMissingKeys) {
    TestApp t;
    t.writeFile("UtilityForMobileLanguage.ini", "[1033]\n_Err_ReadData=Read failed here\n");
    // The file has no text for _Err_OpenPort, so the built-in English is returned.
    EXPECT_EQ(LangText("_Err_OpenPort"), "The port could not be opened");
    // The lookup ignores case, and a text in the file wins over the built-in one.
    EXPECT_EQ(LangText("_err_readdata"), "Read failed here") << "the file's text wins";
    EXPECT_EQ(LangText("_Read"), "") << "texts of the forms have no built-in text";
    const QString shipped = shippedFilesDir() + "UtilityForMobileLanguage.ini";
    ASSERT_FALSE(BuiltInTexts::keys().isEmpty());
    // Each built-in text must equal the shipped file's 1033 text, so changing one without the
    // other fails here.
    for (const QString& key : BuiltInTexts::keys())
        EXPECT_EQ(BuiltInTexts::text(key), IniFile::read(shipped, "1033", key)) << key.toStdString();
}

TEST(LanguageFile, MissingFileLeavesEveryTextEmpty) {
    TestApp t;
    EXPECT_EQ(LangText("_Read"), "");
    CommonTexts::load();
    EXPECT_EQ(CommonTexts::text("_MSG_Title_Error"), "");
    // With no language file there is nothing to read, so load returns 0.
    EXPECT_EQ(KeyTable::load(), 0);
}

} // namespace
