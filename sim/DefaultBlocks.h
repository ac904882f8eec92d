#pragma once
#include <QByteArray>
#include <QString>

// The parameter block a virtual printer starts with, laid out as its family keeps it, so that every
// parameter form reads sensible values from it: "GB51" … "GB56", "VN10", "VN15", "RK20", anything else
// PX40-shaped. Byte 0 is 0x78 and the last two bytes hold the checksum. Pure function.
QByteArray defaultParameterBlock(const QString& family, int size);
