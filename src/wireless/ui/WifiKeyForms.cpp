/*
 * Gives the Full, Standard and Basic Wi-Fi key dialogs, each passing only its kind and class name
 * to WifiKeyDialog, and registers each under that name with FunctionForms.
 */
#include "wireless/ui/WifiKeyForms.h"

#include "main/ui/FunctionForms.h"

TfrmWifiSetting_Mobile_4_Alike2_NumKey__KV_RK10::TfrmWifiSetting_Mobile_4_Alike2_NumKey__KV_RK10(
    QWidget* parent)
    : WifiKeyDialog(WifiDialogKind::Full, "TfrmWifiSetting_Mobile_4_Alike2_NumKey__KV_RK10", parent) {}

TfrmWifiSetting_Mobile_2::TfrmWifiSetting_Mobile_2(QWidget* parent)
    : WifiKeyDialog(WifiDialogKind::Standard, "TfrmWifiSetting_Mobile_2", parent) {}

TfrmWifiSetting_Mobile_3::TfrmWifiSetting_Mobile_3(QWidget* parent)
    : WifiKeyDialog(WifiDialogKind::Basic, "TfrmWifiSetting_Mobile_3", parent) {}

namespace {
// The registered factory ignores FunctionFormArgs and builds the form on the stack, so it lives
// only while exec() runs modally.
template <typename Form> void addForm(const char* className) {
    FunctionForms::add(QString::fromLatin1(className), [](QWidget* parent, const FunctionFormArgs&) {
        Form form(parent);
        form.exec();
    });
}
} // namespace

// Each registration key repeats the class name that the constructor passes.
void RegisterWifiKeyForms() {
    addForm<TfrmWifiSetting_Mobile_4_Alike2_NumKey__KV_RK10>(
        "TfrmWifiSetting_Mobile_4_Alike2_NumKey__KV_RK10");
    addForm<TfrmWifiSetting_Mobile_2>("TfrmWifiSetting_Mobile_2");
    addForm<TfrmWifiSetting_Mobile_3>("TfrmWifiSetting_Mobile_3");
}
