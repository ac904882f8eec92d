// params list/show/get/set/save/load/diff/bt-factory-reset: the selected printer's key parameter form.
#include "CliSession.h"
#include "CommandGroups.h"
#include "ParamsCommands.h"

#include <CLI/CLI.hpp>
#include <QFileInfo>
#include <memory>

namespace {
// The raw CLI11 values of every params subcommand live in one object: names is filled by get
// (NAME) or set (NAME=VALUE), and file by save, load or diff.
struct Args {
    std::string form, file;
    std::vector<std::string> names;
    bool dryRun = false, withIdentity = false, anyModel = false, showSecrets = false, partial = false,
         verbose = false;

    // Called inside each callback after parsing, so it converts the values CLI11 stored, not the
    // empty ones present at registration.
    ParamsCommands::Options options() const {
        ParamsCommands::Options o;
        o.form = ArgText(form);
        for (const std::string& n : names)
            o.names << ArgText(n);
        o.file = ArgText(file);
        o.dryRun = dryRun, o.withIdentity = withIdentity, o.anyModel = anyModel, o.showSecrets = showSecrets;
        o.partial = partial, o.verbose = verbose;
        return o;
    }
};

// On a fleet, params save names a folder: each printer's profile is INDEX-MODEL.ini in it, the model's
// characters other than letters, digits, '.', '-' and '_' written '_'.
QString fleetProfilePath(const QString& folder, const FleetMember& member) {
    // E.g. member 2 with the name "RK25 Pro/2" and the folder "out" gives "out/2-RK25_Pro_2.ini".
    QString model = member.record.name;
    for (QChar& c : model)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'.' && c != u'-' && c != u'_') c = u'_';
    QString path = folder;
    // A '/' is added only when missing, so "out" and "out/" give the same path.
    if (!path.endsWith(u'/')) path += u'/';
    return path + QStringLiteral("%1-%2.ini").arg(member.index).arg(model);
}
} // namespace

void AddParamsCommands(CLI::App& cli, CommandRegistry& r) {
    // Shared by every callback lambda, which outlive this function.
    auto a = std::make_shared<Args>();
    auto* params =
        cli.add_subcommand("params", "the printer's parameters, as its parameter form reads, shows and "
                                     "writes them (NAME=VALUE, list items by their text or #CODE)");
    params->require_subcommand(1);
    // These flags belong to params itself; the fallthrough below also accepts them after the
    // subcommand name.
    params->add_flag("--show-secrets", a->showSecrets, "print the Bluetooth PIN instead of ********");
    params->add_flag("--partial", a->partial,
                     "show, get, save and diff succeed with the values read when some were not (each named)");

    auto* list = params->add_subcommand(
        "list", "the form's parameters: NAME, unit, values (ITEM (CODE) for lists), why read-only");
    list->add_option(
        "--form", a->form,
        "the form NAME (gb53, rk25, px40 …; its class name too) instead of the selected printer's");
    list->add_flag("--verbose", a->verbose, "also print the form's class name");
    auto* show = params->add_subcommand("show", "read and print NAME=VALUE lines");
    auto* get = params->add_subcommand("get", "read and print the values asked, in order");
    get->add_option("NAME", a->names, "parameter NAMEs")->required();
    auto* set = params->add_subcommand("set", "read, check, then write only these (bt.pin=- reads stdin)");
    set->add_option("NAME=VALUE", a->names, "assignments")->required();
    set->add_flag("--dry-run", a->dryRun, "print NAME: OLD -> NEW and write nothing");
    auto* save = params->add_subcommand("save", "read and write a profile (INI, mode 0600)");
    save->add_option("FILE", a->file, "profile")->required();
    auto* load = params->add_subcommand("load", "read, check, write the values of a profile that differ");
    load->add_option("FILE", a->file, "profile")->required();
    load->add_flag("--dry-run", a->dryRun, "print NAME: OLD -> NEW and write nothing");
    load->add_flag("--with-identity", a->withIdentity, "also write bt.name");
    load->add_flag("--any-model", a->anyModel, "load a profile saved from another model");
    auto* diff = params->add_subcommand("diff", "NAME: printer=V file=V per difference (exit 3 when any)");
    diff->add_option("FILE", a->file, "profile")->required();
    diff->add_flag("--with-identity", a->withIdentity, "also compare bt.name");
    auto* btReset =
        params->add_subcommand("bt-factory-reset", "restore the Bluetooth factory settings (RK25)");

    using Fn = CommandResult (*)(CliSession&, const ParamsCommands::Options&);
    // Subcommands whose function gets the options unchanged; save changes its file per fleet
    // member and list is registered differently, so both are set up below.
    const std::pair<CLI::App*, std::pair<const char*, Fn>> commands[] = {
        {show, {"params show", ParamsCommands::show}},
        {get, {"params get", ParamsCommands::get}},
        {set, {"params set", ParamsCommands::set}},
        {load, {"params load", ParamsCommands::load}},
        {diff, {"params diff", ParamsCommands::diff}},
        {btReset, {"params bt-factory-reset", ParamsCommands::btFactoryReset}},
    };
    for (CLI::App* sub : {list, show, get, set, save, load, diff, btReset})
        sub->fallthrough(); // --show-secrets after the subcommand too
    for (const auto& [sub, command] : commands) {
        const Fn fn = command.second;
        // The function pointer is captured by value next to the shared arguments.
        r.on(sub, command.first, true, [a, fn](CliSession& s) { return fn(s, a->options()); });
    }
    // save gets its own fleet check below; list and bt-factory-reset have none.
    for (CLI::App* sub : {show, get, set, load, diff})
        r.onFleet(sub);
    r.on(save, "params save", true, [a](CliSession& s) {
        ParamsCommands::Options o = a->options();
        // On a fleet run, FILE is the folder, and each member writes its own INDEX-MODEL.ini
        // inside it.
        if (s.fleetMember()) o.file = fleetProfilePath(o.file, *s.fleetMember());
        return ParamsCommands::save(s, o);
    });
    r.onFleet(save, [a]() -> std::optional<CommandResult> {
        const QString folder = ArgText(a->file);
        // An existing folder returns no result; anything else returns the usage error below.
        if (QFileInfo(folder).isDir()) return std::nullopt;
        CommandResult refused = CommandResult::failure(
            folder + QStringLiteral(": is no folder (on several printers params save writes one profile "
                                    "per printer into a folder)"),
            CommandResult::UsageError);
        // The refusal prints only its message, without the usage text.
        refused.showHelp = false;
        return refused;
    });
    // Without --form the command selects the printer itself.
    r.on(list, "params list", false, [a](CliSession& s) { return ParamsCommands::list(s, a->options()); });
}
