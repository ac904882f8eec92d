/*
 * Keeps a name-to-factory table of the function forms the main window can open. Each form folder
 * adds its factories once through registerShipped. The main window then looks up a form class name
 * with find and calls the factory, or reports the function as unavailable when find returns null.
 */
#include "main/ui/FunctionForms.h"

#include "downloads/ui/FontDownloadForms.h"
#include "downloads/ui/ImageDownloadForms.h"
#include "params/ui/ParameterForms.h"
#include "tools/ui/ToolForms.h"
#include "wireless/ui/TfrmMobileAdvancedSettings.h"
#include "wireless/ui/WifiKeyForms.h"
#include "wireless/ui/WifiTextForms.h"

#include <QHash>

namespace {
// A function-local static is built on first use, so registering works whenever it is first called,
// independent of static initialisation order.
QHash<QString, FunctionFormFactory>& registry() {
    static QHash<QString, FunctionFormFactory> forms;
    return forms;
}
} // namespace

namespace FunctionForms {

void add(const QString& className, FunctionFormFactory factory) {
    // QHash::insert replaces an existing entry, so a second registration under the same name wins.
    registry().insert(className, std::move(factory));
}

void remove(const QString& className) {
    registry().remove(className);
}

const FunctionFormFactory* find(const QString& className) {
    const auto it = registry().constFind(className);
    // The returned pointer points into the hash. It stays valid only until the next add or remove.
    return it == registry().cend() ? nullptr : &it.value();
}

// Each folder of function forms registers the forms it has built.
void registerShipped() {
    RegisterParameterForms();
    RegisterToolForms();
    RegisterWifiTextForms();
    RegisterWifiKeyForms();
    RegisterImageDownloadForms();
    RegisterBluetoothForms();
    RegisterFontDownloadForms();
}

} // namespace FunctionForms
