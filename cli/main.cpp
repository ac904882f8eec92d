// prtutil: the printer utility's operations from the command line, for scripts and batch set-up. It runs
// the desktop program's start-up without windows, selects one printer as the main window does and then
// runs one command over the same core. Exit status: 0 success, 1 the printer or the port failed (the
// program's message on standard error), 2 usage error (with the help text).
#include "CliOutput.h"
#include "CliSession.h"
#include "CommandGroups.h"
#include "FleetRun.h"
#include "SecretInput.h"

#include "device/WireTrace.h"

#include <CLI/CLI.hpp>
#include <QCoreApplication>
#include <cstdio>

namespace {
// The deepest subcommand the command line reached (its help is the one to show).
const CLI::App* deepest(const CLI::App* app) {
    // Follows the first parsed subcommand at each level, so an error in `prtutil wifi write ...`
    // shows the help of `wifi write` rather than the whole program's.
    for (const CLI::App* sub : app->get_subcommands())
        if (sub->parsed()) return deepest(sub);
    return app;
}

// Help goes to standard error, which leaves standard output for command results such as the
// `--json` objects.
void printHelp(const CLI::App* app) {
    std::fputs(app->help().c_str(), stderr);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    CLI::App cli{
        "prtutil - configure, test and service thermal printers from scripts.\n"
        "The printer is record INDEX of PrinterList.txt (--printer, default 0) or the given --model and "
        "--port.",
        "prtutil"};
    // Exactly one subcommand must be given; none, or a second one, is a parse error with exit
    // status 2.
    cli.require_subcommand(1);
    // Lets global options such as `--json` come after the subcommand's name: the subcommand passes
    // options it does not know back up to this parser.
    cli.fallthrough();
    cli.set_version_flag("--version", std::string("prtutil ") + PRT_VERSION, "print the program's version");

    GlobalOptions g;
    std::string filesDir, model, port, lang;
    int printerIndex = 0;
    int area = -1;
    cli.add_option(
        "--files-dir", filesDir,
        "configuration folder (default: files/ beside the program when it exists and is writable, "
        "else ~/.local/share/printer-utility/files, or $XDG_DATA_HOME/printer-utility/files when "
        "XDG_DATA_HOME is set; made from the installed defaults in /usr/share/printer-utility/files)");
    auto* printerOpt =
        cli.add_option("--printer", printerIndex, "record INDEX of the printer list (default 0)")
            ->check(CLI::NonNegativeNumber);
    auto* modelOpt =
        cli.add_option("--model", model, "model NAME of a printer not in the list (with --port)");
    auto* portOpt =
        cli.add_option("--port", port,
                       "port DESCRIPTOR: USB; NET,ADDRESS[:PORT]; DEVICE,BAUD,PARITY,BITS,STOP,FLOW for a "
                       "serial port (PARITY n|o|e, BITS 7|8, STOP 1|2, FLOW n|p|x); or a parallel device");
    // `--model` and `--port` must come together and replace `--printer`; either one alone, or
    // either one with `--printer`, is a usage error.
    modelOpt->needs(portOpt)->excludes(printerOpt);
    portOpt->needs(modelOpt)->excludes(printerOpt);
    std::string fleetSpec;
    int jobs = Fleet::kDefaultJobs;
    auto* printersOpt = cli.add_option(
        "--printers", fleetSpec,
        "run the command on many printers: all, record INDEXes of the list (1,3,5), or @FILE, a CSV "
        "inventory with the header name,model,port; one line per printer");
    // `--printers` chooses the printers itself, so none of the single-printer options may be given
    // with it.
    printersOpt->excludes(printerOpt)->excludes(modelOpt)->excludes(portOpt);
    cli.add_option("--jobs", jobs, "with --printers: at most N printers at a time (1-64, default 4)")
        ->check(CLI::Range(1, Fleet::kMaxJobs))
        ->needs(printersOpt);
    cli.add_option("--area", area, "parameter area of the key protocol: 0 factory, 1 customer")
        ->check(CLI::IsMember({0, 1}));
    cli.add_flag("--json", g.json, "one JSON object per command on standard output");
    cli.add_option("--lang", lang, "language id of the messages, e.g. 1033 English, 2052 Chinese");
    std::string trace, traceRedact = "on";
    cli.add_option("--trace", trace,
                   "record every byte to and from the printer into FILE (pcapng, for Wireshark and "
                   "prtsim --replay); passwords and PINs as '*'");
    cli.add_option("--trace-redact", traceRedact,
                   "on (default) or off: off records passwords and PINs as sent")
        ->check(CLI::IsMember({"on", "off"}));

    CommandRegistry registry;
    AddPortAndPrinterListCommands(cli, registry);
    AddPrinterCommands(cli, registry);
    AddKeyCommands(cli, registry);
    AddTextCommands(cli, registry);
    AddSendCommands(cli, registry);
    AddBlockCommands(cli, registry);
    AddCodepageCommands(cli, registry);
    AddArabicCommands(cli, registry);
    AddConsoleCommands(cli, registry);
    AddPrintTextCommands(cli, registry);
    AddWifiCommands(cli, registry);
    AddParamsCommands(cli, registry);
    AddImageCommands(cli, registry);
    AddDownloadCommands(cli, registry);
    AddBluetoothCommands(cli, registry);
    AddRfidCommands(cli, registry);
    AddFilesCommands(cli, registry);
    AddDiscoverCommands(cli, registry);
    // A reference, so whatever the registration code stores in `registry.chosen` while parsing is
    // what runs below.
    const Command& command = registry.chosen;

    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // Help and version requests arrive as exceptions; `cli.exit` prints their text and returns
        // their exit status.
        return cli.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        // Any other parse error gives the message, a blank line, then the help of the deepest
        // subcommand reached, and exit status 2.
        std::fprintf(stderr, "prtutil: %s\n\n", e.what());
        printHelp(deepest(&cli));
        return CommandResult::UsageError;
    }

    g.filesDir = ArgText(filesDir);
    g.printerIndex = printerIndex;
    g.model = ArgText(model);
    g.port = ArgText(port);
    g.area = area;
    g.languageId = ArgText(lang);

    // The trace starts before any port is opened, so it also records the bytes of printer
    // selection; a trace file that cannot be started is a usage error.
    if (!trace.empty()) {
        QString error;
        if (!WireTrace::start(ArgText(trace), traceRedact == "on", &error)) {
            std::fprintf(stderr, "prtutil: --trace: %s\n", error.toLocal8Bit().constData());
            return CommandResult::UsageError;
        }
    }
    // Checked after the trace has started, so the trace is stopped before returning, as on every
    // later return.
    if (!fleetSpec.empty() && !command.fleet) {
        WireTrace::stop();
        std::fprintf(stderr,
                     "prtutil: --printers: %s does not run on several printers (these do: test, "
                     "selftest, params show|get|set|load|diff|save, firmware download, font download, "
                     "print-text)\n",
                     qPrintable(command.name));
        return CommandResult::UsageError;
    }
    // The session gets the program's path, its folder with a trailing slash and the parsed global
    // options, and `start()` runs before any printer is selected or resolved.
    CliSession session({QCoreApplication::applicationFilePath()},
                       QCoreApplication::applicationDirPath() + "/", g);
    session.start();
    if (!fleetSpec.empty()) {
        std::vector<FleetMember> printers;
        // The command's own `fleetCheck` may refuse first; only if it passes is the `--printers`
        // text resolved into printers, and either refusal is printed as that command's result.
        std::optional<CommandResult> refused = command.fleetCheck ? command.fleetCheck() : std::nullopt;
        if (!refused) refused = Fleet::resolve(session, ArgText(fleetSpec), &printers);
        if (refused) {
            WireTrace::stop();
            return printResult(command.name, *refused, g.json);
        }
        // Read once before the printers run, so each printer gets the same secret instead of
        // racing for standard input.
        SecretInput::rememberFirstLine(); // a secret from standard input serves every printer
        const int exit = Fleet::run(session, command.name, command.run, printers, jobs, g.json);
        WireTrace::stop();
        return exit;
    }
    CommandResult result;
    // Commands that need no printer skip selection; when selection fails its result stands and the
    // command is not run.
    if (command.needsPrinter) {
        if (auto failed = session.selectPrinter()) result = *failed;
    }
    if (result.exit == CommandResult::Success) result = command.run(session);
    // The trace is closed before the result is printed.
    WireTrace::stop();
    const int exit = printResult(command.name, result, g.json);
    // Only a usage error whose result asks for help adds the subcommand's help text after the
    // message.
    if (exit == CommandResult::UsageError && result.showHelp) {
        std::fputc('\n', stderr);
        printHelp(command.app);
    }
    return exit;
}
