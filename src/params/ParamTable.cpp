/*
 * Implements the lookups of a parameter table and the conversions between a row's stored wire
 * value and the text that a form shows or prtutil prints and accepts. The table lookups scan rows
 * by NAME, and the write order falls back to the read order. In ParamValues, itemOf maps a stored
 * number to a list item, and shownText and printed render it. formCode gives the code the form
 * would write back, namedCode and parse go from text to a stored value, and sameAsForm and
 * storedCodeNote compare the two directions. A row's own callbacks (showAs, parseAs, readItem,
 * factorOf, items) take precedence over the table-driven rules whenever they are set.
 */
#include "params/ParamTable.h"

#include "diag/Echoed.h"
#include "params/BlockFormChecks.h"

// Linear scan that returns the first match, so a later row with a duplicate NAME is never found.
const ParamRow* ParamTable::row(const QString& name) const {
    for (const ParamRow& r : rows)
        if (r.name == name) return &r;
    return nullptr;
}

// With writeOrder set, names that match no row are skipped without notice, and rows it does not
// name are not written at all.
std::vector<const ParamRow*> ParamTable::rowsInWriteOrder() const {
    std::vector<const ParamRow*> out;
    if (writeOrder.empty()) {
        for (const ParamRow& r : rows)
            out.push_back(&r);
        return out;
    }
    for (const QString& name : writeOrder)
        if (const ParamRow* r = row(name)) out.push_back(r);
    return out;
}

namespace ParamValues {

// A zero or negative factor becomes 1, so every caller may divide by the result.
int factorOf(const ParamRow& row, const FormContext& ctx) {
    const int f = row.factorOf ? row.factorOf(ctx) : row.factor;
    return f > 0 ? f : 1;
}

// A row's readItem overrides the rule. For Exact, indexOf yields -1 when no item has the value;
// the stored number is narrowed to int before the search.
int itemOf(const ParamRow& row, const OptionTable& items, qint64 stored) {
    if (row.readItem) return row.readItem(items, stored);
    switch (row.itemRule) {
    case ItemRule::Exact:
        return int(items.values.indexOf(int(stored)));
    // Uses row.factor, not factorOf(ctx). With factor 10, stored 25 gives item 2; a negative
    // stored number or an index past the end gives -1.
    case ItemRule::Quotient: {
        const qint64 index = stored / (row.factor > 0 ? row.factor : 1);
        return stored >= 0 && index < items.size() ? int(index) : -1;
    }
    // Picks the first item whose zero-ness matches. With item values {0, 5}, stored 3 selects item
    // 1 and stored 0 selects item 0.
    case ItemRule::NonZeroIsOther:
        for (int i = 0; i < items.size(); ++i)
            if ((items.values[i] != 0) == (stored != 0)) return i;
        return -1;
    }
    return -1;
}

namespace {
// A whole quotient prints as an integer, otherwise with up to 10 significant digits: stored 60
// with factor 10 gives "6", and stored 75 gives "7.5".
QString numberText(qint64 stored, int factor) {
    if (stored % factor == 0) return QString::number(stored / factor);
    return QString::number(double(stored) / factor, 'g', 10);
}
} // namespace

QString shownText(const ParamRow& row, const FormContext& ctx, const WireValue& stored) {
    if (row.showAs) return row.showAs(stored);
    if (stored.isText) return stored.text;
    const int factor = factorOf(row, ctx);
    switch (row.kind) {
    case ControlKind::Check:
        return isChecked(row, stored.number) ? QStringLiteral("on") : QStringLiteral("off");
    case ControlKind::List: {
        const OptionTable items = row.items ? row.items(ctx) : OptionTable{};
        const int item = itemOf(row, items, stored.number);
        // For a code no item shows, a named list prints the raw code, while a list of numbers
        // prints it scaled into the NAME's unit.
        if (item < 0)
            return row.namedItems ? QString::number(stored.number) : numberText(stored.number, factor);
        return row.namedItems ? items.texts[item] : numberText(items.values[item], factor);
    }
    case ControlKind::NumberEdit:
        // Integer division truncates toward zero: stored 125 with factor 10 shows "12".
        return QString::number(stored.number / factor); // the remainder is dropped, as the form shows it
    case ControlKind::Edit:
        return QString::number(stored.number);
    }
    return {};
}

namespace {
bool namedList(const ParamRow& row) {
    return row.kind == ControlKind::List && row.namedItems && !row.showAs;
}
// An item text as it is matched: case folded, without blanks.
QString matchable(const QString& text) {
    // Both "PC 850" and "pc850" become the same key, so a typed name matches regardless of spacing
    // and case.
    QString out;
    for (QChar c : text)
        if (!c.isSpace()) out += c;
    return out.toCaseFolded();
}
// "#CODE": the code.
std::optional<qint64> hashCode(const QString& text) {
    // Both " # 42 " and "#42" give 42; "#x" gives nullopt because the digits after '#' must parse.
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1Char('#'))) return std::nullopt;
    bool ok = false;
    const qint64 n = t.mid(1).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}
// The code a list value names, whether or not an item has it; nullopt when it names none.
std::optional<qint64> namedCode(const ParamRow& row, const FormContext& ctx, const OptionTable& items,
                                const QString& text, BareNumber bare) {
    if (const auto code = hashCode(text)) return code;
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    // Lists of numbers take the value in the NAME's unit and scale it: "7" with factor 60 gives
    // 420. "7.5" does not parse as an integer and names nothing.
    if (!row.namedItems) {
        if (!ok) return std::nullopt;
        return n * factorOf(row, ctx);
    }
    // With ItemTextFirst, an item whose text is "850" wins over the bare code 850; StoredCode
    // skips the text match entirely.
    if (ok && bare == BareNumber::StoredCode) return n;
    const QString wanted = matchable(text);
    if (wanted.isEmpty()) return std::nullopt;
    for (int i = 0; i < items.size(); ++i)
        if (matchable(items.texts[i]) == wanted) return items.values[i];
    // A bare number that matches no item text is taken as the code itself.
    if (ok) return n;
    // A name without the description in brackets that follows it ("PC850" for "PC850(Multilingual)"),
    // when only one item has that name.
    std::optional<qint64> named;
    // Texts without "(" keep their full length and are skipped. Two prefix matches with different
    // codes are ambiguous and give nullopt; repeats with the same code are accepted.
    for (int i = 0; i < items.size(); ++i) {
        const QString name = matchable(items.texts[i].section(QLatin1Char('('), 0, 0));
        if (name != wanted || name.size() == matchable(items.texts[i]).size()) continue;
        if (named && *named != items.values[i]) return std::nullopt;
        named = items.values[i];
    }
    return named;
}
} // namespace

QString printed(const ParamRow& row, const FormContext& ctx, const WireValue& stored) {
    // Only named lists without showAs get the "#CODE" form; stored 99 with no matching item prints
    // "#99".
    if (namedList(row) && !stored.isText) {
        const OptionTable items = row.items ? row.items(ctx) : OptionTable{};
        if (itemOf(row, items, stored.number) < 0) return QStringLiteral("#%1").arg(stored.number);
    }
    return shownText(row, ctx, stored);
}

std::optional<qint64> formCode(const ParamRow& row, const FormContext& ctx, const WireValue& stored) {
    if (stored.isText || row.showAs) return std::nullopt;
    switch (row.kind) {
    case ControlKind::Check:
        return isChecked(row, stored.number) ? row.onValue : row.offValue;
    case ControlKind::List: {
        const OptionTable items = row.items ? row.items(ctx) : OptionTable{};
        const int item = itemOf(row, items, stored.number);
        // A code no item shows is written back unchanged.
        return item < 0 ? stored.number : qint64(items.values[item]);
    }
    case ControlKind::NumberEdit: {
        const int factor = factorOf(row, ctx);
        // The remainder is dropped: stored 125 with factor 10 writes 120.
        return stored.number / factor * factor;
    }
    case ControlKind::Edit:
        break;
    }
    return std::nullopt;
}

bool sameAsForm(const ParamRow& row, const FormContext& ctx, const WireValue& stored, const QString& text,
                BareNumber bare) {
    // The text is compared through codes, so "#2" and the item's text match the same stored value.
    // Under the Quotient rule, stored 25 with factor 10 compares as item 2's value. Text that
    // names no code, such as "7.5", falls back to comparing the printed text.
    if (row.kind == ControlKind::List && !row.showAs && !stored.isText) {
        const OptionTable items = row.items ? row.items(ctx) : OptionTable{};
        if (const auto code = namedCode(row, ctx, items, text, bare))
            return formCode(row, ctx, stored) == code;
    }
    return printed(row, ctx, stored) == text;
}

QString storedCodeNote(const ParamRow& row, const FormContext& ctx, const WireValue& stored) {
    if (row.kind != ControlKind::List || row.showAs || stored.isText) return {};
    const auto code = formCode(row, ctx, stored);
    // No note is given when the form writes back the stored number itself, or when no code can be
    // derived.
    if (!code || *code == stored.number) return {};
    return QStringLiteral("%1: the printer stores %2, which the form shows as %3 and writes as %4")
        .arg(row.name)
        .arg(stored.number)
        .arg(shownText(row, ctx, stored))
        .arg(*code);
}

QStringList offered(const ParamRow& row, const FormContext& ctx) {
    const OptionTable items = row.items ? row.items(ctx) : OptionTable{};
    QStringList out;
    if (!row.namedItems) {
        for (int i = 0; i < items.size(); ++i)
            out << numberText(items.values[i], factorOf(row, ctx));
        return out;
    }
    // Codes are grouped in order of their first appearance: items A=1, B=2, C=1 give "A = C (1)"
    // and "B (2)".
    QList<int> codes;
    QList<QStringList> texts;
    for (int i = 0; i < items.size(); ++i) {
        const qsizetype at = codes.indexOf(items.values[i]);
        if (at < 0) {
            codes << items.values[i];
            texts << QStringList{items.texts[i]};
        } else {
            texts[at] << items.texts[i];
        }
    }
    for (qsizetype i = 0; i < codes.size(); ++i)
        out << QStringLiteral("%1 (%2)").arg(texts[i].join(QStringLiteral(" = "))).arg(codes[i]);
    return out;
}

namespace {
Status plain(const QString& text) {
    return Status::failureText(text);
}
} // namespace

std::optional<WireValue> parse(const ParamRow& row, const FormContext& ctx, const QString& text,
                               Status* error, BareNumber bare) {
    // parseAs replaces every built-in rule below, the PIN and length checks included.
    if (row.parseAs) return row.parseAs(text, error);
    const int factor = factorOf(row, ctx);
    bool ok = false;
    switch (row.kind) {
    case ControlKind::Check:
        if (text == QLatin1String("on")) return WireValue::of(row.onValue);
        if (text == QLatin1String("off")) return WireValue::of(row.offValue);
        *error = plain(QStringLiteral("%1: \"%2\" is neither on nor off").arg(row.name, echoed(text)));
        return std::nullopt;
    case ControlKind::List: {
        const OptionTable items = row.items ? row.items(ctx) : OptionTable{};
        if (items.size() == 0) {
            const QString why = row.emptyItemsWhy ? row.emptyItemsWhy(ctx) : QString();
            *error = plain(QStringLiteral("%1: the form offers no item here%2")
                               .arg(row.name, why.isEmpty() ? QString() : QStringLiteral(": ") + why));
            return std::nullopt;
        }
        const auto code = namedCode(row, ctx, items, text, bare);
        // The code must be the value of an item; "#CODE" for a code that no item has is refused,
        // even when the printer stores it.
        if (code && items.values.contains(int(*code))) return WireValue::of(*code);
        QStringList allowed = offered(row, ctx);
        // Lists of more than 12 numbers are summarised as their first..last values instead of the
        // full enumeration.
        const QString choices = !row.namedItems && allowed.size() > 12
                                    ? allowed.first() + QStringLiteral("..") + allowed.last()
                                    : allowed.join(QStringLiteral(", "));
        *error = plain(QStringLiteral("%1: \"%2\" is not one of %3").arg(row.name, echoed(text), choices));
        return std::nullopt;
    }
    case ControlKind::NumberEdit: {
        const qint64 n = text.toLongLong(&ok);
        // The range is checked on the shown number before scaling: with range 1..10 and factor 60,
        // "5" stores 300.
        if (ok && n >= row.minShown && n <= row.maxShown) return WireValue::of(n * factor);
        if (!row.rangeKey.isEmpty())
            *error =
                Status::failure(row.rangeKey, {QString::number(row.minShown), QString::number(row.maxShown)});
        else
            *error = plain(QStringLiteral("%1: \"%2\" is not a whole number from %3 to %4")
                               .arg(row.name, echoed(text))
                               .arg(row.minShown)
                               .arg(row.maxShown));
        return std::nullopt;
    }
    case ControlKind::Edit:
        break;
    }
    // PIN rows with a length rule use the model's min and max; other PIN rows use the default
    // check. The stored PIN is trimmed.
    if (row.pin && row.pinLengths) {
        const auto [min, max] = row.pinLengths(ctx);
        if (BlockFormChecks::BTPinValid(text, min, max)) return WireValue::ofText(text.trimmed());
        *error = pinLengthError(ctx, min, max);
        return std::nullopt;
    }
    if (row.pin) {
        if (BlockFormChecks::BTPinValid(text)) return WireValue::ofText(text.trimmed());
        *error = Status::failure(QStringLiteral("_Err_BTPWD_Len"));
        return std::nullopt;
    }
    // Only btName rows are trimmed; any other text is kept as typed, spaces included.
    const QString t = row.btName ? text.trimmed() : text;
    // A maxChars of zero or less means no limit; when keyFilter is set, every character must pass
    // it.
    bool valid = row.maxChars <= 0 || t.size() <= row.maxChars;
    for (QChar c : t)
        valid = valid && (!row.keyFilter || row.keyFilter(c.unicode()));
    if (row.btName && t.isEmpty()) valid = false;
    if (!valid) {
        *error = plain(QStringLiteral("%1: \"%2\" is not a valid value (at most %3 characters)")
                           .arg(row.name, echoed(text))
                           .arg(row.maxChars));
        return std::nullopt;
    }
    // Padding is applied after the length check: padTo 4 turns "7" into "0007".
    if (row.padTo > 0 && t.size() < row.padTo)
        return WireValue::ofText(t.rightJustified(row.padTo, QLatin1Char('0')));
    return WireValue::ofText(t);
}

bool isChecked(const ParamRow& row, qint64 stored) {
    // Without nonZeroIsOn, only the exact onValue shows checked: with onValue 1, a stored 2 shows
    // unchecked.
    return row.nonZeroIsOn ? stored != row.offValue : stored == row.onValue;
}

Status pinLengthError(const FormContext& ctx, int min, int max) {
    const QString what = ctx.textOf(QStringLiteral("Lang_All_00210129_23"));
    // Equal bounds use the single-length message; otherwise the range message takes both bounds.
    // Both messages start with the text of the same label key.
    if (min == max)
        return Status::failure(QStringLiteral("Lang_All_00210063_16"), {what, QString::number(min)});
    return Status::failure(QStringLiteral("Lang_All_00210063_52"),
                           {what, QString::number(min), QString::number(max)});
}

QString unitOf(const QString& name) {
    // Only these four suffixes count, and the unit is the text after the last underscore:
    // "x.timeout_min" gives "min".
    for (const char* unit : {"_s", "_min", "_h", "_mm"})
        if (name.endsWith(QLatin1String(unit))) return name.mid(name.lastIndexOf(QLatin1Char('_')) + 1);
    return {};
}

} // namespace ParamValues
