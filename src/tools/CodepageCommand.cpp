#include "tools/CodepageCommand.h"

#include "base/AppContext.h"
#include "catalogue/Catalogue.h"
#include "lang/Codepages.h"

bool IsCpclModel(const QString& model) {
    // A plain substring test against the CPCL list, as the catalogue's users do.
    return !model.isEmpty() &&
           ReadFilesIni(CatalogueFile::protocol(), CatalogueFile::protocolSection(), "CPCL").contains(model);
}

QByteArray CodepageCommand(const QString& itemText, const QString& model) {
    if (IsCpclModel(model))
        return QByteArray("! 0 0 200 300 1\r\n") + "COUNTRY " + itemText.toLatin1() + "\r\n";
    return QByteArray("\x1B\x74", 2) + char(Codepages::CodepageNumber(itemText));
}
