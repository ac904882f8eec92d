/*
 * Three substring tests of a model against a comma-separated list.
 */
#include "catalogue/ModelList.h"

bool ModelInList(const QString& model, const QString& list) {
    return list.contains(model + QLatin1Char(','), Qt::CaseSensitive);
}

bool ModelInListIgnoreCase(const QString& model, const QString& list) {
    return list.contains(model + QLatin1Char(','), Qt::CaseInsensitive);
}

// The leading comma stops "PX40" from matching ",KV-PX40,", which ModelInList accepts.
bool ModelInListEnclosed(const QString& model, const QString& list) {
    return list.contains(QLatin1Char(',') + model + QLatin1Char(','), Qt::CaseSensitive);
}
