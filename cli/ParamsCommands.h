#pragma once
#include "CliOutput.h"

#include <QString>
#include <QStringList>

class CliSession;

// prtutil params: the selected printer's parameter form (a key form), run through the same tables and
// runner as the dialog. Values as NAME=VALUE in the form's own words (ParamValues); the PIN is masked
// unless asked for.
namespace ParamsCommands {
struct Options {
    QString form;      // list --form NAME (a short name, or the class name scripts used before)
    QStringList names; // get NAME… / set NAME=VALUE…
    QString file;      // save / load / diff
    bool dryRun = false;
    bool withIdentity = false;
    bool anyModel = false;
    bool showSecrets = false;
    bool partial = false;
    bool verbose = false; // list: the form's class too // show/get/save/diff: succeed with what was read when
                          // some values were not
};
CommandResult list(CliSession& s, const Options& o);
CommandResult show(CliSession& s, const Options& o);
CommandResult get(CliSession& s, const Options& o);
CommandResult set(CliSession& s, const Options& o);
CommandResult save(CliSession& s, const Options& o);
CommandResult load(CliSession& s, const Options& o);
CommandResult diff(CliSession& s, const Options& o);
CommandResult btFactoryReset(CliSession& s, const Options& o);
} // namespace ParamsCommands
