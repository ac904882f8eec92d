/*
 * Implements KeyOps twice: SharedOps forwards to the shared connection's Lib… functions, and
 * LinkOps forwards to a TDevNewPrt held by reference. The factories return them as unique_ptr, so
 * ParamRunner drives either kind of form through one interface. Both widen numbers read as 2 or 4
 * bytes to unsigned values of that width. SharedOps ignores the ack flags and treats every waitAck
 * as acknowledged, while LinkOps uses the acknowledged setkey calls and can set the driver's
 * protocol type.
 */
#include "params/KeyOps.h"

#include "base/AppContext.h"
#include "base/Clock.h"
#include "device/KeyProtocolShared.h"
#include "device/SharedConnection.h"
#include "device/TDevNewPrt.h"

namespace {
constexpr int kMode = 2; // what every form passes to the Lib… commands
// Pause passed to the split text reader when only the first max bytes count.
constexpr int kTextPauseMs = 50;
// Wait between the bt_para_reset command and the printer reset.
constexpr int kBtResetPauseMs = 500;

// Keeps the low `width` bytes, so an int16 read of -1 becomes 65535. Widths of 8 or more pass
// through unchanged, which also avoids a 64-bit shift.
qint64 unsignedOf(qint64 v, int width) {
    return width >= 8 ? v : v & ((qint64(1) << (8 * width)) - 1);
}

class SharedOps : public KeyOps {
public:
    bool open() override { return sharedConnection().LibOpenOrReport(); }
    void close() override { sharedConnection().LibRelease(); }
    void drain() override { LibDrainInput(kMode, false); }
    // Widths other than 1 and 2 read four bytes. *value is written only when rc > 0, so a failed
    // or empty read leaves the caller's value unchanged.
    int getNumber(std::uint8_t area, std::uint16_t key, int width, qint64* value) override {
        int rc = -1;
        if (width == 1) {
            std::uint8_t v = 0;
            rc = LibGetKey1(area, key, &v);
            if (rc > 0) *value = v;
        } else if (width == 2) {
            std::int16_t v = 0;
            rc = LibGetKey2(area, key, &v);
            if (rc > 0) *value = unsignedOf(v, 2);
        } else {
            std::int32_t v = 0;
            rc = LibGetKey4(area, key, &v);
            if (rc > 0) *value = unsignedOf(v, 4);
        }
        return rc;
    }
    int getText(std::uint8_t area, std::uint16_t key, int length, int max, QString* text) override {
        // With a byte limit, any bytes received give 1; when none came, the result is -1 if the
        // reader failed (readResult non-zero) and 0 otherwise.
        if (max > 0) {
            const KeyTextReply r = LibGetKeyTextSplit(true, true, area, key, length, kTextPauseMs, max);
            if (r.received > 0) {
                *text = r.text;
                return 1;
            }
            return r.readResult != 0 ? -1 : 0;
        }
        *text = LibGetKeyText(area, key, length);
        // Without a limit, an empty text gives 0, and this path never reports -1.
        return text->isEmpty() ? 0 : 1;
    }
    // The ack flag is ignored here. The casts cut the value to the key width (300 written as one
    // byte sends 44), and a library result of 0 means written.
    bool setNumber(std::uint8_t area, std::uint16_t key, int width, qint64 value, bool) override {
        if (width == 1) return LibSetKey1(area, key, std::uint8_t(value)) == 0;
        if (width == 2) return LibSetKey2(area, key, std::int16_t(value)) == 0;
        return LibSetKey4(area, key, std::int32_t(value)) == 0;
    }
    bool setText(std::uint8_t area, std::uint16_t key, const QString& text, int length, bool) override {
        return LibSetKeyText(area, key, text, length) == 0;
    }
    // Always acknowledged, so a runner's ack wait passes at once over the shared connection.
    bool waitAck(std::uint16_t) override { return true; }
    bool unlock() override { return LibDoCommand(kMode, SharedCommand::UnlockPara, false) == 0; }
    bool save() override { return LibDoCommand(kMode, SharedCommand::SaveParamZone, false) == 0; }
    bool waitStatus() override { return LibWaitStatus(kMode, false); }
    bool reset() override { return LibDoCommand(kMode, SharedCommand::ResetPrinter, false) == 0; }
    void sleep(int ms) override { app().clock->sleep(ms); }
};

class LinkOps : public KeyOps {
public:
    explicit LinkOps(TDevNewPrt& link) : link_(link) {}
    bool open() override { return link_.OpenOrReport(); }
    void close() override { link_.Close(); }
    void drain() override { link_.DrainInput(); }
    int getNumber(std::uint8_t area, std::uint16_t key, int width, qint64* value) override {
        int rc = -1;
        if (width == 1) {
            std::uint8_t v = 0;
            rc = link_.GetKey1(area, key, &v);
            if (rc > 0) *value = v;
        } else if (width == 2) {
            std::int16_t v = 0;
            rc = link_.GetKey2(area, key, &v);
            if (rc > 0) *value = unsignedOf(v, 2);
        } else {
            std::int32_t v = 0;
            rc = link_.GetKey4(area, key, &v);
            if (rc > 0) *value = unsignedOf(v, 4);
        }
        return rc;
    }
    int getText(std::uint8_t area, std::uint16_t key, int length, int, QString* text) override {
        return link_.GetKeyText(area, key, length, text);
    }
    bool setNumber(std::uint8_t area, std::uint16_t key, int width, qint64 value, bool ack) override {
        // With ack, the …Ack calls report success directly; without it, a result of 0 counts as
        // written.
        if (width == 1)
            return ack ? link_.SetKey1Ack(area, key, std::uint8_t(value))
                       : link_.SetKey1(area, key, std::uint8_t(value)) == 0;
        if (width == 2)
            return ack ? link_.SetKey2Ack(area, key, std::int16_t(value))
                       : link_.SetKey2(area, key, std::int16_t(value)) == 0;
        return ack ? link_.SetKey4Ack(area, key, std::int32_t(value))
                   : link_.SetKey4(area, key, std::int32_t(value)) == 0;
    }
    bool setText(std::uint8_t area, std::uint16_t key, const QString& text, int length, bool ack) override {
        return ack ? link_.SetKeyTextAck(area, key, text, length) : link_.SetKeyText(area, key, text, length);
    }
    bool waitAck(std::uint16_t key) override { return link_.WaitAck(key); }
    bool unlock() override { return link_.UnlockParams() == 0; }
    bool save() override { return link_.SaveParams() == 0; }
    bool waitStatus() override { return link_.WaitStatus(); }
    bool reset() override { return link_.ResetPrinter() == 0; }
    void sleep(int ms) override { app().clock->sleep(ms); }
    // Does nothing while the link has no driver.
    void setProtocolType(int type) override {
        if (link_.Driver) link_.Driver->ProtocolType = type;
    }

private:
    TDevNewPrt& link_;
};
} // namespace

std::unique_ptr<KeyOps> sharedKeyOps() {
    return std::make_unique<SharedOps>();
}

std::unique_ptr<KeyOps> linkKeyOps(TDevNewPrt& link) {
    return std::make_unique<LinkOps>(link);
}

Status RestoreBluetoothFactorySettings(TDevNewPrt& link) {
    // A port that fails to open has already been reported, so the failure carries no message key.
    if (!link.OpenOrReport()) {
        Status s;
        s.ok = false;
        return s;
    }
    // Only the command's result decides the status. The pause, reset and close follow even when it
    // was not sent, and the reset's result is not checked.
    const bool sent = link.DoCommand("\"bt_para_reset\"") == 0;
    app().clock->sleep(kBtResetPauseMs);
    link.ResetPrinter();
    link.Close();
    return sent ? Status::success() : Status::failure(QStringLiteral("_Err_WriteData"));
}
