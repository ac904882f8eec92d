/*
 * Drives one block form over the shared connection. The constructor hands the form's secret fields
 * to the wire trace. read may create and open the library, drains, asks the font question once,
 * reads the block and splits it into rows. write lays the given rows onto a block from an earlier
 * read and sends it. The runner keeps its own copy of the FormContext, so the font reply and the
 * listsAsked flag live there and later reads and checks see them.
 */
#include "params/BlockRunner.h"

#include "app/TOrvaVar.h"
#include "base/AppContext.h"
#include "device/BlockExchange.h"
#include "device/CommandHelpers.h"
#include "device/SharedConnection.h"
#include "device/WireExchange.h"
#include "device/WireTrace.h"
#include "params/BlockRows.h"

namespace {
BlockExchange::Variant variantOf(BlockSequence::Variant v) {
    // Any variant other than Esc or Cpcl maps to Tspl.
    return v == BlockSequence::Variant::Esc    ? BlockExchange::Variant::Esc
           : v == BlockSequence::Variant::Cpcl ? BlockExchange::Variant::Cpcl
                                               : BlockExchange::Variant::Tspl;
}
SharedConnection::Lib libOf(BlockSequence::Variant v) {
    return v == BlockSequence::Variant::Esc    ? SharedConnection::Esc
           : v == BlockSequence::Variant::Cpcl ? SharedConnection::Cpcl
                                               : SharedConnection::Tspl;
}
// The 256/512 forms expect the selected printer's block length (set from the catalogue at selection).
int expectedSize(const BlockSequence& s) {
    const int selected = app().g.current.paraLength;
    // A 256/512 form with a selected paraLength of 512 expects 512; with paraLength 0 it falls
    // back to the table's size.
    return s.size256or512 && selected > 0 ? selected : s.size;
}
} // namespace

BlockRunner::BlockRunner(const ParamTable& table, const FormContext& ctx) : table_(table), ctx_(ctx) {
    // A traffic trace shows this form's secret fields (the Bluetooth PIN) as '*'.
    QList<TraceRedaction::Field> secrets;
    for (const ParamRow& row : table_.rows)
        if (row.secret && row.offset >= 0)
            secrets.append({row.offset, std::max(row.readLength, row.writeLength)});
    WireTrace::setBlockFields(secrets);
}

BlockRunner::ReadOutcome BlockRunner::read() {
    ReadOutcome out;
    const BlockSequence& s = *table_.block;
    SharedConnection& shared = sharedConnection();
    const SharedConnection::Lib lib = libOf(s.variant);
    if (s.createAndOpen) {
        const int created = shared.LibCreate(lib, app().g.current.sdkModel);
        // A non-zero result from LibCreate or LibOpen ends the read with openFailed set and no
        // block.
        if (created != 0) {
            out.openFailed = true;
            out.status = Status::failureWithCode(QStringLiteral("_Err_CreatePrinter"), created);
            return out;
        }
        const int opened = shared.LibOpen(lib, shared.Port);
        if (opened != 0) {
            out.openFailed = true;
            out.status = shared.openFailure(lib, opened);
            return out;
        }
        // onOpened runs only when this runner did the create-and-open itself, and before any drain
        // or read.
        if (onOpened) onOpened();
    }
    if (s.drainBeforeRead) shared.wire(lib).discard(); // never waits for a first byte
    // Asked before the block is read, so the reply is already in ctx_ when the rows are split.
    askForLists();
    BlockExchange::ReadOptions options;
    options.size = expectedSize(s);
    options.size256or512 = s.size256or512;
    // The checksum goes unchecked only when the form has a checksum switch and
    // blockChecksumNotTested is 1.
    options.checkChecksum = !(s.checksumSwitch && ctx_.caps.blockChecksumNotTested == 1);
    Status openFailure;
    const BlockExchange::ReadStatus status =
        BlockExchange::readBlock(shared, variantOf(s.variant), options, &out.block, &openFailure);
    if (status != BlockExchange::ReadStatus::Ok) {
        // A failed read returns an empty block, which write() then refuses.
        out.block.clear();
        out.status = Status::failure(BlockExchange::resultKey(status));
        return out;
    }
    out.values = BlockRows::read(table_, out.block, ctx_, &out.unread);
    out.status = Status::success();
    return out;
}

void BlockRunner::askForLists() {
    // listsAsked is set before asking, so a port that fails to open or an empty reply still counts
    // as asked.
    if (ctx_.listsAsked || !table_.block->fontQuery) return;
    ctx_.listsAsked = true;
    SharedConnection& shared = sharedConnection();
    // A port that does not open is reported, and the block is read all the same.
    if (shared.LibOpenOrReport()) {
        const QString reply = CmdGetVal(QStringLiteral("\"font_language\""));
        // An empty reply keeps the previous fontLanguage.
        if (!reply.isEmpty()) ctx_.fontLanguage = reply;
        shared.LibRelease();
    }
}

bool BlockRunner::takesPart(const ParamRow& row, const ValueMap& values, bool forWrite) const {
    const WhenFn& when = forWrite ? row.writeWhen : row.readWhen;
    return !when || when(values, ctx_);
}

Status BlockRunner::check(const ValueMap& toWrite) const {
    for (const ParamRow& row : table_.rows) {
        const auto it = toWrite.find(row.name);
        // List and check rows are not checked. Other rows are turned into their shown text and
        // parsed back, so a value is judged as if typed.
        if (it == toWrite.end() || row.kind == ControlKind::List || row.kind == ControlKind::Check) continue;
        Status error;
        // The first failing row in table order decides the result.
        if (!ParamValues::parse(row, ctx_, ParamValues::shownText(row, ctx_, it->second), &error))
            return error;
    }
    return Status::success();
}

BlockRunner::WriteOutcome BlockRunner::write(const QByteArray& block, const ValueMap& toWrite) {
    WriteOutcome out;
    if (block.isEmpty()) {
        out.status = Status::failure(QStringLiteral("FormParaSet_PX40_MSGNothingRead"));
        return out;
    }
    out.block = BlockRows::apply(table_, block, toWrite, ctx_, &out.written);
    Status openFailure;
    const BlockExchange::WriteStatus status = BlockExchange::writeBlock(
        sharedConnection(), variantOf(table_.block->variant), &out.block, false, &openFailure);
    out.openFailed = status == BlockExchange::WriteStatus::OpenFailed;
    if (status != BlockExchange::WriteStatus::Ok) {
        out.status = Status::failure(QStringLiteral("_Err_ParaSet"));
        // Only an open failure gets a detail: the open failure's text, plus its own detail in
        // parentheses when it has one.
        if (out.openFailed)
            out.status.detail =
                openFailure.text() + (openFailure.detail.isEmpty()
                                          ? QString()
                                          : QStringLiteral(" (") + openFailure.detail + QStringLiteral(")"));
        return out;
    }
    out.status = Status::success();
    out.status.key = QStringLiteral("_ParaSet_OK");
    return out;
}
