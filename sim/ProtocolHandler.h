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
    // `input` runs from the first unprocessed byte to the newest one; `offset` is where it starts in the
    // stream of every byte this handler was offered (it never goes back, and the same offset with more
    // input means the same bytes plus new ones), so a handler can keep what it found in earlier calls
    // (StreamSearch) instead of searching the whole input again.
    virtual Result handle(QByteArrayView input, qint64 offset, SimState& state) = 0;
    // Whether a command of this handler can begin with byte; lets the dispatcher pass over plain data
    // quickly. Asked once for every byte value when the handler is registered, so the answer must not
    // change. The default (true) asks handle() at every byte.
    virtual bool mayStart(unsigned char) const { return true; }
};
