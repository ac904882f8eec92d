// prtutil: the printer utility's operations from the command line, for scripts and batch set-up. It runs
// the desktop program's start-up without windows, selects one printer as the main window does and then
// runs one command over the same core. Exit status: 0 success, 1 the printer or the port failed (the
// program's message on standard error), 2 usage error (with the help text).
#include "CliOutput.h"
#include "CliSession.h"
#include "DeviceCommands.h"
#include "PrinterCommands.h"
#include "tools/Codepages.h"

#include <CLI/CLI.hpp>
#include <QCoreApplication>
#include <cstdio>
#include <functional>

namespace {
QString q(const std::string& s) { return QString::fromLocal8Bit(s.c_str()); }

// A number as people write it: decimal or 0x hexadecimal.
bool toNumber(const std::string& text, int* value) {
    bool ok = false;
    *value = q(text).trimmed().toInt(&ok, 0);
    return ok;
}

// The deepest subcommand the command line reached (its help is the one to show).
const CLI::App* deepest(const CLI::App* app) {
    for (const CLI::App* sub : app->get_subcommands())
        if (sub->parsed()) return deepest(sub);
    return app;
}

void printHelp(const CLI::App* app) {
    std::fputs(app->help().c_str(), stderr);
}

struct Command {
    QString name;
    bool needsPrinter = true;
    std::function<CommandResult(CliSession&)> run;
    const CLI::App* app = nullptr;
};
} // namespace

int main(int argc, char** argv) {
    QCoreApplication qapp(argc, argv);
    CLI::App cli{"prtutil - configure, test and service thermal printers from scripts.\n"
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
    auto* printerOpt = cli.add_option("--printer", printerIndex, "record INDEX of the printer list (default 0)")
                           ->check(CLI::NonNegativeNumber);
    auto* modelOpt = cli.add_option("--model", model, "model NAME of a printer not in the list (with --port)");
    auto* portOpt = cli.add_option("--port", port,
                                   "port DESCRIPTOR: USB, NET,<IPv4>[:<port>], <device>,<baud>,<n|o|e>,<7|8>,<1|2>,"
                                   "<n|p|x> or a parallel device");
    modelOpt->needs(portOpt)->excludes(printerOpt);
    portOpt->needs(modelOpt)->excludes(printerOpt);
    cli.add_option("--area", area, "parameter area of the key protocol: 0 factory, 1 customer")
        ->check(CLI::IsMember({0, 1}));
    cli.add_flag("--json", g.json, "one JSON object per command on standard output");
    cli.add_option("--lang", lang, "language id of the messages, e.g. 1033 English, 2052 Chinese");

    Command command;
    auto on = [&command](CLI::App* sub, const char* name, bool needsPrinter, std::function<CommandResult(CliSession&)> run) {
        sub->callback([&command, sub, name, needsPrinter, run] {
            command = Command{QString::fromLatin1(name), needsPrinter, run, sub};
        });
    };

    // ports
    std::string portKind;
    auto* ports = cli.add_subcommand("ports", "list the local serial (COM) or parallel (LPT) ports");
    ports->add_option("KIND", portKind, "COM or LPT (default both)")->check(CLI::IsMember({"COM", "LPT"}, CLI::ignore_case));
    on(ports, "ports", false, [&](CliSession&) { return PrinterCommands::ports(q(portKind)); });

    // printers
    auto* printers = cli.add_subcommand("printers", "manage the printer list (PrinterList.txt)");
    printers->require_subcommand(1);
    on(printers->add_subcommand("list", "show the printers: INDEX, name, port kind, descriptor, notes"), "printers list",
       false, [](CliSession& s) { return PrinterCommands::list(s); });
    struct RecordStrings {
        std::string name, kind, descriptor, notes;
        PrinterCommands::RecordArgs args() const { return {q(name), q(kind), q(descriptor), q(notes)}; }
    };
    auto recordOptions = [](CLI::App* sub, RecordStrings& r) {
        sub->add_option("NAME", r.name, "model name, one of the catalogue's model names")->required();
        sub->add_option("KIND", r.kind, "port kind: USB, COM, LPT or NET")->required();
        sub->add_option("DESCRIPTOR", r.descriptor,
                        "port descriptor: USB; NET,<IPv4>[:<port>]; <device>,<baud>,<n|o|e>,<7|8>,<1|2>,<n|p|x>; "
                        "or the parallel device")
            ->required();
        sub->add_option("NOTES", r.notes, "free text, at most 64 characters");
    };
    RecordStrings addRecord, modifyRecord;
    auto* add = printers->add_subcommand("add", "append a printer to the list");
    recordOptions(add, addRecord);
    on(add, "printers add", false, [&](CliSession& s) { return PrinterCommands::add(s, addRecord.args()); });
    int modifyIndex = 0, deleteIndex = 0;
    auto* modify = printers->add_subcommand("modify", "replace printer INDEX of the list");
    modify->add_option("INDEX", modifyIndex, "row of the list, from 0")->required()->check(CLI::NonNegativeNumber);
    recordOptions(modify, modifyRecord);
    on(modify, "printers modify", false,
       [&](CliSession& s) { return PrinterCommands::modify(s, modifyIndex, modifyRecord.args()); });
    auto* del = printers->add_subcommand("delete", "remove printer INDEX (the last printer stays)");
    del->add_option("INDEX", deleteIndex, "row of the list, from 0")->required()->check(CLI::NonNegativeNumber);
    on(del, "printers delete", false, [&](CliSession& s) { return PrinterCommands::remove(s, deleteIndex); });

    // test
    on(cli.add_subcommand("test", "connection test: open the printer's port and close it again"), "test", true,
       [](CliSession& s) { return DeviceCommands::connectionTest(s); });

    // key get / set
    auto* key = cli.add_subcommand("key", "read or write a parameter key through the printer link");
    key->require_subcommand(1);
    std::string getKey, getLength, setKey, setLength, setValue;
    bool getText = false, getUtf8 = false, getBlock = false, setText = false, setUtf8 = false, setHex = false,
         setAck = false;
    auto* keyGet = key->add_subcommand("get", "getkey: print the value of KEY");
    keyGet->add_option("KEY", getKey, "key number (decimal or 0x hex)")->required();
    keyGet->add_option("LENGTH", getLength, "bytes: 1, 2 or 4 for a number; the field length for a text or block")
        ->required();
    auto* gt = keyGet->add_flag("--text", getText, "a text field (ANSI code page)");
    auto* gu = keyGet->add_flag("--utf8", getUtf8, "a text field in UTF-8");
    auto* gb = keyGet->add_flag("--block", getBlock, "LENGTH raw bytes, printed as hex");
    gt->excludes(gu)->excludes(gb);
    gu->excludes(gb);
    auto* keySet = key->add_subcommand("set", "setkey: write VALUE to KEY");
    keySet->add_option("KEY", setKey, "key number (decimal or 0x hex)")->required();
    keySet->add_option("LENGTH", setLength, "bytes: 1, 2 or 4 for a number; the field length for a text or hex block")
        ->required();
    keySet->add_option("VALUE", setValue, "a number (decimal or 0x hex), a text, or hex bytes with --hex")->required();
    auto* st = keySet->add_flag("--text", setText, "VALUE is a text (ANSI code page), zero-padded to LENGTH");
    auto* su = keySet->add_flag("--utf8", setUtf8, "VALUE is a text in UTF-8, zero-padded to LENGTH");
    auto* sh = keySet->add_flag("--hex", setHex, "VALUE is LENGTH bytes in hex (1B 40, 0x1B,0x40)");
    st->excludes(su)->excludes(sh);
    su->excludes(sh);
    keySet->add_flag("--ack", setAck, "wait for the printer's acknowledgement");
    using DeviceCommands::KeyCoding;
    on(keyGet, "key get", true, [&](CliSession& s) {
        int k = 0, n = 0;
        if (!toNumber(getKey, &k) || !toNumber(getLength, &n))
            return CommandResult::failure("KEY and LENGTH are numbers", CommandResult::UsageError);
        const KeyCoding coding = getText   ? KeyCoding::Text
                                 : getUtf8 ? KeyCoding::Utf8
                                 : getBlock ? KeyCoding::Block
                                            : KeyCoding::Number;
        return DeviceCommands::keyGet(s, k, n, coding);
    });
    on(keySet, "key set", true, [&](CliSession& s) {
        int k = 0, n = 0;
        if (!toNumber(setKey, &k) || !toNumber(setLength, &n))
            return CommandResult::failure("KEY and LENGTH are numbers", CommandResult::UsageError);
        const KeyCoding coding = setText   ? KeyCoding::Text
                                 : setUtf8 ? KeyCoding::Utf8
                                 : setHex  ? KeyCoding::Hex
                                           : KeyCoding::Number;
        return DeviceCommands::keySet(s, k, n, q(setValue), coding, setAck);
    });

    // text commands
    std::string valName, setValName, setValValue, doName;
    std::vector<std::string> doArgs;
    bool asIs = false;
    auto* getval = cli.add_subcommand("getval", "getval: print the printer's value of NAME");
    getval->add_option("NAME", valName, "name without quotes, e.g. arabic_mode")->required();
    on(getval, "getval", true, [&](CliSession& s) { return DeviceCommands::getVal(s, q(valName)); });
    auto* setval = cli.add_subcommand("setval", "setval: set NAME to VALUE (lower-cased unless --as-is)");
    setval->add_option("NAME", setValName, "name without quotes")->required();
    setval->add_option("VALUE", setValValue, "value without quotes")->required();
    setval->add_flag("--as-is", asIs, "send VALUE unchanged (no lower-casing)");
    on(setval, "setval", true,
       [&](CliSession& s) { return DeviceCommands::setVal(s, q(setValName), q(setValValue), asIs); });
    auto* doCmd = cli.add_subcommand("do", "do: run the printer command NAME, optionally with two arguments");
    doCmd->add_option("NAME", doName, "name without quotes, e.g. reset_printer")->required();
    doCmd->add_option("ARGS", doArgs, "ARG1 ARG2")->expected(0, 2);
    on(doCmd, "do", true, [&](CliSession& s) {
        QStringList args;
        for (const std::string& a : doArgs) args << q(a);
        return DeviceCommands::doCommand(s, q(doName), args);
    });

    // send
    std::string sendHex, sendText, sendFile;
    int readCount = 0;
    auto* send = cli.add_subcommand("send", "send raw bytes to the printer's port, optionally read the reply (hex)");
    auto* sx = send->add_option("--hex", sendHex, "hex bytes: 1B 40, 0x1B,0x40 (pieces of one or two digits)");
    auto* stx = send->add_option("--text", sendText, "a text, sent in the ANSI code page");
    auto* sf = send->add_option("--file", sendFile, "a regular file whose bytes are sent as they are");
    sx->excludes(stx)->excludes(sf);
    stx->excludes(sf);
    send->add_option("--read", readCount, "read up to N reply bytes 100 ms after sending (1-256)")
        ->check(CLI::Range(1, 256));
    on(send, "send", true, [&](CliSession& s) {
        DeviceCommands::SendArgs a;
        if (sx->count()) a.hex = q(sendHex);
        if (stx->count()) a.text = q(sendText);
        if (sf->count()) a.file = q(sendFile);
        a.readCount = readCount;
        return DeviceCommands::send(s, a);
    });

    // the main window's printer commands
    on(cli.add_subcommand("selftest", "self-test print of the key-protocol printers (reads key 312 first)"),
       "selftest", true, [](CliSession& s) { return DeviceCommands::selfTest(s); });
    on(cli.add_subcommand("config-print", "print the configuration page as the main window does for the model"),
       "config-print", true, [](CliSession& s) { return DeviceCommands::configPrint(s); });
    on(cli.add_subcommand("print-length", "query the printed length"), "print-length", true,
       [](CliSession& s) { return DeviceCommands::printLength(s); });
    on(cli.add_subcommand("label-learn", "start label learning"), "label-learn", true,
       [](CliSession& s) { return DeviceCommands::labelLearn(s); });

    // parameter block
    auto* block = cli.add_subcommand("block", "read or write the parameter block (block-style printers)");
    block->require_subcommand(1);
    std::string blockOut, blockIn;
    auto* blockRead = block->add_subcommand("read", "read and check the block; print it as hex or save it");
    blockRead->add_option("--out", blockOut, "save the block as hex text in FILE instead of printing it");
    on(blockRead, "block read", true, [&](CliSession& s) { return DeviceCommands::blockRead(s, q(blockOut)); });
    auto* blockWrite = block->add_subcommand("write", "write the block of FILE (hex, as block read saves it)");
    blockWrite->add_option("FILE", blockIn, "a regular file: hex text of the whole block; the checksum is stored anew")->required();
    on(blockWrite, "block write", true, [&](CliSession& s) { return DeviceCommands::blockWrite(s, q(blockIn)); });

    // Code page
    auto* codepage = cli.add_subcommand("codepage", "set the printer's code page");
    codepage->require_subcommand(1);
    std::string codepageName;
    auto* codepageSet = codepage->add_subcommand("set", "set the code page NAME (e.g. PC437, WPC1252)");
    codepageSet->add_option("NAME", codepageName, "a code page of the printers' lists")->required();
    codepageSet->footer("NAME, ignoring case; a name may also be given whole, with its text in parentheses:\n" +
                        Codepages::ShortNames().join(", ").toStdString());
    on(codepageSet, "codepage set", true, [&](CliSession& s) { return DeviceCommands::codepageSet(s, q(codepageName)); });

    // Arabic shaping
    auto* arabic = cli.add_subcommand("arabic", "read or set the Arabic shaping mode (arabic_mode)");
    arabic->require_subcommand(1);
    int arabicMode = 0;
    on(arabic->add_subcommand("get", "print the printer's answer to getval arabic_mode"), "arabic get", true,
       [](CliSession& s) { return DeviceCommands::arabicGet(s); });
    auto* arabicSet = arabic->add_subcommand("set", "set the mode: 0 off, 1 by word, 2 by phrase, 3 full rules");
    arabicSet->add_option("N", arabicMode, "0 to 3")->required()->check(CLI::Range(0, 3));
    on(arabicSet, "arabic set", true, [&](CliSession& s) { return DeviceCommands::arabicSet(s, arabicMode); });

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

    g.filesDir = q(filesDir);
    g.printerIndex = printerIndex;
    g.model = q(model);
    g.port = q(port);
    g.area = area;
    g.languageId = q(lang);

    CliSession session({QCoreApplication::applicationFilePath()}, QCoreApplication::applicationDirPath() + "/", g);
    session.start();
    CommandResult result;
    if (command.needsPrinter) {
        if (auto failed = session.selectPrinter()) result = *failed;
    }
    if (result.exit == CommandResult::Success) result = command.run(session);
    const int exit = printResult(command.name, result, g.json);
    if (exit == CommandResult::UsageError) {
        std::fputc('\n', stderr);
        printHelp(command.app);
    }
    return exit;
}
