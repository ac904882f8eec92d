/*
 * Both lookups forward to the installed catalogue, which is read once.
 */
#include "ModelProfile.h"

#include "ModelCatalogue.h"

const ModelProfile* findProfile(const QString& name) {
    return installedCatalogue().find(name);
}

QStringList profileNames() {
    return installedCatalogue().names();
}
