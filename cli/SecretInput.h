#pragma once
#include "CliOutput.h"

#include <QString>
#include <cstdio>
#include <optional>

// Secrets (a Wi-Fi password, a Bluetooth PIN) come only from standard input, never from the command
// line, where every user of the machine could read them.
namespace SecretInput {

constexpr int kMaxLineBytes = 256;

// The first line of `in` without its line end (CR LF or LF), at most kMaxLineBytes bytes. A longer line,
// or input that never ends a line (/dev/zero), is refused with *error and nothing more is read. When `in`
// is a terminal, `prompt` goes to standard error and what is typed is not echoed; the terminal's settings
// come back afterwards, also when the program is interrupted at the prompt. Before anything is read the
// process stops making core dumps, for the rest of its run (the secret stays in its memory).
std::optional<QString> readLine(std::FILE* in, const QString& prompt, QString* error);

// From now on the first line read is kept for the rest of the run: every later readLine gives that line
// (or its refusal) again without reading or prompting, so commands run on several printers ask once.
void rememberFirstLine();

// A refused line as the command's result: a usage error, without the help (the options were right).
CommandResult refusal(const QString& error);

// No core dump from here on, and no other process of the user may read this one's memory.
void keepOutOfCoreDumps();

} // namespace SecretInput
