#pragma once
#include "diag/Status.h"
#include "params/KeyOps.h"
#include "params/ParamTable.h"

#include <QStringList>
#include <functional>

// Runs a key form's table: reads every row in the form's order, checks values, writes the given rows in
// the form's write order with its sequence (unlock, acknowledgements, save, reset). Shared by the
// dialogs and prtutil. GUI thread; the operations' pauses go through app().clock.
class ParamRunner {
public:
    ParamRunner(const ParamTable& table, const FormContext& ctx, KeyOps& ops)
        : table_(table), ctx_(ctx), ops_(ops) {}

    // Called before each row is read (retry: the PIN is read a second time), for a status text.
    std::function<void(const ParamRow& row, bool retry)> onReading;

    struct ReadOutcome {
        Status status;           // "_Err_ReadData" when a read failed or the port did not open
        bool openFailed = false; // the open failure has been reported
        ValueMap values;         // what was read
        QStringList unread;      // rows of the series that brought nothing
        int reads = 0;           // getkeys sent
    };
    // The form's read series. Rows of their own series (the RK25 code page) only with includeOwnSeries.
    // The port is closed at the end, after a failure too.
    ReadOutcome read(bool includeOwnSeries = false);

    // The form's checks over the values to write (rows not given are not judged): the first failure.
    Status check(const ValueMap& toWrite) const;

    struct WriteOutcome {
        Status status; // the form's "_ParaSet_OK", "_ParaSet_Fail" or "FormParaSet_PX40_MSGNothingRead"
        bool openFailed = false;
        QStringList written; // NAMEs sent (and acknowledged where the form asks)
        QStringList failed;  // the NAME whose write failed, or "save" when the save was not confirmed
    };
    // Writes the rows of toWrite that the form writes in this state: their conditions are judged on
    // `known` (what was read) overlaid with toWrite. Read-only rows are never written. Nothing to
    // write sends nothing. The first failed write ends the series: no save, no reset.
    WriteOutcome write(const ValueMap& toWrite, const ValueMap& known = {});

    // The rows that take part in the read series for these values.
    bool takesPart(const ParamRow& row, const ValueMap& values, bool forWrite) const;
    const ParamTable& table() const { return table_; }
    const FormContext& context() const { return ctx_; }

private:
    std::uint8_t readArea() const { return table_.sequence.areaOneForRead ? 1 : ctx_.area; }
    std::uint8_t writeArea() const { return table_.sequence.areaOneForWrite ? 1 : ctx_.area; }
    int readRow(const ParamRow& row, ReadOutcome* out);
    bool writeRow(const ParamRow& row, const WireValue& value);
    WriteOutcome runWrite(const std::vector<const ParamRow*>& rows, const ValueMap& values);

    const ParamTable& table_;
    FormContext ctx_;
    KeyOps& ops_;
};
