#pragma once
#include <QByteArray>
#include <QString>

// The bytes that make the printer use the code page shown as `itemText` (a name of the code-page lists):
// for a CPCL model the CPCL line "! 0 0 200 300 1" and "COUNTRY " + name, each ended by CR LF; for the
// others ESC t with the code page's number.
QByteArray CodepageCommand(const QString& itemText, const QString& model);
// A model of the CPCL list of "ProtocolType.ini" (plain substring test); false for an empty model.
bool IsCpclModel(const QString& model);
