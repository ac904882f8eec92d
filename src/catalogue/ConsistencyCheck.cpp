/*
 * Checks, for the Mobile_MARLO edition of the Mobile tool only, that four catalogue lists held in
 * the TFTNVar equal fixed texts. Each mismatch becomes a localized message, and the Run wrapper
 * reports them one by one as notices.
 */
#include "catalogue/ConsistencyCheck.h"

#include "base/AppContext.h"
#include "catalogue/Editions.h"
#include "catalogue/ModelNames.h"
#include "catalogue/TFTNVar.h"
#include "diag/Reporter.h"

namespace {
// Builds the inconsistency text, ':', the item's text, then "(ERRNO:" with the code passed through
// unchanged and ")".
QString message(const char* whatKey, const char* errno_) {
    return LangText(QStringLiteral("_Err_ConfigInconsistent")) + QLatin1Char(':') +
           LangText(QLatin1String(whatKey)) + QStringLiteral("(ERRNO:") + QLatin1String(errno_) +
           QLatin1Char(')');
}
} // namespace

QStringList MarloConsistencyMessages(const QString& toolType, const QString& oemCo, const TFTNVar& ftn) {
    if (toolType != QLatin1String("Mobile") || oemCo != MarloEditionKey()) return {};
    const QString vn =
        QLatin1Char(',') + ModelName::KV_VN10() + QLatin1Char(',') + ModelName::KV_VN15() + QLatin1Char(',');
    const QString vn15 = QLatin1Char(',') + ModelName::KV_VN16() + QLatin1Char(',');
    QStringList messages;
    // The comparison is exact text equality, so the same models in another order or without the
    // enclosing commas still count as a difference.
    if (ftn.isbtnSetArabic != vn) messages << message("_Msg_CfgSetArabic", "20191101_102601");
    if (ftn.isbtnDownloadImages != vn) messages << message("_Msg_CfgDownloadImages", "20191101_102602");
    if (ftn.vn10ParameterSetting != vn) messages << message("_Msg_CfgParaSet", "20191101_103801");
    if (ftn.vn15ParameterSetting != vn15) messages << message("_Msg_CfgParaSet", "20191101_104401");
    return messages;
}

void RunMarloConsistencyCheck(const QString& toolType, const QString& oemCo, const TFTNVar& ftn) {
    for (const QString& m : MarloConsistencyMessages(toolType, oemCo, ftn))
        ReportNotice(m);
}
