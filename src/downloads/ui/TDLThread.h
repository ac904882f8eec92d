#pragma once
#include "downloads/PacketJob.h"

#include <QThread>
#include <atomic>

// The vector-font download's sender: steps the started job packet by packet on its own thread, then
// finishes it (the printer's filing pause and the port's closing). While it runs no other code may use the
// port. It never touches a window: the dialog reads the job's atomic progress and learns the end from
// QThread::finished. Cancel with job.requestStop(); the packet in flight ends whole.
class TDLThread : public QThread {
    Q_OBJECT
public:
    explicit TDLThread(PacketJob& job, QObject* parent = nullptr) : QThread(parent), job_(job) {}
    // How the download ended; valid once the thread has finished.
    PacketJob::Step result() const { return result_.load(); }

protected:
    void run() override;

private:
    PacketJob& job_;
    std::atomic<PacketJob::Step> result_{PacketJob::Step::More};
};
