#pragma once
#include <QString>
#include <QStringList>

// What a simulated model is: its command language (0 ESC, 1 TSPL, 3 CPCL, 4 ZPL) and the size of its
// parameter block. Later protocols add their values here.
struct ModelProfile {
    QString name;
    int language = 1;
    int blockSize = 256;
};

// The built-in profile of a model name (exact match), nullptr when unknown.
const ModelProfile* findProfile(const QString& name);
QStringList profileNames();
