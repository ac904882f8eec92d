#include "params/ParamTable.h"

#include "diag/Echoed.h"
#include "params/BlockFormChecks.h"

const ParamRow* ParamTable::row(const QString& name) const {
    for (const ParamRow& r : rows)
        if (r.name == name) return &r;
    return nullptr;
}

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

int factorOf(const ParamRow& row, const FormContext& ctx) {
    const int f = row.factorOf ? row.factorOf(ctx) : row.factor;
    return f > 0 ? f : 1;
}

int itemOf(const ParamRow& row, const OptionTable& items, qint64 stored) {
    if (row.readItem) return row.readItem(items, stored);
    switch (row.itemRule) {
    case ItemRule::Exact:
        return int(items.values.indexOf(int(stored)));
    case ItemRule::Quotient: {
        const qint64 index = stored / (row.factor > 0 ? row.factor : 1);
        return stored >= 0 && index < items.size() ? int(index) : -1;
    }
    case ItemRule::NonZeroIsOther:
        for (int i = 0; i < items.size(); ++i)
            if ((items.values[i] != 0) == (stored != 0)) return i;
        return -1;
    }
    return -1;
}

namespace {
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
        if (item < 0)
            return row.namedItems ? QString::number(stored.number) : numberText(stored.number, factor);
        const qint64 value = items.values[item];
        return row.namedItems ? QString::number(value) : numberText(value, factor);
    }
    case ControlKind::NumberEdit:
        return QString::number(stored.number / factor); // the remainder is dropped, as the form shows it
    case ControlKind::Edit:
        return QString::number(stored.number);
    }
    return {};
}

namespace {
Status plain(const QString& text) {
    return Status::failureText(text);
}
} // namespace

std::optional<WireValue> parse(const ParamRow& row, const FormContext& ctx, const QString& text,
                               Status* error) {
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
        const qint64 n = text.toLongLong(&ok);
        const qint64 value = row.namedItems ? n : n * factor;
        if (ok && items.values.contains(int(value))) return WireValue::of(value);
        QStringList allowed;
        for (int i = 0; i < items.size(); ++i)
            allowed << (row.namedItems ? QString::number(items.values[i])
                                       : numberText(items.values[i], factor));
        const QString choices = !row.namedItems && allowed.size() > 12
                                    ? allowed.first() + QStringLiteral("..") + allowed.last()
                                    : allowed.join(QStringLiteral(", "));
        *error = plain(QStringLiteral("%1: \"%2\" is not one of %3").arg(row.name, echoed(text), choices));
        return std::nullopt;
    }
    case ControlKind::NumberEdit: {
        const qint64 n = text.toLongLong(&ok);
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
    const QString t = row.btName ? text.trimmed() : text;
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
    if (row.padTo > 0 && t.size() < row.padTo)
        return WireValue::ofText(t.rightJustified(row.padTo, QLatin1Char('0')));
    return WireValue::ofText(t);
}

bool isChecked(const ParamRow& row, qint64 stored) {
    return row.nonZeroIsOn ? stored != row.offValue : stored == row.onValue;
}

Status pinLengthError(const FormContext& ctx, int min, int max) {
    const QString what = ctx.textOf(QStringLiteral("Lang_All_00210129_23"));
    if (min == max)
        return Status::failure(QStringLiteral("Lang_All_00210063_16"), {what, QString::number(min)});
    return Status::failure(QStringLiteral("Lang_All_00210063_52"),
                           {what, QString::number(min), QString::number(max)});
}

QString unitOf(const QString& name) {
    for (const char* unit : {"_s", "_min", "_h", "_mm"})
        if (name.endsWith(QLatin1String(unit))) return name.mid(name.lastIndexOf(QLatin1Char('_')) + 1);
    return {};
}

} // namespace ParamValues
