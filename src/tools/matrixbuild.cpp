#include "tools/matrixbuild.h"

#include "common/qzdbquery.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "platform/db/qzquery.h"

#include <QSet>

namespace {

const QString kTypeDecode = QStringLiteral(
    "0, 'NEXT OBJECT', 1, 'INDEX', 2, 'TABLE', 3, 'CLUSTER', 4, 'VIEW', 5, 'SYNONYM', 6, 'SEQUENCE', "
    "7, 'PROCEDURE', 8, 'FUNCTION', 9, 'PACKAGE', 10, 'NON-EXISTENT', 11, 'PACKAGE BODY', 12, 'TRIGGER', "
    "13, 'TYPE', 14, 'TYPE BODY', 28, 'JAVA SOURCE', 29, 'JAVA CLASS', 42, 'MATERIALIZED VIEW', "
    "56, 'JAVA DATA', 'UNDEFINED'");

QString BaseTableView()
{
    return QStringLiteral("(SELECT U1.NAME OWNER, O1.NAME NAME, DECODE(O1.TYPE#, ") + kTypeDecode +
           QStringLiteral(") TYPE, U2.NAME REFERENCED_OWNER, O2.NAME REFERENCED_NAME, DECODE(O2.TYPE#, ") +
           kTypeDecode +
           QStringLiteral(") REFERENCED_TYPE FROM SYS.DEPENDENCY$ D, SYS.OBJ$ O1, SYS.USER$ U1, SYS.OBJ$ O2, "
                          "SYS.USER$ U2 WHERE D.D_OBJ# = O1.OBJ# AND O1.OWNER# = U1.USER# AND D.P_OBJ# = "
                          "O2.OBJ# AND O2.OWNER# = U2.USER#)");
}

void BindText(TqzQuery& query, const QString& name, const QString& value)
{
    query.params().paramByName(name).setAsWideString(value);
}

// Closes the query also when reading it fails.
struct CloseAtEnd
{
    TqzQuery& query;
    ~CloseAtEnd() { query.close(); }
};

QVariant FieldValue(TqzQuery& query, int index)
{
    const TqzField& field = query.fields(index);
    return field.isNull() ? QVariant() : field.value();
}

void BuildObjectRow(TMatrixGrid& grid, TMatrixPage page, const TMatrixObject& object, TqzQuery& query,
                    bool baseTables)
{
    query.setSQL(MatrixObjectSQL(page, baseTables));
    BindText(query, QStringLiteral("OWNER"), object.Owner);
    BindText(query, page == TMatrixPage::Referenced ? QStringLiteral("TABLE_NAME") : QStringLiteral("NAME"),
             object.Name);
    BindText(query, QStringLiteral("TYPE"), object.TypeName);
    const CloseAtEnd closer{query};
    query.open();
    const int row = grid.AddObjectRow(object.Name, object.Owner, GetObjectTypeCode(object.TypeName));
    for (; !query.eof(); query.next())
        grid.MarkObject(row, query.fields(0).asString(), query.fields(1).asString(),
                        GetObjectTypeCode(query.fields(2).asString()));
}

void BuildFieldColumn(TMatrixGrid& grid, const TMatrixObject& object, TqzQuery& query,
                      const TMatrixSource& source, const QString& semantics)
{
    // Primary key columns through the key's own index, whatever its name; the names go in as
    // bound values.
    QSet<QString> keys;
    query.setSQL(
        QStringLiteral("SELECT B.COLUMN_NAME FROM ALL_CONSTRAINTS A, ALL_IND_COLUMNS B WHERE A.OWNER = "
                       ":OWNER AND A.TABLE_NAME = :NAME AND A.CONSTRAINT_TYPE = 'P' AND A.INDEX_OWNER = "
                       "B.INDEX_OWNER AND A.INDEX_NAME = B.INDEX_NAME"));
    BindText(query, QStringLiteral("OWNER"), object.Owner);
    BindText(query, QStringLiteral("NAME"), object.Name);
    {
        const CloseAtEnd closer{query};
        for (query.open(); !query.eof(); query.next())
            keys.insert(query.fields(0).asString());
    }

    const bool v9 = source.DBVer >= 90000;
    const QString charColumns = v9 ? QStringLiteral("CHAR_LENGTH, ") : QStringLiteral("DATA_LENGTH, ");
    const QString charUsed = v9 ? QStringLiteral("CHAR_USED ") : QStringLiteral("'B' CHAR_USED ");
    if (object.TypeCode == otIndex)
        query.setSQL(
            QStringLiteral("SELECT A.COLUMN_NAME, B.DATA_TYPE, B.DATA_LENGTH, B.DATA_PRECISION, "
                           "B.DATA_SCALE, B.") +
            charColumns + (v9 ? QStringLiteral("B.") : QString()) + charUsed +
            QStringLiteral("FROM ALL_IND_COLUMNS A, ALL_TAB_COLUMNS B WHERE A.INDEX_OWNER = :OWNER AND "
                           "A.INDEX_NAME = :NAME AND A.TABLE_OWNER = B.OWNER AND A.TABLE_NAME = "
                           "B.TABLE_NAME AND A.COLUMN_NAME = B.COLUMN_NAME ORDER BY A.COLUMN_NAME"));
    else
        query.setSQL(
            QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, ") +
            charColumns + charUsed +
            QStringLiteral("FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY "
                           "COLUMN_NAME"));
    BindText(query, QStringLiteral("OWNER"), object.Owner);
    BindText(query, QStringLiteral("NAME"), object.Name);
    const CloseAtEnd closer{query};
    query.open();
    const int col = grid.AddObjectColumn(object.Owner, object.Name, GetObjectTypeCode(object.TypeName));
    for (; !query.eof(); query.next()) {
        const QString dataType = query.fields(1).asString();
        const QString size =
            FormatColumnSize(dataType, FieldValue(query, 2), FieldValue(query, 3), FieldValue(query, 4),
                             FieldValue(query, 5), query.fields(6).asString(), semantics);
        const QString name = query.fields(0).asString();
        grid.MarkField(col, name,
                       size.isEmpty() ? dataType : dataType + QLatin1Char('(') + size + QLatin1Char(')'),
                       keys.contains(name));
    }
}

} // namespace

QString MatrixObjectSQL(TMatrixPage page, bool baseTables)
{
    const QString from = baseTables ? BaseTableView() : QStringLiteral("ALL_DEPENDENCIES");
    if (page == TMatrixPage::Referencing)
        return QStringLiteral("SELECT DISTINCT REFERENCED_OWNER, REFERENCED_NAME, REFERENCED_TYPE FROM ") +
               from +
               QStringLiteral(
                   " WHERE OWNER = :OWNER AND NAME = :NAME AND TYPE = :TYPE ORDER BY REFERENCED_OWNER, "
                   "REFERENCED_NAME, REFERENCED_TYPE");
    return QStringLiteral("SELECT DISTINCT OWNER, NAME, TYPE FROM ") + from +
           QStringLiteral(
               " WHERE REFERENCED_OWNER = :OWNER AND REFERENCED_NAME = :TABLE_NAME AND REFERENCED_TYPE "
               "= :TYPE ORDER BY OWNER, NAME, TYPE");
}

QString MatrixBaseTableProbe()
{
    // One column of our own: the row's password hashes are never fetched.
    return QStringLiteral("SELECT 1 FROM SYS.USER$ WHERE ROWNUM = 1");
}

bool CheckDbaTableAccess(TqzQuery& query)
{
    try {
        query.setSQL(MatrixBaseTableProbe());
        query.open();
        query.close();
        return true;
    } catch (...) {
        query.close();
        return false;
    }
}

bool BuildMatrix(TMatrixGrid& grid, TMatrixPage page, const QList<TMatrixObject>& objects, TqzQuery& query,
                 const TMatrixSource& source, const std::function<bool(int index)>& stop)
{
    grid.Clear();
    struct Finish
    {
        TMatrixGrid& grid;
        ~Finish() { grid.Finish(); }
    } finish{grid};
    const QString semantics = page == TMatrixPage::Field ? GetNLSLengthSemantics(&query) : QString();
    const bool baseTables = source.DbaMode && source.BaseTables;
    for (int i = 0; i < objects.size(); ++i) {
        if (stop && stop(i))
            return false;
        if (page == TMatrixPage::Field)
            BuildFieldColumn(grid, objects.at(i), query, source, semantics);
        else
            BuildObjectRow(grid, page, objects.at(i), query, baseTables);
    }
    return true;
}
