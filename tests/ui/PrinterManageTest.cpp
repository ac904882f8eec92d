/*
 * Drives the printer-list editing dialog through a fixture that gives it a files folder with the
 * shipped language file, three model names and a fixed list of ports. It then checks what the
 * dialog shows and what OK writes to PrinterList.txt. Each case sets the dialog's public fields
 * (mode, record index, model, port type, descriptor, notes) and then calls FormShow, so those
 * fields must be set before it runs. Results are read from widgets found by object name, from
 * buildDescriptor, from the dialog's result field (-1 after a save, 0 when refused) and from the
 * message boxes the test app records.
 */
#include "Screenshot.h"
#include "lang/AnsiCodec.h"
#include "lang/CommonTexts.h"
#include "lang/IniFile.h"
#include "main/ui/T_frmPrinterManage.h"
#include "support/TestApp.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as an empty array, so a missing file compares equal to empty
// content.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The dialog over a files folder with the shipped language file, on a machine with the given ports.
struct Manage {
    TestApp t;
    T_frmPrinterManage dialog;
    // The language id is set and the ini cache cleared before KeyTable::load, so the texts are
    // read from the file just copied into this folder in the chosen language.
    explicit Manage(const char* language = "1033") {
        t.copyShipped("UtilityForMobileLanguage.ini");
        t.ctx.g.uiLanguageId = language;
        t.ctx.g.modelNames = {"GB5-II", "KV-PX40", "KV-RK20"};
        IniFile::clearCache();
        KeyTable::load();
        // Every COM query returns COM1: and COM3:, and any other kind returns LPT1: and LPT2:. The
        // trailing colons test that the dialog strips them, for example "COM3:" shown as "COM3".
        dialog.enumeratePorts = [](const QString& kind) {
            return kind == "COM" ? QStringList{"COM1:", "COM3:"} : QStringList{"LPT1:", "LPT2:"};
        };
    }
    // findChild returns nullptr when no widget has that name, and the tests dereference the result
    // directly, so each name used must exist in the dialog.
    template <class T> T* c(const char* name) { return dialog.findChild<T*>(name); }
    QComboBox* combo(const char* name) { return c<QComboBox>(name); }
    // Opens at record 0 with model KV-PX40. Tests that edit a row elsewhere in the file set
    // recordIndex and original after this call, because it resets the index.
    void modify(const QString& type, const QString& descriptor, const QString& notes = {}) {
        dialog.mode = "Modify";
        dialog.recordIndex = 0;
        dialog.modelName = "KV-PX40";
        dialog.portType = type;
        dialog.portDescriptor = descriptor;
        dialog.notes = notes;
        dialog.FormShow();
    }
    // Only the mode changes, so fields left by an earlier modify on the same fixture stay as they
    // were.
    void add() {
        dialog.mode = "Add";
        dialog.FormShow();
    }
};

TEST(PrinterManageModify, SerialRecordSelectsEverySetting) {
    Manage m;
    // The descriptor reads port, baud, parity, data bits, stop bits, flow: "e" shows as Even and
    // "p" as RTS/CTS.
    m.modify("COM", "COM3,9600,e,7,2,p", "x");
    EXPECT_FALSE(m.c<QWidget>("pnlSerial")->isHidden());
    EXPECT_EQ(m.combo("cmbPrinterName")->currentText(), "KV-PX40");
    EXPECT_EQ(m.combo("cmbPortType")->currentText(), "COM");
    EXPECT_EQ(m.combo("cmbSerial")->currentText(), "COM3") << "the port name, without the trailing colon";
    EXPECT_EQ(m.combo("cmbBaudrate")->currentText(), "9600");
    EXPECT_EQ(m.combo("cmbParity")->currentText(), "Even");
    EXPECT_EQ(m.combo("cmbDataBits")->currentText(), "7");
    EXPECT_EQ(m.combo("cmbStopBits")->currentText(), "2");
    EXPECT_EQ(m.combo("cmbFlowControl")->currentText(), "RTS/CTS");
    EXPECT_EQ(m.c<QLineEdit>("txtNotes")->text(), "x");
    // Rebuilding from the selected items gives back the stored text exactly, so a record opened
    // and saved unchanged keeps its descriptor.
    EXPECT_EQ(m.dialog.buildDescriptor(true), "COM3,9600,e,7,2,p");
    // Unknown parts fall back: baud to item 0, parity and flow to their last choice; a port that is not
    // found now stays as stored.
    m.modify("com", "COM9,B_19200,z,5,3,q");
    EXPECT_EQ(m.dialog.buildDescriptor(true), "COM9,19200,e,8,1,x");
}

// A stored port the machine does not have now (a USB-serial adapter unplugged) is listed as an extra item
// marked "(not found)" and kept when OK saves other changes; picking a port that is found replaces it.
TEST(PrinterManageModify, AStoredPortThatIsNotFoundNowIsKept) {
    const struct {
        const char* name;
        const char* type;
        const char* descriptor;
        const char* combo;
        bool noPortsAtAll;
        const char* language;
        const char* shown;
        const char* picked; // the descriptor after choosing the first port found
    } cases[] = {
        {"serial", "COM", "/dev/ttyUSB0,9600,e,7,2,p", "cmbSerial", false, "1033", "/dev/ttyUSB0 (not found)",
         "COM1,9600,e,7,2,p"},
        {"serial, none found", "COM", "/dev/ttyUSB0,9600,e,7,2,p", "cmbSerial", true, "1033",
         "/dev/ttyUSB0 (not found)", nullptr},
        {"parallel", "LPT", "/dev/usb/lp3", "cmbParallel", false, "2052", "/dev/usb/lp3 (未找到)", "LPT1"},
        {"parallel, none found", "LPT", "/dev/usb/lp3", "cmbParallel", true, "1033",
         "/dev/usb/lp3 (not found)", nullptr},
    };
    // Each case builds a two-record file with the port record second, so the save must find row 1,
    // not row 0.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Manage m(k.language);
        // With no ports found, the combo holds only the stored port, which is why the expected
        // count drops from 3 to 1.
        if (k.noPortsAtAll) m.dialog.enumeratePorts = [](const QString&) { return QStringList{}; };
        const QByteArray line = QByteArray("KV-PX40|") + k.type + "|" + k.descriptor;
        const QString path =
            m.t.writeFile("PrinterList.txt", "GB5-II|USB|USB|\r\n" + line + "|bench unit\r\n");
        m.modify(k.type, k.descriptor, "bench unit");
        // modify opens at row 0. The index and the row as it was read are set afterwards so that
        // OK rewrites the second record.
        m.dialog.recordIndex = 1;
        m.dialog.original = {"KV-PX40", k.type, k.descriptor, "bench unit"};
        QComboBox* ports = m.combo(k.combo);
        EXPECT_EQ(ports->currentText(), QString::fromUtf8(k.shown));
        // Three items means the two ports found plus the stored one.
        EXPECT_EQ(ports->count(), k.noPortsAtAll ? 1 : 3) << "the ports found are offered as well";
        EXPECT_EQ(m.dialog.buildDescriptor(true), k.descriptor);

        m.c<QLineEdit>("txtNotes")->setText("bench unit, spare");
        m.c<QPushButton>("btnOK")->click();
        EXPECT_EQ(m.dialog.result, -1);
        // Only the notes column changes; the descriptor naming the absent port is written back
        // byte for byte.
        EXPECT_EQ(readFile(path), "GB5-II|USB|USB|\r\n" + line + "|bench unit, spare\r\n");

        // In the none-found cases, index 0 is the stored port itself, so there is nothing to pick.
        if (!k.picked) continue;
        // Index 0 is the first port found, so the not-found item sits after the found ports.
        // Picking it keeps the serial settings: "COM1,9600,e,7,2,p".
        ports->setCurrentIndex(0);
        EXPECT_EQ(m.dialog.buildDescriptor(true), k.picked);
    }
}

TEST(PrinterManageModify, ParallelNetworkAndUsbRecordsShowTheirPanel) {
    Manage m;
    m.modify("LPT", "LPT2");
    EXPECT_EQ(m.combo("cmbParallel")->currentText(), "LPT2");
    EXPECT_EQ(m.dialog.buildDescriptor(true), "LPT2");
    m.modify("NET", "NET,10.1.2.3");
    EXPECT_EQ(m.c<QLineEdit>("txtIPAddress")->text(), "10.1.2.3");
    // An address part left empty is shown as the default 192.168.0.33.
    m.modify("NET", "NET,");
    EXPECT_EQ(m.c<QLineEdit>("txtIPAddress")->text(), "192.168.0.33");
    m.modify("USB", "USB");
    EXPECT_FALSE(m.c<QWidget>("pnlUSB")->isHidden());
    EXPECT_TRUE(m.c<QWidget>("pnlSerial")->isHidden());
}

// A new entry starts on USB. Switching the combo updates portType at once, and the serial
// descriptor uses the first listed port with its colon removed, then 115200, n, 8, 1, n.
TEST(PrinterManagePortType, NewSerialEntryTakesTheFirstPortAt115200) {
    Manage m;
    m.add();
    EXPECT_EQ(m.combo("cmbPortType")->currentText(), "USB");
    m.combo("cmbPortType")->setCurrentText("COM");
    EXPECT_EQ(m.dialog.portType, "COM");
    EXPECT_EQ(m.dialog.buildDescriptor(true), "COM1,115200,n,8,1,n");
    m.combo("cmbPortType")->setCurrentText("NET");
    EXPECT_EQ(m.c<QLineEdit>("txtIPAddress")->text(), "192.168.0.33");
}

// Three or five parts, a part of 300, port 0 or 70000 and an empty field are refused. Surrounding
// spaces are trimmed and ":9100" is allowed.
TEST(PrinterManageOk, AddressesAreCheckedBeforeAnythingIsWritten) {
    const struct {
        const char* address;
        bool accepted;
    } cases[] = {{"192.168.1", false},      {"192.168.1.300", false}, {"10.0.0.1", true},
                 {" 10.0.0.1 ", true},      {"10.0.0.1:9100", true},  {"10.0.0.1:0", false},
                 {"10.0.0.1:70000", false}, {"1.2.3.4.5", false},     {"", false}};
    for (const auto& k : cases) {
        Manage m;
        const QString path = m.t.writeFile("PrinterList.txt", "GB5-II|USB|USB|\r\n");
        m.add();
        m.combo("cmbPrinterName")->setCurrentText("KV-RK20");
        m.combo("cmbPortType")->setCurrentText("NET");
        m.c<QLineEdit>("txtIPAddress")->setText(k.address);
        m.c<QPushButton>("btnOK")->click();
        if (k.accepted) {
            EXPECT_EQ(m.dialog.result, -1) << k.address;
            // The accepted address is appended as a new last row with empty notes, after the
            // trimming shown by the expected text.
            EXPECT_EQ(readFile(path), "GB5-II|USB|USB|\r\nKV-RK20|NET|NET," +
                                          QString(k.address).trimmed().toLatin1() + "|\r\n");
            EXPECT_TRUE(m.t.prompts.boxes.empty());
        } else {
            EXPECT_EQ(m.dialog.result, 0) << k.address;
            EXPECT_EQ(readFile(path), "GB5-II|USB|USB|\r\n") << k.address;
            // A refusal shows exactly one box and leaves the file untouched.
            ASSERT_EQ(m.t.prompts.boxes.size(), 1u) << k.address;
            EXPECT_EQ(m.t.prompts.boxes[0].text, "The IP address is not valid.");
        }
    }
}

TEST(PrinterManageOk, ModifyReplacesItsRowAndAMissingFileIsAnError) {
    Manage m;
    // The leading blank line, the "short" line with too few fields and the two records test how
    // the rewrite treats each kind of line.
    const QString path = m.t.writeFile("PrinterList.txt", "\r\nA|USB|USB|1\r\nshort\r\nB|USB|USB|2\r\n");
    m.modify("USB", "USB", "2");
    m.dialog.recordIndex = 1;
    m.dialog.original = {"B", "USB", "USB", "2"};
    m.combo("cmbPortType")->setCurrentText("LPT");
    m.c<QPushButton>("btnOK")->click();
    // Record B is replaced with the KV-PX40 model and LPT1, the first parallel port. The blank
    // line is dropped, the "short" line is kept, and B's notes "2" stay because the notes field
    // held them.
    EXPECT_EQ(readFile(path), "A|USB|USB|1\r\nshort\r\nKV-PX40|LPT|LPT1|2\r\n");

    QFile::remove(path);
    // The result is reset so that the 0 checked below shows that OK failed, not a value left from
    // the save.
    m.dialog.result = 0;
    m.add();
    m.c<QPushButton>("btnOK")->click();
    EXPECT_EQ(m.dialog.result, 0);
    ASSERT_FALSE(m.t.prompts.boxes.empty());
    // The file name and the message are joined with no space between them.
    EXPECT_EQ(m.t.prompts.boxes.back().text, "PrinterList.txtThe file does not exist");
    // OK reports the missing file and does not create it.
    EXPECT_FALSE(QFile::exists(path));
}

// The row the dialog opened with is found where it is now; what others changed meanwhile stays, and the
// lines the change does not touch keep their bytes (a GBK note, a fifth field).
TEST(PrinterManageOk, ModifyChangesOnlyItsRecordInTheFileAsItIsNow) {
    Manage m;
    // Later cases and tests depend on this code page staying at 1252.
    AnsiCodec::setCodePage(1252); // the notes below are not this code page's: kept as bytes, never re-encoded
    const QByteArray gbk = "GB5-II|USB|USB|" + AnsiCodec::encode(QStringLiteral("仓库A"), 936) + "\r\n";
    const QString path = m.t.writeFile("PrinterList.txt", gbk + "KV-RK20|NET|NET,10.0.0.5|old|x|y\r\n");
    m.modify("NET", "NET,10.0.0.5", "old");
    m.dialog.recordIndex = 1;
    // The fifth element carries the columns past the notes, "x|y", so they are written back after
    // the new notes.
    m.dialog.original = {"KV-RK20", "NET", "NET,10.0.0.5", "old", "x|y"};
    // Meanwhile prtutil put a printer in front of it.
    m.t.writeFile("PrinterList.txt", "GB5-II|USB|USB|new\r\n" + gbk + "KV-RK20|NET|NET,10.0.0.5|old|x|y\r\n");
    m.c<QLineEdit>("txtNotes")->setText("changed");
    m.c<QPushButton>("btnOK")->click();
    EXPECT_EQ(m.dialog.result, -1);
    // The new first row and the GBK bytes survive unchanged. Only the matched row gets the
    // fixture's model and the new notes, followed by x|y.
    EXPECT_EQ(readFile(path), "GB5-II|USB|USB|new\r\n" + gbk + "KV-PX40|NET|NET,10.0.0.5|changed|x|y\r\n");
}

// A character the code page cannot store is refused on OK: message, the dialog stays, nothing written.
TEST(PrinterManageOk, NotesTheCodePageCannotHoldAreRefused) {
    const struct {
        int codePage;
        const char* notes;
        bool accepted;
    } cases[] = {{1252, "仓库A-测试", false},
                 {1252, "Café", true},
                 {936, "仓库A-测试", true},
                 {1251, "Склад ☃", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notes);
        Manage m;
        // The code page only has to be in force while OK runs. It is put back to 1252 straight
        // afterwards so the remaining checks and cases start alike.
        AnsiCodec::setCodePage(c.codePage);
        const QString path = m.t.writeFile("PrinterList.txt", "GB5-II|USB|USB|\r\n");
        m.add();
        m.c<QLineEdit>("txtNotes")->setText(QString::fromUtf8(c.notes));
        m.c<QPushButton>("btnOK")->click();
        AnsiCodec::setCodePage(1252);
        if (c.accepted) {
            EXPECT_EQ(m.dialog.result, -1);
            EXPECT_TRUE(
                readFile(path).endsWith(AnsiCodec::encode(QString::fromUtf8(c.notes), c.codePage) + "\r\n"));
            continue;
        }
        EXPECT_EQ(m.dialog.result, 0);
        EXPECT_EQ(readFile(path), "GB5-II|USB|USB|\r\n");
        ASSERT_EQ(m.t.prompts.boxes.size(), 1u);
        EXPECT_EQ(m.t.prompts.boxes[0].icon, Prompts::Icon::Error);
        // The error text includes the code page number, for example 1251 for the line with the
        // snowman.
        EXPECT_TRUE(m.t.prompts.boxes[0].text.contains(QString::number(c.codePage)));
    }
}

// Enter means OK: the connection test (with the example address it would reach a network host) is
// never the default button.
TEST(PrinterManageKeys, EnterPressesOk) {
    Manage m;
    const QString path = m.t.writeFile("PrinterList.txt", "GB5-II|USB|USB|\r\n");
    m.add();
    m.combo("cmbPortType")->setCurrentText("NET");
    m.dialog.show();
    // Processing events after show lets the dialog settle before the default-button flags are
    // read.
    QApplication::processEvents();
    EXPECT_TRUE(m.c<QPushButton>("btnOK")->isDefault());
    for (const char* name : {"btnConnectTest", "btnClose"}) {
        EXPECT_FALSE(m.c<QPushButton>(name)->isDefault()) << name;
        EXPECT_FALSE(m.c<QPushButton>(name)->autoDefault()) << name;
    }
    QTest::keyClick(m.c<QLineEdit>("txtIPAddress"), Qt::Key_Return);
    EXPECT_EQ(m.dialog.result, -1);
    // Return in the address field saves the first model with the default address as a new row.
    EXPECT_EQ(readFile(path), "GB5-II|USB|USB|\r\nGB5-II|NET|NET,192.168.0.33|\r\n");
}

// The notes label ends with the label colon; the 64-character limit is the edit's placeholder.
TEST(PrinterManageLook, NotesLabelAndPlaceholder) {
    const struct {
        const char* language;
        const char* label;
        const char* placeholder;
    } cases[] = {{"1033", "Notes:", "up to 64 characters"}, {"2052", "备注：", "最多64个字符"}};
    for (const auto& c : cases) {
        Manage m(c.language);
        m.add();
        EXPECT_EQ(m.c<QLabel>("lblNotes")->text(), QString::fromUtf8(c.label));
        EXPECT_EQ(m.c<QLineEdit>("txtNotes")->placeholderText(), QString::fromUtf8(c.placeholder));
    }
    Manage en;
    en.add();
    // In English, the port-type label and the port-information group title differ.
    EXPECT_NE(en.c<QLabel>("lblPortType")->text(), en.c<QGroupBox>("gpbPortInformation")->title());
}

TEST(PrinterManageNotes, TheFieldSeparatorCannotBeTyped) {
    Manage m;
    m.add();
    auto* notes = m.c<QLineEdit>("txtNotes");
    // Each character is sent as a raw key press carrying its text. The field accepts "a" and "b"
    // but not "|", the column separator of the file.
    for (QChar ch : QString("a|b")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(notes, &press);
    }
    EXPECT_EQ(notes->text(), "ab");
    EXPECT_EQ(notes->maxLength(), 64);
}

TEST(PrinterManageLook, EveryPortPanelInBothLanguages) {
    for (const char* language : {"1033", "2052"}) {
        Manage m(language);
        m.add();
        for (const char* type : {"USB", "COM", "LPT", "NET"}) {
            // The dialog is shown again after each type change so the screenshot shows that type's
            // panel.
            m.combo("cmbPortType")->setCurrentText(type);
            m.dialog.show();
            QApplication::processEvents();
            EXPECT_FALSE(m.dialog.windowTitle().isEmpty());
            saveScreenshot(&m.dialog, QString("printer-manage-%1-%2").arg(type, language));
        }
        m.dialog.hide();
    }
}

} // namespace
