/*
 * Builds the failure Status for a port that would not open, always under the "_Err_OpenPort" key
 * with the open result attached, plus the caller's detail. A USB port uses the
 * "Lang_Word_cannotFindUSBPrinter" key instead.
 */
#include "device/OpenFailure.h"

Status OpenFailure(int result, const QString& detail, Status::Form form) {
    // The Text form goes through Status::failure without the form; every other form goes through
    // failureWithCode, which is given the form.
    Status s = form == Status::Form::Text
                   ? Status::failure(QStringLiteral("_Err_OpenPort"), {}, result)
                   : Status::failureWithCode(QStringLiteral("_Err_OpenPort"), result, form);
    return s.withDetail(detail);
}

Status OpenFailureOnPort(int result, int portType, const QString& detail) {
    constexpr int kPortUsb = 1;
    // Only port type 1 takes the USB wording; any other type, including unknown ones, gets the
    // default TextColonCode open-failure text.
    if (portType != kPortUsb) return OpenFailure(result, detail);
    return Status::failure(QStringLiteral("Lang_Word_cannotFindUSBPrinter"), {}, result).withDetail(detail);
}

QString OpenFailureText(int result) {
    return OpenFailure(result).text();
}
