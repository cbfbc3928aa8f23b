#include "frontend/import/column_naming.h"

namespace veltro {

bool IsNamedColumn(const QString& header) {
    if (header == kNotSelected || header.startsWith(QLatin1String("Column")))
        return false;
    for (QChar c : header) {
        if (c != QLatin1Char(' '))
            return true;
    }
    return false;
}

ColumnDescription DescribeColumns(const QStringList& headers) {
    ColumnDescription d;
    for (qsizetype i = 0; i < headers.size(); ++i) {
        if (!IsNamedColumn(headers[i]))
            continue;
        if (d.withComma < 0 && headers[i].contains(QLatin1Char(',')))
            d.withComma = static_cast<int>(i);
        if (d.named++ > 0) {
            d.dataItems += ',';
            d.fldSeqNums += ',';
        }
        d.dataItems += headers[i].toStdString();
        d.fldSeqNums += std::to_string(i + 1);
    }
    return d;
}

} // namespace veltro
