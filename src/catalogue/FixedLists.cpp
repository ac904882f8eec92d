/*
 * Holds built-in model lists for behaviours the catalogue file does not carry and turns them into
 * per-model values. The lists are built once into a function-local static.
 * ModelCapabilities::refresh recomputes each value it holds from the model passed in, using the
 * comma-enclosed match. So its results reflect only the last model given, with 0 wherever that
 * model is outside a list.
 */
#include "catalogue/FixedLists.h"

#include "catalogue/ModelList.h"
#include "catalogue/ModelNames.h"

#include <QStringList>

namespace MN = ModelName;

namespace {
QString commaList(const QStringList& names) {
    // Example: {A, B} gives ",A,B,", so every name, including the first and last, sits between
    // commas for the enclosed test.
    return QLatin1Char(',') + names.join(QLatin1Char(',')) + QLatin1Char(',');
}
int valueIf(const QString& model, const QString& list, int value) {
    // Gives 0 for a model outside the list, otherwise the value passed in.
    return ModelInListEnclosed(model, list) ? value : 0;
}
} // namespace

FixedLists::FixedLists() {
    const QString rk25 = MN::KV_RK25(), px60 = MN::KV_PX60(), rk10 = MN::KV_RK10(), px45 = MN::KV_PX45();
    wifiGateway = commaList({rk25, px60});
    unlockBeforeWrite = commaList({rk25, px60, rk10, px45});
    saveZoneAfterWrite = commaList({rk25, px60, rk10, px45});
    ackSetKey = commaList({px60, rk10});
    ackSave = commaList({rk25, px60, rk10, px45});
    shortStaName = commaList({rk25});
    shortApName = commaList({rk25});
    staPasswordMin8 = commaList({px60, rk10});
    apPasswordMin8 = commaList({px60, rk10});
    wifiResetByText = commaList({rk25});
    keyProtocolTypeList = commaList({rk25});
    // One further model of the GB5 range, which this catalogue does not ship: every shipped model that
    // the GB55 form serves tests its block's checksum, so a block corrupted on the way is never written
    // back with a fresh checksum.
    blockChecksumNotTested = commaList({QStringLiteral("GB57")});
    testPrintQueryA = testPrintQueryB = testPrintQueryC = commaList({rk25, px60, rk10});
    threeWayRk25 = commaList({rk25});
    threeWayPx60 = commaList({px60});
    threeWayRk10 = commaList({rk10});
    extraFeedsAfterTestPrint = commaList({px60, rk10});
    simplePairing = commaList({MN::KV_PX40(), MN::KV_RK20(), MN::KV_PX41()});
    pinLength4to6 = commaList({MN::KV_RK21()});
    invertedTwoState = commaList({rk10});

    // refresh below reads none of the lists from here to the end, nor pinLength4to6.
    rfid = commaList({MN::JS21R()});
    labelLearn = commaList({rk10});
    keyProtocol = commaList({px60, rk10});
    configPage = commaList({rk25});
    density10 = commaList({rk10});
    protocolStyleFirstOnly = commaList({rk10});
    rfidNoPreamble = rfidCpclStart = rfidPrintAfter = rfidSplitWrite = rfidVersion = commaList({rk10});
    rfidPrintPreamble.clear(); // kept empty: no model prints before the RFID command
}

const FixedLists& fixedLists() {
    // Built on the first call only; C++ serialises that first initialisation across threads.
    static const FixedLists lists;
    return lists;
}

void ModelCapabilities::refresh(const QString& model) {
    const FixedLists& f = fixedLists();
    wifiGateway = valueIf(model, f.wifiGateway, 1);
    unlockBeforeWrite = valueIf(model, f.unlockBeforeWrite, 1);
    saveZoneAfterWrite = valueIf(model, f.saveZoneAfterWrite, 1);
    ackSetKey = valueIf(model, f.ackSetKey, 2);
    ackSave = valueIf(model, f.ackSave, 2);
    shortStaName = valueIf(model, f.shortStaName, 1);
    shortApName = valueIf(model, f.shortApName, 1);
    staPasswordMin8 = valueIf(model, f.staPasswordMin8, 1);
    apPasswordMin8 = valueIf(model, f.apPasswordMin8, 1);
    wifiResetByText = valueIf(model, f.wifiResetByText, 1);
    keyProtocolTypeList = valueIf(model, f.keyProtocolTypeList, 1);
    blockChecksumNotTested = valueIf(model, f.blockChecksumNotTested, 1);
    // The three test-print lists hold the same models, yet A gives 2 while B and C give 1.
    testPrintQueryA = valueIf(model, f.testPrintQueryA, 2);
    testPrintQueryB = valueIf(model, f.testPrintQueryB, 1);
    testPrintQueryC = valueIf(model, f.testPrintQueryC, 1);
    // Three single-model lists give one code: RK25 1, PX60 2, RK10 3, and 0 for any other model,
    // tested in that order.
    threeWay = ModelInListEnclosed(model, f.threeWayRk25)   ? 1
               : ModelInListEnclosed(model, f.threeWayPx60) ? 2
               : ModelInListEnclosed(model, f.threeWayRk10) ? 3
                                                            : 0;
    extraFeeds = valueIf(model, f.extraFeedsAfterTestPrint, 3);
    simplePairing = valueIf(model, f.simplePairing, 2);
    invertedTwoState = valueIf(model, f.invertedTwoState, 2);
}
