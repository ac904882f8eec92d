// The write side of the descriptor transports: how a write waits when the line is full, how it paces a
// driver whose poll() never waits, and where it gives up.
#include "base/Clock.h"
#include "device/FdTransport.h"
#include "device/SdkResult.h"

#include <cerrno>
#include <deque>
#include <gtest/gtest.h>
#include <numeric>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kWriteLimitMs = 30000;

// A driver stand-in: each write takes the next scripted answer (bytes taken, or minus an errno); once
// the script is used up, writes take everything. poll() returns at once with the scripted events, as a
// driver without poll support does.
class ScriptedDriver : public FdTransport {
public:
    ScriptedDriver(std::deque<int> answers, short pollEvents = POLLOUT)
        : FdTransport(false, kWriteLimitMs), answers_(std::move(answers)), pollEvents_(pollEvents) {
        fd_ = 1000; // never reaches the system
    }
    int open() override { return SdkResult::Ok; }
    void close() override { fd_ = -1; }
    int writes = 0;
    std::size_t taken = 0;
    bool alwaysRefuse = false;

protected:
    ssize_t writeSome(const unsigned char*, std::size_t size) override {
        ++writes;
        if (alwaysRefuse) {
            errno = EAGAIN;
            return -1;
        }
        int answer = int(size);
        if (!answers_.empty()) {
            answer = answers_.front();
            answers_.pop_front();
        }
        if (answer < 0) {
            errno = -answer;
            return -1;
        }
        taken += std::size_t(answer);
        return answer;
    }
    int pollWritable(int, short* revents) override {
        *revents = pollEvents_;
        return 1;
    }

private:
    std::deque<int> answers_;
    short pollEvents_;
};

struct WriteCase {
    const char* name;
    std::deque<int> answers;
    short pollEvents;
    int result;
    int pauses; // sleeps on the clock: one before each try that follows a refusal despite poll()
};

const WriteCase kCases[] = {
    {"TakenAtOnce", {}, POLLOUT, SdkResult::Ok, 0},
    {"RefusedFirstThenTakenAfterPoll", {-EAGAIN}, POLLOUT, SdkResult::Ok, 0},
    {"ShortWriteWaitsInPollNotInARefusedWrite", {40, 30}, POLLOUT, SdkResult::Ok, 0},
    {"RefusedTwiceAfterPollPausesTwice", {10, -EAGAIN, -EAGAIN}, POLLOUT, SdkResult::Ok, 2},
    {"InterruptedWriteIsRetried", {-EINTR}, POLLOUT, SdkResult::Ok, 0},
    {"BrokenPipeIsDisconnected", {5, -EPIPE}, POLLOUT, SdkResult::Disconnected, 0},
    {"HangUpWhileFullIsDisconnected", {5}, POLLHUP, SdkResult::Disconnected, 0},
    {"OtherErrorIsAWriteFailure", {-EINVAL}, POLLOUT, SdkResult::WriteFailed, 0},
};

void PrintTo(const WriteCase& c, std::ostream* os) {
    *os << c.name;
}

class FdWrite : public testing::TestWithParam<WriteCase> {};

TEST_P(FdWrite, EndsAsTheDriverAnswers) {
    const WriteCase& c = GetParam();
    VirtualClock clock;
    ScriptedDriver driver(c.answers, c.pollEvents);
    driver.setClock(clock);
    const std::vector<unsigned char> data(100, 'x');
    EXPECT_EQ(driver.write(data.data(), data.size()), c.result) << driver.lastError().toStdString();
    EXPECT_EQ(clock.sleepCount(), c.pauses);
    if (c.result == SdkResult::Ok) {
        EXPECT_EQ(driver.taken, data.size());
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, FdWrite, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<WriteCase>& info) {
                             return std::string(info.param.name);
                         });

// A parallel-port driver without poll support refuses every write while the printer is busy: each try
// after the first waits a pause on the clock, and the write ends at its limit instead of spinning.
TEST(FdWriteLimit, ADriverThatAlwaysRefusesIsTriedAtAPaceUntilTheLimit) {
    VirtualClock clock;
    ScriptedDriver driver({});
    driver.alwaysRefuse = true;
    driver.setClock(clock);
    const unsigned char data[10] = {};
    EXPECT_EQ(driver.write(data, sizeof data), SdkResult::Timeout);
    EXPECT_TRUE(driver.lastError().contains("0 of 10 bytes")) << driver.lastError().toStdString();
    EXPECT_EQ(clock.totalSlept(), std::uint64_t(kWriteLimitMs));
    EXPECT_EQ(clock.sleepCount(), kWriteLimitMs / FdTransport::kRefusedWritePauseMs);
    EXPECT_LE(driver.writes, clock.sleepCount() + 2); // the first try and the one right after the first poll
}

// A descriptor that counts the writes the kernel refused, over a real socket pair.
class CountingSocket : public FdTransport {
public:
    explicit CountingSocket(int fd) : FdTransport(true, kWriteLimitMs) { fd_ = fd; }
    int open() override { return SdkResult::Ok; }
    int refused = 0;

protected:
    ssize_t writeSome(const unsigned char* data, std::size_t size) override {
        const ssize_t n = FdTransport::writeSome(data, size);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) ++refused;
        return n;
    }
};

TEST(FdWriteLimit, ALargeWriteWaitsInPollAndArrivesWhole) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair), 0);
    std::vector<unsigned char> data(8 << 20);
    std::iota(data.begin(), data.end(), 0);
    std::vector<unsigned char> arrived;
    std::thread reader([&] {
        std::vector<unsigned char> buffer(64 << 10);
        while (arrived.size() < data.size()) {
            pollfd p{pair[1], POLLIN, 0};
            if (::poll(&p, 1, 10000) != 1) return;
            const ssize_t n = ::read(pair[1], buffer.data(), buffer.size());
            if (n <= 0) return;
            arrived.insert(arrived.end(), buffer.begin(), buffer.begin() + n);
        }
    });
    CountingSocket socket(pair[0]);
    EXPECT_EQ(socket.write(data.data(), data.size()), SdkResult::Ok) << socket.lastError().toStdString();
    reader.join();
    ::close(pair[1]);
    EXPECT_TRUE(arrived == data);
    EXPECT_EQ(socket.refused, 0);
}
} // namespace
