#pragma once
#include <QString>

// Model lists fixed in the program (built from the model-name constants), read with the comma-enclosed
// test. Lists that decide nothing are not kept. Pure data; thread-safe after construction.
struct FixedLists {
    FixedLists();

    // Lists behind the capability values.
    QString wifiGateway;
    QString unlockBeforeWrite;
    QString saveZoneAfterWrite;
    QString ackSetKey;
    QString ackSave;
    QString shortStaName;
    QString shortApName;
    QString staPasswordMin8;
    QString apPasswordMin8;
    QString wifiResetByText;
    QString keyProtocolTypeList;
    QString blockChecksumNotTested;
    QString testPrintQueryA, testPrintQueryB, testPrintQueryC;
    QString threeWayRk25, threeWayPx60, threeWayRk10;
    QString extraFeedsAfterTestPrint;
    QString simplePairing;
    QString invertedTwoState;

    // Lists read directly by their users.
    QString rfid;                   // RFID button
    QString labelLearn;             // label-learning button
    QString keyProtocol;            // configuration print over the key protocol
    QString configPage;             // configuration print with the "configguration_page" command
    QString density10;              // the ten-step density table
    QString protocolStyleFirstOnly; // protocol-style table keeps only its first entry
    QString pinLength4to6;          // RK20 form: a PIN of 4 to 6 digits (else exactly 4)
    // The RFID form's command variants.
    QString rfidNoPreamble;    // no preamble line before the RFID command
    QString rfidPrintPreamble; // the preamble is "PRINT" instead of "CLS" (no model)
    QString rfidCpclStart;     // "! 0 200 200 240 1" after the RFID command
    QString rfidPrintAfter;    // then "PRINT"
    QString rfidSplitWrite;    // write-and-read as a write and a read command
    QString rfidVersion;       // the reader's firmware version is read
};

// The shared instance (built at first use).
const FixedLists& fixedLists();

// The per-model capability values, recomputed at every selection (all 0 before the first).
// Each is its value when the model is comma-enclosed in its list, else 0.
struct ModelCapabilities {
    int wifiGateway = 0;            // 1: Wi-Fi gateway supported
    int unlockBeforeWrite = 0;      // 1: parameters unlocked before writing (factory mode)
    int saveZoneAfterWrite = 0;     // 1: parameter zone saved after writing
    int ackSetKey = 0;              // 2: acknowledged setkey
    int ackSave = 0;                // 2: acknowledged save
    int shortStaName = 0;           // 1: station network name at most 26 characters instead of 31
    int shortApName = 0;            // 1: access-point network name at most 26 characters instead of 31
    int staPasswordMin8 = 0;        // 1: station password of at least 8 characters
    int apPasswordMin8 = 0;         // 1: access-point password of at least 8 characters
    int wifiResetByText = 0;        // 1: Wi-Fi reset by text command
    int keyProtocolTypeList = 0;    // 1: key protocol-type list
    int blockChecksumNotTested = 0; // 1: block checksum not tested
    int testPrintQueryA = 0;        // 2 \ protocol query before a test print:
    int testPrintQueryB = 0;        // 1  > all three must hold
    int testPrintQueryC = 0;        // 1 /
    int threeWay = 0;               // KV-RK25 1, KV-PX60 2, KV-RK10 3
    int extraFeeds = 0;             // 3: extra feeds after a test print
    int simplePairing = 0;          // 2: simple pairing supported
    int invertedTwoState = 0;       // 2: two-state table inverted

    void refresh(const QString& model);
    // The protocol query before a test print applies (all three values hold).
    bool testPrintQuery() const {
        return testPrintQueryA == 2 && testPrintQueryB == 1 && testPrintQueryC == 1;
    }
};
