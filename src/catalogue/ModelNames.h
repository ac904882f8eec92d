/*
 * Returns each known model name from its own inline function; TFTNVar builds its comma lists from
 * these calls and BuiltInAlias compares against them, so each spelling lives in one place.
 */
#pragma once
#include <QString>

// The model names the program itself knows: every fixed list, edition list and built-in alias is built
// from these. One function per name so a typo is a compile error, not a silently empty list.
namespace ModelName {

// clang-format off
inline QString KV_RK10() { return QStringLiteral("KV-RK10"); }
inline QString KV_RK20() { return QStringLiteral("KV-RK20"); }
inline QString KV_RK21() { return QStringLiteral("KV-RK21"); }
// Appears in the fixed lists FTNNo_WifiSet_0 and FTNNo_WifiSet_0_Type1.
inline QString KV_RK25() { return QStringLiteral("KV-RK25"); }
inline QString KV_RK26() { return QStringLiteral("KV-RK26"); }
inline QString KV_RK27() { return QStringLiteral("KV-RK27"); }
// The SDK model that BuiltInAlias gives for the three KV-PX40 alias names.
inline QString KV_PX40() { return QStringLiteral("KV-PX40"); }
inline QString KV_PX41() { return QStringLiteral("KV-PX41"); }
// Same text as the exact model of parameter form type 16 in FormRegistry.
inline QString KV_PX45() { return QStringLiteral("KV-PX45"); }
inline QString KV_PX46() { return QStringLiteral("KV-PX46"); }
inline QString KV_PX48() { return QStringLiteral("KV-PX48"); }
// In the fixed Wi-Fi, Type1, Bluetooth SetBTFun2, protocol-type and basic-info lists.
inline QString KV_PX60() { return QStringLiteral("KV-PX60"); }
inline QString KV_VN10() { return QStringLiteral("KV-VN10"); }
inline QString KV_VN11() { return QStringLiteral("KV-VN11"); }
// The only name in the FTNNo_WifiSet_0_Type2_KV_VN15 list, and also a member of FTNNo_WifiSet_0.
inline QString KV_VN15() { return QStringLiteral("KV-VN15"); }
inline QString KV_VN16() { return QStringLiteral("KV-VN16"); }
// Starts the GB names of the "Mobile_MARLO" hidden print-text list, which takes GB5-II, GB5-III
// and GB51 to GB55 but not GB56.
inline QString GB5_II() { return QStringLiteral("GB5-II"); }
inline QString GB5_III() { return QStringLiteral("GB5-III"); }
inline QString GB51() { return QStringLiteral("GB51"); }
inline QString GB52() { return QStringLiteral("GB52"); }
inline QString GB53() { return QStringLiteral("GB53"); }
inline QString GB54() { return QStringLiteral("GB54"); }
inline QString GB55() { return QStringLiteral("GB55"); }
inline QString GB56() { return QStringLiteral("GB56"); }
// LW70, LW71 and the four KV-VN names open the "Mobile_MARLO" hidden print-text list.
inline QString LW70() { return QStringLiteral("LW70"); }
inline QString LW71() { return QStringLiteral("LW71"); }
inline QString JS21() { return QStringLiteral("JS21"); }
inline QString JS21R() { return QStringLiteral("JS21R"); }
inline QString FL80() { return QStringLiteral("FL80"); }
inline QString TM33() { return QStringLiteral("TM33"); }
// Together with KV-PX40S and KV-PX40W, an alias name that MapPrinterModel turns into KV-PX40 when
// no edition pair matches.
inline QString KV_PX40L() { return QStringLiteral("KV-PX40L"); }
inline QString KV_PX40S() { return QStringLiteral("KV-PX40S"); }
inline QString KV_PX40W() { return QStringLiteral("KV-PX40W"); }
inline QString LB_V40() { return QStringLiteral("LB-V40"); }
inline QString LB_T40() { return QStringLiteral("LB-T40"); }
inline QString LB_O20() { return QStringLiteral("LB-O20"); }
inline QString LB_O30() { return QStringLiteral("LB-O30"); }
inline QString LB_O40() { return QStringLiteral("LB-O40"); }
inline QString LB_O50() { return QStringLiteral("LB-O50"); }
inline QString LB_H41() { return QStringLiteral("LB-H41"); }
inline QString LB_H42() { return QStringLiteral("LB-H42"); }
inline QString LB_F30() { return QStringLiteral("LB-F30"); }
inline QString LB_C50() { return QStringLiteral("LB-C50"); }
inline QString LB_D45() { return QStringLiteral("LB-D45"); }
inline QString LB_E40() { return QStringLiteral("LB-E40"); }
inline QString ZX9() { return QStringLiteral("ZX9"); }
inline QString ZX9_B() { return QStringLiteral("ZX9-B"); }
inline QString ZX9_W() { return QStringLiteral("ZX9-W"); }
// clang-format on

} // namespace ModelName
