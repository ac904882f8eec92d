#pragma once
#include "diag/Status.h"

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

class TDevNewPrt;

// The KV-RK10's scan for nearby networks over the printer link. GUI thread.

// One network the module reported: its name and its authentication code as the printer gave it.
struct TObj_Ult_WifiA {
    QString name;
    QString auth;
};

// The scan results of the full dialog; a later result of the same name wins a look-up.
class TObj_Ult_WifiAManage {
public:
    void clear() { items_.clear(); }
    void add(TObj_Ult_WifiA item) { items_.push_back(std::move(item)); }
    const std::vector<TObj_Ult_WifiA>& items() const { return items_; }
    // The authentication code of the last result named exactly `name`; nullopt when none is.
    std::optional<QString> authOf(const QString& name) const;

private:
    std::vector<TObj_Ult_WifiA> items_;
};

namespace WifiScan {

// The scan reply as results: nullopt when it is 5 bytes or shorter or holds no line (the previous
// results stay); otherwise the lines "[SSID]:name [AUTH]:code [RSSI]:level" with a name and a code (other
// lines are skipped). The reply is UTF-8.
std::optional<std::vector<TObj_Ult_WifiA>> parseReply(const QByteArray& reply);

// Drains, sends do "wifi_scan", waits 3000 ms pumping the window, then reads the reply (up to 2048
// bytes, to its zero byte); when nothing came, reads again every 10 ms (pumping) for up to 6000 ms.
// *found as parseReply gives it. Opens and closes the link when it was closed. A failed open: its status;
// a failed write: "_Err_WriteData". *replied (when given) tells whether any byte came: a short reply is the
// printer's "no network", silence is no answer at all.
Status run(TDevNewPrt& link, std::optional<std::vector<TObj_Ult_WifiA>>* found, bool* replied = nullptr);

} // namespace WifiScan
