#pragma once
#include "diag/Status.h"

#include <QString>
#include <cstdint>
#include <optional>

// The print head's printed length: the printer counts it in steps of 0.254 mm ("mileage"); the advanced
// panel shows it in metres.
namespace HeadLength {

// The count of a "mileage" reply: the trimmed text as a 64-bit whole number, nullopt otherwise.
std::optional<std::int64_t> countOf(const QString& reply);
// count × 2.54 / 100 rounded to two decimals, as "%.2f" (KV-RK10) or the shortest decimal text.
QString metresText(std::int64_t count, bool twoDecimals);
// Holds the shared connection's port open, asks getval "mileage" and ends the hold again (when it
// started it) on every path. *text gets the metres and the unit ("Lang_All_00210105_12"). A failed open
// gives its failure, a reply that is no whole number "_Err_ReadData".
Status read(const QString& model, QString* text, std::int64_t* count = nullptr);

} // namespace HeadLength
