#pragma once
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdint>

// prtsim (PRTSIM_PATH) as a separate process listening on TCP: started with `--model MODEL --listen
// HOST:0` and stopped (SIGTERM) when this goes.
class PrtsimProcess {
public:
    explicit PrtsimProcess(const QString& model, const QString& host = QStringLiteral("127.0.0.1")) {
        process_.start(QStringLiteral(PRTSIM_PATH), {"--model", model, "--listen", host + ":0"});
        if (process_.waitForReadyRead(5000)) line_ = QString::fromLatin1(process_.readLine()).trimmed();
        if (line_.startsWith("listening " + host + ":"))
            port_ = std::uint16_t(line_.section(':', -1).toUInt());
    }
    ~PrtsimProcess() {
        process_.terminate();
        process_.waitForFinished(3000);
    }
    // The port it listens on; 0 when it did not start ("firstLine" tells what it said instead).
    std::uint16_t port() const { return port_; }
    QString firstLine() const { return line_; }

private:
    QProcess process_;
    QString line_;
    std::uint16_t port_ = 0;
};
