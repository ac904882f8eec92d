#pragma once
#include "diag/Status.h"
#include "wireless/BluetoothSettings.h"

#include <cstdint>

class TDevNewPrt;

// The Bluetooth dialog's read, write and restore over the printer link. Each opens the port when it is
// not open and closes it again only then. Pauses go through app().clock. The PIN never goes to a log or
// a message. GUI thread (or prtutil's).
namespace BluetoothExchange {

// Reads 138, 116, 105, 106, 115, 118 into *values. A getkey that fails, a text key that brings nothing,
// or no byte for 106, 115 or 118 ends the read with "_Err_ReadData" (*values then not to be shown); no
// byte for 138 leaves the state empty and the read goes on. A failed open: its status.
Status read(TDevNewPrt& link, std::uint8_t area, const BtSwitches& s, BtValues* values);

// Unlock (when switched on), drain, 138, with Bluetooth on 116, 105 (a field of the PIN's length), 106,
// 115, 118, each followed by WaitAck on acknowledging models; drain, "save_param_zone" on every model,
// its status wait on the models that answer it, 500 ms, "reset_printer". The sequence always runs to the
// end; success is silent, a failed write or a refused acknowledgement gives "_ParaSet_Fail". The values
// are written as checkBtWrite passed them (trimmed).
Status write(TDevNewPrt& link, std::uint8_t area, const BtSwitches& s, const BtValues& values);

// The module's factory settings: ResetBluetooth ("bt_para_reset" or the "R-REST_BT" utility block), 500 ms,
// "reset_printer". A failed write: "_Err_WriteData".
Status restore(TDevNewPrt& link);

} // namespace BluetoothExchange
