#pragma once
#include <QPoint>

// Places the function buttons of the main window in two columns: the n-th visible button (from 0) goes to
// top = (n / 2) × (height + 19) + 27, left = 33 for even n and 2 × 33 + width for odd n.
struct FunctionGrid {
    int buttonWidth;
    int buttonHeight;
    int counter = 0;

    void reset() { counter = 0; }
    // SetBtnPosi: the place of the next visible button; advances the counter.
    QPoint next();
    // Height the group needs for the buttons placed so far.
    int usedHeight() const;
};
