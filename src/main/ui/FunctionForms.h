#pragma once
#include <QString>
#include <functional>

class QWidget;

// The function forms the main window can open, by form class name. Each factory creates a new instance,
// shows it modally over `parent` and frees it when it closes. A form without a factory is not built yet:
// its button tells the user so. GUI thread.
struct FunctionFormArgs {
    QString paperWidth;      // T_frmPrintTextMobile: the paper width text ("48", "56", "72" …)
    int imageMode = 0;       // T_frmDownloadImages: its mode field
    bool wifiModule = false; // TfrmDFU_PX45: the Wi-Fi module's firmware, not the printer's
};
using FunctionFormFactory = std::function<void(QWidget* parent, const FunctionFormArgs& args)>;

namespace FunctionForms {
// Registers (or replaces) the factory of `className`.
void add(const QString& className, FunctionFormFactory factory);
// Removes it again (tests).
void remove(const QString& className);
// The factory of `className`, nullptr when none is registered.
const FunctionFormFactory* find(const QString& className);
// Registers every function form the program ships; the main window calls it once.
void registerShipped();
} // namespace FunctionForms
