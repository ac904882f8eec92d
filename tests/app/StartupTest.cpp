#include "app/AppRuntime.h"
#include "app/Clock.h"
#include "app/DebugMarkers.h"
#include "app/DebugMode.h"
#include "diag/Prompts.h"
#include "lang/CommonTexts.h"
#include "lang/IniFile.h"
#include "support/TestApp.h"

#include <QDir>
#include <QFile>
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
        write("files/UtilityForMobileLanguage.ini",
              "[LanguageCollect]\nList=2052,1033\nDefaultLanguageID=1033\n[Global]\n_Version=V9\n"
              "[1033]\n_Read=Read\nLang_All_00010001_11=x\n[2052]\n_Read=\xE8\xAF\xBB\n");
        IniFile::clearCache();
    }
    void write(const QString& name, const QByteArray& bytes) const {
        QFile f(exeDir() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    std::unique_ptr<AppRuntime> start(QStringList args, int systemId = 1033) {
        args.prepend(exeDir() + "printer-utility");
        AppRuntime::Options o;
        o.arguments = args;
        o.exeDir = exeDir();
        o.debugRoot = debugRoot();
        o.systemLanguageId = systemId;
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
    const QStringList expected = {"moduleInit", "earlySwitches", "createGlobals", "TConstVar", "TConstLangV",
                                  "TGlobalVar", "TOrvaVar", "formCreate", "companionLoaded lang=0 cmds=0",
                                  "languageSwitch", "fileNames", "initConfigPaths", "featureLists",
                                  "createEdition", "languageLibrary", "keyTable", "modelNames",
                                  "initCompanionLibrary", "registerIoCallbacks"};
    EXPECT_EQ(rt->trace(), expected);
    rt->shutdown();
    EXPECT_EQ(rt->trace().mid(expected.size()), (QStringList{"shutdown", "globalsFreed"}));
    EXPECT_EQ(rt->context().orva, nullptr);
    EXPECT_EQ(rt->context().globalVar, nullptr);
}

TEST(Startup, WithoutArgumentsOrMarkersNothingIsAskedAndTheSystemLanguageIsUsed) {
    Program p;
    auto rt = p.start({}, 2052);
    const RunGlobals& g = rt->context().g;
    EXPECT_TRUE(p.prompts.boxes.empty());
    EXPECT_EQ(g.uiLanguageId, "2052");
    EXPECT_EQ(g.area, 1);
    EXPECT_FALSE(g.debugMode);
    EXPECT_FALSE(g.factoryMode);
    EXPECT_EQ(LangText("_Read"), QString::fromUtf8("\xE8\xAF\xBB"));
}

TEST(Startup, LanguageSwitchCountsOnlyAsFirstArgumentInExactCase) {
    const struct {
        QStringList args;
        const char* id;
    } cases[] = {{{"-EN"}, "1033"}, {{"-CN"}, "2052"}, {{"-en"}, "2052"}, {{"-X", "-EN"}, "2052"},
                 {{"-TW"}, "1033"} /* not in the file's list: its default */};
    for (const auto& c : cases) {
        Program p;
        auto rt = p.start(c.args, 2052);
        EXPECT_EQ(rt->context().g.uiLanguageId, c.id) << c.args.join(' ').toStdString();
    }
}

TEST(Startup, RoleSwitchesAreFoundAnywhere) {
    Program p;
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
        if (c.marker1) p.write(QString("debug/") + kDebugMarker1, "");
        if (c.marker2) p.write(kDebugMarker2, "");
        p.prompts.answers = c.answers;
        auto rt = p.start({});
        const auto asks = std::count_if(p.prompts.boxes.begin(), p.prompts.boxes.end(),
                                        [](const auto& b) { return b.kind == "ask"; });
        EXPECT_EQ(size_t(asks), c.boxes);
        // Debug mode ends the start-up with its self-test box; nothing else is shown.
        EXPECT_EQ(p.prompts.boxes.size(), c.boxes + (c.debug ? 1 : 0));
        if (c.boxes == 2) {
            EXPECT_EQ(p.prompts.boxes[0].text, "Ener DMode?");
            EXPECT_EQ(p.prompts.boxes[0].title, "");
            EXPECT_EQ(p.prompts.boxes[1].text, "Ener Factory Mode?");
        }
        EXPECT_EQ(IsDebugMode(), c.debug);
        EXPECT_EQ(rt->context().g.factoryMode, c.factory);
        EXPECT_EQ(rt->context().g.area, c.area);
    }
}

TEST(Startup, MissingOptionFileMeansLabelToolWithTheMobileLanguageFile) {
    Program p;
    auto rt = p.start({});
    EXPECT_EQ(rt->context().g.toolType, "Label");
    EXPECT_EQ(rt->context().g.oemCo, "");
    EXPECT_EQ(rt->context().g.languageFile, "UtilityForMobileLanguage.ini");
}

TEST(Startup, BadConfigurationFilesStillStart) {
    const QByteArray bad[] = {
        "",
        QByteArray("\0\xFF\x01\x02[\0", 6),
        "[Option]\nToolType=Mob",                // half-written
        QByteArray("\xFF\xFE[\0O\0]\0", 8),      // UTF-16 with little in it
        "[Option]\nToolType=" + QByteArray(1 << 20, 'M') + "\n",
    };
    for (const QByteArray& bytes : bad) {
        Program p;
        p.write("files/Option.ini", bytes);
        p.write("files/UtilityForMobileLanguage.ini", bytes);
        p.write("files/PrinterTypeList_Mobile.ini", bytes);
        auto rt = p.start({"-EN"});
        EXPECT_EQ(rt->trace().last(), "registerIoCallbacks");
        EXPECT_EQ(CommonTexts::text("_Read"), "");
    }
}

TEST(Startup, MissingLanguageFileLeavesTextsEmpty) {
    Program p;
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
    ASSERT_TRUE(QFile::copy(COMMAND_LIBRARY, CompanionLibraries::commandLibraryPath(p.exeDir())));
    auto rt = p.start({"-EN"});
    EXPECT_TRUE(rt->trace().contains("companionLoaded lang=0 cmds=1"));
    EXPECT_TRUE(rt->companion().hasCommands());
    EXPECT_EQ(rt->companion().transformPrtName(" KV-PX40 "), "KV-PX40");
    rt->shutdown();
    EXPECT_FALSE(rt->companion().hasCommands());
}
} // namespace
