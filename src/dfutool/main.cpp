// printer-dfu: the firmware update tool the main window starts once the printer has left its normal mode
// for USB DFU. It speaks the utility's interface language: same files folder, Option.ini and language
// file. The options are read before the application object exists, so --help and --version work
// without a display.
#include "app/AppRuntime.h"
#include "base/AppPaths.h"
#include "base/Clock.h"
#include "device/DfuUsbDevice.h"
#include "dfutool/ui/DfuToolDialog.h"
#include "diag/MessageOps.h"
#include "diag/ui/QtPrompts.h"
#include "lang/LanguageId.h"
#include "lang/QtTranslations.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <optional>

namespace {
const char kUsage[] =
    "Usage: printer-dfu [-CN|-EN|-TW|-JP|-RU|-PT|-ES] [options]\n"
    "Updates the firmware of a printer in USB DFU mode: waits for the device, lists it, checks the chosen\n"
    "file (.bin, or .dfu with its suffix) against it and downloads it.\n"
    "  -CN … -ES            language of the interface (first argument only)\n"
    "  --lang ID            language id of the interface, e.g. 1033 English, 2052 Chinese\n"
    "  --files-dir DIR      configuration folder (default: the utility's)\n"
    "  --wait SECONDS       how long to wait for a device in DFU mode (default 30)\n"
    "  --device VID:PID     only the device with this vendor and product id (hexadecimal)\n"
    "  --help               this text\n"
    "  --version            the program's version\n";

struct Options {
    QString languageSwitch; // "-EN" …, as printer-utility takes it
    QString languageId;
    QString filesDir;
    DfuToolDialog::Settings settings;
    bool help = false, version = false;
};

int usageError(const QString& message) {
    std::fprintf(stderr, "printer-dfu: %s\n\n%s", qPrintable(message), kUsage);
    return 2;
}

// Reads the options; the exit code when the program ends here (help, version or a usage error).
std::optional<int> parse(int argc, char** argv, Options* o) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (!args.isEmpty() && !LanguageId::fromSwitch(args.first()).isEmpty())
        o->languageSwitch = args.takeFirst();
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            o->help = true;
            continue;
        }
        if (a == QLatin1String("--version")) {
            o->version = true;
            continue;
        }
        const bool takesValue = a == QLatin1String("--files-dir") || a == QLatin1String("--wait") ||
                                a == QLatin1String("--device") || a == QLatin1String("--lang");
        if (!takesValue) return usageError(QStringLiteral("unknown argument: %1").arg(a));
        if (i + 1 >= args.size()) return usageError(QStringLiteral("%1 needs a value").arg(a));
        const QString value = args[++i];
        if (a == QLatin1String("--files-dir")) {
            o->filesDir = value;
        } else if (a == QLatin1String("--lang")) {
            o->languageId = value;
        } else if (a == QLatin1String("--wait")) {
            bool ok = false;
            const int seconds = value.toInt(&ok);
            if (!ok || seconds < 0 || seconds > 3600)
                return usageError(QStringLiteral("--wait: seconds from 0 to 3600"));
            o->settings.waitSeconds = seconds;
        } else {
            o->settings.id = parseUsbId(value);
            if (!o->settings.id)
                return usageError(QStringLiteral("--device: VID:PID in hexadecimal, e.g. 1d6b:0104"));
        }
    }
    if (o->help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (o->version) {
        std::printf("printer-dfu %s\n", PRT_VERSION);
        return 0;
    }
    return std::nullopt;
}

// The folder the utility's paths are resolved from. In the build this program sits beside printer-utility
// and its files/; installed, it sits in the utility's libexec folder and takes the utility's own folder.
QString programDir(const QString& ownDir) {
    if (QFileInfo(ownDir + "files").isDir()) return ownDir;
    return AppPaths::withSlash(QDir::cleanPath(ownDir + QStringLiteral(PRT_DFU_TO_PROGRAM_DIR)));
}
} // namespace

int main(int argc, char** argv) {
    Options options;
    if (const std::optional<int> exit = parse(argc, argv, &options)) return *exit;

    QApplication qapp(argc, argv);
    QApplication::setApplicationName("printer-dfu");
    RealClock clock;
    QtPrompts prompts;

    // Only the start-up's first step: the files folder and the code page. The language comes from the
    // same switch, language file and system language the utility uses; the catalogue is not needed here.
    AppRuntime::Options runtimeOptions;
    runtimeOptions.arguments = {QApplication::applicationFilePath()};
    if (!options.languageSwitch.isEmpty()) runtimeOptions.arguments << options.languageSwitch;
    runtimeOptions.exeDir = programDir(QApplication::applicationDirPath() + "/");
    runtimeOptions.filesDirOption = options.filesDir;
    AppRuntime runtime(runtimeOptions, clock, prompts);
    runtime.moduleInit();
    RunGlobals& g = runtime.context().g;
    const QString wanted =
        options.languageId.isEmpty() ? LanguageId::fromSwitch(options.languageSwitch) : options.languageId;
    g.uiLanguageId = LanguageId::resolve(wanted, LanguageId::systemLanguageId(), g.filesDir + g.languageFile);
    QtTranslations::install(g.uiLanguageId);
    if (const QString problem = AppPaths::filesDirProblemText(g.filesDir); !problem.isEmpty())
        ShowError(problem);

    DfuToolDialog dialog(options.settings);
    dialog.show();
    return qapp.exec();
}
