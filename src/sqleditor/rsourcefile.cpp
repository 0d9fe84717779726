#include "sqleditor/rsourcefile.h"

#include "common/qzconst.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"

namespace {

const QString kTextFilter = QStringLiteral("テキストファイル(*.txt)|*.txt");

// Both code pages hold it in one byte.
bool IsSingleByteChar(char32_t c)
{
    return c < 0x80;
}

} // namespace

int SourceStrByteLength(const QString& text, int tabWidth)
{
    int width = 0;
    for (const char32_t c : text.toUcs4()) {
        if (c == U'\t')
            width += tabWidth;
        else
            width += IsSingleByteChar(c) ? 1 : 2;
    }
    return width;
}

QString SourceFileFilter()
{
    return SFilterSQLFiles + QLatin1Char('|') + kTextFilter + QLatin1Char('|') + SFilterAllFiles;
}

QStringList SourceFileFilters()
{
    // The caption of each entry already names its pattern.
    return DialogFilters(SourceFileFilter());
}

QString SourceDefaultFileName(const QString& schema, const QString& name)
{
    if (name.isEmpty())
        return QStringLiteral("Script.sql");
    if (!schema.isEmpty())
        return schema + QLatin1Char('.') + name + QStringLiteral(".sql");
    return name + QStringLiteral(".sql");
}

QString SourceSaveFileName(const QString& chosen, int filterIndex)
{
    if (HasKnownFileExt(chosen))
        return chosen;
    return chosen + (filterIndex == 1 ? QStringLiteral(".txt") : QStringLiteral(".sql"));
}

TqzSourceNameBoxes SourceNameBoxes(int objType)
{
    const QString schema = QStringLiteral("cmbSchema");
    const QString name = QStringLiteral("txtName");
    if (objType == otUser)
        return {QString(), name};
    if (objType == otMaterializedViewLog)
        return {QStringLiteral("cmbTableOwner"), QStringLiteral("cmbTableName")};
    if (objType >= otTable && objType <= otConstraint)
        return {schema, name};
    switch (objType) {
    case otProfile:
    case otRole:
    case otTablespace:
    case otRollbackSegment:
    case otDirectory:
    case otPdb:
        return {QString(), name};
    default:
        return {};
    }
}
