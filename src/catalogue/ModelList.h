#pragma once
#include <QString>

// Membership of a model name in a model list: names separated by ",", normally with a leading and a
// trailing "," (",KV-RK25,KV-PX60,"). Both tests are plain case-sensitive substring searches, so a model
// that is the tail of a longer name matches the suffix test for that name, and an empty model searches
// for "," (suffix) or ",," (enclosed). Pure functions, thread-safe.

// `model` + "," occurs anywhere in `list`.
bool ModelInList(const QString& model, const QString& list);
// As ModelInList, comparing without regard to case (the "FontPacket1024B" list).
bool ModelInListIgnoreCase(const QString& model, const QString& list);
// "," + `model` + "," occurs in `list`.
bool ModelInListEnclosed(const QString& model, const QString& list);
