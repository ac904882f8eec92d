#pragma once

class QLineEdit;
class QWidget;

// Small looks shared by the forms. GUI thread only.

// The hourglass (busy) cursor on a control, or the cursor it had before back (an edit keeps its I-beam).
void setHourglass(QWidget* control, bool on);
// An edit that only shows a value: read-only on the button-face colour.
void setReadOnlyLook(QLineEdit* edit);
// An edit the user types into: editable on the window (base) colour.
void setEditableLook(QLineEdit* edit);
