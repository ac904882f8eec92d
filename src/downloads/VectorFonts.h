#pragma once
#include "diag/Status.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// The vector fonts stored in a label printer: the names, the font list, the space of each storage, the
// delete and the test print. The pure parts are plain functions; the exchanges use the shared
// connection's text commands (CommandHelpers) over the port the caller opened, on the thread that owns it.
namespace VectorFonts {

// The printer's two storages: names are stored as "R_" + file name and "E_" + file name.
enum class Storage { R, E };
constexpr int kPacketSize = 1024;

struct Font {
    Storage storage = Storage::E;
    QString name; // without its prefix
    bool operator==(const Font&) const = default;
};

QString storedName(Storage storage, const QString& name);
// The reply of getval "fonts": comma-separated stored names; "R…" is the first storage, anything else
// the second; the name starts at the third character. Pieces that carry no name are skipped.
QList<Font> parseList(const QString& reply);

// The file-name check before a download: at most 13 characters for models in "VectorFontLength", else 32
// ("_Err_FileNameLength" with 14 or 33); no blank and nothing above U+00FF ("msgASCIIFileName"); no
// double quote or comma, which would break the command and the list ("FormDLF_MsgNameChars").
Status checkFileName(const QString& name, const QString& model);

struct Space {
    bool known = false; // both values came
    qint64 used = 0;
    qint64 free = 0;
};
// getval "use_capacity" and "remain_capacity" (the first storage: "…_ram"); unknown when either is empty
// or no number.
Space readSpace(Storage storage);
// The space text: "FormDLF_SpaceInfo" with the first "{0}" the free and the first "{1}" the used bytes,
// each with the locale's thousands separators.
QString spaceText(const QString& pattern, const Space& space);

// Why a font name (listed by the printer, or typed for a delete or a test print) cannot go into a
// command, empty when it can: it is empty, longer than 255 characters, or holds a control character, a
// double quote or comma (which end the command's field or the list's piece), ^ or ~ (which start ZPL
// commands), or a path separator or "..".
QString nameProblem(const QString& name);

// getval "fonts" over the open port; nullopt when no reply came (an empty reply is an empty list).
std::optional<QList<Font>> readList();
// do "delete" "fonts" with the stored name, then up to 11 × (50 ms, read) for "OK". True when the write
// went out; *confirmed tells whether "OK" came. A name with a nameProblem is not sent (false).
bool deleteFont(const Font& font, bool* confirmed = nullptr);

// The test print's block for the model and the printer's command language (0 ESC, 1 TSPL, 3 CPCL,
// 4 ZPL), before encoding. widthMm and heightMm are the TSPL label size, already corrected.
QString testPrintText(const QString& model, int language, const Font& font, const QString& text, int widthMm,
                      int heightMm);
// Whether the test controls offer a test for the model (KV-RK25 always; else TSPL and ZPL printers).
bool testPrintOffered(const QString& model, int language);

} // namespace VectorFonts
