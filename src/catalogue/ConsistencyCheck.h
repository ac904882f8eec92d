#pragma once
#include <QStringList>

class TFTNVar;

// The catalogue consistency check of the "Mobile_MARLO" edition (Mobile tool): "IsbtnSetArabic",
// "IsbtnDownloadImages" and "VN10_ParameterSetting" must each be exactly ",KV-VN10,KV-VN15," and
// "VN15_ParameterSetting" exactly ",KV-VN16,". Returns one message per difference, in that order; empty
// for any other edition. Start-up goes on whatever the result.
QStringList MarloConsistencyMessages(const QString& toolType, const QString& oemCo, const TFTNVar& ftn);
// The check above; each message is reported as a notice (the message form titled "_MSG_Title_Message").
void RunMarloConsistencyCheck(const QString& toolType, const QString& oemCo, const TFTNVar& ftn);
