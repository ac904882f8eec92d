#pragma once
#include <QPoint>
#include <QSize>
#include <QString>
#include <vector>

class TFTNVar;
class TOrvaVar;

// The advanced panel's buttons the selected printer offers, in the panel's order, and their grid: three
// columns, 6 pixels of margin and of spacing. Pure functions over the catalogue; GUI thread for the grid
// (it uses the shared grid counter of TOrvaVar).
namespace AdvancedPanel {

struct Buttons {
    bool bluetooth = false;    // btnSetBTFunction: listed in "FTNNo_Bluetooth_0_SetBTFun"
    bool headLength = false;   // btnHeadLength: KV-RK10
    bool wifiFirmware = false; // btnWifiFwUpdate: KV-RK10
    int count() const { return int(bluetooth) + int(headLength) + int(wifiFirmware); }
};
Buttons buttonsFor(const QString& model, const TFTNVar& ftn);

struct Layout {
    std::vector<QPoint> positions; // top-left corner of each visible button, in order
    QSize client;                  // the dialog's client size
};
// Places `count` buttons of `buttonSize` with the grid of `orva` (reset first).
Layout layout(TOrvaVar& orva, int count, QSize buttonSize);

} // namespace AdvancedPanel
