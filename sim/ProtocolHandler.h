#pragma once
#include "SimState.h"

#include <QByteArrayView>
#include <QString>

// One protocol the virtual printer understands. The dispatcher offers the unprocessed input to every
// handler in registration order; the first one that recognises a complete command at the start consumes
// it. A handler answers NeedMore when the input begins a command of its kind that is not complete yet.
class ProtocolHandler {
public:
    enum class Match { No, NeedMore, Done };
    struct Result {
        Match match = Match::No;
        qsizetype consumed = 0;
        QString kind; // recorded with the command bytes, e.g. "FS q"
    };
    virtual ~ProtocolHandler() = default;
    virtual Result handle(QByteArrayView input, SimState& state) = 0;
    // Whether a command of this handler can begin with byte; lets the dispatcher pass over plain data
    // quickly. The default (true) asks handle() at every byte.
    virtual bool mayStart(unsigned char) const { return true; }
};
