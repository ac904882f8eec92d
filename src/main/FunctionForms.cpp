#include "main/FunctionForms.h"

#include <QHash>

namespace {
QHash<QString, FunctionFormFactory>& registry() {
    static QHash<QString, FunctionFormFactory> forms;
    return forms;
}
} // namespace

namespace FunctionForms {

void add(const QString& className, FunctionFormFactory factory) { registry().insert(className, std::move(factory)); }

void remove(const QString& className) { registry().remove(className); }

const FunctionFormFactory* find(const QString& className) {
    const auto it = registry().constFind(className);
    return it == registry().cend() ? nullptr : &it.value();
}

// Each function form adds one line here when it lands, e.g.
//   add("T_frmParaSet_PX40", [](QWidget* p, const FunctionFormArgs&) { T_frmParaSet_PX40 f(p); f.exec(); });
void registerShipped() {}

} // namespace FunctionForms
