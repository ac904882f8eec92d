#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// What the RFID form sends and how it judges the reader's replies: the model's command variants, the
// operation texts, the checks of typed values and the verdicts. Pure data and functions; thread-safe.

// Which variant of the command frame a model takes (the RFID lists of FixedLists).
struct RfidVariant {
    bool noPreamble = false;    // no "CLS" / "PRINT" line before the RFID command
    bool printPreamble = false; // the preamble is "PRINT" instead of "CLS"
    bool cpclStart = false;     // "! 0 200 200 240 1" after the RFID command
    bool printAfter = false;    // then "PRINT"
    bool splitWrite = false;    // write-and-read as a write and a read command
    bool version = false;       // the reader's firmware version is read
    static RfidVariant of(const QString& model);
};

namespace Rfid {
constexpr int kMaxTagBytes = 12;
constexpr int kMaxPower = 150;
constexpr int kMaxRssi = 255;

// The value of setval "rfid_wr": read n bytes, write data, write data and read n bytes.
QString readText(int n);
QString writeText(const QString& data);
QString writeReadText(int n, const QString& data);

// The line before the RFID command (empty without one) and the lines after it, in order.
QByteArray preamble(const RfidVariant& v);
QList<QByteArray> trailer(const RfidVariant& v);

// The read length: the trimmed text a whole number from 1 to 12.
std::optional<int> readLength(const QString& text);
// Tag data as typed or pasted: hexadecimal digits only, an even count of 2 to 24; upper-cased. It goes
// inside the command's quotes, so nothing else may pass.
std::optional<QString> tagData(const QString& text);
// Power (0-150) and RSSI (0-255): the trimmed text, decimal digits only, within the range; the text as
// it is sent.
std::optional<QString> decimalSetting(const QString& text, int max);
// What the length hint shows: the byte count for an even number of characters, nothing for an odd one.
std::optional<int> lengthHint(const QString& data);
// A language text with "%s" placeholders filled in order by plain substitution (never a format string:
// other "%" signs of the text stay as they are).
QString fillPlaceholders(const QString& text, const QStringList& args);

enum class Verdict { Success, Failure, None };

// The reader's replies.
class ReplyVerdict {
public:
    // A read reply that means failure: exactly "NG" and a zero byte (any case) or exactly "error".
    static bool readFailed(const QByteArray& reply);
    // WriteTag's single read of at most 6 bytes: six bytes "ok",0,"ok",0 / "NG",0,"NG",0 in any case;
    // two to five bytes beginning exactly with "ok" / "NG".
    static Verdict write(const QByteArray& reply);
    // Write and read: a failing read reply is Failure; the reply's non-zero bytes equal to the written
    // data (any case) Success; anything else None.
    static Verdict writeRead(const QByteArray& reply, const QString& written);
    // Power and RSSI: the non-zero bytes, as text, equal "ok" in any case.
    static bool settingAccepted(const QByteArray& reply);
    // The bytes shown as the tag data: the non-zero ones, one character each.
    static QString shownData(const QByteArray& reply);
};
} // namespace Rfid
