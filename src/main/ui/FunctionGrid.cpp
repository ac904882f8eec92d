/*
 * Computes function-button positions in two columns and the group height that holds them.
 */
#include "main/ui/FunctionGrid.h"

QPoint FunctionGrid::next() {
    // With 185×30 buttons, placement n=0 gives (33,27), n=1 gives (251,27) and n=2 gives (33,76).
    const int top = (counter / 2) * (buttonHeight + 19) + 27;
    const int left = (counter % 2 == 0) ? 33 : 2 * 33 + buttonWidth;
    ++counter;
    return {left, top};
}

int FunctionGrid::usedHeight() const {
    // Rows are rounded up from the placements made. The height equals rows × (height + 19) + 27.
    // For example, 3 buttons give 2 rows and 125 pixels, and no button gives 27.
    const int rows = (counter + 1) / 2;
    return rows == 0 ? 27 : (rows - 1) * (buttonHeight + 19) + 27 + buttonHeight + 19;
}
