// prtutil: the printer utility's operations from the command line, for scripts and batch set-up. It runs
// the desktop program's start-up without windows, selects one printer as the main window does and then
// runs one command over the same core. Exit status: 0 success, 1 the printer or the port failed (the
// program's message on standard error), 2 usage error (with the help text).
#include "CliOutput.h"
#include "CliSession.h"
#include "CommandGroups.h"

#include <CLI/CLI.hpp>
#include <QCoreApplication>
#include <cstdio>

namespace {
// The deepest subcommand the command line reached (its help is the one to show).
const CLI::App* deepest(const CLI::App* app) {
    for (const CLI::App* sub : app->get_subcommands())
        if (sub->parsed()) return deepest(sub);
    return app;
}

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
    cli.require_subcommand(1);
    cli.fallthrough();

    GlobalOptions g;
    std::string filesDir, model, port, lang;
    int printerIndex = 0;
    int area = -1;
    cli.add_option("--files-dir", filesDir, "configuration folder (default: files/ beside the program)");
    auto* printerOpt =
        cli.add_option("--printer", printerIndex, "record INDEX of the printer list (default 0)")
            ->check(CLI::NonNegativeNumber);
    auto* modelOpt =
        cli.add_option("--model", model, "model NAME of a printer not in the list (with --port)");
    auto* portOpt =
        cli.add_option("--port", port,
                       "port DESCRIPTOR: USB, NET,<IPv4>[:<port>], <device>,<baud>,<n|o|e>,<7|8>,<1|2>,"
                       "<n|p|x> or a parallel device");
    modelOpt->needs(portOpt)->excludes(printerOpt);
    portOpt->needs(modelOpt)->excludes(printerOpt);
    cli.add_option("--area", area, "parameter area of the key protocol: 0 factory, 1 customer")
        ->check(CLI::IsMember({0, 1}));
    cli.add_flag("--json", g.json, "one JSON object per command on standard output");
    cli.add_option("--lang", lang, "language id of the messages, e.g. 1033 English, 2052 Chinese");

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
    const Command& command = registry.chosen;

    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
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

    CliSession session({QCoreApplication::applicationFilePath()},
                       QCoreApplication::applicationDirPath() + "/", g);
    session.start();
    CommandResult result;
    if (command.needsPrinter) {
        if (auto failed = session.selectPrinter()) result = *failed;
    }
    if (result.exit == CommandResult::Success) result = command.run(session);
    const int exit = printResult(command.name, result, g.json);
    if (exit == CommandResult::UsageError && result.showHelp) {
        std::fputc('\n', stderr);
        printHelp(command.app);
    }
    return exit;
}
