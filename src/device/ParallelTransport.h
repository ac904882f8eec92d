#pragma once
#include "device/FdTransport.h"

// Parallel port: a character device such as /dev/lp0. Reads return what the device offers (many
// parallel devices never answer: ReadData then gives 0 bytes).
class ParallelTransport : public FdTransport {
public:
    ParallelTransport(QString path, int writeTimeoutMs)
        : FdTransport(false, writeTimeoutMs), path_(std::move(path)) {}
    int open() override;

private:
    QString path_;
};
