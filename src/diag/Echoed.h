#pragma once
#include <QString>

// A value from outside (a file, standard input, the command line) as a message repeats it: at most
// kEchoedMax characters, a longer one cut and ended with "…", so one bad value cannot flood a terminal
// or a log with an error line.
constexpr int kEchoedMax = 80;
QString echoed(const QString& value);
