#pragma once
#include "ProtocolHandler.h"

// The packet downloads as the printer takes them, parsed with the printer's own code: DC2 F and the file
// packets behind it (DD CC BB AA, the model's packet size), the "font_download" and "ota" packets (taken
// whole, so their data is never read as commands), the vector-font commands (do "download"/"delete"
// "fonts", getval "fonts", the capacities) and getval "pack_length". Works on SimState::downloads.
// Registered before the key protocol so that it sees these text lines first.
class DownloadHandler : public ProtocolHandler {
public:
    Result handle(QByteArrayView input, qint64 offset, SimState& state) override;
    bool mayStart(unsigned char b) const override { return b == 0x12 || b == 0x1B || b == 0xDD; }
};
