/*
 * Opens the parallel device only while no descriptor is held; a second open reports AlreadyOpen.
 */
#include "device/ParallelTransport.h"

#include "device/SdkResult.h"
#include "device/SerialTransport.h"

int ParallelTransport::open() {
    if (fd_ >= 0) return SdkResult::AlreadyOpen;
    fd_ = openCharacterDevice(path_, &lastError_);
    return fd_ >= 0 ? SdkResult::Ok : SdkResult::OpenFailed;
}
