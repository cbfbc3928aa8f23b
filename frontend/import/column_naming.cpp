#include "frontend/import/column_naming.h"

#include "frontend/core/config_file.h"
#include "frontend/core/typed_text.h"

namespace veltro {

namespace {

bool IsQuote(QChar c) {
    return c == QLatin1Char('"') || c == QLatin1Char('\'');
}

ColumnDescription::Refusal RefusalOf(const QString& name) {
    if (name.contains(QLatin1Char(',')))
        return ColumnDescription::Refusal::Comma;
    if (IsQuote(name.front()) || IsQuote(name.back()))
        return ColumnDescription::Refusal::Quote;
    return ColumnDescription::Refusal::None;
}

} // namespace

bool IsNamedColumn(const QString& header) {
    if (header == kNotSelected || header.startsWith(QLatin1String("Column")))
        return false;
    for (QChar c : header) {
        if (c != QLatin1Char(' '))
            return true;
    }
    return false;
}

QString ColumnName(const QString& header) {
    return WithoutQuotesAround(header);
}

bool IsQuotedValue(const QString& value) {
    return EnclosedInDoubleQuotes(value.trimmed());
}

ColumnDescription DescribeColumns(const QStringList& headers, std::string_view fieldsSection) {
    ColumnDescription d;
    for (qsizetype i = 0; i < headers.size(); ++i) {
        const QString name = ColumnName(headers[i]);
        if (!IsNamedColumn(name))
            continue;
        if (d.refused < 0) {
            d.refusal = RefusalOf(name);
            if (d.refusal != ColumnDescription::Refusal::None)
                d.refused = static_cast<int>(i);
        }
        if (d.named++ > 0) {
            d.dataItems += ',';
            d.fldSeqNums += ',';
        }
        d.dataItems += name.toStdString();
        d.fldSeqNums += std::to_string(i + 1);
        d.columns.push_back(static_cast<int>(i));
        // The names so far, as the configuration file would hold them: the first name that the writer
        // would refuse is refused here.
        RefusedValue refused;
        if (d.refused < 0 && !StoresConfigValue(fieldsSection, kDataItemsKey, d.dataItems, &refused)) {
            d.refused = static_cast<int>(i);
            d.refusal = refused.longest > 0 ? ColumnDescription::Refusal::TooLong
                                            : ColumnDescription::Refusal::Unwritable;
            d.longest = refused.longest;
        }
    }
    return d;
}

} // namespace veltro
