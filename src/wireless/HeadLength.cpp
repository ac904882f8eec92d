/*
 * Reads the print head's counter with getval "mileage" over the shared connection and turns it
 * into a number text with its unit. read notes whether the port was already held, so that it ends
 * only a hold it started. It then parses the reply with countOf and formats it with metresText.
 */
#include "wireless/HeadLength.h"

#include "base/AppContext.h"
#include "catalogue/ModelNames.h"
#include "device/CommandHelpers.h"
#include "device/SharedConnection.h"
#include "diag/TextHelpers.h"

#include <QLocale>

namespace HeadLength {

std::optional<std::int64_t> countOf(const QString& reply) {
    bool ok = false;
    const qlonglong n = reply.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<std::int64_t>(n) : std::nullopt;
}

QString metresText(std::int64_t count, bool twoDecimals) {
    // Worked: a count of 1000 gives 1000 × 2.54 / 100 = 25.4. This shows as "25.40" with two
    // decimals and as "25.4" otherwise.
    const double metres = roundTo(2, double(count) * 2.54 / 100.0);
    return twoDecimals ? QString::asprintf("%.2f", metres)
                       : QString::number(metres, 'f', QLocale::FloatingPointShortest);
}

Status read(const QString& model, QString* text, std::int64_t* count) {
    SharedConnection& shared = sharedConnection();
    const bool held = shared.HeldOpen;
    if (const Status opened = shared.LibTryHoldOpen(); !opened) return opened;
    const QString reply = CmdGetVal(QStringLiteral("\"mileage\""));
    // The hold ends before the reply is parsed, so a reply that is not a number never leaves the
    // port held.
    if (!held) shared.LibEndHold();
    const auto n = countOf(reply);
    if (!n) return Status::failure(QStringLiteral("_Err_ReadData"));
    if (count) *count = *n;
    *text = metresText(*n, model == ModelName::KV_RK10()) + LangText(QStringLiteral("Lang_All_00210105_12"));
    return Status::success();
}

} // namespace HeadLength
