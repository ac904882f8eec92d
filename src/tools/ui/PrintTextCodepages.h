#pragma once
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QGroupBox;

// The code-page group both print dialogs share: fills the list from the language file, keeps the list
// disabled until the check box is ticked (ticking selects the first item when none is), and disables the
// group for the models that may not choose. GUI thread.
class PrintTextCodepages {
public:
    // The dialog's controls (owned by it); the list starts disabled.
    void attach(QGroupBox* group, QCheckBox* check, QComboBox* list);
    // At showing, for the selected model.
    void fill(const QString& model, bool disableCheck);
    // The chosen Windows code page, 0 when the check box is not ticked.
    int chosen() const;
    void checkClicked();

private:
    QGroupBox* group_ = nullptr;
    QCheckBox* check_ = nullptr;
    QComboBox* list_ = nullptr;
    QList<int> codes_;
};
