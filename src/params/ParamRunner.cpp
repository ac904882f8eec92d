/*
 * Drives one ParamTable through a KeyOps, taking port and zone steps from the table's FormSequence
 * and capabilities and permissions from the FormContext. read opens the port, reads each
 * taking-part row into a ValueMap and lists the rows left unread. check parses Edit and NumberEdit
 * values as the form would show them. write overlays the new values on the known ones and picks
 * rows in write order, then runWrite unlocks, sends setkeys, saves and resets. After a PX60_2 read
 * or write, the driver's protocol type follows the command-set value.
 */
#include "params/ParamRunner.h"

#include "params/KeyFormTables.h"

namespace {
constexpr int kWidthOf(KeyWidth w) {
    return int(w);
}
// A number of `width` bytes as the form shows it: signed rows take the sign of their top byte.
qint64 signedOf(qint64 v, int width) {
    const qint64 top = qint64(1) << (8 * width - 1);
    return (v & top) ? v - 2 * top : v;
}
} // namespace

// A row with no WhenFn for the direction always takes part. During a read its function sees only
// the values of earlier rows.
bool ParamRunner::takesPart(const ParamRow& row, const ValueMap& values, bool forWrite) const {
    const WhenFn& when = forWrite ? row.writeWhen : row.readWhen;
    return !when || when(values, ctx_);
}

int ParamRunner::readRow(const ParamRow& row, ReadOutcome* out) {
    ++out->reads;
    if (row.readWidth == KeyWidth::Text) {
        QString text;
        int rc = ops_.getText(readArea(), row.key, row.readLength, row.readMax, &text);
        // An empty PIN reply, zero bytes or none at all, is read once more.
        if (rc >= 0 && text.isEmpty() && row.pin && table_.sequence.pinRetry) {
            // onReading gets true to mark the retry, and the second result replaces the first,
            // return code included.
            if (onReading) onReading(row, true);
            ++out->reads;
            rc = ops_.getText(readArea(), row.key, row.readLength, row.readMax, &text);
        }
        // A text is stored only when bytes came; for 0 or -1 the name stays out of values.
        if (rc > 0) out->values[row.name] = WireValue::ofText(text);
        return rc;
    }
    qint64 v = 0;
    const int width = kWidthOf(row.readWidth);
    const int rc = ops_.getNumber(readArea(), row.key, width, &v);
    if (rc > 0) out->values[row.name] = WireValue::of(row.isSigned ? signedOf(v, width) : v);
    return rc;
}

ParamRunner::ReadOutcome ParamRunner::read(bool includeOwnSeries) {
    ReadOutcome out;
    const bool printerLink = table_.sequence.link == FormSequence::Link::Printer;
    if (!ops_.open()) {
        out.openFailed = true;
        out.status = Status::failure(QStringLiteral("_Err_ReadData"));
        return out;
    }
    if (table_.sequence.drainBeforeRead) ops_.drain();
    bool ended = false;
    for (const ParamRow& row : table_.rows) {
        // Own-series rows are skipped unless requested, and are not listed as unread.
        if (row.ownSeries && !includeOwnSeries) continue;
        if (!takesPart(row, out.values, false)) continue;
        // Once the series has ended, every remaining taking-part row is listed as unread without
        // being read.
        if (ended) {
            out.unread << row.name;
            continue;
        }
        if (onReading) onReading(row, false);
        const int rc = readRow(row, &out);
        // A failed library call ends the series; so does a text key without bytes over the printer link.
        const bool text = row.readWidth == KeyWidth::Text;
        // Over the shared connection a text row never ends the series, even at -1. Over the
        // printer link, a PIN reply with no bytes (rc 0) stops it.
        const bool failed = text ? printerLink && rc <= 0 : rc < 0;
        if (failed) {
            ended = true;
            out.unread << row.name;
            out.status = Status::failure(QStringLiteral("_Err_ReadData"));
        } else if (rc <= 0) {
            out.unread << row.name;
        }
    }
    const auto commandSet = out.values.find(QStringLiteral("printer.command_set"));
    // For PX60_2 only, the driver's protocol type is set from the command set just read, before
    // the port closes.
    if (table_.formClass == KeyForms::px60().formClass && commandSet != out.values.end())
        ops_.setProtocolType(Px60::protocolTypeOf(commandSet->second.number));
    ops_.close();
    return out;
}

Status ParamRunner::check(const ValueMap& toWrite) const {
    // Walks the table rather than the map, so unknown names are ignored and the first failing row
    // in table order gives the error.
    for (const ParamRow& row : table_.rows) {
        const auto it = toWrite.find(row.name);
        if (it == toWrite.end()) continue;
        Status error;
        const QString shown = ParamValues::shownText(row, ctx_, it->second);
        // A text is judged as typed; a number as the form would show it (numbers outside every list
        // are values read from the printer and go back unchanged).
        if (row.kind == ControlKind::Edit && !ParamValues::parse(row, ctx_, shown, &error)) return error;
        if (row.kind == ControlKind::NumberEdit && !ParamValues::parse(row, ctx_, shown, &error))
            return error;
    }
    return Status::success();
}

bool ParamRunner::writeRow(const ParamRow& row, const WireValue& value) {
    const bool ack = table_.sequence.ackEachSetKey;
    bool ok = value.isText
                  ? ops_.setText(writeArea(), row.key, value.text, row.writeLength, ack)
                  : ops_.setNumber(writeArea(), row.key, kWidthOf(row.writeWidth), value.number, ack);
    if (ok && table_.sequence.waitAckOnAckModels && ctx_.caps.ackSetKey == 2) ok = ops_.waitAck(row.key);
    // In acknowledged sequences, a failure on ackIgnoredKey still counts as written, so the RK25
    // Bluetooth state never stops the series.
    return ok || (ack && row.key == table_.sequence.ackIgnoredKey);
}

ParamRunner::WriteOutcome ParamRunner::runWrite(const std::vector<const ParamRow*>& rows,
                                                const ValueMap& values) {
    WriteOutcome out;
    const FormSequence& s = table_.sequence;
    if (!ops_.open()) {
        out.openFailed = true;
        out.status = Status::failure(QStringLiteral("_ParaSet_Fail"));
        return out;
    }
    if (s.zoneCommands && ctx_.factoryMode() && ctx_.caps.unlockBeforeWrite == 1) ops_.unlock();
    // Stops at the first failing row; earlier rows stay written and listed, and later ones are
    // neither sent nor listed.
    for (const ParamRow* row : rows) {
        if (!writeRow(*row, values.at(row->name))) {
            out.failed << row->name;
            break;
        }
        out.written << row->name;
    }
    // With saveOnListedModels set, saving needs caps.saveZoneAfterWrite at 1; without it, every
    // zone-command sequence saves.
    const bool saves = s.zoneCommands && (!s.saveOnListedModels || ctx_.caps.saveZoneAfterWrite == 1);
    if (out.failed.isEmpty() && saves) {
        ops_.drain();
        const bool saved = ops_.save();
        // A save the printer should confirm and did not is no success.
        if (!saved || (ctx_.caps.ackSave == 2 && !ops_.waitStatus())) out.failed << QStringLiteral("save");
        // Resets only after a good save, and pauseBeforeResetMs, when set, replaces the drain.
        if (out.failed.isEmpty() && s.reset) {
            if (s.pauseBeforeResetMs > 0)
                ops_.sleep(s.pauseBeforeResetMs);
            else
                ops_.drain();
            ops_.reset();
        }
    }
    ops_.close();
    if (!out.failed.isEmpty()) {
        out.status = Status::failure(QStringLiteral("_ParaSet_Fail"));
        // failed holds either the one row that stopped the series or "save", e.g. "not written:
        // print.density".
        out.status.detail = QStringLiteral("not written: ") + out.failed.join(QStringLiteral(", "));
        return out;
    }
    out.status = Status::success();
    out.status.key = s.okKey;
    return out;
}

ParamRunner::WriteOutcome ParamRunner::write(const ValueMap& toWrite, const ValueMap& known) {
    // The new values overlay the known ones so WhenFns judge the new state; writing bt.state 0 on
    // RK25 drops its Bluetooth rows.
    ValueMap all = known;
    for (const auto& [name, value] : toWrite)
        all[name] = value;
    std::vector<const ParamRow*> series, own;
    for (const ParamRow* row : table_.rowsInWriteOrder()) {
        // A row is skipped when it has no new value, does not take part, or its readOnly function
        // returns a key.
        if (!toWrite.count(row->name) || !takesPart(*row, all, true)) continue;
        if (row->readOnly && !row->readOnly(ctx_).isEmpty()) continue;
        (row->ownSeries ? own : series).push_back(row);
    }
    if (series.empty() && own.empty()) {
        WriteOutcome none;
        none.status = Status::failure(QStringLiteral("FormParaSet_PX40_MSGNothingRead"));
        return none;
    }
    WriteOutcome out;
    // The series runs in one session, and each own-series row then gets its own open, write, save
    // and close.
    if (!series.empty()) out = runWrite(series, all);
    for (const ParamRow* row : own) {
        // After a failed series no own-series row is sent; an own-series failure replaces the
        // series status.
        if (!out.status.ok && !series.empty()) break;
        const WriteOutcome one = runWrite({row}, all);
        out.written << one.written;
        out.failed << one.failed;
        out.openFailed = out.openFailed || one.openFailed;
        if (series.empty() || !one.status.ok) out.status = one.status;
    }
    // The PX60_2 protocol type follows a command set that was among the values to write, whatever
    // the outcome.
    const auto commandSet = all.find(QStringLiteral("printer.command_set"));
    if (table_.formClass == KeyForms::px60().formClass && commandSet != all.end() &&
        toWrite.count(commandSet->first))
        ops_.setProtocolType(Px60::protocolTypeOf(commandSet->second.number));
    return out;
}
