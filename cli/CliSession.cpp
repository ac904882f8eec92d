#include "CliSession.h"

#include "app/TOrvaVar.h"
#include "base/AppPaths.h"
#include "device/PortDescriptor.h"
#include "device/SharedConnection.h"
#include "device/TDevNewPrt.h"
#include "diag/TGlobalVar.h"
#include "lang/CommonTexts.h"

#include <cstdio>
#include <mutex>

namespace {
// The companion library keeps one selected model for the whole process, and the permissions asked during
// a selection are that model's: selections on different threads must not interleave.
std::mutex g_selection;
} // namespace

// What a session made for another thread owns besides the shared start-up, and what the thread saw before.
struct CliSession::ThreadState {
    AppContext context;
    std::unique_ptr<TOrvaVar> orva;
    SharedConnection connection;
    AppContext* previousContext = nullptr;
    SharedConnection* previousConnection = nullptr;
};

CliSession::CliSession(QStringList arguments, QString exeDir, GlobalOptions options)
    : options_(std::move(options)), arguments_(std::move(arguments)), exeDir_(std::move(exeDir)) {}

std::unique_ptr<CliSession> CliSession::forThread(const CliSession& started) {
    auto s = std::make_unique<CliSession>(started.arguments_, started.exeDir_, started.options_);
    s->thread_ = std::make_unique<ThreadState>();
    ThreadState& t = *s->thread_;
    t.context = started.runtime_->context();
    t.context.clock = &s->clock_;
    t.context.prompts = &s->prompts_;
    t.context.reporter = &s->reporter_;
    t.context.orva = nullptr;
    t.previousContext = setThreadApp(&t.context);
    t.previousConnection = installThreadSharedConnection(&t.connection);
    // The configuration steps that fill a TOrvaVar, as the start-up ran them (the files are cached by now).
    t.orva = std::make_unique<TOrvaVar>();
    t.context.orva = t.orva.get();
    t.orva->loadFeatureLists();
    t.orva->CreateEdition(t.context.g.toolType, t.context.g.oemCo);
    t.orva->loadCatalogueLists();
    t.orva->area = t.context.g.area;
    s->reporter_.clear();
    return s;
}

CliSession::~CliSession() {
    if ((runtime_ || thread_) && app().orva && app().orva->printer) app().orva->printer->Close();
    if (thread_) {
        // Closed through this thread's connection before the thread sees the previous one again.
        sharedConnection().LibEndHold();
        sharedConnection().LibRelease();
        thread_->orva.reset();
        installThreadSharedConnection(thread_->previousConnection);
        setThreadApp(thread_->previousContext);
    }
}

void CliSession::start() {
    AppRuntime::Options o;
    o.arguments = arguments_;
    o.exeDir = exeDir_;
    o.filesDirOption = options_.filesDir;
    o.buildToolType = 1;
    runtime_ = std::make_unique<AppRuntime>(o, clock_, prompts_, &reporter_);
    runtime_->moduleInit();
    runtime_->earlySwitches(); // a debug marker's questions are answered Cancel: no debug, customer area
    runtime_->createGlobals();
    runtime_->formCreate();
    if (!options_.languageId.isEmpty()) runtime_->context().g.uiLanguageId = options_.languageId;
    runtime_->loadConfiguration();
    // What the main window's InitLanguage adds for the core: the message titles and the catalogue lists.
    AppContext& a = runtime_->context();
    a.globalVar->setTitles(CommonTexts::text("_MSG_Title_Error"), CommonTexts::text("_MSG_Title_Message"),
                           CommonTexts::text("_MSG_Title_Warn"));
    a.orva->loadCatalogueLists();
    runtime_->initCompanionLibrary();
    // Said once: without the library's name transforms the models are matched by their listed names.
    const QString companion = runtime_->companionWarning();
    if (!companion.isEmpty()) std::fprintf(stderr, "prtutil: warning: %s\n", qPrintable(companion));
    runtime_->registerIoCallbacks();
    if (options_.area == 0 || options_.area == 1) {
        a.g.area = options_.area;
        a.orva->area = options_.area;
    }
    reporter_.clear();
}

std::optional<CommandResult> CliSession::filesProblem() const {
    const QString problem = AppPaths::filesDirProblemText(app().g.filesDir);
    if (problem.isEmpty()) return std::nullopt;
    return CommandResult::failure(problem);
}

std::optional<CommandResult> CliSession::loadList(PrinterList* list) {
    if (auto unusable = filesProblem()) return unusable;
    const QString path = PrinterList::filePath();
    if (list->read(path) == PrinterList::ReadStatus::Unreadable)
        return CommandResult::failure(LangText("FormMain_Mobile_MSGListUnreadable").replace("{0}", path));
    if (list->recordCount() > 0) return std::nullopt;
    const QStringList& models = app().g.modelNames;
    if (models.isEmpty()) return CommandResult::failure(LangText("FormMain_Mobile_MSGNoModelNames"));
    const PrinterRecord fallback = PrinterList::defaultRecord(models);
    const auto saved = PrinterList::change(
        path, [&](PrinterList& l) { return PrinterList::addDefaultIfEmpty(l, fallback); }, false, list);
    if (!saved.saved() && saved.status != PrinterList::ChangeStatus::Unchanged) {
        // A read-only folder still lists (and uses) the default printer.
        warnings_ << PrinterList::changeMessage(saved);
        if (list->recordCount() == 0) list->append(fallback);
    }
    return std::nullopt;
}

std::optional<CommandResult> CliSession::selectPrinter() {
    if (auto unusable = filesProblem()) return unusable;
    PrinterRecord record;
    if (fleetMember_) {
        record = fleetMember_->record;
    } else if (!options_.model.isEmpty() || !options_.port.isEmpty()) {
        if (options_.model.isEmpty() || options_.port.isEmpty())
            return CommandResult::failure("--model and --port go together", CommandResult::UsageError);
        PortDescriptor parsed;
        QString why;
        if (!parsePortDescriptor(options_.port, &parsed, &why))
            return CommandResult::failure("--port: " + why, CommandResult::UsageError);
        record = RecordFor(options_.model, options_.port);
    } else {
        PrinterList list;
        if (auto failed = loadList(&list)) return failed;
        if (options_.printerIndex < 0 || options_.printerIndex >= list.recordCount())
            return CommandResult::failure(QStringLiteral("--printer %1: the list holds printers 0 to %2")
                                              .arg(options_.printerIndex)
                                              .arg(list.recordCount() - 1),
                                          CommandResult::UsageError);
        record = list.records().value(options_.printerIndex);
    }
    std::unique_lock selecting(g_selection);
    const SelectionResult selected = SelectPrinter(record, link(), sharedConnection());
    selecting.unlock();
    if (!selected.created()) return CommandResult::failure(selected.createError);
    return std::nullopt;
}

void CliSession::releasePrinter() {
    if ((runtime_ || thread_) && app().orva && app().orva->printer) app().orva->printer->Close();
    sharedConnection().LibEndHold();
    sharedConnection().LibRelease();
    reporter_.clear();
}

TDevNewPrt& CliSession::link() {
    return *app().orva->printer;
}
