#pragma once
#include "device/TDevNewPrt.h"
#include "diag/Status.h"

// Opens the printer link when it is closed and closes it at the end only then, so an operation run
// inside another keeps the port open for it.
class LinkHold {
public:
    explicit LinkHold(TDevNewPrt& link) : link_(link), opened_(!link.IsOpen) {
        if (opened_) status_ = link.TryOpen();
    }
    ~LinkHold() {
        if (opened_) link_.Close();
    }
    LinkHold(const LinkHold&) = delete;
    LinkHold& operator=(const LinkHold&) = delete;
    const Status& status() const { return status_; }

private:
    TDevNewPrt& link_;
    bool opened_;
    Status status_;
};
