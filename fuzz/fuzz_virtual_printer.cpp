// The virtual printer's frame parsing: arbitrary bytes, in pieces as the input says, to a printer of any
// profile with every handler prtsim registers, its replies drained between pieces. Also its --state file.
#include "BlockHandler.h"
#include "FuzzSupport.h"
#include "ModelProfile.h"
#include "StateFile.h"
#include "VirtualPrinter.h"

#include <vector>

namespace {

void frames(FuzzInput& in) {
    const QStringList names = profileNames();
    const ModelProfile* profile = findProfile(names[in.byte() % names.size()]);
    VirtualPrinter printer(*profile);
    printer.registerHandler(std::make_unique<BlockHandler>(*profile));
    std::uint32_t now = 0;
    printer.setTimeSource([&now] { return now; });
    FUZZ_CHECK(printer.acceptConnection());

    QByteArray sent;
    std::vector<unsigned char> buffer(1024);
    while (!in.empty()) {
        const QByteArray piece = in.take(in.byte());
        printer.deliver(reinterpret_cast<const unsigned char*>(piece.constData()), std::size_t(piece.size()));
        sent += piece;
        now += 1000; // replies made "later" are due by the next piece
        const std::size_t capacity = in.byte() % buffer.size();
        const int endByte = in.flag() ? in.byte() : -1;
        const std::size_t n = printer.fetch(buffer.data(), capacity, endByte);
        FUZZ_CHECK(n <= capacity);
        if (endByte >= 0)
            for (std::size_t i = 0; i + 1 < n; ++i)
                FUZZ_CHECK(buffer[i] != endByte);
    }
    // Everything received is recorded, and the recognised commands are its bytes in order.
    FUZZ_CHECK(printer.received() == sent);
    QByteArray commands;
    for (const VirtualPrinter::Command& c : printer.commands())
        commands += c.bytes;
    FUZZ_CHECK(sent.startsWith(commands));
    while (printer.fetch(buffer.data(), buffer.size(), -1) > 0) {
    }
}

void stateFile(FuzzInput& in) {
    static QTemporaryDir dir{fuzzTempDirTemplate()}; // the simulator stands alone: no application context
    const QString path = dir.path() + "/state.txt";
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    const QByteArray bytes = in.rest();
    FUZZ_CHECK(file.write(bytes) == bytes.size());
    file.close();
    std::map<int, QByteArray> keys;
    QString error;
    if (!loadState(path, &keys, &error)) {
        FUZZ_CHECK(!error.isEmpty());
        return;
    }
    // What loaded saves and loads back unchanged.
    const QString saved = dir.path() + "/saved.txt";
    FUZZ_CHECK(saveState(saved, keys, &error));
    std::map<int, QByteArray> again;
    FUZZ_CHECK(loadState(saved, &again, &error));
    FUZZ_CHECK(again == keys);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzInput in(data, size);
    if (in.byte() % 8 == 7)
        stateFile(in);
    else
        frames(in);
    return 0;
}
