/*
 * Keeps what the core reports for prtutil, and turns message boxes into those reports.
 */
#include "CliReporter.h"

Status CliReporter::takeFirstError() {
    // Later failures and every notice are dropped by clear, whichever status is returned.
    const Status first = errors_.empty() ? Status::success() : errors_.front();
    clear();
    return first;
}

void CliReporter::clear() {
    errors_.clear();
    notices_.clear();
}

void CliPrompts::message(const QString&, const QString& text, Icon icon, const QString& detail) {
    if (icon == Icon::Error || icon == Icon::Warning)
        reporter_.error(Status::failureText(text).withDetail(detail));
    else
        reporter_.info(text, {});
}
