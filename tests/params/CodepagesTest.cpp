/*
 * Checks the code page and character set lookups: the code page lists by list name, the number and
 * name lookups between them, the per-model key lists, the character set numbers and the matching
 * of names typed on the command line. Each test states, through its expected values, how a lookup
 * treats a case, an unknown name, a shared number or a different spelling.
 */
#include "lang/Codepages.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace Codepages;

TEST(Codepages, NamedListsDeriveFromTheBaseList) {
    // An empty list name gives the base list; the named lists below are compared against it.
    const QStringList base = CodepageList("");
    ASSERT_EQ(base.size(), 46);
    EXPECT_EQ(base.first(), "Default");
    EXPECT_EQ(base.last(), "ABICOMP");

    const QStringList gb5 = CodepageList("ORVA_GB5");
    ASSERT_EQ(gb5.size(), 46);
    EXPECT_EQ(gb5.last(), "CP790");
    // ORVA_GB5 keeps the first 45 base items and swaps only the last one, ABICOMP, for CP790.
    EXPECT_EQ(gb5.mid(0, 45), base.mid(0, 45));

    // The RK20 list is the base list without its last item, and ORVA is the base list plus two
    // items.
    EXPECT_EQ(CodepageList("KV-PX_RK20"), base.mid(0, 45));
    EXPECT_EQ(CodepageList("ORVA"), base + QStringList({"MONGOLIAN", "VISCII"}));
    EXPECT_EQ(CodepageList("KV-R").size(), 36);
    // List names are matched with case: "kv-r" finds nothing, just as an unknown name does.
    EXPECT_TRUE(CodepageList("kv-r").isEmpty());
    EXPECT_TRUE(CodepageList("Unknown").isEmpty());
}

// Names that are missing or spelled in another case give 0, the same number that "Default" and
// PC437 both have.
TEST(Codepages, NumberAndNameLookupsTakeTheFirstMatch) {
    struct Case {
        const char* name;
        int number;
    } cases[] = {{"WPC1252", 16},  {"PC850(Multilingual)", 2},
                 {"Default", 0},   {"PC437(USA:Standard Europe)", 0},
                 {"ABICOMP", 67},  {"PC775", 33},
                 {"VISCII", 69},   {"wpc1252", 0},
                 {"not a page", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CodepageNumber(c.name), c.number) << c.name;

    // A number shared by several names gives the first name that has it, so 67 gives CP790 rather
    // than ABICOMP, and 33 gives WPC775 rather than PC775.
    EXPECT_EQ(CodepageName("67"), "CP790");
    EXPECT_EQ(CodepageName("0"), "Default");
    EXPECT_EQ(CodepageName("33"), "WPC775");
    // An unknown number gives the text "0", and "016" counts as unknown because the number text
    // must match exactly, not by value.
    EXPECT_EQ(CodepageName("99"), "0");
    EXPECT_EQ(CodepageName("016"), "0");

    // Every item of the base list survives name → number → name except where an earlier pair shares it.
    for (const QString& item : CodepageList("ORVA")) {
        // Only the number is compared after the round trip, because a name can come back as the
        // first name sharing its number.
        const QString back = CodepageName(QString::number(CodepageNumber(item)));
        EXPECT_EQ(CodepageNumber(back), CodepageNumber(item)) << item.toStdString();
    }
    // The "KV-R" items are spelled unlike the table's names; only the bare WPC names are shared.
    const QMap<QString, int> shared{{"WPC1250", 45}, {"WPC1252", 16}, {"WPC1253", 47}, {"WPC1254", 48},
                                    {"WPC1255", 49}, {"WPC1256", 50}, {"WPC1257", 51}, {"WPC1258", 52}};
    for (const QString& item : CodepageList("KV-R"))
        EXPECT_EQ(CodepageNumber(item), shared.value(item, 0)) << item.toStdString();
}

TEST(Codepages, KeyListsByModel) {
    const QStringList px45 = KeyCodepageList("KV-PX45");
    ASSERT_EQ(px45.size(), 43);
    EXPECT_EQ(px45.first(), "0=0 : U.S.A, Standard Europe : CP_437");
    EXPECT_EQ(px45[27], QString::fromUtf8("43=43 : East Europe，Latvian 2 : CP_755"));
    const QStringList other = KeyCodepageList("KV-PX40");
    ASSERT_EQ(other.size(), 43);
    EXPECT_EQ(other.last(), "87=87 : 87 : CP_LATVIAN");
    for (const QStringList* list : {&px45, &other})
        for (const QString& entry : *list) {
            // In each entry, the text before "=" must appear again after it, followed by " : ".
            const QString name = entry.section('=', 0, 0);
            EXPECT_TRUE(entry.section('=', 1).startsWith(name + " : ")) << entry.toStdString();
        }
}

TEST(Codepages, CharsetNumbersUseRomanNumerals) {
    EXPECT_EQ(CharsetNames().size(), 16);
    EXPECT_EQ(CharsetNumber(QString::fromUtf8("Spain Ⅱ")), 11);
    EXPECT_EQ(CharsetNumber(QString::fromUtf8("Denmark Ⅰ")), 4);
    // Only the Roman numeral characters match; "II" written as two letters gives 0, like an
    // unknown name or an empty one.
    EXPECT_EQ(CharsetNumber("Spain II"), 0);
    EXPECT_EQ(CharsetNumber("China"), 15);
    EXPECT_EQ(CharsetNumber("U.S.A."), 0);
    EXPECT_EQ(CharsetNumber(""), 0);
}

// What the command line accepts for a code page: an item, or its text before "(", ignoring case; the
// lists with numbers first, so a name that "KV-R" also holds gets its number.
TEST(Codepages, ItemForNameTakesTheShortNameIgnoringCase) {
    const struct {
        const char* name;
        const char* item;
    } cases[] = {{"PC437", "PC437(USA:Standard Europe)"},
                 {"pc850", "PC850(Multilingual)"},
                 {"ISO8859-2", "ISO8859-2(Latin2)"},
                 {"PC437(USA:Standard Europe)", "PC437(USA:Standard Europe)"},
                 {"Iran", "Iran"},
                 {"iran ii", "Iran II"},
                 {"CP850", "CP850"},
                 {"viscii", "VISCII"},
                 {"PC", ""},
                 {"USA:Standard Europe", ""}};
    // A prefix of a short name ("PC") and text from inside the parentheses both give an empty
    // item.
    for (const auto& c : cases)
        EXPECT_EQ(ItemForName(c.name), c.item) << c.name;
    EXPECT_TRUE(ShortNames().contains("PC437"));
    EXPECT_EQ(ShortNames().count("CP437"), 1);
}
