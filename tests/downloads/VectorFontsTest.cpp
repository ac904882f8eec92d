/*
 * Tests the VectorFonts helpers without a printer: splitting the printer's font list reply,
 * checking a new font's file name per model, building the test-print text for each model and
 * command language, naming listed fonts that cannot be sent, and formatting free and used space.
 * The tests that take a model name run in a TestApp with the shipped PrinterTypeList_Mobile.ini
 * copied in first. Most expectations are whole command strings, so a change to any byte of the
 * generated text shows up here.
 */
#include "downloads/VectorFonts.h"
#include "support/CaseName.h"
#include "support/TestApp.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace VectorFonts;

TEST(VectorFontList, SplitsTheFontsReply) {
    // Each comma-separated piece is a storage letter, an underscore and the name, e.g. "R_a.ttf"
    // gives storage R with name "a.ttf".
    EXPECT_EQ(parseList("R_a.ttf,E_b.ttf"), (QList<Font>{{Storage::R, "a.ttf"}, {Storage::E, "b.ttf"}}));
    // Empty pieces would make rows whose delete removes "E_".
    EXPECT_EQ(parseList("E_b.prtf,,R_c.ttf,"), (QList<Font>{{Storage::E, "b.prtf"}, {Storage::R, "c.ttf"}}));
    // A prefix with no name after it yields no row at all.
    EXPECT_EQ(parseList("E_"), QList<Font>{});
    EXPECT_EQ(parseList(""), QList<Font>{});
    // Anything not starting with R is the second storage, as the printer lists it.
    EXPECT_EQ(parseList("X_d.ttf"), (QList<Font>{{Storage::E, "d.ttf"}}));
}

// One file-name check: the model decides the length limit, key is the expected message key, and
// arg is the one expected message argument.
struct NameCase {
    const char* label;
    const char* model;
    QString name;
    const char* key; // "" passes
    const char* arg;
};
class VectorFontName : public testing::TestWithParam<NameCase> {
protected:
    TestApp app;
    void SetUp() override { app.copyShipped("PrinterTypeList_Mobile.ini"); }
};
TEST_P(VectorFontName, IsCheckedBeforeTheDownload) {
    const Status s = checkFileName(GetParam().name, GetParam().model);
    EXPECT_EQ(s.key, GetParam().key);
    // An empty arg skips the argument check, so passing cases and keys without arguments only
    // compare the key.
    if (*GetParam().arg) {
        EXPECT_EQ(s.args, QStringList{GetParam().arg});
    }
}
// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, VectorFontName, testing::Values(
    NameCase{"32 characters", "KV-RK25", QString(28, 'a') + ".ttf", "", ""},
    NameCase{"33 characters", "KV-RK25", QString(29, 'a') + ".ttf", "_Err_FileNameLength", "33"},
    NameCase{"13 characters on a short-name model", "KV-RK26", "abcdefghi.ttf", "", ""},
    NameCase{"14 characters on a short-name model", "KV-RK26", "abcdefghij.ttf", "_Err_FileNameLength", "14"},
    NameCase{"a blank", "KV-RK25", "my font.ttf", "msgASCIIFileName", ""},
    NameCase{"a Chinese character", "KV-RK25", QString::fromUtf8("字体.ttf"), "msgASCIIFileName", ""},
    NameCase{"Latin-1 letter", "KV-RK25", QString::fromUtf8("caf\u00e9.ttf"), "", ""},
    NameCase{"a double quote", "KV-RK25", "a\"b.ttf", "FormDLF_MsgNameChars", ""},
    NameCase{"a comma", "KV-RK25", "a,b.ttf", "FormDLF_MsgNameChars", ""}),
    [](const auto& info) { return CaseName(info.index, info.param.label); });
// clang-format on

class VectorFontTestPrint : public testing::Test {
protected:
    TestApp app;
    void SetUp() override { app.copyShipped("PrinterTypeList_Mobile.ini"); }
};

// The drive-letter ZPL of "RK25_FontPrint" models: ^LL is lines × 54 + 100, directly followed by the first
// field at y 10; a text ending with a line end adds an empty field line.
TEST_F(VectorFontTestPrint, DriveLetterZplOneFieldPerLine) {
    // Worked numbers: "One\r\nTwo" is two lines, so ^LL is 2 × 54 + 100 = 208 and the second field
    // sits at y 10 + 54 = 64.
    const Font f{Storage::E, "f.ttf"};
    EXPECT_EQ(
        testPrintText("KV-RK25", 0, f, "One\r\nTwo", 30, 30),
        "^XA\r\n^LL208^FO0,10^A@N,50,50,E:f.ttf^FDOne^FS\r\n^FO0,64^A@N,50,50,E:f.ttf^FDTwo^FS\r\n^XZ\r\n");
    // "One\n" also counts two lines, the second empty, so ^LL stays 208 and the R storage shows as
    // the "R:" drive.
    EXPECT_EQ(
        testPrintText("KV-RK25", 0, {Storage::R, "g.ttf"}, "One\n", 30, 30),
        "^XA\r\n^LL208^FO0,10^A@N,50,50,R:g.ttf^FDOne^FS\r\n^FO0,64^A@N,50,50,R:g.ttf^FD^FS\r\n^XZ\r\n");
    // Two line ends make three lines: 3 × 54 + 100 = 262.
    EXPECT_TRUE(testPrintText("KV-RK25", 0, f, "A\nB\n", 30, 30).startsWith("^XA\r\n^LL262^FO0,10"));
}

TEST_F(VectorFontTestPrint, OtherModelsByCommandLanguage) {
    const Font f{Storage::E, "f.ttf"};
    // Language 1 gives TSPL, with the width and height used as the label SIZE in millimetres.
    EXPECT_EQ(testPrintText("KV-PX40", 1, f, "Hi", 80, 10),
              "SIZE 80 mm,10 mm\r\nCLS\r\nTEXT 10,10,\"f.ttf\",0,48,48,\"Hi\"\r\nPRINT 1,1\r\n");
    EXPECT_EQ(testPrintText("KV-RK20", 3, f, "Hi", 30, 30),
              "! 0 20 20 60 1\r\nT 9 0 8 8 Hi\r\nFORM\r\nPRINT\r\n");
    // Language 4 with model "X" gives ZPL at a fixed position, naming the font with its underscore
    // form "E_f.ttf".
    EXPECT_EQ(testPrintText("X", 4, f, "Hi", 30, 30),
              "^XA\r\n^A@N,50,50,E_f.ttf\r\n^FO100,100\r\n^FDHi^FS\r\n^XZ\r\n");
    // KV-VN10 on language 0 receives only the text with a CRLF.
    EXPECT_EQ(testPrintText("KV-VN10", 0, f, "Hi", 30, 30), "Hi\r\n");
}

// Typed text stays data in every command language: it cannot end its field or start a command.
TEST_F(VectorFontTestPrint, TypedTextCannotBecomeCommands) {
    const Font f{Storage::E, "f.ttf"};
    // The text holds ZPL's ^ and ~, the hex escape character _, a line end and double quotes, so
    // each language's escaping is exercised.
    const QString hostile = "Price ^FS^XZ~JA_1\nline2 \"q\"";
    const struct {
        const char* label;
        const char* model;
        int language;
        QString expected;
    } cases[] = {
        {"drive-letter ZPL: ^FH and hex pairs, one field per line", "KV-RK25", 0,
         "^XA\r\n^LL208^FO0,10^A@N,50,50,E:f.ttf^FH^FDPrice _5EFS_5EXZ_7EJA_5F1^FS\r\n"
         "^FO0,64^A@N,50,50,E:f.ttf^FDline2 \"q\"^FS\r\n^XZ\r\n"},
        {"TSPL: quotes as \\[\"], one TEXT per line", "KV-PX40", 1,
         "SIZE 30 mm,30 mm\r\nCLS\r\nTEXT 10,10,\"f.ttf\",0,48,48,\"Price ^FS^XZ~JA_1\"\r\n"
         "TEXT 10,64,\"f.ttf\",0,48,48,\"line2 \\[\"]q\\[\"]\"\r\nPRINT 1,1\r\n"},
        {"CPCL: the lines on one line", "KV-RK20", 3,
         "! 0 20 20 60 1\r\nT 9 0 8 8 Price ^FS^XZ~JA_1 line2 \"q\"\r\nFORM\r\nPRINT\r\n"},
        {"ZPL: ^FH and hex pairs", "X", 4,
         "^XA\r\n^A@N,50,50,E_f.ttf\r\n^FO100,100\r\n^FH^FDPrice _5EFS_5EXZ_7EJA_5F1\nline2 "
         "\"q\"^FS\r\n^XZ\r\n"},
    };
    // In ZPL with ^FH, ^ becomes _5E, ~ becomes _7E and _ itself becomes _5F; a line free of these
    // needs no ^FH, as the second drive-letter field shows.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(testPrintText(c.model, c.language, f, hostile, 30, 30), c.expected);
    }
}

TEST(VectorFontName, ListedNamesThatCannotBeSentAreNamed) {
    const struct {
        const char* label;
        QString name;
        bool sendable;
    } cases[] = {
        {"an ordinary name", "SIMSUN.TTF", true},
        {"a Latin-1 name", QString::fromUtf8("caf\u00e9.ttf"), true},
        {"empty", "", false},
        {"a double quote", "A\"B", false},
        {"a path upwards", "../../etc", false},
        {"a backslash", "a\\b", false},
        {"an escape sequence", "\x1b[2J", false},
        {"a ZPL command start", "a^XZ", false},
        {"10 kB", QString(10240, 'a'), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // An empty problem text means the name can be sent; otherwise the text is printed to
        // explain the failure.
        EXPECT_EQ(nameProblem(c.name).isEmpty(), c.sendable) << nameProblem(c.name).toStdString();
    }
}

TEST(VectorFontSpace, ShowsThousandsSeparators) {
    // A US English default locale makes the separators commas; the C locale is restored afterwards
    // so later tests see the usual default.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    Space s;
    s.known = true;
    s.free = 1234567;
    s.used = 0;
    // Each placeholder is filled once: the repeated {0} stays as written.
    EXPECT_EQ(spaceText("free {0}, used {1} ({0})", s), "free 1,234,567, used 0 ({0})");
    QLocale::setDefault(QLocale::c());
}
