// The printer list reader on arbitrary file contents, under a single-byte and a double-byte ANSI code
// page. What it reads must survive a save: the saved file reads back as the same records.
#include "FuzzSupport.h"
#include "lang/AnsiCodec.h"
#include "main/PrinterList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static FuzzApp fuzzApp;
    FuzzInput in(data, size);
    AnsiCodec::setCodePage(in.flag() ? 936 : 1252);
    const bool leadingEmptyLine = in.flag();
    const QString path = fuzzApp.writeFile("PrinterList.txt", in.rest());

    PrinterList list;
    FUZZ_CHECK(list.read(path) == PrinterList::ReadStatus::Ok);
    const QList<PrinterRecord> records = list.records();
    FUZZ_CHECK(records.size() == list.recordCount());
    FUZZ_CHECK(list.skippedCount() >= 0);
    for (const PrinterRecord& r : records) {
        PrinterRecord again;
        FUZZ_CHECK(PrinterList::parse(r.line(), &again));
        FUZZ_CHECK(again == r);
    }

    const QString savedPath = fuzzApp.ctx.g.exeDir + "Saved.txt";
    QString error;
    FUZZ_CHECK(list.write(savedPath, leadingEmptyLine, &error));
    PrinterList saved;
    FUZZ_CHECK(saved.read(savedPath) == PrinterList::ReadStatus::Ok);
    FUZZ_CHECK(saved.records() == records);
    FUZZ_CHECK(saved.skippedCount() == list.skippedCount());
    return 0;
}
