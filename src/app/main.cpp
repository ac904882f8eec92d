// printer-utility: the desktop program. Start-up runs in a fixed order (see AppRuntime); options of our own
// are taken out of the command line first so that the first remaining argument is the language switch.
// --help and --version are answered before the window system starts, so they work without a display.
#include "app/AppRuntime.h"
#include "base/Clock.h"
#include "device/WireTrace.h"
#include "diag/Prompts.h"
#include "diag/ui/QtPrompts.h"
#include "main/ui/T_frmMain_Mobile.h"
#include "main/ui/T_frmPrinterManage.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

namespace {
struct OwnOptions {
    QString filesDir;
    QString grabPath;
    QString tracePath;
    bool traceRedact = true;
    bool smoke = false;
    bool help = false;
    bool version = false;
};

// Removes --files-dir DIR, --smoke, --grab PNG, --trace FILE, --trace-redact on|off, --help and
// --version from the arguments (program path kept first).
OwnOptions takeOwnOptions(QStringList& args) {
    OwnOptions o;
    for (int i = 1; i < args.size();) {
        const QString a = args[i];
        if ((a == "--files-dir" || a == "--grab") && i + 1 < args.size()) {
            (a == "--files-dir" ? o.filesDir : o.grabPath) = args[i + 1];
            args.remove(i, 2);
        } else if (a == "--trace" && i + 1 < args.size()) {
            o.tracePath = args[i + 1];
            args.remove(i, 2);
        } else if (a == "--trace-redact" && i + 1 < args.size()) {
            o.traceRedact = args[i + 1] != QLatin1String("off");
            args.remove(i, 2);
        } else if (a == "--smoke" || a == "--help" || a == "--version") {
            (a == "--smoke" ? o.smoke : a == "--help" ? o.help : o.version) = true;
            args.remove(i);
        } else {
            ++i;
        }
    }
    return o;
}

// Runs `done` once, right after the first paint of a window whose configuration load has ended (the
// queued call lets the paint reach the screen first).
class FirstFrameWatch : public QObject {
public:
    FirstFrameWatch(QWidget* window, std::function<void()> done) : QObject(window), done_(std::move(done)) {
        window->installEventFilter(this);
    }
    void loaded() {
        loaded_ = true;
        finishIfReady();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            finishIfReady();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void finishIfReady() {
        if (!loaded_ || !painted_ || !done_) return;
        QMetaObject::invokeMethod(this, std::exchange(done_, nullptr), Qt::QueuedConnection);
    }
    std::function<void()> done_;
    bool loaded_ = false, painted_ = false;
};

const char kUsage[] =
    "Usage: printer-utility [-CN|-EN|-TW|-JP|-RU|-PT|-ES] [options] [role switches]\n"
    "Configure, test and service portable thermal printers: keep a list of printers, select one and run\n"
    "the functions its model offers.\n"
    "\n"
    "Options:\n"
    "  -CN, -EN, -TW, -JP, -RU, -PT, -ES\n"
    "                       language of the interface (first argument only; default: the system's)\n"
    "  --files-dir DIR      configuration folder (default: files/ beside the program when it exists and\n"
    "                       is writable, else ~/.local/share/printer-utility/files, or\n"
    "                       $XDG_DATA_HOME/printer-utility/files when XDG_DATA_HOME is set)\n"
    "  --smoke              start up, print the configuration load time, exit\n"
    "  --grab FILE.png      start up, save a picture of the main window, exit\n"
    "  --trace FILE.pcapng  record every byte to and from the printers (for support: Wireshark,\n"
    "                       prtsim --replay); passwords and PINs as '*' unless --trace-redact off\n"
    "  --help               this text\n"
    "  --version            the program's version\n"
    "\n"
    "Role switches (anywhere on the command line):\n"
    "  -SwitchProgrammer    the full Wi-Fi dialog shows its test pages\n"
    "  -SwitchDealer, -SwitchTechnical, -SwitchCustomerServicePeople\n"
    "                       recorded role switches\n"
    "\n"
    "The installed defaults are in /usr/share/printer-utility/files (../share/printer-utility/files from\n"
    "the program's folder); the per-user folder is made from them and refreshed at each start.\n";
} // namespace

int main(int argc, char** argv) {
    // The build's tool type comes first; the GUI follows.
    constexpr int kBuildToolType = 1;
    {
        QStringList early;
        for (int i = 0; i < argc; ++i)
            early << QString::fromLocal8Bit(argv[i]);
        const OwnOptions asked = takeOwnOptions(early);
        if (asked.help) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (asked.version) {
            std::printf("printer-utility %s\n", PRT_VERSION);
            return 0;
        }
    }
    QApplication qapp(argc, argv);
    QApplication::setApplicationName("printer-utility");
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const OwnOptions own = takeOwnOptions(args);
    const bool unattended = own.smoke || !own.grabPath.isEmpty();

    RealClock clock;
    clock.setPumpHook([] { QApplication::processEvents(); });
    // Unattended runs never wait for a user: every question is answered Cancel.
    std::unique_ptr<Prompts> prompts;
    if (unattended)
        prompts = std::make_unique<ScriptedPrompts>();
    else
        prompts = std::make_unique<QtPrompts>();

    if (!own.tracePath.isEmpty()) {
        QString error;
        if (!WireTrace::start(own.tracePath, own.traceRedact, &error)) {
            std::fprintf(stderr, "printer-utility: --trace: %s\n", error.toLocal8Bit().constData());
            return 2;
        }
    }

    AppRuntime::Options options;
    options.arguments = args;
    options.exeDir = QApplication::applicationDirPath() + "/";
    options.filesDirOption = own.filesDir;
    options.buildToolType = kBuildToolType;
    AppRuntime runtime(options, clock, *prompts);
    runtime.moduleInit();
    runtime.earlySwitches();
    runtime.createGlobals();

    // The main window first (its FormCreate runs now), then the printer manager, kept for the whole run.
    auto* mainWindow = new T_frmMain_Mobile(runtime);
    mainWindow->setAttribute(Qt::WA_DeleteOnClose);
    auto* printerManage = new T_frmPrinterManage(mainWindow);
    Q_UNUSED(printerManage);

    if (unattended) {
        // Done as soon as the first frame of the loaded window is on screen.
        auto* firstFrame = new FirstFrameWatch(mainWindow, [&] {
            if (!own.grabPath.isEmpty()) mainWindow->grab().save(own.grabPath);
            std::printf("configuration load: %.2f ms\n", runtime.configurationLoadMs());
            std::fflush(stdout);
            mainWindow->close();
        });
        QObject::connect(mainWindow, &T_frmMain_Mobile::configurationLoaded, firstFrame,
                         &FirstFrameWatch::loaded);
    }
    // The message loop; the first show runs FormShow (the configuration load).
    mainWindow->show();
    const int status = qapp.exec();
    WireTrace::stop();
    return status;
}
