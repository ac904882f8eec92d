#pragma once
#include "ProtocolHandler.h"

// ESC/POS commands of the image and alignment operations, and the status request: DLE EOT n (one
// status byte), DC2 W (the self-test page goes on the paper), ESC @, ESC a, FS q (decoded into rasters;
// refused beyond the model's NV image memory), FS p (a stored image goes on the paper), GS ( L / GS 8 L (NV
// graphics define fn 67 raster and print fn 69; other functions consumed) and any other GS ( <letter> with
// its length. Parsed here from the command reference, independent of the tool's encoder.
class EscPosHandler : public ProtocolHandler {
public:
    Result handle(QByteArrayView input, qint64 offset, SimState& state) override;
    bool mayStart(unsigned char b) const override {
        return b == 0x10 || b == 0x12 || b == 0x1B || b == 0x1C || b == 0x1D;
    }
};
