#pragma once

// Result codes of the printer SDK layer (PrinterSdk and the transports under it). 0 is success; the
// other values are what a caller may see in "_Err_OpenPort:<n>" and similar texts. The printer link and
// the shared connection add the tool's own -6 (no printer object) and pass every code below unchanged.
namespace SdkResult {
constexpr int Ok = 0;
constexpr int BadHandle = 1;     // handle null, unknown or already destroyed: nothing was touched
constexpr int BadDescriptor = 2; // the port descriptor does not parse ("Invalid" included)
constexpr int OpenFailed = 3;    // the device is missing, busy, refused or not permitted
constexpr int NotOpen = 4;       // write or read on a printer object whose port is closed
constexpr int AlreadyOpen = 5;   // PortOpen on a printer object whose port is open
constexpr int WriteFailed = 6;   // the device rejected the bytes (or accepted only part of them)
constexpr int ReadFailed = 7;    // the device reported an error while reading
constexpr int Timeout = 8;       // connect or write did not finish within the port kind's limit
constexpr int Disconnected = 9;  // the peer closed or the device vanished; the port must be reopened
constexpr int BadModel = 10;     // PrinterCreator with an empty SDK model name
constexpr int ImageFailed = 11;  // an ESC image file is missing, unreadable or too large
constexpr int BadArgument = 12;  // an argument outside its range (alignment, key code, count)
constexpr int NotSupported = 13; // an ESC-only operation called on the TSPL or CPCL library
} // namespace SdkResult

// The tool's own results (Part of the printer link and the shared connection).
namespace ToolResult {
constexpr int NoPrinter = -6;   // no SDK printer object exists for the library in use
constexpr int WriteFailed = -1; // a failed write, as the key protocol reports it
} // namespace ToolResult
