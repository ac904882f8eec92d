/*
 * Drives the Find printers dialog on loopback. TcpServedPrinter instances and a raw-socket
 * AnsweringHost stand in for hosts, and Scan probes each address and port pair. The tests then
 * read the found list, the progress label, the state of the Scan, Stop and Use buttons, and the
 * error or question boxes that the TestApp's prompts record. Each test first builds Find, which
 * loads the shipped language file, so the box and row texts compared are the English or Chinese
 * ones. Bad ranges and ports, a /16 that asks first, a run out of file descriptors and a Stop
 * during a silent probe are each covered, as is the printer manager's button opening the dialog
 * and taking back the chosen address.
 */
#include "Screenshot.h"
#include "lang/CommonTexts.h"
#include "lang/IniFile.h"
#include "main/ui/FindPrintersDialog.h"
#include "main/ui/T_frmPrinterManage.h"
#include "support/TcpServedPrinter.h"
#include "support/TestApp.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

// "Find printers" against virtual printers served on loopback: the list fills from a scan started with
// Scan, and the chosen address goes back to the printer manager's NET field.
namespace {
// The exact bytes a probed printer must receive during a scan; AnsweringHost reads the same three
// bytes before it replies.
const QByteArray kStatusQuery("\x10\x04\x01", 3);

// The language id is set before the cache is cleared, so the language file and the key table are
// read afresh for this test's language rather than kept from an earlier test.
struct Find {
    TestApp t;
    explicit Find(const char* language = "1033") {
        t.copyShipped("UtilityForMobileLanguage.ini");
        t.ctx.g.uiLanguageId = language;
        IniFile::clearCache();
        KeyTable::load();
    }
};

template <class T> T* child(QWidget* w, const char* name) {
    return w->findChild<T*>(name);
}

// The text after the descriptor's last colon, so a descriptor ending in ":40123" gives "40123".
QString portOf(const TcpServedPrinter& p) {
    return p.descriptor().section(':', -1);
}

// Presses Scan and lets the event loop run until the scan has ended (Scan is enabled again).
bool scanToEnd(FindPrintersDialog& d) {
    child<QPushButton>(&d, "btnScan")->click();
    // qWaitFor returns false if Scan is still disabled after 20 s, which the callers assert
    // against.
    return QTest::qWaitFor([&] { return child<QPushButton>(&d, "btnScan")->isEnabled(); }, 20000);
}

TEST(FindPrinters, ListsThePrintersThatAnswerAndHandsBackTheChosenAddress) {
    Find f;
    TcpServedPrinter first, second("KV-VN10");
    FindPrintersDialog d({*Ipv4Ranges::parseCidr("127.0.0.1/32")});
    EXPECT_EQ(child<QLineEdit>(&d, "txtRange")->text(), "127.0.0.1/32");
    EXPECT_EQ(child<QLineEdit>(&d, "txtPorts")->text(), "9100");
    // One address and two ports make two pairs to probe.
    child<QLineEdit>(&d, "txtPorts")->setText(portOf(first) + ", " + portOf(second));
    d.show();
    QApplication::processEvents();
    EXPECT_EQ(first.received(), QByteArray()); // nothing is probed before Scan

    ASSERT_TRUE(scanToEnd(d));
    auto* list = child<QListWidget>(&d, "lstFound");
    ASSERT_EQ(list->count(), 2);
    QStringList rows{list->item(0)->text(), list->item(1)->text()};
    // Sorted so the joined text does not depend on which probe answered first.
    rows.sort();
    EXPECT_TRUE(rows.join('\n').contains("127.0.0.1:" + portOf(first) + "    answered the status query"))
        << rows.join('\n').toStdString();
    // Two pairs tried and both answered the status query.
    EXPECT_TRUE(child<QLabel>(&d, "lblProgress")->text().startsWith("Scanned 2/2, found 2"));
    EXPECT_FALSE(child<QPushButton>(&d, "btnStop")->isEnabled());
    EXPECT_EQ(first.received(), kStatusQuery); // the status query and nothing else
    EXPECT_TRUE(f.t.prompts.boxes.empty());

    // Use stays disabled until a row is selected.
    EXPECT_FALSE(child<QPushButton>(&d, "btnUse")->isEnabled());
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith("127.0.0.1:" + portOf(second))) list->setCurrentRow(i);
    child<QPushButton>(&d, "btnUse")->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.chosenAddress(), "127.0.0.1:" + portOf(second));
}

// A host on loopback that accepts one connection and answers the status query with `reply`.
class AnsweringHost {
public:
    // Port 0 from the zeroed address lets the kernel choose a free loopback port, which
    // getsockname reads back into port_.
    explicit AnsweringHost(QByteArray reply) : reply_(std::move(reply)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        ::listen(fd_, 4);
        port_ = ntohs(a.sin_port);
        // Waits up to 10 s for one connection and gives up without one. It reads exactly three
        // bytes before replying, then keeps reading until the prober closes or 5 s pass with
        // nothing, and only then closes. MSG_NOSIGNAL makes a send to a closed peer fail with an
        // error instead of raising SIGPIPE in the test process.
        serving_ = std::thread([this] {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 10000) != 1) return;
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            char query[3];
            if (::recv(c, query, sizeof query, MSG_WAITALL) == 3)
                ::send(c, reply_.constData(), size_t(reply_.size()), MSG_NOSIGNAL);
            pollfd end{c, POLLIN, 0};
            char rest[64];
            while (::poll(&end, 1, 5000) == 1 && ::recv(c, rest, sizeof rest, 0) > 0) {
            }
            ::close(c);
        });
    }
    // Joining can wait out the thread's poll timeouts; the listening socket is closed only after
    // the thread has stopped using it.
    ~AnsweringHost() {
        serving_.join();
        ::close(fd_);
    }
    QString port() const { return QString::number(port_); }

private:
    QByteArray reply_;
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::thread serving_;
};

// A host that answers with what no printer sends is listed as such and not counted as a printer found.
TEST(FindPrinters, ListsAHostWithAnInvalidAnswerAsNoPrinter) {
    Find f;
    TcpServedPrinter printer;
    // A reply no printer sends, so the scan must report it as not a printer.
    AnsweringHost garbage("HTTP/1.0 400 Bad Request\r\n\r\n");
    FindPrintersDialog d({*Ipv4Ranges::parseCidr("127.0.0.1/32")});
    child<QLineEdit>(&d, "txtPorts")->setText(portOf(printer) + ", " + garbage.port());
    ASSERT_TRUE(scanToEnd(d));
    auto* list = child<QListWidget>(&d, "lstFound");
    ASSERT_EQ(list->count(), 2);
    QStringList rows{list->item(0)->text(), list->item(1)->text()};
    rows.sort();
    const QString all = rows.join('\n');
    EXPECT_TRUE(all.contains("127.0.0.1:" + garbage.port() + "    invalid status reply (not a printer)"))
        << all.toStdString();
    EXPECT_TRUE(all.contains("127.0.0.1:" + portOf(printer) + "    answered the status query"))
        << all.toStdString();
    // The host with the wrong reply is listed but not counted among those found.
    EXPECT_TRUE(child<QLabel>(&d, "lblProgress")->text().startsWith("Scanned 2/2, found 1"))
        << child<QLabel>(&d, "lblProgress")->text().toStdString();
    EXPECT_TRUE(f.t.prompts.boxes.empty());
}

// A scan that had no file handle for a host says so in an error box when it ends.
TEST(FindPrinters, SaysWhenHostsCouldNotBeTried) {
    Find f;
    FindPrintersDialog d({*Ipv4Ranges::parseCidr("127.0.0.1/32")});
    child<QLineEdit>(&d, "txtPorts")->setText("9");
    rlimit saved{};
    ::getrlimit(RLIMIT_NOFILE, &saved);
    // The click only sets up the scan, so the limit lowered below still applies when the scan's
    // socket is made.
    child<QPushButton>(&d, "btnScan")->click(); // the scan's first connection waits for the timer
    // dup returns the lowest free descriptor, so every number below it is in use. If it returns
    // 17, a soft limit of 17 allows only 0 to 16, all of them taken, and the scan's socket call
    // fails.
    const int next = ::dup(0);
    ::close(next);
    rlimit none = saved;
    none.rlim_cur = rlim_t(next); // no descriptor more
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    const bool ended = QTest::qWaitFor([&] { return child<QPushButton>(&d, "btnScan")->isEnabled(); }, 20000);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(ended);
    ASSERT_EQ(f.t.prompts.boxes.size(), 1u);
    // One address and one port make one connection, and that one could not be tried.
    EXPECT_TRUE(f.t.prompts.boxes[0].text.startsWith("1 of 1 connections could not be tried (socket: "))
        << f.t.prompts.boxes[0].text.toStdString();
    EXPECT_TRUE(f.t.prompts.boxes[0].text.endsWith("the list is incomplete."));
    EXPECT_EQ(child<QListWidget>(&d, "lstFound")->count(), 0);
}

// A silent host keeps its probe waiting for the status reply; Stop ends the scan there and then.
TEST(FindPrinters, StopEndsTheScanAtOnce) {
    Find f;
    TcpServedPrinter printer;
    FindPrintersDialog d({*Ipv4Ranges::parseCidr("127.0.0.1")});
    child<QLineEdit>(&d, "txtPorts")->setText(portOf(printer));
    printer.printer.setFault(VirtualPrinter::Fault::NoReply); // accepts, never answers
    child<QPushButton>(&d, "btnScan")->click();
    EXPECT_FALSE(child<QPushButton>(&d, "btnScan")->isEnabled());
    EXPECT_TRUE(child<QPushButton>(&d, "btnStop")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(&d, "txtRange")->isEnabled());
    child<QPushButton>(&d, "btnStop")->click();
    EXPECT_TRUE(child<QPushButton>(&d, "btnScan")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(&d, "btnStop")->isEnabled());
    EXPECT_TRUE(child<QLineEdit>(&d, "txtRange")->isEnabled());
    EXPECT_EQ(child<QListWidget>(&d, "lstFound")->count(), 0);
}

// The test name, the texts typed into the range and port fields, and the start of the one error
// box expected.
struct RefusedCase {
    const char* name;
    const char* range;
    const char* ports;
    const char* box;
};

// clang-format off
const RefusedCase kRefused[] = {
    {"RangeNotCidr",  "192.168.1/24",            "9100",      "Not an address range: 192.168.1/24"},
    {"RangeTooWide",  "10.0.0.0/8",              "9100",      "Not an address range: 10.0.0.0/8"},
    {"RangeEmpty",    "",                        "9100",      "Enter an address range"},
    {"RangeBlank",    " , ",                     "9100",      "Enter an address range"},
    {"SecondRangeBad","127.0.0.1, x",            "9100",      "Not an address range: x"},
    {"PortZero",      "127.0.0.1",               "0",         "Not a port: 0"},
    {"PortTooHigh",   "127.0.0.1",               "9100 70000","Not a port: 70000"},
    {"PortEmpty",     "127.0.0.1",               "",          "Not a port: "},
};
// clang-format on
void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class FindPrintersRefuses : public testing::TestWithParam<RefusedCase> {};

// Exactly one box, Scan still enabled and an empty progress label together show that no scan
// started.
TEST_P(FindPrintersRefuses, WithAnErrorAndNoScan) {
    Find f;
    FindPrintersDialog d({});
    child<QLineEdit>(&d, "txtRange")->setText(GetParam().range);
    child<QLineEdit>(&d, "txtPorts")->setText(GetParam().ports);
    child<QPushButton>(&d, "btnScan")->click();
    ASSERT_EQ(f.t.prompts.boxes.size(), 1u);
    EXPECT_TRUE(f.t.prompts.boxes[0].text.startsWith(GetParam().box))
        << f.t.prompts.boxes[0].text.toStdString();
    EXPECT_TRUE(child<QPushButton>(&d, "btnScan")->isEnabled());
    EXPECT_TRUE(child<QLabel>(&d, "lblProgress")->text().isEmpty());
}

// Each case's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(FindPrinters, FindPrintersRefuses, testing::ValuesIn(kRefused),
                         [](const auto& info) { return std::string(info.param.name); });

// A /16 asks first; Cancel scans nothing.
TEST(FindPrinters, AWideRangeAsksFirst) {
    Find f;
    FindPrintersDialog d({*Ipv4Ranges::parseCidr("10.99.0.0/16")});
    // The question is answered No.
    f.t.prompts.answers = {false};
    child<QPushButton>(&d, "btnScan")->click();
    ASSERT_EQ(f.t.prompts.boxes.size(), 1u);
    EXPECT_EQ(f.t.prompts.boxes[0].kind, "ask");
    // A /16 holds 65536 addresses, and the box counts 65534 of them.
    EXPECT_TRUE(f.t.prompts.boxes[0].text.startsWith("65534 addresses will be scanned"));
    EXPECT_TRUE(child<QPushButton>(&d, "btnScan")->isEnabled());
    EXPECT_TRUE(child<QLabel>(&d, "lblProgress")->text().isEmpty());
}

// The printer manager's button opens the dialog; the address chosen there fills the NET field.
TEST(FindPrinters, ThePrinterManagerTakesTheChosenAddress) {
    Find f;
    f.t.ctx.g.modelNames = {"KV-PX40"};
    TcpServedPrinter printer;
    T_frmPrinterManage manage;
    // No local ports are listed, so only the NET field matters.
    manage.enumeratePorts = [](const QString&) { return QStringList(); };
    manage.mode = "Add";
    manage.FormShow();
    child<QComboBox>(&manage, "cmbPortType")->setCurrentText("NET");
    bool driven = false;
    // The dialog opens modally inside the click below, so this zero-delay lambda runs in its event
    // loop. It drives a scan there and presses Use or Close, so that the click returns either way.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<FindPrintersDialog*>(QApplication::activeModalWidget());
        if (!d) return;
        child<QLineEdit>(d, "txtRange")->setText("127.0.0.1/32");
        child<QLineEdit>(d, "txtPorts")->setText(portOf(printer));
        if (scanToEnd(*d) && child<QListWidget>(d, "lstFound")->count() == 1) {
            child<QListWidget>(d, "lstFound")->setCurrentRow(0);
            driven = true;
        }
        // Close when the scan did not give exactly one row, so the modal dialog never keeps the
        // test waiting.
        child<QPushButton>(d, driven ? "btnUse" : "btnClose")->click();
    });
    child<QPushButton>(&manage, "btnFindPrinters")->click();
    EXPECT_TRUE(driven);
    // The chosen address, port included, lands in the NET field as it came from the dialog.
    EXPECT_EQ(child<QLineEdit>(&manage, "txtIPAddress")->text(), "127.0.0.1:" + portOf(printer));
}

TEST(FindPrintersLook, AfterAScanInBothLanguages) {
    for (const char* language : {"1033", "2052"}) {
        // A fresh Find for each language reloads the language file before that language's dialog
        // is built.
        Find f(language);
        TcpServedPrinter first, second("KV-VN10");
        FindPrintersDialog d({*Ipv4Ranges::parseCidr("127.0.0.1/32")});
        child<QLineEdit>(&d, "txtPorts")->setText(portOf(first) + ", " + portOf(second));
        d.show();
        ASSERT_TRUE(scanToEnd(d));
        child<QListWidget>(&d, "lstFound")->setCurrentRow(0);
        EXPECT_FALSE(d.windowTitle().isEmpty());
        saveScreenshot(&d, QString("find-printers-%1").arg(language));
        d.hide();
    }
}
} // namespace
