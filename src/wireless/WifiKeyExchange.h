#pragma once
#include "diag/Status.h"
#include "wireless/WifiSettings.h"

#include <cstdint>

class TDevNewPrt;

// The read and write sequences of the key dialogs over the printer link. Each opens the port when it
// is not open and closes it again only then. Pauses go through app().clock. GUI thread.
namespace WifiKeyExchange {

// Reads what the dialog shows into *values (and the driver's WifiRead record). A getkey that fails, or a text
// key that brings nothing, ends the read with "_Err_ReadData"; what was read so far stays in *values (not to
// be shown). A one-byte key without reply leaves its value empty and the read goes on. A failed open: its
// status.
Status read(TDevNewPrt& link, std::uint8_t area, const WifiSwitches& s, WifiValues* values);

// Both writes first collect the values into the driver's WifiWrite record.
// Full and standard dialog: unlock, the state and mode, the mode's keys (each followed by WaitAck on
// acknowledging models, whose refusal never stops the sequence), on saving models drain, save and
// status wait, 500 ms, "reset_printer". Success is silent; a failed setkey or a refused
// acknowledgement gives "_ParaSet_Fail". Wi-Fi off writes key 120 only before saving.
Status write(TDevNewPrt& link, std::uint8_t area, const WifiSwitches& s, const WifiValues& values);

// Basic dialog: acknowledged setkeys, stopping at the first refusal; when all passed save, drain and
// reset. "_ParaSet_OK" (ok) or "_ParaSet_Fail".
Status writeBasic(TDevNewPrt& link, std::uint8_t area, const WifiValues& values);

// Restores the module's factory settings: the basic dialog always by do "reset_wifi", the others by the
// model's Wi-Fi reset (text command or CPCL utility block); then 500 ms and "reset_printer". Refused with
// "_Msg_WifiRestoreByEsc", nothing sent, outside the basic dialog when the printer speaks the "do" style
// (ProtocolType 1) and its model is listed in "FTNNo_WifiSet_0_RestoreFEsc" (`restoreEscListed`). A
// failed write: "_Err_WriteData".
Status restore(TDevNewPrt& link, WifiDialogKind kind, bool restoreEscListed);

} // namespace WifiKeyExchange
