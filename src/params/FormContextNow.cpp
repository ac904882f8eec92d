#include "params/FormContextNow.h"

#include "app/TOrvaVar.h"
#include "base/AppContext.h"
#include "catalogue/Catalogue.h"
#include "lang/CommonTexts.h"

FormContext formContextNow() {
    FormContext ctx;
    ctx.model = app().g.current.model;
    ctx.area = std::uint8_t(app().g.area == 0 ? 0 : 1);
    if (app().orva) {
        ctx.caps = app().orva->capabilities;
        const PermissionValues* permissions = &app().orva->permissions;
        ctx.permission = [permissions](const QString& n) { return permissions->value(n); };
    }
    // Shared "Lang_" texts come from the key table; a text missing there is read from the language file.
    ctx.text = [](const QString& key) {
        const QString t = KeyTable::text(key);
        return t.isEmpty() ? LangText(key) : t;
    };
    ctx.inList = [model = ctx.model](const QString& key) { return ModelInCatalogue(model, key); };
    return ctx;
}
