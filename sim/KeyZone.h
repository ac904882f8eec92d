#pragma once
#include "ModelProfile.h"

#include <QByteArray>
#include <QStringList>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

// The virtual printer's side of the parameter key protocol: how the model answers, the values it starts
// with, what a test may change (faults of the acknowledgement, the "NG" confirmation) and the record
// of what it was asked. The key values written by setkey live in SimState::keys (kept by --state); a
// key not written yet has its factory value from `defaults`.
struct KeyZone {
    // The model (from its profile; a test or a fault may turn the answers off).
    bool ackSetKey = false;             // every setkey is answered with the key (low, high) and a status byte
    bool saveStatus = false;            // "save_param_zone" is answered with one status byte
    std::map<int, QByteArray> defaults; // factory values; a key in neither map is not answered
    std::map<QByteArray, QByteArray> values; // getval / setval values by name (without quotes)
    std::uint32_t maintenanceCounter = 0;    // GS g 2
    QByteArray scanReply; // the answer to do "wifi_scan" (lines, then a zero byte); empty: no answer

    // What a test may change.
    int ackStatus = 0;      // status of acknowledgements: 0 and 4 accept (the value is stored), others reject
    int echoOffset = 0;     // added to the echoed key: a wrong echo
    int saveStatusByte = 0; // the byte answered to "save_param_zone"
    bool confirmNg = false; // "wifi_read_params" / "wifi_update_params" answered "NG" instead of "OK"
    bool confirmSilent = false;  // ...not answered at all
    bool numbersAsWords = false; // getval "wifi_mode" and "wifi_dhcp" answered with a word, not a number
    int scanDelayMs = 0;         // the scan's answer comes this much later
    int scanCut = -1;            // the scan's answer is cut to this many bytes (-1: whole)
    int hangUpAfterSetKeys = 0;  // the printer hangs up after this many setkeys of a connection (0: never)
    int setKeysOnConnection = 0;
    std::set<int> silentKeys; // getkey of these keys is not answered
    std::set<int> shortKeys;  // getkey of these keys is answered one byte short

    // The record.
    struct Write {
        int area = 0;
        int key = 0;
        QByteArray value;
    };
    std::vector<Write> writes; // accepted or not, in order
    QStringList doCommands;    // names without quotes; arguments follow after a space, as sent
    QStringList getVals;       // names asked
    QStringList setVals;       // "name=value"
    QStringList utilities;     // names of CPCL utility blocks
    int selfTests = 0;         // GS ( A and "R-SELFPRINT"
    int wifiResets = 0;        // do "reset_wifi" and "R-REST_WIFI"
    int btResets = 0;          // do "bt_para_reset" and "R-REST_BT"
    bool unlocked = false;     // "unlock_para" seen
};

// The key zone a model starts with.
KeyZone keyZoneFor(const ModelProfile& profile);
// The Wi-Fi module's keys: a reset of the module takes them back to their factory values.
bool isWifiKey(int key);
// The same for the Bluetooth module's keys.
bool isBluetoothKey(int key);
