#pragma once
#include "BlockHandler.h"
#include "LabelHandler.h"
#include "ModelProfile.h"
#include "SimServer.h"
#include "VirtualPrinter.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QThread>
#include <memory>
#include <vector>

// A virtual printer served over TCP loopback on its own thread, for tests that run prtutil as a separate
// process. It has prtsim's handlers: the parameter block and keys, then the paper (test prints). What it
// received and stored is read once the server thread has taken every byte the finished tool sent: the record
// has stayed the same for 100 ms (3 s at most).
class TcpServedPrinter {
public:
    explicit TcpServedPrinter(const QString& model = QStringLiteral("KV-PX40"))
        : printer(*findProfile(model)), server_(printer) {
        auto block = std::make_unique<BlockHandler>(*findProfile(model));
        block_ = block.get();
        printer.registerHandler(std::move(block));
        printer.registerHandler(std::make_unique<LabelHandler>());
        QString error;
        listening = server_.listenTcp("127.0.0.1", 0, &error);
        server_.start();
    }
    ~TcpServedPrinter() { server_.stop(); }
    TcpServedPrinter(const TcpServedPrinter&) = delete;
    TcpServedPrinter& operator=(const TcpServedPrinter&) = delete;

    QByteArray received() const {
        QByteArray last = printer.received();
        QElapsedTimer total, still;
        total.start();
        still.start();
        while (total.elapsed() < 3000 && still.elapsed() < 100) {
            QThread::msleep(10);
            const QByteArray now = printer.received();
            if (now != last) {
                last = now;
                still.restart();
            }
        }
        return last;
    }
    // The stored value of a parameter key (empty when the printer has none), after every byte was taken.
    QByteArray key(int number) const {
        received();
        const SimState s = printer.state();
        const auto it = s.keys.find(number);
        return it == s.keys.end() ? QByteArray() : it->second;
    }
    // The parameter block the printer keeps, after every byte was taken.
    QByteArray block() const {
        received();
        return block_->block();
    }
    // The paper record, after every byte was taken.
    std::vector<PaperEntry> paper() const {
        received();
        return printer.state().paper;
    }
    QString descriptor() const { return QStringLiteral("NET,127.0.0.1:%1").arg(server_.port()); }

    VirtualPrinter printer;
    bool listening = false;

private:
    BlockHandler* block_ = nullptr; // owned by the printer
    SimServer server_;
};
