#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

// One-shot text commands (do, getval, setval) over the shared connection (sharedConnection(), its
// current library and port), the printed-length query and the text builders of the forms. Names are
// passed with their double quotes ("\"paper_learn\""); texts go out in the ANSI code page. Every
// operation stores the result of its last library call (the open, the write or the read that decided
// the outcome) in sharedConnection().LastResult; a command refused before sending (a name or value with
// a line break or an inner quote, or with a character the code page cannot carry) stores
// SdkResult::BadArgument and sends nothing. "Open" is
// LibOpenOrReport (which shows an open failure), "release" LibRelease. GUI thread.

// Open; do; release. 0 written, -1 not (also when the open failed).
int CmdDo(const QString& quotedName);
// do; open before and release after only when openRelease is set. As CmdDo.
int CmdDoOptional(const QString& quotedName, bool openRelease);
// do over the port the caller opened: 0 / -1.
int CmdDoOpen(const QString& quotedName);
// Open; do with the name, a space, arg1, a space and arg2 in double quotes; the port stays open (the
// caller releases it). 0 / -1.
int CmdDoArgs(const QString& quotedName, const QString& arg1, const QString& arg2);

// setval with the name and the value in double quotes, over the open port: CmdSetVal lower-cases the
// value (ASCII letters), CmdSetValAsIs sends it unchanged. 0 / -1.
int CmdSetVal(const QString& quotedName, const QString& value);
int CmdSetValAsIs(const QString& quotedName, const QString& value);
// As above, then 30 ms, 50 ms and what reply has come read and discarded (a setval's reply is optional:
// it is not waited for). 0 / -1 of the write.
int CmdSetValRead(const QString& quotedName, const QString& value);
int CmdSetValAsIsRead(const QString& quotedName, const QString& value);

// getval with the name (an empty name sends nothing), 50 ms (CmdGetValPause: pauseMs), then the reply
// read up to its end byte 0 (its first byte waited for up to the read timeout), then what has come behind
// it (at most 512 bytes in all; more is discarded). The reply's non-zero bytes as text in the ANSI code page
// (as the commands are written); empty when the write or the read failed.
QString CmdGetVal(const QString& quotedName);
QString CmdGetValPause(const QString& quotedName, int pauseMs);
// As CmdGetVal, but a reply that brought nothing (the write failed, or not even the end byte came) is
// nullopt, told apart from the empty text of a printer that answered with its end byte alone.
std::optional<QString> CmdGetValReply(const QString& quotedName);
// Open; getval; 50 ms; one read of `count` bytes into buffer (room for count); release. The number of
// bytes read (0 when none, or when the open failed: no exchange), -1 when the write or read failed.
int CmdGetValBytes(const QString& quotedName, unsigned char* buffer, int count);

// The printed length: GS g 2 (1D 67 32 00 14 00), 20 ms, a 4-byte reply read as an unsigned
// little-endian count; the length is the count / 8000 in decimal. With openClose the port
// (the shared connection's Port) is opened with LibOpen before and closed with LibClose after. True with
// *lengthText set; false with *errorText: "_Err_OpenPort:<n>" for a failed open, "Error Code:<n>" for a
// failed write or read, the "_Err_ReadData" text when fewer than 4 bytes came. *lengthText starts as "0".
bool ReadPrintLength(bool openClose, QString* lengthText, QString* errorText);

// Text builders (nothing is sent). Full command bytes, prefix and line end included; empty when the
// name or value would break the line or holds a character the code page cannot carry.
QByteArray SetValText(const QString& quotedName, const QString& value, bool lowerCase);
QByteArray DoText(const QString& quotedName);
QByteArray ClsLine();   // "CLS\r\n"
QByteArray PrintLine(); // "PRINT\r\n"
