#pragma once
#include <QByteArray>
#include <QList>
#include <QPair>

// Which bytes of the traffic are secrets (Wi-Fi passwords, Bluetooth PINs) and what a recorded trace shows
// instead: the same number of '*', so a redacted trace keeps every frame's length and still replays. Pure
// functions over the key protocol's frames, the text commands and the parameter block; thread-safe.
namespace TraceRedaction {

// What a reply to a request carries and how it is redacted.
enum class Reply { Plain, KeyText, TextValue, Block };

// A field of the parameter block: offset and length.
using Field = QPair<int, int>;

struct Request {
    QByteArray shown;           // the request as the trace shows it
    Reply reply = Reply::Plain; // what its reply holds
    bool blockFollows = false;  // a block write request: the next write is the block
};

// Looks at one request: a setkey of a secret key or a setval of a secret name shows its value as '*'; a
// getkey or getval of one marks its reply; a block read or write request marks the block.
Request inspect(const QByteArray& request);
// The reply (all the bytes that answered one request) as the trace shows it.
QByteArray redactReply(Reply kind, const QByteArray& reply, const QList<Field>& blockFields);
// A parameter block with its secret fields as '*' and its checksum made right again (a block that is no
// block, not starting with 0x78, is kept).
QByteArray redactBlock(const QByteArray& block, const QList<Field>& fields);

} // namespace TraceRedaction
