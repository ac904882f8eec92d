#pragma once

class CompanionLibraries;

// Registers the five printer I/O callbacks with the companion command library, so its own printer input
// and output run through sharedConnection(): is-open always true; open/close run LibOpen/LibClose on
// the shared connection's Port; write/read run LibWrite/LibRead. Each stores its result in LastResult and
// returns 1 on 0, else 0. Called on the GUI thread; a library that is absent is left alone.
void RegisterCompanionIo(CompanionLibraries& libraries);

namespace CompanionIoCallbacks {
int isPortOpen();
int openPort();
int closePort();
int writeData(const unsigned char* data, int count);
int readData(unsigned char* buffer, int capacity, int* count);
} // namespace CompanionIoCallbacks
