#pragma once
#include "device/KeyNumbers.h"

#include <QString>
#include <cstdint>

// The parameter key protocol over the shared connection (sharedConnection(), its current library and
// port), for the parameter forms that use single keys over one-shot exchanges. Frames as in
// KeyProtocol.h; requests and reply reads as WireExchange does them (the same code as the printer link's).
// Pauses go through app().clock. GUI thread; one exchange at a time.

// Keys of these forms: the one key list (KeyNumbers.h).
namespace SharedKey = ParamKey;

// Command names of these forms, quoted as on the wire.
namespace SharedCommand {
inline const char FactoryDefault[] = "\"factory_default\"";
inline const char ResetPrinter[] = "\"reset_printer\"";
inline const char PrintTestPage[] = "\"print_test_page\"";
inline const char ConfigurationPage[] = "\"configguration_page\"";
inline const char TphTestPage[] = "\"tph_test_page\"";
inline const char DumpText[] = "\"dump_text\"";
inline const char Dfu[] = "\"dfu\"";
inline const char UpdateFirmware[] = "\"update_firmware\"";
inline const char GraphSensor[] = "\"graph_sensor\"";
inline const char Download[] = "\"download\"";
inline const char Delete[] = "\"delete\"";
inline const char Print[] = "\"print\"";
inline const char SaveParamZone[] = "\"save_param_zone\"";
inline const char UnlockPara[] = "\"unlock_para\"";
} // namespace SharedCommand

// setkey of a text in a field of fieldLength bytes (ANSI code page, cut on a character boundary,
// zero-padded), optionally lower-cased (ASCII). Over the open port; 0 written, -1 not (also, with nothing
// sent, when the code page cannot carry the text).
int LibSetKeyText(std::uint8_t area, std::uint16_t key, const QString& text, int fieldLength,
                  bool lowerCase = false);
// setkey of 1, 2 or 4 value bytes over the open port, no reply read: 0 / -1.
int LibSetKey1(std::uint8_t area, std::uint16_t key, std::uint8_t value);
int LibSetKey2(std::uint8_t area, std::uint16_t key, std::int16_t value);
int LibSetKey4(std::uint8_t area, std::uint16_t key, std::int32_t value);

// LibOpenOrReport; getkey; 50 ms; one read of 1, 2 or 4 bytes; LibRelease (on every path after the
// open). The byte count with *value stored; 0 when nothing (or too little) came or the open failed
// (the open failure is shown by LibOpenOrReport); -1 when the write or the read failed.
int LibGetKey1(std::uint8_t area, std::uint16_t key, std::uint8_t* value);
int LibGetKey2(std::uint8_t area, std::uint16_t key, std::int16_t* value);
int LibGetKey4(std::uint8_t area, std::uint16_t key, std::int32_t* value);

// Over the open port: getkey of `length` bytes; 50 ms; the reply up to its zero byte, then what has
// come behind it (at most 128 bytes in all). Its non-zero bytes as text in the
// ANSI code page; empty when the write or the read failed.
QString LibGetKeyText(std::uint8_t area, std::uint16_t key, int length);

// A text getkey in two halves so a form can do other work between them: `send` writes the frame;
// `read` waits waitMs (50 when not positive) and reads the reply (at most 256 bytes). The text is the
// non-zero bytes among the first `max` received, in the ANSI code page; it is emptied when the read
// failed and fewer than `max` bytes came. readResult is the library's result of the read (of the write
// when only that ran and failed).
struct KeyTextReply {
    QString text;
    int received = 0;
    int readResult = 0;
};
KeyTextReply LibGetKeyTextSplit(bool send, bool read, std::uint8_t area, std::uint16_t key, int length,
                                int waitMs, int max);

// The next three act only when `mode` is 2 (what every caller passes); with another mode they do nothing
// and report failure. With openRelease they run between LibOpenOrReport and LibRelease.
// Up to six reads of up to 3 bytes, 50 ms apart, until a byte came: true when exactly one came.
bool LibWaitStatus(int mode, bool openRelease, std::uint8_t* status = nullptr);
// Reads and discards pending input (PrinterSdk::DiscardInput): bounded in time and size.
void LibDrainInput(int mode, bool openRelease);
// do with the quoted name: 0 written, -1 not (also for a failed open); *done tells the same.
int LibDoCommand(int mode, const QString& quotedName, bool openRelease, bool* done = nullptr);
