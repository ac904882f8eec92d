#pragma once
#include "ProtocolHandler.h"
#include "StreamSearch.h"

// The stored files of a TSPL printer: "ZZZFILES F|N" (the names, comma-separated, ended by CR),
// "ZZZFILESSIZE" (16 bytes: per memory, flash first, the total and the free bytes as signed 32-bit
// little-endian values), KILL [F,]"NAME" ("*" all of that memory), RUN "NAME" (a stored program prints
// as if it had been sent) and DOWNLOAD [F,]"NAME",SIZE,DATA or DOWNLOAD [F,]"NAME.BAS" … EOP. Works on
// SimState::files; other command languages pass.
class FilesHandler : public ProtocolHandler {
public:
    Result handle(QByteArrayView input, qint64 offset, SimState& state) override;
    bool mayStart(unsigned char b) const override { return b == 'Z' || b == 'K' || b == 'R' || b == 'D'; }

private:
    StreamSearch programEnd_{QByteArray("EOP\r\n")}; // of a DOWNLOAD "NAME.BAS"
};
