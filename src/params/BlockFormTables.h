#pragma once
#include "params/ParamTable.h"

// The block forms' tables (PX40, GB51–GB56, VN10, VN15, RK20): one row per parameter with its place in
// the block, and beside them what rows cannot say. Pure functions; thread-safe.

namespace BlockForms {
const ParamTable& px40();
const ParamTable& gb51();
const ParamTable& gb52();
const ParamTable& gb53();
const ParamTable& gb54();
const ParamTable& gb55();
const ParamTable& gb56();
const ParamTable& vn10();
const ParamTable& vn15();
const ParamTable& rk20();
} // namespace BlockForms

// The table of a block form class; nullptr for other forms.
const ParamTable* blockFormTable(const QString& formClass);
// Every block form's class, in form-type order.
QStringList blockFormClasses();
// The table of any form class (key or block); nullptr for forms that are no table.
const ParamTable* paramFormTable(const QString& formClass);

// VN10 and VN15: the language mode spans bytes 81, 133 and the language byte (227 for models in
// "VN15_Sercal", else 219). Item 0: 81 = 0, 133 = 1, the language byte untouched; item 1: 81 = 1,
// 133 = 0, language byte 0; item 2: 81 = 1, 133 = 2, language byte 1. Read: 81 = 0 → item 0, else a
// non-zero language byte → item 2, else item 1.
namespace VnLanguage {
int languageByte(const FormContext& ctx);
int read(const QByteArray& block, const FormContext& ctx);
void write(QByteArray& block, int item, const FormContext& ctx);
} // namespace VnLanguage

// GB54: the English-font list follows the printer's "font_language" reply ("0" four fonts and no language
// mode, "1" or "3" two, "4" one, anything else or none: no list); byte 82 holds the font height, 16 with
// "8x16" and 24 with "12x24", untouched for the other fonts.
namespace Gb54Fonts {
OptionTable fonts(const FormContext& ctx);
bool languageModeEnabled(const FormContext& ctx);
// Why the list is empty: the reply that gives no fonts, or that none came.
QString noFontsWhy(const FormContext& ctx);
void writeFont(QByteArray& block, int code);
} // namespace Gb54Fonts

// GB52 and GB53: the host or device class name is read and editable only with auto connect on, and the
// form writes it as zeros while auto connect is off.
namespace AutoConnectName {
bool enabled(const ValueMap& values);
} // namespace AutoConnectName

// GB56: the IP address is stored as twelve ASCII digits, three per part with leading zeros. A stored
// group that is not three digits shows as an empty part.
namespace DigitGroupIp {
QString shown(const QString& stored);
// The twelve digits of a typed address; nullopt and "Lang_Word_InvalidIP" unless it has four parts,
// each a number from 0 to 255.
std::optional<QString> stored(const QString& typed, Status* error);
} // namespace DigitGroupIp
