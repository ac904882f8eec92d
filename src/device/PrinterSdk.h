#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

// Opaque printer object of an SDK library.
struct SdkPrinterObject;
using SdkHandle = SdkPrinterObject*;

// One printer SDK library (ESC, TSPL or CPCL). Every operation returns a code of SdkResult (0 success,
// 5 already open; see SdkResult.h for the rest). A handle that is null, unknown or destroyed gives
// BadHandle and is never dereferenced. Operations on one printer object are serialised inside the
// library, so the vector font thread may use it while the GUI thread waits; the library does not order
// exchanges between callers (one exchange at a time is the caller's rule).
class PrinterSdk {
public:
    enum class Family { Esc, Tspl, Cpcl };
    virtual ~PrinterSdk() = default;
    virtual Family family() const = 0;

    // Creates a printer object for the SDK model name; *handle is set (null on failure: BadModel when
    // the name is empty, BadArgument when handle is null).
    virtual int PrinterCreator(SdkHandle* handle, const QString& sdkModelName) = 0;
    // Closes the object's port, releases the object and sets *handle to null. BadHandle when unknown.
    virtual int PrinterDestroy(SdkHandle* handle) = 0;
    // Opens the descriptor's port: 0, AlreadyOpen when this object's port is open, BadDescriptor,
    // OpenFailed, Timeout (no answer from a network address).
    virtual int PortOpen(SdkHandle handle, const QString& descriptor) = 0;
    // Closes the port; 0 also when it was closed.
    virtual int PortClose(SdkHandle handle) = 0;
    // Sends count bytes: 0 when all went out; NotOpen, WriteFailed, Timeout, Disconnected.
    virtual int WriteData(SdkHandle handle, const unsigned char* data, int count) = 0;
    // Up to capacity bytes within the port kind's read time; *count gets the number placed (0 is no
    // reply, not an error). NotOpen, ReadFailed, Disconnected on failure (*count then 0 or what came).
    virtual int ReadData(SdkHandle handle, unsigned char* buffer, int capacity, int* count) = 0;
    // One reply until the printer stops sending or endByte arrives (kept in the buffer), at most capacity
    // bytes placed from buffer[offset]; reserved is ignored (callers pass 0).
    virtual int ReadDataEOF(SdkHandle handle, unsigned char* buffer, int offset, int capacity,
                            unsigned char reserved, unsigned char endByte, int* count) = 0;
    // The operating system's reason for the object's last failure, in English ("connect to 127.0.0.1:1:
    // Connection refused"); empty when the library keeps none.
    virtual QString lastErrorOf(SdkHandle handle) const;

    // What has already arrived, without waiting for a first byte: up to capacity bytes, and once bytes
    // came, more while they follow without a pause (the port kind's poll gap); stops after endByte when it
    // is 0..255. For read series (after the first read of a series) and drains; a reply itself is read
    // with ReadData / ReadDataEOF. A library without it answers with ReadData / ReadDataEOF.
    virtual int ReadDataNow(SdkHandle handle, unsigned char* buffer, int capacity, int endByte, int* count);

    // Before a request whose reply will be read: reads and discards what is pending, so a reply that
    // came after its own read gave up is never taken as this request's answer. When the object's last
    // ReadData/ReadDataEOF got nothing, that reply may still be on its way: the first read of the discard
    // waits for it up to twice the read timeout (once: a printer that stays silent is not waited for again
    // until it answers something). Bounded in time and size (PortTimeouts.h). *discarded gets the byte count.
    // A library without it discards with ReadDataNow.
    virtual int DiscardInput(SdkHandle handle, int* discarded);

    // ESC library only (NotSupported elsewhere). Pictures are BMP, PNG or JPEG files read as 1-bit
    // raster (dark pixels print; transparent ones are white).
    // ESC a n: 0 left, 1 centre, 2 right; BadArgument otherwise.
    virtual int SetAlign(SdkHandle handle, int alignment);
    // Stores one picture as NV graphics under the key (key1, key2), each 32..126 (GS ( L / GS 8 L).
    virtual int DefineNVImage(SdkHandle handle, const QString& file, std::uint16_t key1, std::uint8_t key2);
    // Prints a stored NV graphic with scale factors 1 or 2.
    virtual int PrintNVImage(SdkHandle handle, std::uint16_t key1, std::uint8_t key2, int scaleX, int scaleY);
    // Stores count pictures at once as NV bit images numbered from 1 (FS q); replaces earlier ones. Sent in
    // pieces of 4 KiB, each a write of its own (a slow line's write limit applies per piece).
    virtual int DefineNVImageCompatible(SdkHandle handle, const QStringList& files, std::uint8_t count);
    // Prints NV bit image number (1..255) in mode 0..3 (FS p).
    virtual int PrintNVImageCompatible(SdkHandle handle, int number, int mode);
    // Prints a line of text in the system ANSI code page; BadArgument (nothing sent) when the code page
    // cannot carry a character of it.
    virtual int PrintTextS(SdkHandle handle, const QString& text);
};
