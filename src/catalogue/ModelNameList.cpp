/*
 * Reads model names from the company list file and merges them with the edition's names, as the
 * edition's model-name mode directs.
 */
#include "catalogue/ModelNameList.h"

#include "base/AppContext.h"
#include "catalogue/Catalogue.h"
#include "catalogue/Editions.h"
#include "lang/AnsiCodec.h"

#include <QFile>

QStringList ReadCompanyModelList() {
    return ReadModelListFile(app().g.filesDir + CatalogueFile::companyList());
}

QStringList ReadModelListFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList names;
    // Splitting on LF and chopping a trailing CR accepts both LF and CRLF files; the blank test
    // drops the empty piece after a final newline.
    for (QByteArray line : file.readAll().split('\n')) {
        if (line.endsWith('\r')) line.chop(1);
        const QString name = AnsiCodec::fromAnsi(line);
        // The blank test trims, but the stored name keeps its spaces.
        if (!name.trimmed().isEmpty()) names << name;
    }
    return names;
}

QStringList BuildModelNameList(const TOemClass& edition) {
    QStringList names;
    const int mode = edition.modelNameMode;
    if (mode == TOemClass::NamesFileOnly || mode == TOemClass::NamesFileThenEdition)
        names << ReadCompanyModelList();
    if (mode == TOemClass::NamesEditionOnly || mode == TOemClass::NamesFileThenEdition)
        names << edition.modelNames;
    return names;
}

void FillModelNameList(const TOemClass& edition) {
    app().g.modelNames = BuildModelNameList(edition);
}
