#pragma once
#include "diag/Status.h"
#include "params/ParamTable.h"

#include <QByteArray>
#include <QStringList>
#include <functional>

// Runs a block form's table over the shared connection: the form's showing steps and block read, the
// rows' values, their checks, and the write of the block read with the given rows changed. Shared by the
// dialogs and prtutil. GUI thread; every wait goes through app().clock.
class BlockRunner {
public:
    BlockRunner(const ParamTable& table, const FormContext& ctx);

    struct ReadOutcome {
        Status status;           // "OK", or the failed step's message
        bool openFailed = false; // creating the printer object or opening the port failed
        QByteArray block;        // the block read (its size as read); empty when none
        ValueMap values;
        QStringList unread; // rows the form does not read in this state
    };
    // Creates and opens where the form does (RK20, PX40), drains (PX40), asks "font_language" (GB54; the
    // reply goes into context()), reads the block with the form's variant and splits it into rows.
    ReadOutcome read();

    // The form's questions whose replies decide its lists, asked as the form asks them before its read
    // (GB54's "font_language"; the reply goes into context()). Asked once: a context that says they were
    // asked is not asked again, by read() either.
    void askForLists();

    // The form's checks over the values to write: the first failure.
    Status check(const ValueMap& toWrite) const;
    bool takesPart(const ParamRow& row, const ValueMap& values, bool forWrite) const;

    struct WriteOutcome {
        Status status; // "_ParaSet_OK", "_Err_ParaSet" or "FormParaSet_PX40_MSGNothingRead"
        bool openFailed = false;
        QStringList written;
        QByteArray block; // what was sent, its checksum stored
    };
    // Writes `block` (the block read) with the rows of toWrite, every other byte as read. Without a block
    // nothing is sent.
    WriteOutcome write(const QByteArray& block, const ValueMap& toWrite);

    // Called once the form's own open at showing succeeded, before anything is read (PX40's debug query).
    std::function<void()> onOpened;

    const ParamTable& table() const { return table_; }
    const FormContext& context() const { return ctx_; }

private:
    const ParamTable& table_;
    FormContext ctx_;
};
