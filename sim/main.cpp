// prtsim: the virtual printer as a process of its own.
//   prtsim --model NAME [--listen HOST:PORT | --pty] [--state FILE] [--files-dir DIR] [--idle-timeout S]
//          [--paper DIR] [--downloads DIR] [--rate BYTES_PER_S] [--link tcp|usb|bt|serial:BAUD]
//          [--link-jitter N] [--fault NAME[=VALUE]]...
//   prtsim --model NAME --usb [options] -- PROGRAM [ARGS]...
//   prtsim --replay FILE.pcapng [--replay-speed X] [--listen HOST:PORT | --pty] [--idle-timeout S]
// The first line on standard output tells where it is reachable: "listening HOST:PORT" (the port
// actually bound, so port 0 picks a free one) or "pty /dev/pts/N". With --usb nothing is printed: the
// printer is an emulated USB printer that PROGRAM (run under umockdev-wrapper) finds on its USB bus, and
// prtsim ends with PROGRAM, giving its exit status. With --replay it is no model but the printer of a
// recorded trace, answering what was asked then with what it replied (TraceReplay.h).
#include "BlockHandler.h"
#include "FaultOptions.h"
#include "LabelHandler.h"
#include "LinkProfile.h"
#include "ModelCatalogue.h"
#include "SimServer.h"
#include "StateFile.h"
#include "TraceReplay.h"
#include "VirtualPrinter.h"

#include <CLI/CLI.hpp>
#include <QDir>
#include <QFile>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#ifdef PRT_USB_EMULATION
#include "DownloadFiles.h"
#include "EmulatedUsbPrinter.h"

#include <QProcess>
#include <signal.h>
#include <unistd.h>
#endif

namespace {
SimServer* g_server = nullptr;
extern "C" void onSignal(int) {
    if (g_server) g_server->requestStop();
}

int fail(int code, const QString& message) {
    std::fprintf(stderr, "prtsim: %s\n", qPrintable(message));
    return code;
}

// Serves on a pseudo-terminal or on TCP (listen: HOST:PORT, 127.0.0.1:9100 when empty) until a signal
// says stop: 0, or the exit status of the failure it reported.
int serve(SimServer& server, bool pty, const std::string& listen) {
    QString error;
    if (pty) {
        if (!server.openPty(&error)) return fail(1, error);
        std::printf("pty %s\n", qPrintable(server.slavePath()));
    } else {
        const QString address =
            listen.empty() ? QStringLiteral("127.0.0.1:9100") : QString::fromStdString(listen);
        const int colon = address.lastIndexOf(QLatin1Char(':'));
        bool ok = colon > 0;
        const int port = ok ? address.mid(colon + 1).toInt(&ok) : 0;
        if (!ok || port < 0 || port > 65535)
            return fail(2, QStringLiteral("--listen needs HOST:PORT, got \"%1\"").arg(address));
        if (!server.listenTcp(address.left(colon), std::uint16_t(port), &error)) return fail(1, error);
        std::printf("listening %s:%u\n", qPrintable(address.left(colon)), unsigned(server.port()));
    }
    std::fflush(stdout);

    g_server = &server;
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    server.run();
    g_server = nullptr;
    return 0;
}
} // namespace

#ifdef PRT_USB_EMULATION
// umockdev presents the emulated device only to a process that has its preload library: prtsim starts
// itself again under umockdev-wrapper when it lacks it (once: the marker stops a loop).
[[noreturn]] void restartUnderWrapper(char** argv) {
    setenv("PRTSIM_UNDER_UMOCKDEV", "1", 1);
    unsetenv("UMOCKDEV_DIR"); // the testbed of the check is gone
    std::vector<char*> args{const_cast<char*>("umockdev-wrapper")};
    for (char** a = argv; *a; ++a)
        args.push_back(*a);
    args.push_back(nullptr);
    execvp(args[0], args.data());
    std::fprintf(stderr, "prtsim: --usb needs umockdev-wrapper (package umockdev): %s\n",
                 std::strerror(errno));
    std::exit(1);
}

volatile sig_atomic_t g_usbChild = 0;
// Ctrl-C reaches the program from the terminal and ends it; a stop request is passed on to it. Either
// way prtsim lives on until the program has ended, to keep the state.
extern "C" void onSignalWhileProgramRuns(int signal) {
    if (signal == SIGTERM && g_usbChild > 0) ::kill(pid_t(g_usbChild), SIGTERM);
}

// Runs the program with the printer on the emulated USB bus; its exit status, or 1 when it did not run.
int runOnUsb(VirtualPrinter& printer, const std::vector<std::string>& command) {
    // 1D 75 55 AA takes the printer to its firmware loader (USB DFU), which keeps the image it took.
    const DownloadStore store = printer.state().downloads;
    EmulatedUsbPrinter::Identity identity;
    identity.dfuLoader = true;
    identity.dfuFaults.verifyFails = store.dfuVerifyFails;
    identity.dfuFaults.stallAtBlock = store.dfuStallAtBlock;
    identity.dfuSink = [keep = store.keepDir](const QByteArray& image) {
        DownloadFiles::write(keep, DownloadFiles::kDfuFirmware, 0, image, true);
    };
    EmulatedUsbPrinter usb(printer, identity);
    if (!usb.ok()) return fail(1, QStringLiteral("--usb: %1").arg(QString::fromStdString(usb.error())));
    QStringList args;
    for (std::size_t i = 1; i < command.size(); ++i)
        args << QString::fromStdString(command[i]);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.setInputChannelMode(QProcess::ForwardedInputChannel);
    child.start(QString::fromStdString(command[0]), args);
    if (!child.waitForStarted(-1))
        return fail(
            1,
            QStringLiteral("cannot run %1: %2").arg(QString::fromStdString(command[0]), child.errorString()));
    g_usbChild = sig_atomic_t(child.processId());
    std::signal(SIGINT, onSignalWhileProgramRuns);
    std::signal(SIGTERM, onSignalWhileProgramRuns);
    child.waitForFinished(-1);
    g_usbChild = 0;
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : 1;
}
#endif

int main(int argc, char** argv) {
    CLI::App cli{
        "prtsim - a virtual thermal printer of the model catalogue, for trying the printer utility and "
        "prtutil without hardware",
        "prtsim"};
    cli.set_version_flag("--version", std::string("prtsim ") + PRT_VERSION, "print the program's version");
    std::string model, listen, stateFile, filesDir, paperDir, downloadsDir;
    std::vector<std::string> faultTexts;
    double idleSeconds = 30;
    bool pty = false;
    auto* modelOpt = cli.add_option(
        "--model", model, "a model of the catalogue (PrinterMap.ini, CompanyPrinterList_Mobile.txt)");
    std::string replayFile;
    double replayFactor = 1;
    auto* replayOpt =
        cli.add_option("--replay", replayFile,
                       "answer from a recorded trace (prtutil --trace FILE.pcapng) instead of a model: each "
                       "request gets the reply that followed it there, after the recorded delay; a request "
                       "the trace does not hold gets nothing and is reported on standard error")
            ->excludes(modelOpt);
    cli.add_option("--replay-speed", replayFactor,
                   "with --replay: the recorded delays multiplied by X (1 as recorded, 0 none)")
        ->check(CLI::Range(0.0, 1000.0))
        ->needs(replayOpt)
        ->capture_default_str();
    auto* listenOpt = cli.add_option("--listen", listen, "HOST:PORT to listen on (port 0: any free port)");
    auto* ptyOpt = cli.add_flag("--pty", pty, "serve on a new pseudo-terminal")->excludes(listenOpt);
    bool usb = false;
    std::vector<std::string> command;
#ifdef PRT_USB_EMULATION
    cli.add_flag("--usb", usb,
                 "be a USB printer (umockdev) for PROGRAM, given after --, and end with it "
                 "(its exit status); the link is usb unless --link says otherwise")
        ->excludes(listenOpt)
        ->excludes(ptyOpt);
    cli.add_option("program", command, "with --usb: PROGRAM [ARGS]... after --");
#else
    (void)ptyOpt;
#endif
    cli.add_option("--state", stateFile,
                   "file that keeps the printer's parameters, stored images and stored files between runs");
    cli.add_option(
        "--files-dir", filesDir,
        "folder of the model catalogue (default: files/ beside the program when it exists, else "
        "../share/printer-utility/files from the program's folder: /usr/share/printer-utility/files "
        "when installed)");
    cli.add_option("--paper", paperDir,
                   "append every finished print and self-test to DIR/paper.txt (printed NV images also as "
                   "DIR/image-N-K.png)");
    cli.add_option("--downloads", downloadsDir,
                   "keep the received font libraries, firmware and vector fonts as files in DIR "
                   "(font-library.bin, font-download.bin, firmware.bin, E_NAME / R_NAME)");
    cli.add_option("--idle-timeout", idleSeconds,
                   "seconds after which an idle TCP client is hung up on, so the next is served (0: never)")
        ->check(CLI::Range(0.0, 1e6))
        ->capture_default_str();
    std::int64_t rate = 0;
    cli.add_option("--rate", rate, "take the host's bytes no faster than BYTES_PER_S, like a serial line")
        ->check(CLI::Range(std::int64_t(1), std::int64_t(1) << 40));
    std::string linkText = "tcp";
    auto* linkOpt =
        cli.add_option(
               "--link", linkText,
               "the delay a real link adds to every reply: tcp none, usb 1 ms, bt 20 to 120 ms varying "
               "from reply to reply (see --link-jitter), serial:BAUD each byte its time at BAUD (10 bits "
               "a byte) after the one before; replies keep their order and --fault late adds on top")
            ->type_name("tcp|usb|bt|serial:BAUD")
            ->capture_default_str();
    std::uint32_t linkJitter = LinkProfile::kDefaultJitterStart;
    cli.add_option("--link-jitter", linkJitter,
                   "start value of the bt link's varying delays (the same value, the same delays)")
        ->capture_default_str();
    cli.add_option("--fault", faultTexts, "misbehave as NAME[=VALUE] says (repeatable; the faults are below)")
        ->allow_extra_args(false);
    cli.footer("Faults:\n" + faultHelp().toStdString());
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "prtsim: %s\nRun with --help for more information.\n", e.what());
        return 2; // a usage error, as for every bad argument below
    }
    if (model.empty() && replayFile.empty()) {
        std::fprintf(stderr, "prtsim: --model is required\nRun with --help for more information.\n");
        return 2;
    }
    if (!replayFile.empty()) {
        if (usb) return fail(2, QStringLiteral("--replay works over TCP or a pseudo-terminal, not --usb"));
        QString error;
        const auto trace = TraceFile::read(QString::fromStdString(replayFile), &error);
        if (!trace) return fail(2, QStringLiteral("--replay: %1").arg(error));
        TraceReplay replay(*trace);
        replay.setDelayFactor(replayFactor);
        SimServer server(replay);
        server.setRate(rate);
        server.setIdleTimeout(std::chrono::milliseconds(qint64(idleSeconds * 1000)));
        return serve(server, pty, listen);
    }
    if (usb && command.empty()) return fail(2, QStringLiteral("--usb needs the program to run, after --"));
    // Without --usb a word left over is a mistake (a second fault without its --fault, say): name it.
    if (!usb && !command.empty())
        return fail(2, QStringLiteral("unexpected argument \"%1\" (only --usb runs a program, after --)")
                           .arg(QString::fromStdString(command.front())));
#ifdef PRT_USB_EMULATION
    if (usb && !EmulatedUsbPrinter::available()) {
        if (!std::getenv("PRTSIM_UNDER_UMOCKDEV")) restartUnderWrapper(argv);
        return fail(1, QStringLiteral("--usb: umockdev does not work here (run under umockdev-wrapper)"));
    }
    if (usb && linkOpt->count() == 0) linkText = "usb";
#else
    (void)linkOpt;
#endif

    std::vector<FaultChoice> faults;
    for (const std::string& text : faultTexts) {
        QString error;
        const auto choice = parseFault(QString::fromStdString(text), &error);
        if (!choice) return fail(2, QStringLiteral("--fault: %1").arg(error));
        faults.push_back(*choice);
    }

    QString error;
    auto link = parseLink(QString::fromStdString(linkText), &error);
    if (!link) return fail(2, QStringLiteral("--link: %1").arg(error));
    link->jitterStart = linkJitter;

    const QString catalogueDir = filesDir.empty()
                                     ? installedCatalogueDir()
                                     : QDir(QString::fromStdString(filesDir)).absolutePath() + '/';
    const auto catalogue = ModelCatalogue::load(catalogueDir, &error);
    if (!catalogue) return fail(2, error);
    const ModelProfile* profile = catalogue->find(QString::fromStdString(model));
    if (!profile)
        return fail(2, QStringLiteral("unknown model \"%1\" (known: %2)")
                           .arg(QString::fromStdString(model), catalogue->names().join(", ")));

    VirtualPrinter printer(*profile);
    auto block = std::make_unique<BlockHandler>(*profile);
    BlockHandler& blockHandler = *block;
    printer.registerHandler(std::move(block));
    // Last: a plain text line is whatever no other handler claimed.
    printer.registerHandler(std::make_unique<LabelHandler>(QString::fromStdString(paperDir)));
    printer.setRecording(false); // nobody reads the record of a separate process; it would only grow
    const QString statePath = QString::fromStdString(stateFile);
    if (!statePath.isEmpty()) {
        std::map<int, QByteArray> keys;
        std::vector<SimRaster> images;
        StoredFileMemory files;
        QByteArray savedBlock;
        if (!loadState(statePath, &keys, &error, &images, &files, &savedBlock)) return fail(2, error);
        // Found now, not when the state is lost at exit.
        if (!checkStateWritable(statePath, &error)) return fail(2, error);
        printer.setKeys(keys);
        printer.update([&](SimState& s) {
            s.esc.nvBitImages = std::move(images);
            s.files.flash = std::move(files.flash);
            s.files.dram = std::move(files.dram);
        });
        // A block of another size belongs to another model: the profile's default stays.
        if (savedBlock.size() == profile->blockSize) blockHandler.setBlock(savedBlock);
    }
    if (!paperDir.empty()) {
        // Found now, not at the first print.
        QFile paper(QDir(QString::fromStdString(paperDir)).filePath(QStringLiteral("paper.txt")));
        if (!QDir().mkpath(QString::fromStdString(paperDir)) || !paper.open(QIODevice::Append))
            return fail(2, QStringLiteral("--paper: cannot write %1").arg(paper.fileName()));
    }
    if (!downloadsDir.empty() && !QDir().mkpath(QString::fromStdString(downloadsDir)))
        return fail(
            2, QStringLiteral("--downloads: cannot create %1").arg(QString::fromStdString(downloadsDir)));
    printer.update([&](SimState& s) {
        s.paperDir = QString::fromStdString(paperDir);
        s.downloads.keepDir = QString::fromStdString(downloadsDir);
    });
    for (const FaultChoice& f : faults)
        applyFault(f, printer, blockHandler);
    printer.setLink(*link);

#ifdef PRT_USB_EMULATION
    if (usb) {
        const int status = runOnUsb(printer, command);
        const SimState last = printer.state();
        if (!statePath.isEmpty() &&
            !saveState(statePath, last.keys, &error, last.esc.nvBitImages, &last.files, blockHandler.block()))
            return fail(1, error);
        return status;
    }
#endif
    SimServer server(printer);
    server.setRate(rate);
    server.setIdleTimeout(std::chrono::milliseconds(qint64(idleSeconds * 1000)));
    if (const int code = serve(server, pty, listen)) return code;
    const SimState last = printer.state();
    if (!statePath.isEmpty() &&
        !saveState(statePath, last.keys, &error, last.esc.nvBitImages, &last.files, blockHandler.block()))
        return fail(1, error);
    return 0;
}
