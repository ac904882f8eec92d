/*
 * Drives the key-based parameter forms through ParamRunner against an in-process virtual printer,
 * and checks the exact frames the printer receives. FormRig builds one form's connection: it picks
 * the command language, creates the SDK handle, installs a shared connection that it restores on
 * destruction, and chooses key operations over either the printer link or the shared connection.
 * The frame helpers rebuild the setkey, getkey and do lines byte for byte, so the tests can search
 * the printer's record for them. The tests go from value parsing and printing, through read order
 * and retries, to write order, acknowledgements, save and reset, and finally every printer fault
 * crossed with every form.
 */
#include "BlockHandler.h"
#include "FaultOptions.h"
#include "catalogue/FixedLists.h"
#include "device/SdkLibrary.h"
#include "device/SharedConnection.h"
#include "device/TDevNewPrt.h"
#include "params/KeyFormTables.h"
#include "params/ParamRunner.h"
#include "support/SimApp.h"

#include <gtest/gtest.h>

namespace {
QByteArray hex(const char* text) {
    return QByteArray::fromHex(text);
}
// Writes the low width bytes of v, lowest first. For example, le(207, 2) gives CF 00 and le(-40,
// 2) gives D8 FF, because the sign bits shift into the upper bytes.
QByteArray le(qint64 v, int width) {
    QByteArray b;
    for (int i = 0; i < width; ++i)
        b += char((v >> (8 * i)) & 0xFF);
    return b;
}
// The setkey frame as the printer reads it.
QByteArray setkey(int area, int key, const QByteArray& value) {
    return hex("1B1C2620563120") + "setkey\r\n" + char(area) + le(key, 2) + char(value.size()) + value;
}
// Same header as setkey, but the last byte is the length asked for and no value follows.
QByteArray getkey(int area, int key, int length) {
    return hex("1B1C2620563120") + "getkey\r\n" + char(area) + le(key, 2) + char(length);
}
// The named printer action, quoted and ended by CRLF, after the same prefix.
QByteArray doLine(const char* name) {
    return hex("1B1C2620563120") + "do \"" + name + "\"\r\n";
}

// A key form bound to the in-process virtual printer of a model: the shared connection for the PX45 and
// LW70 forms, the printer link for the RK25 and PX60_2 forms.
struct FormRig {
    FormRig(const ParamTable& table, const char* model, int area = 1, std::map<QString, int> permissions = {})
        : env(model), table(table) {
        // The checks run in order, so the LW70 form gets language 0 even on its own model; PX60
        // models get 3; other printer-link forms get 0; and shared-connection forms get 1.
        const int language = table.formClass == "T_frmParaSet_LW70"               ? 0
                             : QByteArray(model).contains("PX60")                 ? 3
                             : table.sequence.link == FormSequence::Link::Printer ? 0
                                                                                  : 1;
        env.ctx.g.current.language = language;
        env.ctx.g.current.port = "USB";
        previous = installSharedConnection(&conn);
        conn.LibCreate(model);
        link.CreateDriver(language);
        SdkHandle handle = nullptr;
        (language == 0 ? esc : language == 3 ? cpcl : tspl).PrinterCreator(&handle, model);
        link.Driver->SetHandle(handle);
        link.Driver->ModelName = model;
        ctx.model = model;
        ctx.area = std::uint8_t(area);
        ctx.caps.refresh(model);
        // Permission names that are not given count as 0, so the cases only list the permissions
        // they set.
        ctx.permission = [permissions](const QString& n) {
            return permissions.count(n) ? permissions.at(n) : 0;
        };
        // Printer-link forms (RK25, PX60_2) use the link's key operations, and the rest use the
        // installed shared connection.
        ops = table.sequence.link == FormSequence::Link::Printer ? linkKeyOps(link) : sharedKeyOps();
    }
    ~FormRig() { installSharedConnection(previous); }
    // Each call builds a fresh runner on the rig's ctx and ops, so the rig must outlive every
    // runner it returns.
    ParamRunner runner() { return ParamRunner(table, ctx, *ops); }
    // Parses the text as the form would; a refusal fails the current test and yields a default
    // WireValue.
    WireValue value(const char* name, const char* text) {
        Status error;
        const auto v = ParamValues::parse(*table.row(name), ctx, text, &error);
        EXPECT_TRUE(v.has_value()) << name << "=" << text << ": " << error.text().toStdString();
        return v.value_or(WireValue{});
    }
    // The bytes the virtual printer holds for key k, or empty if the key was never set.
    QByteArray key(int k) const {
        const auto keys = env.printer.state().keys;
        return keys.count(k) ? keys.at(k) : QByteArray();
    }
    QByteArray sent() const { return env.printer.received(); }

    SimApp env;
    const ParamTable& table;
    // Declared before conn and link because both take their addresses, and members are built in
    // declaration order.
    SdkLibrary esc{PrinterSdk::Family::Esc}, tspl{PrinterSdk::Family::Tspl}, cpcl{PrinterSdk::Family::Cpcl};
    SharedConnection conn{SdkSet{&esc, &tspl, &cpcl}};
    SharedConnection* previous = nullptr;
    TDevNewPrt link{SdkSet{&esc, &tspl, &cpcl}};
    FormContext ctx;
    std::unique_ptr<KeyOps> ops;
};

struct FrameCase {
    const char* label;
    const ParamTable& (*table)();
    const char* model;
    const char* name;
    const char* value;
    int key;
    QByteArray bytes;
    std::map<QString, int> permissions = {};
};

// What the user chooses → the one setkey frame the printer receives → what is shown after reading it.
TEST(KeyFormValues, ValueGoesOutAsTheFormsFrameAndReadsBackAsShown) {
    // Labels give the unit change, for example 10 mm goes out as 80 (50 00) and -5 mm as -40 (D8
    // FF), which is 8 per mm; 2 h goes out as 120 minutes (78 in four bytes); 5 min goes out as
    // 300 s (2C 01 00 00) unless the listed permission is set.
    const FrameCase cases[] = {
        {"PX45 first page 10 mm is 80", KeyForms::px45, "KV-PX46", "feed.first_page_mm", "10", 207,
         hex("5000")},
        {"PX45 paper item 1 writes 2", KeyForms::px45, "KV-PX46", "paper.type", "2", 206, hex("02")},
        {"PX45 power-off 2 h is 120 min", KeyForms::px45, "KV-PX46", "power.off_h", "2", 401,
         hex("78000000")},
        {"LW70 density 3 in four bytes", KeyForms::lw70, "LW70", "print.density", "3", 203, hex("03000000")},
        {"RK25 feed -5 mm is -40", KeyForms::rk25, "KV-RK25", "feed.after_positioning_mm", "-5", 208,
         hex("D8FF")},
        {"PX60 sleep 5 min is 300 s", KeyForms::px60, "KV-PX60", "power.sleep_min", "5", 400,
         hex("2C010000")},
        {"PX60 sleep 5 stays 5 where the printer counts minutes",
         KeyForms::px60,
         "KV-PX60",
         "power.sleep_min",
         "5",
         400,
         hex("05000000"),
         {{"0127000051", 1}}},
        {"PX60 paper item 3 is 4", KeyForms::px60, "KV-PX60", "paper.type", "4", 206, hex("04")},
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.label);
        FormRig rig(c.table(), c.model, 1, c.permissions);
        ParamRunner runner = rig.runner();
        const auto out = runner.write({{c.name, rig.value(c.name, c.value)}});
        EXPECT_TRUE(out.status.ok) << out.status.detail.toStdString();
        // Forms marked areaOneForWrite always write area 1; the others write the context's area,
        // which is 1 here.
        const int area = rig.table.sequence.areaOneForWrite ? 1 : rig.ctx.area;
        EXPECT_TRUE(rig.sent().contains(setkey(area, c.key, c.bytes)));
        const auto read = runner.read();
        ASSERT_TRUE(read.values.count(c.name));
        // The read-back is compared as the form would show it, not as raw bytes.
        EXPECT_TRUE(ParamValues::sameAsForm(*rig.table.row(c.name), rig.ctx, read.values.at(c.name), c.value))
            << ParamValues::printed(*rig.table.row(c.name), rig.ctx, read.values.at(c.name)).toStdString();
    }
}

TEST(KeyFormValues, StoredValuesNoItemShowsArePrintedAsRead) {
    const struct {
        const ParamTable& (*table)();
        const char* model;
        const char* name;
        qint64 stored;
        const char* shown;
    } cases[] = {
        {KeyForms::px45, "KV-PX46", "paper.type", 1,
         "FormParaSet_PX45_cmbPaperType_Item2"},                   // non-zero: item 1
        {KeyForms::px45, "KV-PX46", "power.off_h", 150, "2"},      // hours, remainder dropped
        {KeyForms::px45, "KV-PX46", "power.off_h", 450, "7.5"},    // beyond the list
        {KeyForms::px45, "KV-PX46", "power.sleep_s", 45, "45"},    // in no item
        {KeyForms::px60, "KV-PX60", "power.sleep_min", 90, "1.5"}, // not whole minutes
        {KeyForms::px60, "KV-PX60", "print.density", 5, "5"},
        {KeyForms::rk25, "KV-RK25", "bt.state", 7, "_Enable"}, // non-zero is on
        {KeyForms::rk25, "KV-RK25", "print.speed", 5, "5"},    // a number no item shows
        {KeyForms::rk25, "KV-RK25", "paper.type", 9, "#9"},    // a code no named item shows
        {KeyForms::lw70, "LW70", "power.off_min", 150, "150"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FormContext ctx;
        ctx.model = c.model;
        // Each stored number is printed with the row's own rules; the trailing notes give the
        // reason for each expected text.
        EXPECT_EQ(ParamValues::printed(*c.table().row(c.name), ctx, WireValue::of(c.stored)), c.shown);
    }
}

TEST(KeyFormValues, TheFormsRefuseValuesTheyWouldNotTakeAndNeverClamp) {
    const struct {
        const ParamTable& (*table)();
        const char* name;
        const char* value;
        const char* key; // language key of the message; empty: a plain text
    } cases[] = {
        {KeyForms::rk25, "feed.after_positioning_mm", "-6", "Lang_FeedAfterLocation_Range"},
        {KeyForms::rk25, "feed.after_positioning_mm", "11", "Lang_FeedAfterLocation_Range"},
        {KeyForms::rk25, "feed.first_page_mm", "-1", "Lang_FirstPageFeed_Range"},
        {KeyForms::px60, "feed.first_page_mm", "6", "Lang_FirstPageFeed_Range"},
        {KeyForms::px45, "feed.first_page_mm", "11", ""},
        {KeyForms::lw70, "power.off_min", "2", ""},
        {KeyForms::lw70, "bt.name", "my printer", ""},
        {KeyForms::px45, "bt.pin", "123", "_Err_BTPWD_Len"},
        {KeyForms::px45, "print.density", "3", ""},
        {KeyForms::px45, "bt.simple_pairing", "yes", ""},
        {KeyForms::rk25, "bt.service_mask", "12G", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        FormContext ctx;
        // The model is KV-RK25 for every case, including the PX45, PX60 and LW70 rows.
        ctx.model = "KV-RK25";
        Status error;
        EXPECT_FALSE(ParamValues::parse(*c.table().row(c.name), ctx, c.value, &error).has_value());
        EXPECT_FALSE(error.ok);
        // An empty key in the table means a plain-text message, so error.key must be empty too.
        EXPECT_EQ(error.key, QString::fromLatin1(c.key));
    }
    FormContext ctx;
    Status error;
    // A service mask shorter than four hex digits is padded with zeros on the left.
    EXPECT_EQ(ParamValues::parse(*KeyForms::rk25().row("bt.service_mask"), ctx, "1A", &error)->text, "001A");
    // The model name must match exactly; a trailing space is enough to refuse it.
    EXPECT_FALSE(KeyForms::kvPx45Accepts("KV-PX45 "));
    EXPECT_TRUE(KeyForms::kvPx45Accepts("KV-PX45"));
}

TEST(KeyFormRead, Px45ReadsEveryKeyInOrderAndAnEmptyPinOnceMore) {
    FormRig rig(KeyForms::px45(), "KV-PX46");
    // Four zero bytes in key 105 read as an empty PIN, which makes the runner ask for key 105 a
    // second time with the same length before going on to key 106.
    rig.env.printer.setKeys({{105, QByteArray(4, '\0')}});
    QStringList status;
    ParamRunner runner = rig.runner();
    // Records each row as it is read, marking the repeated read with " (2)".
    runner.onReading = [&](const ParamRow& row, bool retry) { status << row.name + (retry ? " (2)" : ""); };
    const auto out = runner.read();
    EXPECT_TRUE(out.status.ok);
    EXPECT_EQ(status, QStringList({"bt.pin", "bt.pin (2)", "bt.simple_pairing", "paper.type", "print.density",
                                   "power.sleep_s", "power.off_h", "feed.after_positioning_mm",
                                   "feed.first_page_mm", "paper.sensor", "feed.after_cover"}));
    EXPECT_EQ(out.values.at("bt.pin").text, "");
    EXPECT_TRUE(rig.sent().startsWith(getkey(1, 105, 4) + getkey(1, 105, 4) + getkey(1, 106, 1)));
    // The read leaves the printer disconnected when it is done.
    EXPECT_FALSE(rig.env.printer.connected());
}

// No reply at all to the PIN is an empty reply too: it is read a second time, then the form reads on.
TEST(KeyFormRead, Px45ReadsAnUnansweredPinOnceMore) {
    FormRig rig(KeyForms::px45(), "KV-PX46");
    // Key 105 gets no reply at all, while the other keys still answer.
    rig.env.printer.update([](SimState& s) { s.keyZone.silentKeys = {105}; });
    QStringList status;
    ParamRunner runner = rig.runner();
    runner.onReading = [&](const ParamRow& row, bool retry) { status << row.name + (retry ? " (2)" : ""); };
    const auto out = runner.read();
    EXPECT_EQ(status.mid(0, 3), QStringList({"bt.pin", "bt.pin (2)", "bt.simple_pairing"}));
    // The PIN is only listed as unread; the later keys are still read and returned.
    EXPECT_EQ(out.unread, QStringList{"bt.pin"});
    EXPECT_TRUE(out.values.count("print.density"));
}

TEST(KeyFormRead, Rk25ReadsBluetoothKeysOnlyWhenOnAndThePinOnlyWhenNeeded) {
    const struct {
        const char* label;
        QByteArray state, pairing;
        bool name, pin;
    } cases[] = {
        {"off", hex("00"), hex("00"), false, false},
        {"on, PIN not needed", hex("01"), hex("01"), true, false},
        {"on, PIN needed", hex("01"), hex("00"), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        FormRig rig(KeyForms::rk25(), "KV-RK25");
        // Key 138 holds the Bluetooth state and key 106 the pairing flag; the PIN (key 105, length
        // 31) is asked for only when the state is on and the pairing flag is 0.
        rig.env.printer.setKeys({{138, c.state}, {106, c.pairing}});
        const auto out = rig.runner().read();
        EXPECT_TRUE(out.status.ok);
        EXPECT_EQ(out.values.count("bt.name") == 1, c.name);
        EXPECT_EQ(rig.sent().contains(getkey(1, 105, 31)), c.pin);
        EXPECT_FALSE(out.values.count("text.codepage")); // only its own button reads it
        const ParamRow& feed = *rig.table.row("feed.after_positioning_mm");
        // A stored 16 is shown as 2, which is 8 per mm.
        EXPECT_EQ(ParamValues::shownText(feed, rig.ctx, out.values.at(feed.name)), "2"); // 16 dots stored
        EXPECT_FALSE(rig.link.IsOpen);
    }
}

// A printer that answers nothing: each form reads nothing, names every key unread, writes nothing it
// did not read, and leaves the port closed.
TEST(KeyFormRead, APrinterThatDoesNotAnswerLeavesNothingToWrite) {
    const struct {
        const ParamTable& (*table)();
        const char* model;
    } cases[] = {
        {KeyForms::px45, "KV-PX46"},
        {KeyForms::lw70, "LW70"},
        {KeyForms::rk25, "KV-RK25"},
        {KeyForms::px60, "KV-PX60"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        FormRig rig(c.table(), c.model);
        rig.env.printer.setFault(VirtualPrinter::Fault::NoReply);
        ParamRunner runner = rig.runner();
        const auto out = runner.read();
        EXPECT_TRUE(out.values.empty());
        EXPECT_FALSE(out.unread.isEmpty());
        EXPECT_FALSE(rig.env.printer.connected());
        EXPECT_FALSE(rig.link.IsOpen);
        rig.env.printer.clearRecord();
        // Nothing was read, so writing the empty map must send nothing and report the nothing-read
        // message.
        const auto written = runner.write(out.values, out.values);
        EXPECT_EQ(written.status.key, "FormParaSet_PX40_MSGNothingRead");
        EXPECT_TRUE(rig.sent().isEmpty());
    }
}

TEST(KeyFormWrite, Rk25WritesBluetoothThenPrintingKeysAcknowledgedThenSavesAndResets) {
    FormRig rig(KeyForms::rk25(), "KV-RK25");
    // Bluetooth starts off, so this read fetches no name or PIN.
    rig.env.printer.setKeys({{138, hex("00")}});
    ParamRunner runner = rig.runner();
    const auto read = runner.read();
    ASSERT_TRUE(read.status.ok);
    ValueMap change{{"bt.state", rig.value("bt.state", "1")},
                    {"bt.name", rig.value("bt.name", "Shop")},
                    {"bt.simple_pairing", rig.value("bt.simple_pairing", "0")},
                    {"bt.pin", rig.value("bt.pin", "1234")},
                    {"feed.after_positioning_mm", rig.value("feed.after_positioning_mm", "-5")}};
    // The changed rows are laid over everything that was read, so the write covers every read key.
    ValueMap all = read.values;
    for (const auto& [k, v] : change)
        all[k] = v;
    rig.env.printer.clearRecord();
    const auto out = runner.write(all, read.values);
    EXPECT_EQ(out.status.key, "_ParaSet_OK");
    // Only the first four bytes are checked, since the stored key can be longer than the text.
    EXPECT_EQ(rig.key(104).left(4), "Shop");
    EXPECT_EQ(rig.key(105).left(4), "1234");
    EXPECT_EQ(rig.key(208), hex("D8FF"));
    // Not factory mode: no unlock, no mask, no multi-connection, no mini-program.
    EXPECT_EQ(out.written, QStringList({"bt.state", "bt.name", "bt.simple_pairing", "bt.pin", "paper.type",
                                        "print.density", "feed.after_cover", "feed.after_power_on",
                                        "feed.after_positioning_mm", "feed.first_page_mm", "print.speed",
                                        "power.sleep_s", "power.off_min", "printer.command_set"}));
    // The Bluetooth state goes out first, then the save and reset close the series.
    EXPECT_TRUE(rig.sent().startsWith(setkey(1, 138, hex("01"))));
    EXPECT_TRUE(rig.sent().endsWith(doLine("save_param_zone") + doLine("reset_printer")));
    EXPECT_FALSE(rig.link.IsOpen);
}

TEST(KeyFormWrite, ARefusedKeyEndsTheSeriesWithoutSaveOrResetExceptTheBluetoothState) {
    const struct {
        const ParamTable& (*table)();
        const char* model;
    } cases[] = {{KeyForms::rk25, "KV-RK25"}, {KeyForms::px60, "KV-PX60"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        FormRig rig(c.table(), c.model);
        ParamRunner runner = rig.runner();
        const auto read = runner.read();
        ASSERT_TRUE(read.status.ok);
        // Set after the read, so reading succeeds and every following setkey is refused.
        rig.env.printer.update([](SimState& s) { s.keyZone.ackStatus = 1; });
        rig.env.printer.clearRecord();
        const auto out = runner.write(read.values, read.values);
        EXPECT_EQ(out.status.key, "_ParaSet_Fail");
        ASSERT_EQ(out.failed.size(), 1);
        // RK25: key 138's refusal does not count, the next key's does.
        EXPECT_EQ(out.failed.front(),
                  c.table().rowsInWriteOrder()[std::string(c.model) == "KV-RK25" ? 1 : 0]->name);
        EXPECT_FALSE(rig.sent().contains("save_param_zone"));
        EXPECT_FALSE(rig.sent().contains("reset_printer"));
        EXPECT_FALSE(rig.link.IsOpen);
    }
}

TEST(KeyFormWrite, FactoryModeUnlocksAndTheKvPx45WritesItsArea) {
    const struct {
        const ParamTable& (*table)();
        const char* model;
        int writeArea;
    } cases[] = {
        {KeyForms::kvPx45, "KV-PX45", 0},
        {KeyForms::px45, "KV-PX45", 1}, // the PX45 form writes area 1 in any mode
        {KeyForms::px60, "KV-PX60", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table().formClass.toStdString());
        // Area 0 in the context; the PX45 form still writes area 1, while the other two write area
        // 0.
        FormRig rig(c.table(), c.model, 0);
        const auto out = rig.runner().write({{"feed.first_page_mm", rig.value("feed.first_page_mm", "5")}});
        EXPECT_TRUE(out.status.ok) << out.status.detail.toStdString();
        // The unlock line must come before the setkey. 28 00 is 40, which is 5 mm at 8 per mm.
        EXPECT_TRUE(rig.sent().indexOf(doLine("unlock_para")) <
                    rig.sent().indexOf(setkey(c.writeArea, 207, hex("2800"))));
        EXPECT_TRUE(rig.sent().contains(setkey(c.writeArea, 207, hex("2800"))));
    }
}

TEST(KeyFormWrite, Lw70WritesInItsOrderWithoutUnlockOrSave) {
    FormRig rig(KeyForms::lw70(), "LW70", 0);
    const ValueMap values{{"bt.pin", rig.value("bt.pin", "4321")},
                          {"bt.name", rig.value("bt.name", "LW")},
                          {"bt.pin_entry", rig.value("bt.pin_entry", "on")},
                          {"power.off_min", rig.value("power.off_min", "30")},
                          {"print.density", rig.value("print.density", "2")}};
    const auto out = rig.runner().write(values);
    EXPECT_EQ(out.status.key, "_ParaSet_OK");
    // The name key is written as the text padded with zeros to 32 bytes.
    QByteArray name("LW");
    name.resize(32, '\0');
    // The exact record shows the LW70 order (PIN, name, PIN entry, power-off, density) with no
    // unlock, save or reset line; 30 minutes is 1E in four bytes.
    EXPECT_EQ(rig.sent(), setkey(1, 105, "4321") + setkey(1, 104, name) + setkey(1, 106, hex("01")) +
                              setkey(1, 401, hex("1E000000")) + setkey(1, 203, hex("02000000")));
}

TEST(KeyFormWrite, Px60WaitsForEachAcknowledgementAndPausesBeforeTheReset) {
    FormRig rig(KeyForms::px60(), "KV-PX60");
    // The simulated clock adds up its sleeps, so the pause is measured without waiting in real
    // time.
    const auto start = rig.env.clock.totalSlept();
    const auto out = rig.runner().write({{"print.density", rig.value("print.density", "2")}});
    EXPECT_EQ(out.status.key, "_ParaSet_OK");
    // Unlike the LW70, the PX60 sends density as one byte, followed by save and reset.
    EXPECT_EQ(rig.sent(), setkey(1, 203, hex("02")) + doLine("save_param_zone") + doLine("reset_printer"));
    // At least 200 ms of sleep across the write, including the pause before the reset.
    EXPECT_GE(rig.env.clock.totalSlept() - start, 200u);
}

TEST(KeyFormWrite, Px60CommandSetSetsTheDriversProtocolType) {
    FormRig rig(KeyForms::px60(), "KV-PX60");
    // Key 312 holds the command set; reading it as 1 sets the driver's ProtocolType, and writing 0
    // sets it back.
    rig.env.printer.setKeys({{312, hex("01")}});
    ParamRunner runner = rig.runner();
    runner.read();
    EXPECT_EQ(rig.link.Driver->ProtocolType, 1);
    runner.write({{"printer.command_set", WireValue::of(0)}});
    EXPECT_EQ(rig.link.Driver->ProtocolType, 0);
}

// Every printer fault × every form's read and write: the read ends within a bounded time and closes the
// port; the write sends only keys that were read, closes the port and tells the outcome with one of the
// form's messages.
TEST(KeyFormFaults, EachFaultEndsBoundedClosedAndWritesNothingUnread) {
    const struct {
        const ParamTable& (*table)();
        const char* model;
    } forms[] = {{KeyForms::px45, "KV-PX46"},
                 {KeyForms::kvPx45, "KV-PX45"},
                 {KeyForms::lw70, "LW70"},
                 {KeyForms::rk25, "KV-RK25"},
                 {KeyForms::px60, "KV-PX60"}};
    // Fault texts in the command-line form that parseFault takes; the key faults all target key
    // 203, the density key.
    const char* const faults[] = {"no-reply",     "late=2000",        "drop-after=40",
                                  "busy",         "key-no-reply=203", "key-short=203",
                                  "ack-status=1", "no-ack",           "no-save-status"};
    const QStringList messages{"_ParaSet_OK", "_ParaSet_Fail", "FormParaSet_PX40_MSGNothingRead"};
    // The bound is on the simulated clock's total sleep, in milliseconds.
    constexpr std::uint64_t kBoundMs = 30000;
    for (const auto& f : forms) {
        for (const char* fault : faults) {
            SCOPED_TRACE(std::string(f.model) + " --fault " + fault);
            FormRig rig(f.table(), f.model);
            QString error;
            const auto choice = parseFault(fault, &error);
            ASSERT_TRUE(choice) << error.toStdString();
            // applyFault needs a block handler as well; this one stays local and is never
            // registered with the printer.
            BlockHandler block(*findProfile(f.model));
            applyFault(*choice, rig.env.printer, block);
            ParamRunner runner = rig.runner();

            auto start = rig.env.clock.totalSlept();
            const auto read = runner.read();
            EXPECT_LT(rig.env.clock.totalSlept() - start, kBoundMs);
            EXPECT_FALSE(rig.env.printer.connected());
            EXPECT_FALSE(rig.link.IsOpen);
            // A key fault on 203 must keep density out of the values, and must either list it as
            // unread or fail the read.
            if (QByteArray(fault).startsWith("key-")) {
                EXPECT_FALSE(read.values.count("print.density"));
                EXPECT_TRUE(read.unread.contains("print.density") || !read.status.ok);
            }

            // Clears the write log so that only the keys written by this write are checked against
            // the read.
            rig.env.printer.update([](SimState& s) { s.keyZone.writes.clear(); });
            start = rig.env.clock.totalSlept();
            const auto written = runner.write(read.values, read.values);
            EXPECT_LT(rig.env.clock.totalSlept() - start, kBoundMs);
            EXPECT_FALSE(rig.env.printer.connected());
            EXPECT_FALSE(rig.link.IsOpen);
            EXPECT_TRUE(messages.contains(written.status.key)) << written.status.key.toStdString();
            // Every key the printer got must belong to some row whose value was read.
            for (const KeyZone::Write& w : rig.env.printer.state().keyZone.writes) {
                bool wasRead = false;
                for (const auto& [name, value] : read.values)
                    wasRead = wasRead || rig.table.row(name)->key == w.key;
                EXPECT_TRUE(wasRead) << "key " << w.key << " written without being read";
            }
            // A save the model should confirm and did not is no success.
            if (QByteArray(fault) == "no-save-status" && rig.ctx.caps.ackSave == 2) {
                EXPECT_EQ(written.status.key, "_ParaSet_Fail");
                EXPECT_TRUE(written.failed.contains("save"));
            }
        }
    }
}

} // namespace
