/*
 * Turns a block form's table into values and back. read walks the rows in table order, taking each
 * from its own blockRead or from the byte, 16-bit or text field at its offset. apply first calls
 * read, so the write and clear conditions are judged on every row's value, not only those in
 * toWrite. The put helpers expect the field to lie inside the block, which apply ensures by
 * padding to the table's size.
 */
#include "params/BlockRows.h"

namespace BlockRows {

int byteAt(const QByteArray& block, int at) {
    // Bytes past either end read as 0, and the cast through unsigned char makes 0xFF read as 255,
    // not -1.
    return at >= 0 && at < block.size() ? static_cast<unsigned char>(block[at]) : 0;
}

int u16At(const QByteArray& block, int at) {
    // Little-endian: bytes 0x34 then 0x12 give 0x1234 = 4660.
    return byteAt(block, at) | byteAt(block, at + 1) << 8;
}

void putU16(QByteArray& block, int at, int value) {
    block[at] = char(value & 0xFF);
    block[at + 1] = char((value >> 8) & 0xFF);
}

QString textAt(const QByteArray& block, int at, int width) {
    QString text;
    for (int i = at; i < at + width; ++i) {
        const int b = byteAt(block, i);
        // Any NUL, control byte or space ends the text, so "AB CD" reads as "AB".
        if (b <= 0x20) break;
        text += QChar(b);
    }
    return text;
}

void putText(QByteArray& block, int at, int width, const QString& text) {
    // A 3-character text in a width of 8 leaves 5 zero bytes after it.
    for (int i = 0; i < width; ++i)
        block[at + i] = i < text.size() ? char(text[i].unicode() & 0xFF) : '\0';
}

namespace {
WireValue readRow(const ParamRow& row, const QByteArray& block, const FormContext& ctx) {
    // A row's own blockRead takes precedence over its width, for values spread over several bytes.
    if (row.blockRead) return row.blockRead(block, ctx);
    switch (row.readWidth) {
    case KeyWidth::Text:
        return WireValue::ofText(textAt(block, row.offset, row.readLength));
    case KeyWidth::Byte2:
        return WireValue::of(u16At(block, row.offset));
    default:
        return WireValue::of(byteAt(block, row.offset));
    }
}

int writtenBytes(const ParamRow& row) {
    // For non-text widths the enum value is the byte count, which the clearing step uses to know
    // how many bytes to zero.
    return row.writeWidth == KeyWidth::Text ? row.writeLength : int(row.writeWidth);
}

void writeRow(const ParamRow& row, QByteArray& block, const WireValue& value, const FormContext& ctx) {
    if (row.blockWrite) return row.blockWrite(block, value, ctx);
    switch (row.writeWidth) {
    case KeyWidth::Text:
        return putText(block, row.offset, row.writeLength, value.text);
    case KeyWidth::Byte2:
        return putU16(block, row.offset, int(value.number));
    default:
        block[row.offset] = char(value.number & 0xFF);
    }
}

bool holds(const WhenFn& when, const ValueMap& values, const FormContext& ctx) {
    return !when || when(values, ctx);
}
} // namespace

ValueMap read(const ParamTable& table, const QByteArray& block, const FormContext& ctx,
              QStringList* notRead) {
    ValueMap values;
    for (const ParamRow& row : table.rows) {
        // Rows with no place in the block are skipped without being listed as unread.
        if (row.offset < 0 && !row.blockRead) continue;
        // The condition sees only rows earlier in the table, so a row that depends on another must
        // come after it.
        if (!holds(row.readWhen, values, ctx)) {
            if (notRead) *notRead << row.name;
            continue;
        }
        values[row.name] = readRow(row, block, ctx);
    }
    return values;
}

QByteArray apply(const ParamTable& table, const QByteArray& block, const ValueMap& toWrite,
                 const FormContext& ctx, QStringList* written) {
    ValueMap all = read(table, block, ctx);
    for (const auto& [name, value] : toWrite)
        all[name] = value;
    QByteArray out = block;
    // Pads a short block with zeros up to the table's size so every field write lands inside it.
    if (out.size() < table.block->size) out.append(table.block->size - out.size(), '\0');
    for (const ParamRow* row : table.rowsInWriteOrder()) {
        const auto it = toWrite.find(row->name);
        if (it == toWrite.end() || !holds(row->writeWhen, all, ctx)) continue;
        if (row->readOnly && !row->readOnly(ctx).isEmpty()) continue;
        writeRow(*row, out, it->second, ctx);
        if (written) *written << row->name;
    }
    // Clearing runs after all writes, so a cleared row ends as zeros even when toWrite held a
    // value for it.
    for (const ParamRow& row : table.rows)
        if (row.clearedWhen && row.clearedWhen(all, ctx))
            out.replace(row.offset, writtenBytes(row), QByteArray(writtenBytes(row), '\0'));
    return out;
}

} // namespace BlockRows
