/*
 * Adapts the shared connection's Lib calls to the plain C-style callbacks the companion library
 * takes. Every callback except isPortOpen goes through store, so the raw code lands in LastResult
 * and the library sees only a 1 or 0 flag.
 */
#include "device/CompanionIoCallbacks.h"

#include "base/AppContext.h"
#include "base/CompanionLibraries.h"
#include "device/SdkResult.h"
#include "device/SharedConnection.h"

namespace CompanionIoCallbacks {
namespace {
// Inverts the code into the library's flag: 0 gives 1, and any other code, such as BadArgument,
// gives 0. LastResult keeps the exact code for whoever reads it next.
int store(int result) {
    sharedConnection().LastResult = result;
    return result == 0 ? 1 : 0;
}
} // namespace

// Answers without asking the connection. A failed open shows only in openPort's flag and
// LastResult.
int isPortOpen() {
    return 1;
}
int openPort() {
    return store(sharedConnection().LibOpen(sharedConnection().Port));
}
int closePort() {
    return store(sharedConnection().LibClose());
}
int writeData(const unsigned char* data, int count) {
    // Bad arguments never reach LibWrite, but they still overwrite LastResult with BadArgument.
    if (!data || count < 0) return store(SdkResult::BadArgument);
    return store(sharedConnection().LibWrite(data, count));
}
int readData(unsigned char* buffer, int capacity, int* count) {
    if (!buffer || !count || capacity < 0) return store(SdkResult::BadArgument);
    return store(sharedConnection().LibRead(buffer, capacity, count));
}
} // namespace CompanionIoCallbacks

void RegisterCompanionIo(CompanionLibraries& libraries) {
    libraries.registerIo(&CompanionIoCallbacks::isPortOpen, &CompanionIoCallbacks::openPort,
                         &CompanionIoCallbacks::closePort, &CompanionIoCallbacks::writeData,
                         &CompanionIoCallbacks::readData);
}
