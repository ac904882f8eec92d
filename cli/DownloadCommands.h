#pragma once
#include "CliOutput.h"

#include <QString>

class CliSession;

// The font, firmware and vector-font downloads of the main window's buttons, without windows. Each runs
// the dialog the main window would open for the selected model (a model without that button is a usage
// error) through the same packet job. Progress goes to standard error: the dialog's progress text, in
// place on a terminal, else one line per whole percent. SIGINT and SIGTERM stop a download as the
// dialog's Stop does (the packet in flight ends whole).
namespace DownloadCommands {

CommandResult fontDownload(CliSession& session, const QString& file, bool printAfter);
CommandResult firmwareDownload(CliSession& session, const QString& file);
// The advanced panel's Wi-Fi module update: the module enters OTA first (KV-RK10 only, else a usage error).
CommandResult wifiFirmwareDownload(CliSession& session, const QString& file);

// Storage choice of the vfont commands: 'R', 'E' or 0 for the dialog's default (the second storage).
CommandResult vfontList(CliSession& session);
CommandResult vfontSpace(CliSession& session, char storage);
CommandResult vfontDownload(CliSession& session, const QString& file);
CommandResult vfontDelete(CliSession& session, const QString& name, char storage, bool all, bool yes);
struct TestArgs {
    QString name, text, width, height;
    char storage = 0;
};
CommandResult vfontTest(CliSession& session, const TestArgs& args);

} // namespace DownloadCommands
