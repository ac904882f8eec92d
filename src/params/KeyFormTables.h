#pragma once
#include "params/ParamTable.h"

// The key forms' tables (PX45, KV-PX45, LW70, RK25, PX60_2) and what their rows cannot say. Pure
// functions; thread-safe.

namespace KeyForms {
const ParamTable& px45();
const ParamTable& kvPx45();
const ParamTable& lw70();
const ParamTable& rk25();
const ParamTable& px60();

// The KV-PX45 form serves exactly this model name; every other name (a trailing space too) is refused.
bool kvPx45Accepts(const QString& model);
} // namespace KeyForms

// RK25: the Bluetooth keys take part only while Bluetooth is on (key 138 not 0), the PIN only while
// simple pairing is "Lang_NeededY" (value 0), the black-mark position is written only for black-mark
// paper, the service mask, multi-connection and mini-program support are written in factory mode only.
namespace Rk25 {
bool bluetoothOn(const ValueMap& values);
bool pinNeeded(const ValueMap& values);
bool blackMarkPaper(const ValueMap& values);

// What the Bluetooth page shows after the state was read or changed by the user (not while a read
// runs): which fields are editable, which lists enabled, and the values they start from.
struct BluetoothFields {
    bool nameEditable = false;
    bool listsEnabled = false;        // simple pairing
    bool factoryListsEnabled = false; // multi-connection, mini-program
    bool maskEditable = false;
    QString stateNoteKey;          // "{0}" is replaced by "Lang_Word_BtState"
    int simplePairingDefault = -1; // value to select; -1: no selection
    int multiLinkDefault = -1, appletDefault = -1;
};
BluetoothFields bluetoothFields(bool on, bool factoryMode);

// The PIN field for a simple-pairing value: editable only for "Lang_NeededY"; emptied either way.
struct PinField {
    bool editable = false;
    QString noteKey;
};
PinField pinField(int simplePairing);
} // namespace Rk25

// PX60_2: the driver's ProtocolType follows the command-set key: stored 0 gives 0, any other 1; a write
// of the CPCL entry (value 0) gives 0, any other 1.
namespace Px60 {
int protocolTypeOf(qint64 commandSet);
} // namespace Px60
