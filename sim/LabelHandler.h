#pragma once
#include "ProtocolHandler.h"
#include "StreamSearch.h"

#include <QString>

// The printer's paper: test prints and self-tests in every command language end up as entries of the
// paper record (SimState::paper) and, when a paper folder is given, as lines appended to DIR/paper.txt
// (UTF-8). It reads TSPL labels (CLS, SIZE, TEXT, PRINT) and SELFTEST, CPCL labels ("! 0 ..." to PRINT),
// ZPL labels (^XA to ^XZ, ^FD fields with ^FH escapes), ESC S (1B 53), and plain text lines. Texts are
// decoded in UTF-8 where the printer was told so (viet_mode 2, font "Z", ^CI32), else in the ANSI code
// page. Register it after the other handlers: a plain line is whatever no other handler claimed.
class LabelHandler : public ProtocolHandler {
public:
    explicit LabelHandler(QString paperDir = {});
    Result handle(QByteArrayView input, qint64 offset, SimState& state) override;
    bool mayStart(unsigned char b) const override;

private:
    void addEntry(SimState& state, const QString& kind, const QStringList& lines);
    Result tsplLine(QByteArrayView line, qsizetype size, SimState& state);

    QString paperDir_;
    QString tsplSize_;
    QStringList tsplLines_;
    // The ends it waits for, remembered across calls: plain data without them passes in linear time.
    StreamSearch lineEnd_;
    StreamSearch nonPlain_; // a byte no plain line holds
    StreamSearch zplEnd_;
    StreamSearch cpclEnd_;
};
