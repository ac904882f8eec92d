#pragma once
#include "app/TOrvaVar.h"
#include "catalogue/FixedLists.h"
#include "diag/Status.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <climits>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// The parameter forms as tables: one row per parameter (its stable NAME, control, label, key, width,
// conversion, value↔text table, limits and access) plus the form's sequence. The dialogs build their
// controls from the rows and the parameter runner (ParamRunner.h) reads and writes them; prtutil uses
// both. Key rows are defined here; block rows are added beside them. Pure data and pure functions;
// thread-safe once built.

// What a form knows about the selected printer when it builds its lists and checks.
struct FormContext {
    QString model;
    std::uint8_t area = 1; // the tool's Area: 1 normal operation, 0 factory mode
    ModelCapabilities caps;
    std::function<int(const QString&)> permission; // companion permission value; 0 when unset
    std::function<QString(const QString&)> text;   // language text of a key; the key itself when unset

    // Block forms: whether the model is in a list of the catalogue's "ParameterSet" (suffix test); the
    // printer's reply to "font_language" (GB54; nullopt when it was not asked or did not come).
    std::function<bool(const QString&)> inList;
    std::optional<QString> fontLanguage;
    bool listsAsked = false; // the questions above were asked (a block form asks them once)

    bool factoryMode() const { return area == 0; }
    bool listed(const QString& key) const { return inList && inList(key); }
    int permissionOf(const QString& name) const { return permission ? permission(name) : 0; }
    QString textOf(const QString& key) const { return text ? text(key) : key; }
};

// A parameter's value as the printer stores it: a number or a text.
struct WireValue {
    bool isText = false;
    qint64 number = 0;
    QString text;
    static WireValue of(qint64 n) { return {false, n, {}}; }
    static WireValue ofText(const QString& t) { return {true, 0, t}; }
    bool operator==(const WireValue&) const = default;
};
// Values by NAME: what was read, or what is to be written.
using ValueMap = std::map<QString, WireValue>;

enum class ControlKind { Edit, NumberEdit, Check, List };
// Bytes of a number on the wire; Text: a text field.
enum class KeyWidth { Text = 0, Byte1 = 1, Byte2 = 2, Byte4 = 4 };
// How a stored number selects a list item.
enum class ItemRule {
    Exact,          // the item of the equal value
    Quotient,       // item index = value / factor (remainder dropped)
    NonZeroIsOther, // 0 the item of value 0, any other value the item of the non-zero value
};

// A value↔text table of a list; an empty table for rows that are no list.
using ItemsFn = std::function<OptionTable(const FormContext&)>;
// Whether a row takes part in a series, given the values so far (what a table cannot say).
using WhenFn = std::function<bool(const ValueMap&, const FormContext&)>;

struct ParamRow {
    QString name;    // "group.setting[_unit]": stable, language-free
    QString control; // the control's objectName
    ControlKind kind = ControlKind::Edit;
    QString labelKey;  // language key of its label
    QString group;     // block forms: the group box it sits in ("gpbBT", "gpbOther", "gpbLanguage", …)
    QString statusKey; // language key shown while it is read (forms with a status bar)
    std::uint16_t key = 0;
    KeyWidth readWidth = KeyWidth::Byte1;
    KeyWidth writeWidth = KeyWidth::Byte1;
    int readLength = 0;  // text: the field length asked for
    int writeLength = 0; // text: the field length written (zero-padded)
    int readMax = 0;     // text: only the first readMax bytes count (0: all)
    int padTo = 0;       // text: written left-padded with "0" to this many characters
    bool isSigned = false;
    int factor = 1; // number edits and lists of numbers: stored = shown × factor
    std::function<int(const FormContext&)> factorOf; // when the factor depends on the model
    int minShown = INT_MIN, maxShown = INT_MAX;      // number edits: what Set accepts
    int maxChars = 0;                                // edits: characters that may be typed
    QString rangeKey; // number edits: the out-of-range message, formatted with min and max
    bool pin = false; // exactly 4 digits (pinLengths: from first to second)
    std::function<std::pair<int, int>(const FormContext&)> pinLengths;
    bool btName = false; // printable ASCII without the space, not empty
    std::function<bool(char16_t)> keyFilter;
    ItemsFn items;
    ItemRule itemRule = ItemRule::Exact;
    bool namedItems = true; // prtutil value of a list: the stored code (named items) or the shown number
    // Access: why the row cannot be written here (a language key); empty: writable.
    std::function<QString(const FormContext&)> readOnly;
    bool secret = false;    // never printed unless asked; read from standard input
    bool identity = false;  // names one printer: a profile carries it only on request
    bool ownSeries = false; // read and written by its own buttons, not by Read / Set
    WhenFn readWhen;        // default: always
    WhenFn writeWhen;       // default: always

    // Block rows: the first byte in the parameter block (-1: a key row). Numbers use readWidth /
    // writeWidth (1 byte or 16-bit little-endian); texts readLength / writeLength bytes (read up to the
    // first byte at or below 0x20, written zero-padded).
    int offset = -1;
    qint64 onValue = 1, offValue = 0; // check boxes: the stored codes
    bool nonZeroIsOn = false;         // check boxes: any stored value but offValue shows checked
    // Lists whose items a stored code selects by the form's own rule: the item, -1 for none.
    std::function<int(const OptionTable& items, qint64 stored)> readItem;
    bool noFallbackItem = false; // a stored code no item shows selects nothing in the form (else item 0)
    // What a form's list shows for a stored code no item shows (default: the code itself).
    std::function<QString(qint64 stored)> unknownItemText;
    // Lists whose items the printer decides: why the list is empty here (naming the printer's reply).
    std::function<QString(const FormContext&)> emptyItemsWhy;
    // What a row cannot say with an offset and widths: its own read and write of the block.
    std::function<WireValue(const QByteArray& block, const FormContext&)> blockRead;
    std::function<void(QByteArray& block, const WireValue&, const FormContext&)> blockWrite;
    // Values shown and typed in a form of their own (an IP address over digit groups).
    std::function<QString(const WireValue&)> showAs;
    std::function<std::optional<WireValue>(const QString&, Status*)> parseAs;
    // Block rows written as zeros whenever the form writes while this holds (a field the form empties).
    WhenFn clearedWhen;
};

// What a block form adds to its sequence: the exchange variant, the block's size and the steps of its
// showing. Absent for key forms.
struct BlockSequence {
    enum class Variant { Esc, Tspl, Cpcl } variant = Variant::Esc;
    int size = 256;
    bool size256or512 = false;      // the VN forms: the block is as long as it came (256 or 512)
    bool checksumSwitch = false;    // the model's "block checksum not tested" switch applies
    bool createAndOpen = false;     // creates the library's printer object and opens at showing
    bool drainBeforeRead = false;   // one read of pending input before the block read
    bool fontQuery = false;         // asks "font_language" before the read (GB54)
    QString codepageList;           // the named code-page list
    bool languageGroup = false;     // has "gpbLanguage", hidden for "OnlyChinese" models
    bool buttonsFollowGroup = true; // with the group hidden, the buttons move up and the form shrinks
    bool staysOpenOnDebugReadFailure = false; // VN10 in debug mode
};

// How a form talks to the printer, in the order of its sequence.
struct FormSequence {
    enum class Link { Shared, Printer } link = Link::Shared; // one-shot Lib… exchanges or the printer link
    bool areaOneForRead = true;                              // the read sends area 1, else the tool's Area
    bool areaOneForWrite = true;                             // the write sends area 1, else the tool's Area
    bool drainBeforeRead = true;
    bool pinRetry = false;           // an empty PIN is read once more
    bool readErrorShown = true;      // a failed read ends with "_Err_ReadData"
    bool ackEachSetKey = false;      // SetKey…Ack, stopping at the first refusal
    std::uint16_t ackIgnoredKey = 0; // whose refusal does not count
    bool waitAckOnAckModels = false; // WaitAck after each setkey for models that acknowledge setkey
    bool zoneCommands = true;        // unlock (factory mode) and save where the model needs them
    bool saveOnListedModels = true;  // save only for models that save their zone; else always
    bool reset = false;              // "reset_printer" after saving
    int pauseBeforeResetMs = 0;
    QString okKey = QStringLiteral("_ParaSet_OK");
    QString okSuffixKey; // appended after CR LF (LW70: restart the printer)
};

struct ParamTable {
    QString formClass;  // "T_frmParaSet_PX45"
    QString exactModel; // the form refuses every other model name (empty: none)
    FormSequence sequence;
    std::vector<ParamRow> rows;         // in the read order
    std::vector<QString> writeOrder;    // NAMEs in the write order (empty: the read order)
    std::optional<BlockSequence> block; // block forms only

    const ParamRow* row(const QString& name) const;
    std::vector<const ParamRow*> rowsInWriteOrder() const;
};

// The table of a form class; nullptr for forms that are not tables (yet).
const ParamTable* keyFormTable(const QString& formClass);
// Every key form's class, in form-type order.
QStringList keyFormClasses();

namespace ParamValues {
// The list item a stored number selects, -1 when none shows it.
int itemOf(const ParamRow& row, const OptionTable& items, qint64 stored);
// The value as the form shows it: numbers in the NAME's unit, list items by their text (of a list of
// numbers, the number in the NAME's unit), check boxes "on"/"off", texts as they are. A value no item
// shows is the stored code itself (the forms show it as an extra item).
QString shownText(const ParamRow& row, const FormContext& ctx, const WireValue& stored);
// The value as prtutil prints it: shownText, but "#CODE" for a code no item of a named list shows, so
// that it cannot be taken for an item's text.
QString printed(const ParamRow& row, const FormContext& ctx, const WireValue& stored);
// How a bare number given for a named list item is read: as an item's text when one has it, else as the
// stored code (what people type); or always as the stored code (profiles of version 1, which held codes).
enum class BareNumber { ItemTextFirst, StoredCode };
// The stored value of a prtutil value; nullopt and the form's message in *error when the form would
// refuse it. Never clamps. A list takes an item's text (case and blanks ignored), "#CODE" (the stored
// code) or a bare number as `bare` says; a list of numbers the number in the NAME's unit or "#CODE".
std::optional<WireValue> parse(const ParamRow& row, const FormContext& ctx, const QString& text,
                               Status* error, BareNumber bare = BareNumber::ItemTextFirst);
// The code the form writes back for a stored number it shows (the code of the item it selects, a check
// box's code, a number edit's value without the remainder); nullopt for texts.
std::optional<qint64> formCode(const ParamRow& row, const FormContext& ctx, const WireValue& stored);
// Whether a prtutil value says what the form would write for the stored value: lists compare codes (a
// value that names no code, such as "7.5" hours, compares as printed), other rows their text.
bool sameAsForm(const ParamRow& row, const FormContext& ctx, const WireValue& stored, const QString& text,
                BareNumber bare = BareNumber::ItemTextFirst);
// A note when the list item shown for a stored code has another code (the form would write that one);
// empty otherwise.
QString storedCodeNote(const ParamRow& row, const FormContext& ctx, const WireValue& stored);
// The items of a list as prtutil offers them: "TEXT (CODE)" for named items, one entry per code with
// the texts of equal codes joined by " = "; a list of numbers as numbers in the NAME's unit.
QStringList offered(const ParamRow& row, const FormContext& ctx);
// The row's factor for this printer.
int factorOf(const ParamRow& row, const FormContext& ctx);
// Whether a check box shows checked for a stored value.
bool isChecked(const ParamRow& row, qint64 stored);
// The message of a PIN whose length is outside min..max (the forms with a PIN length rule).
Status pinLengthError(const FormContext& ctx, int min, int max);
// The unit of a NAME from its suffix ("_s" → "s"), empty without one.
QString unitOf(const QString& name);
} // namespace ParamValues
