#pragma once
#include "params/ParamTable.h"

#include <QByteArray>
#include <QStringList>

// A block form's rows over its parameter block: the values a block holds and the block a Set writes.
// Pure functions; thread-safe.
namespace BlockRows {

// The byte, 16-bit little-endian number and text field conventions of the blocks. A block shorter than
// a field reads its missing bytes as 0.
int byteAt(const QByteArray& block, int at);
int u16At(const QByteArray& block, int at);
void putU16(QByteArray& block, int at, int value);
// The characters up to the first byte at or below 0x20, or to the field's end.
QString textAt(const QByteArray& block, int at, int width);
// The low byte of each character, cut at width and zero-padded.
void putText(QByteArray& block, int at, int width, const QString& text);

// Every row the form reads from this block, by NAME. Rows whose read condition fails on the values of
// the rows before them are named in *notRead.
ValueMap read(const ParamTable& table, const QByteArray& block, const FormContext& ctx,
              QStringList* notRead = nullptr);

// The block Set writes: `block` with the rows of toWrite that the form writes in this state (judged on
// the block's values overlaid with toWrite; read-only rows never), then the rows the form empties in that
// state zeroed. Every other byte, the checksum included, stays as read.
QByteArray apply(const ParamTable& table, const QByteArray& block, const ValueMap& toWrite,
                 const FormContext& ctx, QStringList* written = nullptr);

} // namespace BlockRows
