#pragma once
#include "diag/Status.h"

#include <QString>

// The open-failure text, the one way every open failure is put into words: the text of "_Err_OpenPort",
// ":" and the open result in decimal. Some callers give the code first ("3:" + text) or the text alone
// (form). The detail is the library's reason for the failure.
Status OpenFailure(int result, const QString& detail = QString(),
                   Status::Form form = Status::Form::TextColonCode);
// As OpenFailure, except that a USB port (port type 1) is told with "Lang_Word_cannotFindUSBPrinter".
Status OpenFailureOnPort(int result, int portType, const QString& detail = QString());
// OpenFailure(result).text(): "_Err_OpenPort" text + ":" + result.
QString OpenFailureText(int result);
