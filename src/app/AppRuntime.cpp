#include "app/AppRuntime.h"

#include "app/TConstVar.h"
#include "app/TOrvaVar.h"
#include "base/AppPaths.h"
#include "base/Clock.h"
#include "base/DebugMode.h"
#include "catalogue/ModelNameList.h"
#include "device/CompanionIoCallbacks.h"
#include "diag/DebugLog.h"
#include "diag/HexText.h"
#include "diag/MessageOps.h"
#include "diag/Prompts.h"
#include "diag/TGlobalVar.h"
#include "lang/AnsiCodec.h"
#include "lang/CommonTexts.h"
#include "lang/IniFile.h"
#include "lang/LanguageId.h"
#include "lang/QtTranslations.h"
#include "lang/TConstLangV.h"

#include <QFileInfo>

namespace {
// Option.ini "AnsiCodePage" when it names a code page the codec knows, else the one of the system
// language (never the interface language: "-EN" on a Chinese system still writes Chinese names).
// Read before anything else, so the value is plain digits whatever the file's encoding.
int ansiCodePage(const QString& filesDir, int systemLanguageId) {
    const int configured = IniFile::read(filesDir + "Option.ini", "Option", "AnsiCodePage").toInt();
    return AnsiCodec::isKnown(configured) ? configured
                                          : AnsiCodec::codePageForSystemLanguage(systemLanguageId);
}
} // namespace

AppRuntime::AppRuntime(Options options, Clock& clock, Prompts& prompts, Reporter* reporter)
    : options_(std::move(options)) {
    ctx_.clock = &clock;
    ctx_.prompts = &prompts;
    ctx_.reporter = reporter ? reporter : &promptsReporter_;
    ctx_.companion = &companion_;
}

AppRuntime::~AppRuntime() {
    shutdown();
    if (installed_ && hasApp() && &app() == &ctx_) setApp(nullptr);
}

int AppRuntime::systemLanguageId() const {
    return options_.systemLanguageId ? options_.systemLanguageId : LanguageId::systemLanguageId();
}

void AppRuntime::moduleInit() {
    step("moduleInit");
    RunGlobals& g = ctx_.g;
    g.lineSeparator = "\r\n";
    g.area = 1;
    g.debugMode = false;
    g.buildToolType = options_.buildToolType;
    g.exeDir = AppPaths::withSlash(options_.exeDir);
    g.filesDir = AppPaths::resolveFilesDir(g.exeDir, options_.filesDirOption, &refreshedFiles_);
    g.iconsDir = AppPaths::iconsDir(g.exeDir);
    g.debugRoot =
        options_.debugRoot.isEmpty() ? AppPaths::debugRoot() : AppPaths::withSlash(options_.debugRoot);
    setApp(&ctx_);
    installed_ = true;
    IniFile::clearCache();
    // Every later decode of a file or a reply depends on the code page: it is decided first.
    AnsiCodec::setCodePage(ansiCodePage(g.filesDir, systemLanguageId()));
}

void AppRuntime::earlySwitches() {
    step("earlySwitches");
    RunGlobals& g = ctx_.g;
    if (HasDebugMarker()) {
        // The language texts are not loaded yet: these two questions have an empty title.
        g.debugMode = ctx_.prompts->askOkCancel(QString(), "Ener DMode?");
        const bool factory = ctx_.prompts->askOkCancel(QString(), "Ener Factory Mode?");
        g.area = factory ? 0 : 1;
        g.factoryMode = factory;
    }
    for (const QString& arg : options_.arguments) {
        if (arg == "-SwitchProgrammer") g.programmerSwitch = true;
        if (arg == "-SwitchDealer") g.dealerSwitch = true;
        if (arg == "-SwitchTechnical") g.technicalSwitch = true;
        if (arg == "-SwitchCustomerServicePeople") g.customerServiceSwitch = true;
    }
}

void AppRuntime::createGlobals() {
    step("createGlobals");
    const int systemId = systemLanguageId();
    const QString switchId = LanguageId::fromArguments(options_.arguments.mid(1));
    constVar_ = std::make_unique<TConstVar>();
    ctx_.constVar = constVar_.get();
    step("TConstVar");
    constLang_ = std::make_unique<TConstLangV>(ctx_.g.exeDir, ctx_.g.filesDir, switchId, systemId,
                                               ctx_.g.buildToolType);
    ctx_.constLang = constLang_.get();
    step("TConstLangV");
    globalVar_ = std::make_unique<TGlobalVar>();
    ctx_.globalVar = globalVar_.get();
    step("TGlobalVar");
    orva_ = std::make_unique<TOrvaVar>();
    ctx_.orva = orva_.get();
    step("TOrvaVar");
}

void AppRuntime::formCreate() {
    step("formCreate");
    companion_.load(ctx_.g.exeDir);
    step(QString("companionLoaded lang=%1 cmds=%2").arg(companion_.hasLang()).arg(companion_.hasCommands()));
    const QString id = LanguageId::fromArguments(options_.arguments.mid(1));
    if (!id.isEmpty()) ctx_.g.uiLanguageId = id;
    step("languageSwitch");
}

void AppRuntime::loadConfiguration() {
    RunGlobals& g = ctx_.g;
    // The fixed file names.
    g.languageFile = "UtilityForMobileLanguage.ini";
    step("fileNames");
    // InitConfigPaths: folders, Option.ini, traces, language id, common texts.
    g.toolType = ctx_.readFilesIni("Option.ini", "Option", "ToolType");
    if (g.toolType.isEmpty()) g.toolType = "Label";
    g.oemCo = ctx_.readFilesIni("Option.ini", "Option", "OemCo");
    GlobalLogLine("ToolType:" + g.toolType);
    GlobalLogLine("OemCo:" + g.oemCo);
    for (const QString& name : refreshedFiles_)
        GlobalLogLine("Refreshed from the installed defaults:" + name);
    // Without its files folder the program can do little: say so plainly rather than show empty texts.
    if (const QString problem = AppPaths::filesDirProblemText(g.filesDir); !problem.isEmpty())
        ShowError(problem);
    g.modelNames.clear();
    g.uiLanguageId = LanguageId::resolve(g.uiLanguageId, systemLanguageId(), g.filesDir + g.languageFile);
    QtTranslations::install(g.uiLanguageId);
    CommonTexts::load();
    step("initConfigPaths");
    // The feature lists from the catalogue.
    orva_->loadFeatureLists();
    step("featureLists");
    // The edition object for the tool type and edition key.
    orva_->CreateEdition(g.toolType, g.oemCo);
    step("createEdition");
    // The companion language library's language id and language file.
    companion_.langSetLanguageId(g.uiLanguageId);
    if (QFileInfo::exists(g.filesDir + g.languageFile))
        companion_.langSetLanguageFileFullName(g.filesDir + g.languageFile);
    step("languageLibrary");
    // The language key table.
    KeyTable::load();
    step("keyTable");
    // The model names of the edition.
    FillModelNameList(orva_->edition());
    step("modelNames");
}

void AppRuntime::initCompanionLibrary() {
    const RunGlobals& g = ctx_.g;
    companion_.cmdsSetIsDebug(g.debugMode);
    companion_.cmdsSetBaseDbgPath(g.debugRoot);
    companion_.cmdsSetLogFile(
        DebugLog::logFile(globalLogBaseFolder(g.debugRoot, g.toolType), QDate::currentDate()));
    companion_.cmdsSetToolType(g.toolType);
    companion_.cmdsSetOemCo(g.oemCo);
    companion_.cmdsSetFilesDir(g.filesDir);
    companion_.cmdsTrySetAppToReady();
    ctx_.g.appIsReady = companion_.cmdsGetAppIsReady();
    step("initCompanionLibrary");
}

QString AppRuntime::companionWarning() const {
    if (companion_.hasNameTransforms()) return {};
    return LangText(QStringLiteral("FormMain_Mobile_MSGNoCompanion"))
        .replace(QStringLiteral("{0}"), CompanionLibraries::commandLibraryPath(ctx_.g.exeDir));
}

void AppRuntime::registerIoCallbacks() {
    RegisterCompanionIo(companion_);
    step("registerIoCallbacks");
}

void AppRuntime::debugSelfTest() {
    if (!IsDebugMode()) return;
    const QString text = " 1B 1C 26 20 56 31 20 67 65 74 6B 65 79 0D 0A 01 38 01 01";
    const int count = hexTextCount(text);
    QByteArray bytes(count, '\0');
    hexTextParse(text, count, bytes, 0);
    globalVar_->trace(hexDumpSpacedAfter(bytes));
    globalVar_->trace(companion_.getCommandHexStrByKey(2, "KN__manu_id"));
    ShowInfo("Test - Debug mode: the hex parser and the command library were checked.");
    step("debugSelfTest");
}

void AppRuntime::shutdown() {
    if (shutDown_ || !installed_) return;
    shutDown_ = true;
    step("shutdown");
    if (freeTestMenu) freeTestMenu();
    companion_.unload();
    ctx_.orva = nullptr;
    orva_.reset();
    ctx_.globalVar = nullptr;
    globalVar_.reset();
    ctx_.constVar = nullptr;
    constVar_.reset();
    ctx_.constLang = nullptr;
    constLang_.reset();
    step("globalsFreed");
}
