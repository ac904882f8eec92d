#pragma once
#include <QByteArray>
#include <QList>
#include <QString>
#include <functional>

class Clock;
class SharedConnection;
struct ModelCapabilities;

// The test print over the shared connection, for both print dialogs and prtutil print-text. Each run
// opens the port of the selected printer, sends, and closes it in every outcome after the open; failures
// come back as values (the language texts the dialogs show). GUI thread or prtutil's thread.
namespace TestPrintJob {

// The selected printer as the print needs it.
struct Target {
    QString model;
    QString sdkModel;
    int language = 0; // CurrentLanguage
    QString port;
    int area = 1;       // the tool's parameter area (the protocol query's getkey)
    int threeWay = 0;   // ModelCapabilities::threeWay
    bool query = false; // ModelCapabilities::testPrintQuery()
    int extraFeeds = 0; // ModelCapabilities::extraFeeds
    // The selected printer (app().g.current, app().orva's capabilities and area).
    static Target current();
};

struct Outcome {
    bool ok = false;
    QString error;            // the error box's text when not ok
    bool textRefused = false; // not ok because the code page cannot carry the text; nothing was sent
    QString info;             // an information box shown on the way (the failed protocol query)
    int variant = 0;
    int lines = 0;
    QByteArray sent; // every byte written, in order
};

// The code-page list of both dialogs: the names of "FormPrintText_cmbLanguage_Item" and, position by
// position, the Windows code pages of "FormPrintText_cmbLanguage_ItemCode" (both comma-separated; an item
// without a number is left out).
struct CodePageChoice {
    QString name;
    int codePage = 0;
};
QList<CodePageChoice> codePageChoices();
// The models whose code-page group is disabled ("JS21_PrintTextLanguageDisable").
bool codePageChoiceDisabled(const QString& model);

// A code-page choice of the dialogs' list: 0 none (the check box not ticked), else the Windows code page
// (65001 is the UTF-8 choice).
// The TSPL dialog. Width and height are corrected as the edits correct them.
Outcome printTspl(SharedConnection& shared, const Target& target, const QString& text, const QString& width,
                  const QString& height, int paperWidthMm, int codePage);

// The variant the other dialog uses before the protocol query: 1 for "RK25_PrintText" models, 3 for ZPL,
// 2 for CPCL (the query may change it), 5 for every other language.
int initialVariant(const Target& target);

struct QueryResult {
    bool answered = false;
    int variant = 2;
    bool plainText = true; // extra feeds follow the print
};
// The protocol query (CPCL printers with the query capability): getkey 312 of length 1 in the tool's
// area, 50 ms, one read of one byte; the answer picks the variant by the model (threeWay).
QueryResult protocolQuery(SharedConnection& shared, Clock& clock, const Target& target);

// The other dialog. In debug mode an empty text is sent too, and `adjustVariant` (when given) may replace
// the chosen variant (the debug input box).
Outcome printOther(SharedConnection& shared, Clock& clock, const Target& target, const QString& text,
                   int codePage, bool debugMode, const std::function<int(int)>& adjustVariant = {});

} // namespace TestPrintJob
