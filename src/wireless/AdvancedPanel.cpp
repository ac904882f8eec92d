/*
 * Decides which advanced-panel buttons a model gets, then lays them out. buttonsFor asks the
 * catalogue, and layout places that many buttons through TOrvaVar's grid and sizes the dialog for
 * a three-column grid.
 */
#include "wireless/AdvancedPanel.h"

#include "app/TOrvaVar.h"
#include "catalogue/ModelNames.h"
#include "catalogue/TFTNVar.h"

#include <algorithm>

namespace AdvancedPanel {

Buttons buttonsFor(const QString& model, const TFTNVar& ftn) {
    Buttons b;
    b.bluetooth = ftn.test(model, QStringLiteral("FTNNo_Bluetooth_0_SetBTFun"));
    b.headLength = b.wifiFirmware = model == ModelName::KV_RK10();
    return b;
}

Layout layout(TOrvaVar& orva, int count, QSize buttonSize) {
    constexpr int kMargin = 6, kSpacing = 6, kColumns = 3;
    Layout l;
    orva.resetGrid();
    for (int i = 0; i < count; ++i) {
        const TOrvaVar::GridPos p = orva.placeNextButton(buttonSize.width(), buttonSize.height());
        l.positions.emplace_back(p.left, p.top);
    }
    // Rows round up: 4 buttons give (4+2)/3 = 2 rows. The width always allows three columns, and
    // with 0 buttons the max keeps the spacing term at 0 instead of -6.
    const int rows = (count + kColumns - 1) / kColumns;
    l.client = QSize(kColumns * buttonSize.width() + 2 * kMargin + 2 * kSpacing,
                     rows * buttonSize.height() + 2 * kMargin + std::max(rows - 1, 0) * kSpacing);
    return l;
}

} // namespace AdvancedPanel
