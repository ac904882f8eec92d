/*
 * Runs the test prints of both dialogs over the shared connection. printTspl and printOther check
 * the text first (empty text, then what the code page can carry), before any port is opened. They
 * then open the port, send the writes built by TestPrintBytes and close the library in every case
 * after a successful open. Every accepted byte is appended to Outcome::sent. printOther picks its
 * variant from the model and language, may ask the printer through protocolQuery, and then lets
 * adjustVariant override the choice. Target::current takes a snapshot of the app's selected
 * printer.
 */
#include "tools/TestPrintJob.h"

#include "app/TOrvaVar.h"
#include "base/AppContext.h"
#include "base/Clock.h"
#include "catalogue/Catalogue.h"
#include "device/KeyProtocol.h"
#include "device/SdkResult.h"
#include "device/SharedConnection.h"
#include "device/TDevNewPrt.h"
#include "diag/TextHelpers.h"
#include "lang/AnsiCodec.h"
#include "tools/TestPrintBytes.h"

namespace TestPrintJob {
namespace {
// The getkey number the protocol query reads, and the pause before its one-byte answer is read.
constexpr int kQueryKey = 312;
constexpr int kQueryPauseMs = 50;

// UTF-8 handling applies only when 65001 is chosen and the model is listed under "FL80_PrintText";
// any other case encodes normally.
bool fl80Utf8(const Target& t, int codePage) {
    return codePage == 65001 && ModelInCatalogueEnclosed(t.model, QStringLiteral("FL80_PrintText"));
}

// A port already open counts as opened, so the print goes ahead on it.
bool opened(int rc) {
    return rc == 0 || rc == SdkResult::AlreadyOpen;
}

// Writes bytes; false when the library refused them.
bool write(SharedConnection& shared, SharedConnection::Lib lib, const QByteArray& bytes, Outcome& out) {
    // Empty data succeeds without calling the library, e.g. extraFeeds with a count of 0.
    if (bytes.isEmpty()) return true;
    if (shared.LibWrite(lib, reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size())) !=
        0) {
        out.error = LangText(QStringLiteral("_Err_WriteData"));
        return false;
    }
    // Bytes are recorded only after the library accepted them.
    out.sent += bytes;
    return true;
}

// The chosen code page cannot carry the text: refused before anything is sent.
QString refused(const QString& text, int codePage) {
    // A code page of 0 means the ANSI code page, matching TestPrintBytes.
    const int cp = codePage > 0 ? codePage : AnsiCodec::codePage();
    return codePageCheck(QStringLiteral("\"%1\"").arg(text.left(40)), text, cp);
}
} // namespace

// Names and codes are paired by position, up to the shorter list. For example, names "A,B,C" with
// codes "936,x" keep only A/936: B has no number and C has no code.
QList<CodePageChoice> codePageChoices() {
    const QStringList names =
        LangText(QStringLiteral("FormPrintText_cmbLanguage_Item")).split(QLatin1Char(','));
    const QStringList codes =
        LangText(QStringLiteral("FormPrintText_cmbLanguage_ItemCode")).split(QLatin1Char(','));
    QList<CodePageChoice> out;
    for (int i = 0; i < names.size() && i < codes.size(); ++i) {
        bool ok = false;
        const int cp = codes[i].trimmed().toInt(&ok);
        if (ok && cp > 0 && !names[i].trimmed().isEmpty()) out.append({names[i].trimmed(), cp});
    }
    return out;
}

bool codePageChoiceDisabled(const QString& model) {
    return ModelInCatalogueEnclosed(model, QStringLiteral("JS21_PrintTextLanguageDisable"));
}

// Without app().orva, threeWay, query and extraFeeds keep 0/false/0, so no query is made and no
// feeds are sent.
Target Target::current() {
    Target t;
    const CurrentPrinter& c = app().g.current;
    t.model = c.model;
    t.sdkModel = c.sdkModel;
    t.language = c.language;
    t.port = c.port;
    t.area = app().g.area;
    if (app().orva) {
        const ModelCapabilities& caps = app().orva->capabilities;
        t.threeWay = caps.threeWay;
        t.query = caps.testPrintQuery();
        t.extraFeeds = caps.extraFeeds;
    }
    return t;
}

// The checks run in order: empty text, refusal of the typed text, then the encoding error of the
// built bytes. Only after all three is the TSPL library opened; no LibCreate is called here.
Outcome printTspl(SharedConnection& shared, const Target& target, const QString& text, const QString& width,
                  const QString& height, int paperWidthMm, int codePage) {
    Outcome out;
    out.variant = 0;
    // A chosen code page converts the TEXT lines (the FL80's UTF-8 choice with its own font); without a
    // choice they go in the ANSI code page.
    const bool utf8 = fl80Utf8(target, codePage);
    const TestPrintBytes::Bytes bytes =
        TestPrintBytes::tspl(text, TestPrintBytes::correctedWidth(width, paperWidthMm),
                             TestPrintBytes::correctedHeight(height), utf8, codePage);
    // Whitespace-only text is rejected as empty.
    if (text.trimmed().isEmpty()) {
        out.error = LangText(QStringLiteral("_Err_ImportNull"));
        return out;
    }
    // The typed text is named in the refusal, not the command line it would have become.
    if (const QString bad = refused(text, utf8 ? 65001 : codePage); !bad.isEmpty()) {
        out.error = bad;
        out.textRefused = true;
        return out;
    }
    // The built command lines are encoded as well, so their own error is still checked after the
    // typed text passed.
    if (!bytes.error.isEmpty()) {
        out.error = bytes.error;
        return out;
    }
    out.lines = int(TestPrintBytes::lines(text).size());
    const int rc = shared.LibOpen(SharedConnection::Tspl, target.port);
    if (!opened(rc)) {
        // Unlike printOther, the open failure's text carries the library's result.
        out.error = OpenFailureText(rc);
        return out;
    }
    bool ok = true;
    for (const QByteArray& w : bytes.writes) {
        if (!write(shared, SharedConnection::Tspl, w, out)) {
            ok = false;
            break;
        }
    }
    // The library is closed whether or not every write succeeded; ok is true only when all writes
    // were accepted.
    shared.LibClose(SharedConnection::Tspl);
    out.ok = ok;
    return out;
}

// The "RK25_PrintText" catalogue entry wins over the language: language 4 gives 3, language 3
// gives 2, and any other gives 5.
int initialVariant(const Target& target) {
    if (ModelInCatalogueEnclosed(target.model, QStringLiteral("RK25_PrintText"))) return 1;
    switch (target.language) {
    case 4:
        return 3;
    case 3:
        return 2;
    default:
        return 5;
    }
}

// A failed write, a failed read or an empty read returns the defaults: not answered, variant 2,
// plainText true.
QueryResult protocolQuery(SharedConnection& shared, Clock& clock, const Target& target) {
    QueryResult r;
    const QByteArray frame = KeyProtocol::getKeyFrame(std::uint8_t(target.area), kQueryKey, 1);
    const SharedConnection::Lib lib = SharedConnection::libFor(target.language);
    if (shared.LibWrite(lib, reinterpret_cast<const unsigned char*>(frame.constData()), int(frame.size())) !=
        0)
        return r;
    clock.sleep(kQueryPauseMs);
    unsigned char v = 0;
    int count = 0;
    if (shared.LibRead(lib, &v, 1, &count) != 0 || count < 1) return r;
    r.answered = true;
    // With threeWay 1, the answer 1 gives 6 and anything else gives 3, with no feeds. With
    // threeWay 2, the answer 0 gives 6 with no feeds; anything else gives 2 with feeds. Any other
    // threeWay keeps variant 2 with plain text.
    switch (target.threeWay) {
    case 1: // KV-RK25
        r.variant = v == 1 ? 6 : 3;
        r.plainText = false;
        break;
    case 2: // KV-PX60
        r.variant = v == 0 ? 6 : 2;
        r.plainText = v != 0;
        break;
    default: // KV-RK10: plain text whatever it answers
        break;
    }
    return r;
}

// The library is created for the printer's language with the SDK model before the open; an open
// failure gives the plain "_Err_OpenPort".
Outcome printOther(SharedConnection& shared, Clock& clock, const Target& target, const QString& text,
                   int codePage, bool debugMode, const std::function<int(int)>& adjustVariant) {
    Outcome out;
    if (!debugMode && text.trimmed().isEmpty()) {
        out.error = LangText(QStringLiteral("_Err_ImportNull"));
        return out;
    }
    if (const QString bad = refused(text, codePage); !bad.isEmpty()) {
        out.error = bad;
        out.textRefused = true;
        return out;
    }
    const SharedConnection::Lib lib = SharedConnection::libFor(target.language);
    shared.LibCreate(lib, target.sdkModel);
    const int rc = shared.LibOpen(lib, target.port);
    if (!opened(rc)) {
        out.error = LangText(QStringLiteral("_Err_OpenPort"));
        return out;
    }
    int variant = initialVariant(target);
    // Only variant 2 starts with plain text, which means extra feeds follow the print.
    bool plainText = variant == 2;
    if (variant == 2 && target.query) {
        const QueryResult q = protocolQuery(shared, clock, target);
        // When the query is not answered, variant 2 and plain text stay, and an information text
        // with {0} replaced by the protocol word is returned.
        if (q.answered) {
            variant = q.variant;
            plainText = q.plainText;
        } else {
            out.info =
                LangText(QStringLiteral("Lang_All_00010011_11"))
                    .replace(QStringLiteral("{0}"), LangText(QStringLiteral("Lang_Word_ProtocolType")));
        }
    } else if (variant == 2) {
        plainText = false; // the extra feeds follow only a variant the query chose
    }
    // This runs after the query, so the debug box can override even a variant the printer chose.
    if (adjustVariant) variant = adjustVariant(variant);
    out.variant = variant;
    out.lines = int(TestPrintBytes::lines(text).size());
    const TestPrintBytes::Bytes bytes =
        TestPrintBytes::variant(variant, text, fl80Utf8(target, codePage), codePage);
    // An encoding error sends nothing, but the library opened above is still closed.
    bool ok = bytes.error.isEmpty();
    if (!ok) out.error = bytes.error;
    // Models listed under "Send1B53First" get ESC S as a separate write before the text.
    if (ok && ModelInCatalogueEnclosed(target.model, QStringLiteral("Send1B53First")))
        ok = write(shared, lib, QByteArray("\x1B\x53", 2), out);
    // After the first failed write the rest are skipped; sent holds what went before it.
    for (const QByteArray& w : bytes.writes)
        if (ok) ok = write(shared, lib, w, out);
    if (ok) {
        // Variant 6 gets 0 feeds, so nothing follows it. For example, variant 2 with plain text
        // and extraFeeds 3 sends "\r\n" three times.
        const int feeds = variant == 6 ? 0 : target.extraFeeds;
        ok = write(shared, lib, TestPrintBytes::extraFeeds(variant, plainText, feeds), out);
    }
    shared.LibClose(lib);
    out.ok = ok;
    return out;
}

} // namespace TestPrintJob
