#pragma once
#include "ProtocolHandler.h"

// The parameter key protocol as the printer parses it, independent of the tool's encoder: behind the
// prefix 1B 1C 26 20 56 31 20 the binary getkey/setkey frames and the text lines do, getval and setval;
// the maintenance counter query GS g 2; the self-test request GS ( A; the CPCL utility block
// "! UTILITIES" / name / "PRINT". Works on SimState::keys and SimState::keyZone (see KeyZone.h).
class KeyHandler : public ProtocolHandler {
public:
    Result handle(QByteArrayView input, qint64 offset, SimState& state) override;
    bool mayStart(unsigned char b) const override { return b == 0x1B || b == 0x1D || b == '!'; }
};
