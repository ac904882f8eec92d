/*
 * Tests AppRuntime's start-up in a temporary program folder. It covers the order of the steps as
 * recorded in the runtime's trace, the language and role switches, the debug and factory prompts
 * that follow marker files, and the choice of ANSI code page. It also covers tolerance of damaged
 * configuration files, the refresh of the per-user files and loading of the command library.
 * Program builds the folder with a minimal language file and runs the start-up steps;
 * ScriptedPrompts records every box and gives the scripted answers. Tests that change the
 * process-wide code page set it back to 1252 when they end.
 */
#include "app/AppRuntime.h"
#include "base/AppPaths.h"
#include "base/Clock.h"
#include "base/DebugMarkers.h"
#include "base/DebugMode.h"
#include "diag/Prompts.h"
#include "lang/AnsiCodec.h"
#include "lang/CommonTexts.h"
#include "lang/IniFile.h"
#include "lang/TConstLangV.h"
#include "support/TestApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A program folder with files/ and a debug root, and a runtime over it with scripted prompts.
struct Program {
    QTemporaryDir dir;
    VirtualClock clock;
    ScriptedPrompts prompts;
    QString exeDir() const { return dir.path() + "/"; }
    QString debugRoot() const { return dir.path() + "/debug/"; }

    Program() {
        QDir().mkpath(exeDir() + "files");
        QDir().mkpath(debugRoot());
        // The file lists 2052 and 1033 with 1033 as the default; _Read is present in both
        // sections, and the 2052 value is the UTF-8 text the system-language test expects back.
        write("files/UtilityForMobileLanguage.ini",
              "[LanguageCollect]\nList=2052,1033\nDefaultLanguageID=1033\n[Global]\n_Version=V9\n"
              "[1033]\n_Read=Read\nLang_All_00010001_11=x\n[2052]\n_Read=\xE8\xAF\xBB\n");
        // Each Program uses a new folder, so nothing cached from an earlier one may be read.
        IniFile::clearCache();
    }
    void write(const QString& name, const QByteArray& bytes) const {
        QFile f(exeDir() + name);
        // An ASSERT inside a void helper returns only from the helper, so the test itself keeps
        // running after a failed open.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    std::unique_ptr<AppRuntime> start(QStringList args, int systemId = 1033) {
        // The program path goes first, as the first command-line argument does.
        args.prepend(exeDir() + "printer-utility");
        AppRuntime::Options o;
        o.arguments = args;
        o.exeDir = exeDir();
        o.debugRoot = debugRoot();
        o.systemLanguageId = systemId;
        // The steps run in this order each time; debugSelfTest adds nothing to the trace outside
        // debug mode.
        auto rt = std::make_unique<AppRuntime>(o, clock, prompts);
        rt->moduleInit();
        rt->earlySwitches();
        rt->createGlobals();
        rt->formCreate();
        rt->loadConfiguration();
        rt->initCompanionLibrary();
        rt->registerIoCallbacks();
        rt->debugSelfTest();
        return rt;
    }
};

TEST(Startup, RunsItsStepsInOrderAndShutsDownInOrder) {
    Program p;
    auto rt = p.start({});
    // The four global objects are created between createGlobals and formCreate.
    // loadConfiguration's parts run from languageSwitch to modelNames, and cmds=0 because this
    // folder has no command library.
    const QStringList expected = {"moduleInit",         "earlySwitches", "createGlobals",
                                  "TConstVar",          "TConstLangV",   "TGlobalVar",
                                  "TOrvaVar",           "formCreate",    "companionLoaded lang=0 cmds=0",
                                  "languageSwitch",     "fileNames",     "initConfigPaths",
                                  "featureLists",       "createEdition", "languageLibrary",
                                  "keyTable",           "modelNames",    "initCompanionLibrary",
                                  "registerIoCallbacks"};
    EXPECT_EQ(rt->trace(), expected);
    rt->shutdown();
    // Shutdown appends exactly two trace entries and clears the global pointers.
    EXPECT_EQ(rt->trace().mid(expected.size()), (QStringList{"shutdown", "globalsFreed"}));
    EXPECT_EQ(rt->context().orva, nullptr);
    EXPECT_EQ(rt->context().globalVar, nullptr);
}

TEST(Startup, WithoutArgumentsOrMarkersNothingIsAskedAndTheSystemLanguageIsUsed) {
    Program p;
    // With no language switch the system language 2052 is used, and texts come from its section.
    auto rt = p.start({}, 2052);
    const RunGlobals& g = rt->context().g;
    EXPECT_TRUE(p.prompts.boxes.empty());
    EXPECT_EQ(g.uiLanguageId, "2052");
    // Area is 1 whenever factory mode is off.
    EXPECT_EQ(g.area, 1);
    EXPECT_FALSE(g.debugMode);
    EXPECT_FALSE(g.factoryMode);
    EXPECT_EQ(LangText("_Read"), QString::fromUtf8("\xE8\xAF\xBB"));
}

TEST(Startup, LanguageSwitchCountsOnlyAsFirstArgumentInExactCase) {
    const struct {
        QStringList args;
        // Only an exact "-EN" or "-CN" as the first argument counts; "-en" and a later "-EN" fall
        // back to the system language 2052. "-TW" is not in the file's list, so the file's default
        // 1033 applies.
        const char* id;
    } cases[] = {{{"-EN"}, "1033"},
                 {{"-CN"}, "2052"},
                 {{"-en"}, "2052"},
                 {{"-X", "-EN"}, "2052"},
                 {{"-TW"}, "1033"} /* not in the file's list: its default */};
    for (const auto& c : cases) {
        Program p;
        auto rt = p.start(c.args, 2052);
        EXPECT_EQ(rt->context().g.uiLanguageId, c.id) << c.args.join(' ').toStdString();
    }
}

TEST(Startup, RoleSwitchesAreFoundAnywhere) {
    Program p;
    // Role switches are found after the language switch too.
    auto rt = p.start({"-EN", "-SwitchDealer", "-SwitchProgrammer"});
    const RunGlobals& g = rt->context().g;
    EXPECT_TRUE(g.programmerSwitch);
    EXPECT_TRUE(g.dealerSwitch);
    EXPECT_FALSE(g.technicalSwitch);
    EXPECT_FALSE(g.customerServiceSwitch);
}

TEST(Startup, DebugAndFactoryPromptsFollowTheMarkers) {
    const struct {
        bool marker1, marker2;
        std::deque<bool> answers;
        bool debug, factory;
        int area;
        size_t boxes;
    } cases[] = {
        {true, false, {false, false}, false, false, 1, 2},
        {true, false, {true, false}, true, false, 1, 2},
        {true, false, {false, true}, false, true, 0, 2},
        {true, true, {false, false}, true, false, 1, 2}, // both markers: debug mode all the same
        {false, true, {}, false, false, 1, 0},
    };
    for (const auto& c : cases) {
        Program p;
        // The first marker lives under the debug root, the second in the program folder.
        if (c.marker1) p.write(QString("debug/") + kDebugMarker1, "");
        if (c.marker2) p.write(kDebugMarker2, "");
        p.prompts.answers = c.answers;
        auto rt = p.start({});
        const auto asks = std::count_if(p.prompts.boxes.begin(), p.prompts.boxes.end(),
                                        [](const auto& b) { return b.kind == "ask"; });
        EXPECT_EQ(size_t(asks), c.boxes);
        // Debug mode ends the start-up with its self-test box; nothing else is shown.
        EXPECT_EQ(p.prompts.boxes.size(), c.boxes + (c.debug ? 1 : 0));
        // The prompt texts are compared exactly as shown.
        if (c.boxes == 2) {
            EXPECT_EQ(p.prompts.boxes[0].text, "Ener DMode?");
            EXPECT_EQ(p.prompts.boxes[0].title, "");
            EXPECT_EQ(p.prompts.boxes[1].text, "Ener Factory Mode?");
        }
        EXPECT_EQ(IsDebugMode(), c.debug);
        EXPECT_EQ(rt->context().g.factoryMode, c.factory);
        // Factory mode switches the area to 0.
        EXPECT_EQ(rt->context().g.area, c.area);
    }
}

TEST(Startup, MissingOptionFileMeansLabelToolWithTheMobileLanguageFile) {
    Program p;
    auto rt = p.start({});
    // Without Option.ini the tool type is Label and the mobile language file is used.
    EXPECT_EQ(rt->context().g.toolType, "Label");
    EXPECT_EQ(rt->context().g.oemCo, "");
    EXPECT_EQ(rt->context().g.languageFile, "UtilityForMobileLanguage.ini");
}

TEST(Startup, BadConfigurationFilesStillStart) {
    // The damaged inputs are an empty file, binary bytes, a half-written section, UTF-16 with
    // almost nothing in it, and a 1 MiB (1 << 20 byte) value.
    const QByteArray bad[] = {
        "",
        QByteArray("\0\xFF\x01\x02[\0", 6),
        "[Option]\nToolType=Mob",           // half-written
        QByteArray("\xFF\xFE[\0O\0]\0", 8), // UTF-16 with little in it
        "[Option]\nToolType=" + QByteArray(1 << 20, 'M') + "\n",
    };
    for (const QByteArray& bytes : bad) {
        Program p;
        p.write("files/Option.ini", bytes);
        p.write("files/UtilityForMobileLanguage.ini", bytes);
        p.write("files/PrinterTypeList_Mobile.ini", bytes);
        auto rt = p.start({"-EN"});
        // Start-up reaches its last step, and the text stays empty because the language file is
        // unusable.
        EXPECT_EQ(rt->trace().last(), "registerIoCallbacks");
        EXPECT_EQ(CommonTexts::text("_Read"), "");
    }
}

// The ANSI code page: Option.ini "AnsiCodePage" when it names a known one, else the system language's,
// never the interface language's; decided by the module initialisation, before any global object reads
// a file (TConstLangV) or writes the first log line (TGlobalVar).
TEST(Startup, CodePageIsDecidedFirstFromOptionIniOrTheSystemLanguage) {
    const struct {
        const char* what;
        QByteArray option;
        QStringList args;
        int systemId;
        int codePage;
    } cases[] = {
        {"Chinese system", "", {}, 2052, 936},
        {"Chinese system, English interface", "", {"-EN"}, 2052, 936},
        {"English system, Chinese interface", "", {"-CN"}, 1033, 1252},
        {"Hong Kong system", "", {}, 3076, 950},
        {"Russian system", "", {}, 1049, 1251},
        {"configured", "[Option]\nAnsiCodePage=932\n", {}, 2052, 932},
        {"configured but unknown", "[Option]\nAnsiCodePage=12345\n", {}, 1041, 932},
    };
    for (const auto& c : cases) {
        Program p;
        if (!c.option.isEmpty()) p.write("files/Option.ini", c.option);
        // A code page no case expects is set first, so each assertion sees moduleInit's choice and
        // not a leftover from the previous case.
        AnsiCodec::setCodePage(1);
        QStringList args = c.args;
        args.prepend(p.exeDir() + "printer-utility");
        AppRuntime::Options o;
        o.arguments = args;
        o.exeDir = p.exeDir();
        o.debugRoot = p.debugRoot();
        o.systemLanguageId = c.systemId;
        AppRuntime rt(o, p.clock, p.prompts);
        rt.moduleInit();
        EXPECT_EQ(AnsiCodec::codePage(), c.codePage) << c.what;
    }
    // The code page is process-wide; later tests expect 1252.
    AnsiCodec::setCodePage(1252);
}

// A language file saved in GBK reads as the UTF-8 one on a Chinese system, in every text read at start-up.
TEST(Startup, GbkLanguageFileGivesTheSameTexts) {
    const QByteArray file =
        "[LanguageCollect]\nList=2052,1033\nDefaultLanguageID=1033\n[2052]\n"
        "_Read=\xE8\xAF\xBB\n_Err_OpenPort=\xE6\x89\x93\xE5\xBC\x80\xE7\xAB\xAF\xE5\x8F\xA3"
        "\xE5\xA4\xB1\xE8\xB4\xA5\nLang_Word_Success=\xE6\x88\x90\xE5\x8A\x9F\n";
    const QByteArray gbk = "[LanguageCollect]\nList=2052,1033\nDefaultLanguageID=1033\n[2052]\n"
                           "_Read=\xB6\xC1\n_Err_OpenPort=\xB4\xF2\xBF\xAA\xB6\xCB\xBF\xDA\xCA\xA7\xB0\xDC\n"
                           "Lang_Word_Success=\xB3\xC9\xB9\xA6\n";
    // seen[0] holds the texts from the UTF-8 file and seen[1] those from the GBK file, each read
    // through the three text paths used at start-up.
    QStringList seen[2];
    for (int i = 0; i < 2; ++i) {
        Program p;
        p.write("files/UtilityForMobileLanguage.ini", i == 0 ? file : gbk);
        auto rt = p.start({}, 2052);
        seen[i] << CommonTexts::text("_Read") << LangText("_Err_OpenPort")
                << rt->context().constLang->success;
    }
    EXPECT_EQ(seen[0], (QStringList{QString::fromUtf8("读"), QString::fromUtf8("打开端口失败"),
                                    QString::fromUtf8("成功")}));
    EXPECT_EQ(seen[1], seen[0]);
    AnsiCodec::setCodePage(1252);
}

TEST(Startup, AnUnusableFilesFolderIsSaidPlainly) {
    Program p;
    AppRuntime::Options o;
    o.arguments = QStringList{p.exeDir() + "printer-utility"};
    o.exeDir = p.exeDir();
    o.debugRoot = p.debugRoot();
    // Only the steps up to loadConfiguration run, and exactly one box names the unusable folder
    // and the reason.
    o.filesDirOption = p.exeDir() + "nowhere";
    o.systemLanguageId = 1033;
    AppRuntime rt(o, p.clock, p.prompts);
    rt.moduleInit();
    rt.earlySwitches();
    rt.createGlobals();
    rt.formCreate();
    rt.loadConfiguration();
    ASSERT_EQ(p.prompts.boxes.size(), 1u);
    EXPECT_EQ(p.prompts.boxes[0].text,
              "The files folder " + p.exeDir() + "nowhere cannot be used: it does not exist");
}

// The per-user files folder takes newer installed defaults unless the user changed the copy; the printer
// list is never touched.
TEST(UserFilesFolder, RefreshesOnlyUnchangedCopiesOfChangedDefaults) {
    QTemporaryDir dir;
    const QString installed = dir.path() + "/share/", user = dir.path() + "/user/";
    QDir().mkpath(installed);
    QDir().mkpath(user);
    auto write = [](const QString& path, const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    auto read = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    for (const char* name : {"Catalogue.ini", "Edited.ini", "PrinterList.txt", "Same.ini"})
        write(installed + name, QByteArray("v1 ") + name);
    // On the first call every missing file is copied, yet the returned list is empty: new copies
    // do not count as refreshed.
    EXPECT_EQ(AppPaths::refreshUserFiles(installed, user), QStringList());
    EXPECT_EQ(read(user + "Catalogue.ini"), "v1 Catalogue.ini") << "missing files are copied";
    EXPECT_TRUE(QFileInfo(user + "Catalogue.ini").isWritable());

    write(user + "Edited.ini", "the user's own");
    write(user + "PrinterList.txt", "my printers");
    // This copy is written straight into the user folder with no recorded checksum, so it is not
    // refreshed even though it matches the old default.
    write(user + "Legacy.ini", "v1 Legacy.ini"); // copied before checksums were kept
    for (const char* name : {"Catalogue.ini", "Edited.ini", "PrinterList.txt", "Legacy.ini"})
        write(installed + name, QByteArray("v2 ") + name);
    // Only Catalogue.ini is an unchanged copy of a changed default. Edited.ini was changed by the
    // user, PrinterList.txt is never touched, Legacy.ini has no checksum and Same.ini's default
    // did not change.
    EXPECT_EQ(AppPaths::refreshUserFiles(installed, user), QStringList{"Catalogue.ini"});
    const struct {
        const char* name;
        QByteArray expected;
    } after[] = {{"Catalogue.ini", "v2 Catalogue.ini"},
                 {"Edited.ini", "the user's own"},
                 {"PrinterList.txt", "my printers"},
                 {"Legacy.ini", "v1 Legacy.ini"},
                 {"Same.ini", "v1 Same.ini"}};
    for (const auto& c : after)
        EXPECT_EQ(read(user + c.name), c.expected) << c.name;
    // Nothing changed since: nothing more is refreshed.
    EXPECT_EQ(AppPaths::refreshUserFiles(installed, user), QStringList());
}

TEST(Startup, MissingLanguageFileLeavesTextsEmpty) {
    Program p;
    // Without a language file the interface language id stays empty and texts are empty, while
    // role switches are still parsed.
    QFile::remove(p.exeDir() + "files/UtilityForMobileLanguage.ini");
    auto rt = p.start({"-EN", "-SwitchTechnical"});
    EXPECT_EQ(rt->context().g.uiLanguageId, "");
    EXPECT_EQ(LangText("_Read"), "");
    EXPECT_TRUE(rt->context().g.technicalSwitch);
}

} // namespace

namespace {
TEST(Startup, LoadsTheShippedCommandLibraryWhenPresent) {
    Program p;
    QDir().mkpath(p.exeDir() + "PrtDll");
    // The library goes into the PrtDll folder at the path CompanionLibraries expects, where the
    // trace then shows cmds=1.
    ASSERT_TRUE(QFile::copy(COMMAND_LIBRARY, CompanionLibraries::commandLibraryPath(p.exeDir())));
    auto rt = p.start({"-EN"});
    EXPECT_TRUE(rt->trace().contains("companionLoaded lang=0 cmds=1"));
    EXPECT_TRUE(rt->companion().hasCommands());
    // With the library loaded, the surrounding spaces of a printer name are trimmed.
    EXPECT_EQ(rt->companion().transformPrtName(" KV-PX40 "), "KV-PX40");
    rt->shutdown();
    // Shutdown unloads the library's commands.
    EXPECT_FALSE(rt->companion().hasCommands());
}
} // namespace
