#include "shell/rowlimitprompt.h"

#include "common/qzoption.h"
#include "common/qzsubdialogs.h"

#include <stdexcept>

bool InputRowLimit(const QString& caption, int& rowLimit)
{
    QString value = QString::number(AppOption.DefTopRecord);
    bool asDefault = false;
    if (!InputQueryChecks(caption, QStringLiteral("レコード件数"), value,
                          {{QStringLiteral("既定値にする"), &asDefault}}, true))
        return false;
    if (value.trimmed().isEmpty())
        value = QStringLiteral("0");
    bool ok = false;
    const int limit = value.trimmed().toInt(&ok);
    if (!ok)
        throw std::runtime_error(
            QStringLiteral("'%1' は有効な整数値ではありません。").arg(value).toStdString());
    if (asDefault && limit > 0)
        AppOption.DefTopRecord = limit;
    rowLimit = limit;
    return true;
}
