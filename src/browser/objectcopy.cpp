/*
 * Rewrites the script lines of a copied object so that they create it under a new schema and name.
 * BuildPasteScript ties the steps together on its own copy of the lines: the header first, then a
 * table's index and primary key names or a program's closing name. The data copy is appended last,
 * since the new table has to exist before rows go into it.
 */
#include "browser/objectcopy.h"

#include "common/qzobjtype.h"
#include "common/qzsub.h"

namespace {

QString Q(const QString& name)
{
    return QuoteIdentifier(name);
}

// The header of a program's script names its schema and name; only the name part after the
// schema's point is renamed, then the schema itself.
void RewriteSourceHeader(QString& line, const TqzPasteNames& n)
{
    const QString& s = n.Schema;
    // Positions count from 1, as the header rules are written; 0 when not found.
    const int p = static_cast<int>(line.indexOf(s + QLatin1Char('.'))) + 1;
    // start is the 1-based place after the point; e is that of the next blank, else of "(", else
    // the line's length. In "PROCEDURE SCOTT.CALC (" p is 11, start 17 and e 21, so left(16) below
    // keeps all through the point and mid(21) resumes at "(".
    const int start = p + static_cast<int>(s.length()) + 1;
    int e = static_cast<int>(line.indexOf(QLatin1Char(' '), start - 1)) + 1;
    if (e == 0)
        e = static_cast<int>(line.indexOf(QLatin1Char('('), start - 1)) + 1;
    if (e == 0)
        e = static_cast<int>(line.length());
    QString token = CopyRange(line, start, e);
    // Taken, for example, for a quoted header, where the schema is followed by a quote instead of
    // the point and p is 0. A line without the schema gets the new qualified name in place of the
    // old name; otherwise the quoted forms are replaced.
    if (!token.contains(n.Name)) {
        if (!line.contains(s)) {
            line.replace(n.Name, Q(n.NewSchema) + QLatin1Char('.') + Q(n.NewName));
        } else {
            line.replace(Q(s) + QLatin1Char('.'), Q(n.NewSchema) + QLatin1Char('.'));
            line.replace(QLatin1Char('.') + Q(n.Name), QLatin1Char('.') + Q(n.NewName));
        }
        return;
    }
    line = line.left(p + s.length()) + token.replace(n.Name, n.NewName) + line.mid(e);
    line.replace(s + QLatin1Char('.'), n.NewSchema + QLatin1Char('.'));
}

// Types, triggers and Java sources get their header rewritten as sources too, but are not searched
// for a closing name.
bool IsProgramType(int type)
{
    return type == otProcedure || type == otFunction || type == otPackage || type == otPackageBody;
}

} // namespace

bool IsSourceObjectType(int objectType)
{
    switch (objectType) {
    case otJavaSource:
    case otProcedure:
    case otFunction:
    case otPackage:
    case otPackageBody:
    case otType:
    case otTypeBody:
    case otTrigger:
        return true;
    default:
        return false;
    }
}

void RewritePasteHeader(QStringList& lines, int objectType, const TqzPasteNames& names,
                        const QString& constraintType)
{
    if (lines.isEmpty())
        return;
    if (IsSourceObjectType(objectType)) {
        RewriteSourceHeader(lines[0], names);
        return;
    }
    if (constraintType == QLatin1String("C")) {
        // A check constraint is added by an ALTER TABLE line that names it.
        lines[0].replace(names.Name, names.NewName);
        return;
    }
    if (objectType == otRefreshGroup) {
        // The group's name is the literal on line 2; the new group starts without members.
        if (lines.size() > 2) {
            lines[2].replace(names.Name, names.NewName);
            const qsizetype at = lines[2].indexOf(names.Schema);
            if (at >= 0)
                lines[2].replace(at, names.Schema.length(), names.NewSchema);
        }
        if (lines.size() > 3)
            lines[3] = QStringLiteral("    '',");
        return;
    }
    lines[0] = QStringLiteral("CREATE ") + GetObjectTypeName(objectType) + QLatin1Char(' ') +
               Q(names.NewSchema) + QLatin1Char('.') + Q(names.NewName);
}

// With plain names and IX1 renamed to IX2, "CONSTRAINT IX1 PRIMARY KEY" changes only its name,
// while "INDEX A.IX1" becomes "INDEX B.IX2" and the table after ON is looked for on the next line
// only.
void RenamePastedIndexes(QStringList& lines, const TqzPasteNames& names, const QList<TqzIndexRename>& renames)
{
    const QString onTable = QStringLiteral("ON ") + Q(names.Schema) + QLatin1Char('.') + Q(names.Name);
    const QString onCopy = QStringLiteral("ON ") + Q(names.NewSchema) + QLatin1Char('.') + Q(names.NewName);
    for (qsizetype k = 0; k < lines.size(); ++k) {
        for (const auto& [oldName, newName] : renames) {
            const QString key = QStringLiteral("CONSTRAINT ") + Q(oldName) + QStringLiteral(" PRIMARY KEY");
            if (lines[k].contains(key)) {
                lines[k].replace(key,
                                 QStringLiteral("CONSTRAINT ") + Q(newName) + QStringLiteral(" PRIMARY KEY"));
                continue;
            }
            const QString index = QStringLiteral("INDEX ") + Q(names.Schema) + QLatin1Char('.') + Q(oldName);
            if (!lines[k].contains(index))
                continue;
            lines[k].replace(index,
                             QStringLiteral("INDEX ") + Q(names.NewSchema) + QLatin1Char('.') + Q(newName));
            // The index goes on the copy; the rest of that line (its columns) stays.
            if (k + 1 < lines.size() && lines[k + 1].contains(onTable))
                lines[k + 1].replace(onTable, onCopy);
        }
    }
}

// Walks up from the last line, so a trailing "/" is passed. "END CALC;" gets the new name; a bare
// "END;" stops the search, which keeps it from renaming a mention further up in the body. The name
// is tested before END because both can share a line.
void RenameProgramEnd(QStringList& lines, const TqzPasteNames& names)
{
    const QString oldName = Q(names.Name);
    for (qsizetype k = lines.size() - 1; k >= 0; --k) {
        const qsizetype at = lines[k].indexOf(oldName, 0, Qt::CaseInsensitive);
        if (at >= 0) {
            lines[k].replace(at, oldName.length(), Q(names.NewName));
            return;
        }
        if (lines[k].toUpper().contains(QLatin1String("END")))
            return;
    }
}

// SELECT * without a column list relies on the copy having the same columns in the same order as
// the original.
QStringList TableDataCopyLines(const TqzPasteNames& names)
{
    return {QStringLiteral("INSERT INTO ") + Q(names.NewSchema) + QLatin1Char('.') + Q(names.NewName) +
                QStringLiteral(" SELECT * FROM ") + Q(names.Schema) + QLatin1Char('.') + Q(names.Name),
            QStringLiteral("/"), QStringLiteral("COMMIT"), QStringLiteral("/")};
}

QStringList BuildPasteScript(QStringList lines, const TqzPasteRequest& request)
{
    RewritePasteHeader(lines, request.ObjectType, request.Names, request.ConstraintType);
    if (request.ObjectType == otTable)
        RenamePastedIndexes(lines, request.Names, request.IndexRenames);
    if (IsProgramType(request.ObjectType))
        RenameProgramEnd(lines, request.Names);
    if (request.ObjectType == otTable && request.CopyData)
        lines << TableDataCopyLines(request.Names);
    return lines;
}
