/*
 * Serves printer code-page and character-set data from constant tables. The named lists are
 * derived from one base list of 46 items by replacing, dropping or appending items, except "KV-R",
 * which is fixed outright. kPairs links item names to printer numbers, and every lookup walks it
 * in order and takes the first match. ItemForName and ShortNames gather the items of all lists
 * through itemsOf, which rebuilds them on each call. Character sets have no table of their own: a
 * name's value is its position in CharsetNames.
 */
#include "lang/Codepages.h"

#include <array>

namespace Codepages {
namespace {

// Built once. The last item, ABICOMP, is the one the ORVA_GB5 and KV-PX_RK20 variants change.
const QStringList& baseList() {
    // clang-format off
    static const QStringList list{
        "Default", "PC437(USA:Standard Europe)", "Katakana", "PC850(Multilingual)", "PC860(Portuguese)",
        "PC863(Canadian-French)", "PC865(Nordic)", "PC857(Turkish)", "PC737(Greek)", "ISO8859-7(Greek)",
        "WPC1252", "PC866(Cyrillic #2)", "PC852(Latin 2)", "PC858(Euro)", "KU42", "TIS11(Thai)", "TIS18(Thai)",
        "PC720", "WPC775", "PC855(Cyrillic)", "PC862(Hebrew)", "PC864(Arabic)", "ISO8859-2(Latin2)",
        "ISO8859-15(Latin9)", "WPC1250", "WPC1251(Cyrillic)", "WPC1253", "WPC1254", "WPC1255", "WPC1256",
        "WPC1257", "WPC1258", "MIK(Cyrillic/Bulgarian)", "CP755(East Europe,Latvian 2)", "Iran", "Iran II",
        "Latvian", "ISO-8859-1(West Europe)", "ISO-8859-3(Latin 3)", "ISO-8859-4(Baltic)",
        "ISO-8859-5(Cyrillic)", "ISO-8859-6(Arabic)", "ISO-8859-8(Hebrew)", "ISO-8859-9(Turkish)", "PC856",
        "ABICOMP"};
    return list;
}

// One name with its printer code-page number. Several names share a number: "Default" and
// "PC437(USA:Standard Europe)" are both 0, and "WPC775" and the last pair "PC775" are both 33.
struct Pair {
    const char* name;
    int number;
};

// Order matters: both lookups take the first match (0 → "Default", 33 → "WPC775", 67 → "CP790").
constexpr std::array<Pair, 50> kPairs{{
    {"Default", 0}, {"PC437(USA:Standard Europe)", 0}, {"Katakana", 1}, {"PC850(Multilingual)", 2},
    {"PC860(Portuguese)", 3}, {"PC863(Canadian-French)", 4}, {"PC865(Nordic)", 5}, {"PC857(Turkish)", 13},
    {"PC737(Greek)", 14}, {"ISO8859-7(Greek)", 15}, {"WPC1252", 16}, {"PC866(Cyrillic #2)", 17},
    {"PC852(Latin 2)", 18}, {"PC858(Euro)", 19}, {"KU42", 20}, {"TIS11(Thai)", 21}, {"TIS18(Thai)", 26},
    {"PC720", 32}, {"WPC775", 33}, {"PC855(Cyrillic)", 34}, {"PC862(Hebrew)", 36}, {"PC864(Arabic)", 37},
    {"ISO8859-2(Latin2)", 39}, {"ISO8859-15(Latin9)", 40}, {"WPC1250", 45}, {"WPC1251(Cyrillic)", 46},
    {"WPC1253", 47}, {"WPC1254", 48}, {"WPC1255", 49}, {"WPC1256", 50}, {"WPC1257", 51}, {"WPC1258", 52},
    {"MIK(Cyrillic/Bulgarian)", 54}, {"CP755(East Europe,Latvian 2)", 55}, {"Iran", 56}, {"Iran II", 57},
    {"Latvian", 58}, {"ISO-8859-1(West Europe)", 59}, {"ISO-8859-3(Latin 3)", 60}, {"ISO-8859-4(Baltic)", 61},
    {"ISO-8859-5(Cyrillic)", 62}, {"ISO-8859-6(Arabic)", 63}, {"ISO-8859-8(Hebrew)", 64},
    {"ISO-8859-9(Turkish)", 65}, {"PC856", 66}, {"CP790", 67}, {"ABICOMP", 67}, {"MONGOLIAN", 68},
    {"VISCII", 69}, {"PC775", 33},
}};

} // namespace

QStringList CodepageList(const QString& listName) {
    // The empty name is the base list itself; any name not tested below gives an empty list.
    if (listName.isEmpty()) return baseList();
    if (listName == QLatin1String("ORVA_GB5")) {
        QStringList list = baseList();
        // The same 46 items with ABICOMP replaced by CP790, which kPairs also numbers 67.
        list.last() = QStringLiteral("CP790");
        return list;
    }
    if (listName == QLatin1String("KV-PX_RK20")) {
        QStringList list = baseList();
        // 45 items: the base list without ABICOMP.
        list.removeLast();
        return list;
    }
    // 48 items: the base list with MONGOLIAN (68) and VISCII (69) appended.
    if (listName == QLatin1String("ORVA")) return baseList() + QStringList{"MONGOLIAN", "VISCII"};
    // A list of its own in short CP, WPC and ISO names, not built from the base list.
    if (listName == QLatin1String("KV-R"))
        return {"CP437",     "CP720",     "CP737",     "CP755",     "CP775",     "CP850",     "CP852",
                "CP855",     "CP856",     "CP857",     "CP858",     "CP860",     "CP862",     "CP863",
                "CP864",     "CP865",     "CP866",     "WPC1250",   "WPC1251",   "WPC1252",   "WPC1253",
                "WPC1254",   "WPC1255",   "WPC1256",   "WPC1257",   "WPC1258",   "ISO8859-1", "ISO8859-2",
                "ISO8859-3", "ISO8859-4", "ISO8859-5", "ISO8859-6", "ISO8859-8", "ISO8859-9", "ISO8859-15",
                "TIS18"};
    return {};
}

namespace {
// The items of the lists, each once: those with numbers, then those of "KV-R".
QStringList itemsOf(std::initializer_list<const char*> lists) {
    // Keeps the first appearance of each item. For "", "ORVA_GB5" and "ORVA" the result is the 46
    // base items, then CP790, MONGOLIAN and VISCII.
    QStringList items;
    for (const char* list : lists)
        for (const QString& item : CodepageList(QString::fromLatin1(list)))
            if (!items.contains(item)) items << item;
    return items;
}
// Text before the first '(', or the whole item when it has none: "PC437(USA:Standard Europe)"
// gives "PC437", while "Iran II" stays "Iran II".
QString shortName(const QString& item) { return item.section(QLatin1Char('('), 0, 0); }
} // namespace

QString ItemForName(const QString& name) {
    // The two groups are searched in turn, each by exact match first and short name second. So
    // "ISO8859-2" returns "ISO8859-2(Latin2)" by its short name before the exact KV-R item is ever
    // tried.
    for (const QStringList& items : {itemsOf({"", "ORVA_GB5", "ORVA"}), itemsOf({"KV-R"})}) {
        for (const QString& item : items)
            if (item.compare(name, Qt::CaseInsensitive) == 0) return item;
        for (const QString& item : items)
            if (shortName(item).compare(name, Qt::CaseInsensitive) == 0) return item;
    }
    return QString();
}

QStringList ShortNames() {
    QStringList names;
    // Short names repeat across lists ("WPC1252" is in the base list and in KV-R) and are kept
    // once each.
    for (const QString& item : itemsOf({"", "ORVA_GB5", "ORVA", "KV-R"}))
        if (!names.contains(shortName(item))) names << shortName(item);
    return names;
}

// Compares case-sensitively against the whole item text, so "PC437" alone gives 0, just as an
// unknown name or "Default" does.
int CodepageNumber(const QString& name) {
    for (const Pair& p : kPairs)
        if (name == QLatin1String(p.name)) return p.number;
    return 0;
}

// Compares against QString::number, so only plain decimal text matches: "33" gives "WPC775", but
// "033" gives the text "0".
QString CodepageName(const QString& numberText) {
    for (const Pair& p : kPairs)
        if (numberText == QString::number(p.number)) return QLatin1String(p.name);
    return QStringLiteral("0");
}

QStringList KeyCodepageList(const QString& model) {
    // Only this exact model text selects the KV-PX45 list; every other text, the empty one
    // included, gets the general list.
    if (model == QLatin1String("KV-PX45"))
        return {"0=0 : U.S.A, Standard Europe : CP_437", "16=16 : Multilingual : CP_850",
                "17=17 : WPC1252 : WPC1252", "18=18 : WPC1253 : WPC1253",
                "19=19 : U.S.A., Standard EuropeCP_437", "21=21 : Portuguese : CP_860",
                "22=22 : Canadian-French : CP_863", "23=23 : Nordic : CP_865", "24=24 : Cyrillic #2 : CP_866",
                "25=25 : Latin 2 : CP_852", "26=26 : Euro : CP_858", "27=27 : Turkish : CP_857",
                "28=28 : Greek : CP_737", "29=29 : WPC1252 : WPC1252", "30=30 : PC720 : CP_720",
                "31=31 : WPC775 : WPC775", "32=32 : Cyrillic : CP_855", "33=33 : Hebrew : CP_862",
                "34=34 : Arabic : CP_864", "35=35 : WPC1250 : WPC1250", "36=36 : Cyrillic : WPC1251",
                "37=37 : WPC1253 : WPC1253", "38=38 : WPC1254 : WPC1254", "39=39 : WPC1255 : WPC1255",
                "40=40 : WPC1256 : WPC1256", "41=41 : WPC1257 : WPC1257", "42=42 : WPC1258 : WPC1258",
                QStringLiteral("43=43 : East Europe\uFF0CLatvian 2 : CP_755"), // a full-width comma
                "44=44 : PC856 : PC856", "45=45 : West Europe : ISO-8859-1", "46=46 : Latin2 : ISO8859-2",
                "47=47 : Latin 3 : ISO-8859-3", "48=48 : Baltic : ISO-8859-4", "49=49 : Cyrillic : ISO-8859-5",
                "50=50 : Arabic : ISO-8859-6", "51=51 : Hebrew : ISO-8859-8", "52=52 : Turkish : ISO-8859-9",
                "53=53 : Latin9 : ISO8859-15", "54=54 : Korea : Korea",
                "55=55 : Traditional Chinese : Traditional Chinese", "56=56 : Japanese : Japanese",
                "57=57 : Simplied Chinese : Simplied Chinese", "58=58 : Null : Null"};
    return {"1=1 : U.S.A, Standard Europe : CP_437", "2=2 : Katakana : CP_KATAKANA", "3=3 : Arabic : CP_720",
            "4=4 : Greek : CP_737", "5=5 : 5 : P_755", "8=8 : Baltic : CP_775", "9=9 : Multilingual : P_850",
            "12=12 : Turkish : CP_853", "14=14 : Cyrillic : CP_855", "15=15 : 15 : CP_856",
            "16=16 : Turkish : CP_857", "17=17 : Euro : CP_858", "19=19 : PORTUGUESE : P_860",
            "21=21 : Hebrew : CP_862", "22=22 : Canadian/French : P_863", "23=23 : Arabic : CP_864",
            "24=24 : Nordic : P_865", "25=25 : Cyrillic #2, Russian : P_866", "36=36 : Latin2 : CP_1250",
            "37=37 : Cyrillic : P_1251", "38=38 : Latin : CP_1252", "39=39 : Greek : CP_1253",
            "40=40 : Turkish : CP_1254", "41=41 : Hebrew : CP_1255", "42=42 : Arabic : CP_1256",
            "43=43 : Baltic Rim : CP_1257", "44=44 : Vietnamese : CP_1258", "62=62 : Latin 1 : CP_ISO8859_1",
            "63=63 : Latin 2 : CP_ISO8859_2", "64=64 : Latin 3 : CP_ISO8859_3", "65=65 : Baltic : CP_ISO8859_4",
            "66=66 : Cyrillic : CP_ISO8859_5", "67=67 : Arabic : CP_ISO8859_6", "68=68 : Greek : CP_ISO8859_7",
            "69=69 : Hebrew : CP_ISO8859_8", "70=70 : Turkish : CP_ISO8859_9", "73=73 : Latin 9 : CP_ISO8859_15",
            "77=77 : Thai Character Code 11,  TIS11 : CP_THAI11",
            "82=82 : Thai Character Code 18,  TIS18 : CP_THAI18", "84=84 : 84 : P_MIK", "85=85 : 85 : CP_IRAN",
            "86=86 : 86 : CP_IRANII", "87=87 : 87 : CP_LATVIAN"};
}

// 16 names in fixed order; a name's character-set value is its index, from U.S.A. at 0 to China at
// 15.
const QStringList& CharsetNames() {
    static const QStringList names{
        "U.S.A.", "France", "Germany", "U.K.", QStringLiteral("Denmark \u2160"), "Sweden", "Italy",
        QStringLiteral("Spain \u2160"), "Japan", "Norway", QStringLiteral("Denmark \u2161"),
        QStringLiteral("Spain \u2161"), "Latin", "Korea", "Slovenia/Croatia", "China"};
    return names;
}

int CharsetNumber(const QString& name) {
    // indexOf needs an exact, case-sensitive match; a miss gives 0, the same value as "U.S.A.".
    const qsizetype at = CharsetNames().indexOf(name);
    return at < 0 ? 0 : int(at);
}

} // namespace Codepages

// clang-format on
