// prtsim: the virtual printer as a process of its own.
//   prtsim --model NAME [--listen HOST:PORT | --pty] [--state FILE]
// The first line on standard output tells where it is reachable: "listening HOST:PORT" (the port
// actually bound, so port 0 picks a free one) or "pty /dev/pts/N".
#include "BlockHandler.h"
#include "ModelProfile.h"
#include "SimServer.h"
#include "StateFile.h"
#include "VirtualPrinter.h"

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdio>

namespace {
SimServer* g_server = nullptr;
extern "C" void onSignal(int) {
    if (g_server) g_server->requestStop();
}
} // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Virtual thermal printer"};
    std::string model, listen, stateFile;
    bool pty = false;
    cli.add_option("--model", model, "model profile: " + profileNames().join(", ").toStdString())->required();
    auto* listenOpt = cli.add_option("--listen", listen, "HOST:PORT to listen on (port 0: any free port)");
    cli.add_flag("--pty", pty, "serve on a new pseudo-terminal")->excludes(listenOpt);
    cli.add_option("--state", stateFile, "file that keeps the printer's parameters between runs");
    CLI11_PARSE(cli, argc, argv);

    const ModelProfile* profile = findProfile(QString::fromStdString(model));
    if (!profile) {
        std::fprintf(stderr, "prtsim: unknown model \"%s\" (known: %s)\n", model.c_str(),
                     qPrintable(profileNames().join(", ")));
        return 2;
    }
    VirtualPrinter printer(*profile);
    printer.registerHandler(std::make_unique<BlockHandler>(*profile));
    printer.setRecording(false); // nobody reads the record of a separate process; it would only grow
    const QString statePath = QString::fromStdString(stateFile);
    QString error;
    if (!statePath.isEmpty()) {
        std::map<int, QByteArray> keys;
        if (!loadState(statePath, &keys, &error)) {
            std::fprintf(stderr, "prtsim: %s\n", qPrintable(error));
            return 2;
        }
        printer.setKeys(keys);
    }

    SimServer server(printer);
    if (pty) {
        if (!server.openPty(&error)) {
            std::fprintf(stderr, "prtsim: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("pty %s\n", qPrintable(server.slavePath()));
    } else {
        const QString address = listen.empty() ? QStringLiteral("127.0.0.1:9100") : QString::fromStdString(listen);
        const int colon = address.lastIndexOf(QLatin1Char(':'));
        bool ok = colon > 0;
        const int port = ok ? address.mid(colon + 1).toInt(&ok) : 0;
        if (!ok || port < 0 || port > 65535) {
            std::fprintf(stderr, "prtsim: --listen needs HOST:PORT, got \"%s\"\n", qPrintable(address));
            return 2;
        }
        if (!server.listenTcp(address.left(colon), std::uint16_t(port), &error)) {
            std::fprintf(stderr, "prtsim: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("listening %s:%u\n", qPrintable(address.left(colon)), unsigned(server.port()));
    }
    std::fflush(stdout);

    g_server = &server;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    server.run();
    g_server = nullptr;
    if (!statePath.isEmpty() && !saveState(statePath, printer.state().keys, &error)) {
        std::fprintf(stderr, "prtsim: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
