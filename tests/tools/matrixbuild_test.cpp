// The dependency matrix of the seed schema checked against ALL_DEPENDENCIES read directly, the
// base tables giving the same matrix to a DBA, hostile names through the bound statements,
// and the column page with its primary key marks.

#include "../browser/objectwindowfixture.h"
#include "../support/hostilenames.h"

#include "common/qzobjtype.h"
#include "platform/db/qzquery.h"
#include "tools/matrixbuild.h"

#include <QSet>

namespace {

class MatrixBuildTest : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        w = OpenWindow(QStringLiteral("TEASHOP"));
        ASSERT_NE(w, nullptr);
        query.setConnection(w->Session().dbsMain);
    }

    void Exec(const QString& sql)
    {
        TqzQuery exec;
        exec.setConnection(w->Session().dbsMain);
        exec.setSQL(sql);
        exec.execSQL();
    }

    QList<TMatrixObject> Objects(const QString& type)
    {
        QList<TMatrixObject> objects;
        TqzQuery list;
        list.setConnection(w->Session().dbsMain);
        list.setSQL(QStringLiteral(
                        "SELECT OBJECT_NAME FROM ALL_OBJECTS WHERE OWNER = 'TEASHOP' AND OBJECT_TYPE = '") +
                    type + QStringLiteral("' ORDER BY OBJECT_NAME"));
        for (list.open(); !list.eof(); list.next())
            objects.append(
                {QStringLiteral("TEASHOP"), list.fields(0).asString(), type, GetObjectTypeCode(type)});
        return objects;
    }

    // Every mark as "row object → column owner.name/type code".
    static QSet<QString> Marks(const TMatrixGrid& grid)
    {
        QSet<QString> marks;
        for (int r = 2; r < grid.RowCount(); ++r)
            for (int c = 2; c < grid.ColCount(); ++c)
                if (!grid.Cells(c, r).isEmpty())
                    marks.insert(grid.Cells(0, r) + QStringLiteral(" → ") + grid.Cells(c, 0) +
                                 QLatin1Char('.') + grid.Cells(c, 1) + QLatin1Char('/') +
                                 QString::number(grid.Tag(c, 1)));
        return marks;
    }

    TfrmObject* w = nullptr;
    TqzQuery query;
};

TEST_F(MatrixBuildTest, ReferencedPageMatchesAllDependencies)
{
    const QList<TMatrixObject> tables = Objects(QStringLiteral("TABLE"));
    ASSERT_FALSE(tables.isEmpty());
    TMatrixGrid grid;
    ASSERT_TRUE(BuildMatrix(grid, TMatrixPage::Referenced, tables, query, {}, {}));

    QSet<QString> expected;
    TqzQuery deps;
    deps.setConnection(w->Session().dbsMain);
    deps.setSQL(QStringLiteral("SELECT REFERENCED_NAME, OWNER, NAME, TYPE FROM ALL_DEPENDENCIES WHERE "
                               "REFERENCED_OWNER = 'TEASHOP' AND REFERENCED_TYPE = 'TABLE'"));
    for (deps.open(); !deps.eof(); deps.next())
        expected.insert(deps.fields(0).asString() + QStringLiteral(" → ") + deps.fields(1).asString() +
                        QLatin1Char('.') + deps.fields(2).asString() + QLatin1Char('/') +
                        QString::number(GetObjectTypeCode(deps.fields(3).asString())));
    ASSERT_FALSE(expected.isEmpty()) << "the seed schema has code that uses its tables";
    EXPECT_EQ(Marks(grid), expected);

    // One row per table in the order given; columns in key order, no key and type twice.
    EXPECT_EQ(grid.RowCount(), tables.size() + 2);
    for (int i = 0; i < tables.size(); ++i)
        EXPECT_EQ(grid.Cells(0, i + 2), tables.at(i).Name);
    for (int c = 3; c < grid.ColCount(); ++c) {
        const QString before = grid.Cells(c - 1, 0) + QLatin1Char('\t') + grid.Cells(c - 1, 1);
        const QString key = grid.Cells(c, 0) + QLatin1Char('\t') + grid.Cells(c, 1);
        EXPECT_TRUE(before < key || (before == key && grid.Tag(c - 1, 1) != grid.Tag(c, 1)))
            << key.toStdString();
    }

    // The other direction over the code: its marks are the same pairs seen from the code.
    QList<TMatrixObject> code = Objects(QStringLiteral("PACKAGE BODY")) + Objects(QStringLiteral("VIEW")) +
                                Objects(QStringLiteral("PROCEDURE"));
    TMatrixGrid referencing;
    ASSERT_TRUE(BuildMatrix(referencing, TMatrixPage::Referencing, code, query, {}, {}));
    QSet<QString> seen;
    for (const QString& mark : Marks(referencing))
        if (mark.contains(QStringLiteral(" → TEASHOP.")) && mark.endsWith(QStringLiteral("/45")))
            seen.insert(mark);
    QSet<QString> fromTables;
    for (const QString& mark : expected) {
        const QString table = mark.section(QStringLiteral(" → "), 0, 0);
        const QString user = mark.section(QStringLiteral(" → "), 1).section(QLatin1Char('/'), 0, 0);
        const int type = mark.section(QLatin1Char('/'), -1).toInt();
        if (type == otPackageBody || type == otView || type == otProcedure)
            fromTables.insert(user.section(QLatin1Char('.'), 1) + QStringLiteral(" → TEASHOP.") + table +
                              QStringLiteral("/45"));
    }
    EXPECT_EQ(seen, fromTables);
}

TEST_F(MatrixBuildTest, BaseTablesGiveTheSameMatrixToADba)
{
    TfrmObject* dba = OpenWindow(QStringLiteral("QSADMIN"));
    ASSERT_NE(dba, nullptr);
    TqzQuery dbaQuery;
    dbaQuery.setConnection(dba->Session().dbsMain);
    EXPECT_TRUE(CheckDbaTableAccess(dbaQuery));
    EXPECT_FALSE(CheckDbaTableAccess(query));
    EXPECT_EQ(MatrixBaseTableProbe(), QStringLiteral("SELECT 1 FROM SYS.USER$ WHERE ROWNUM = 1"));

    const QList<TMatrixObject> tables = Objects(QStringLiteral("TABLE"));
    TMatrixGrid viaViews;
    TMatrixGrid viaBase;
    ASSERT_TRUE(BuildMatrix(viaViews, TMatrixPage::Referenced, tables, dbaQuery, {}, {}));
    ASSERT_TRUE(BuildMatrix(viaBase, TMatrixPage::Referenced, tables, dbaQuery, {true, true, 190000}, {}));
    EXPECT_EQ(Marks(viaBase), Marks(viaViews));
    EXPECT_FALSE(Marks(viaBase).isEmpty());
}

TEST_F(MatrixBuildTest, HostileNamesAndTheColumnPage)
{
    QList<TMatrixObject> tables;
    for (const HostileName& h : kHostileNames) {
        Exec(HostileCreateStatement(h, QStringLiteral("TEASHOP")));
        if (h.ObjectKind != HostileName::Table)
            continue;
        Exec(QStringLiteral("CREATE VIEW TEASHOP.\"v ") +
             h.name().replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
             QStringLiteral("\" AS SELECT ID FROM TEASHOP.") + h.quoted());
        tables.append({QStringLiteral("TEASHOP"), h.name(), QStringLiteral("TABLE"), otTable});
    }
    TMatrixGrid grid;
    ASSERT_TRUE(BuildMatrix(grid, TMatrixPage::Referenced, tables, query, {}, {}));
    for (int i = 0; i < tables.size(); ++i) {
        const QString view = QStringLiteral("v ") + tables.at(i).Name;
        int col = -1;
        for (int c = 2; c < grid.ColCount(); ++c)
            if (grid.Cells(c, 1) == view)
                col = c;
        ASSERT_GE(col, 0) << view.toStdString();
        EXPECT_EQ(grid.Cells(col, i + 2), QStringLiteral("○")) << view.toStdString();
    }

    // Column page: the key column of a table with a primary key, a hostile table beside it.
    Exec(QStringLiteral("CREATE TABLE TEASHOP.\"pk t\" (ID NUMBER(5) PRIMARY KEY, NOTE VARCHAR2(30))"));
    TMatrixGrid fields;
    ASSERT_TRUE(
        BuildMatrix(fields, TMatrixPage::Field,
                    {{QStringLiteral("TEASHOP"), QStringLiteral("pk t"), QStringLiteral("TABLE"), otTable},
                     {QStringLiteral("TEASHOP"), QStringLiteral("it's"), QStringLiteral("TABLE"), otTable}},
                    query, {false, false, 190000}, {}));
    QStringList rows;
    for (int r = 2; r < fields.RowCount(); ++r)
        rows << fields.Cells(0, r) + QLatin1Char(' ') + fields.Cells(1, r) + QLatin1Char(':') +
                    fields.Cells(2, r) + QLatin1Char('|') + fields.Cells(3, r);
    EXPECT_EQ(rows, (QStringList{"ID NUMBER(5,0):◎|○", "NOTE VARCHAR2(20):|○", "NOTE VARCHAR2(30):○|"}));

    // A key whose index has another name (an index-organized table's generated key) is still
    // marked through the key's own index.
    Exec(QStringLiteral("CREATE TABLE TEASHOP.IOT_K (ID NUMBER(5) PRIMARY KEY, NOTE VARCHAR2(10)) "
                        "ORGANIZATION INDEX"));
    TMatrixGrid iot;
    ASSERT_TRUE(
        BuildMatrix(iot, TMatrixPage::Field,
                    {{QStringLiteral("TEASHOP"), QStringLiteral("IOT_K"), QStringLiteral("TABLE"), otTable}},
                    query, {false, false, 190000}, {}));
    rows.clear();
    for (int r = 2; r < iot.RowCount(); ++r)
        rows << iot.Cells(0, r) + QLatin1Char(':') + iot.Cells(2, r);
    EXPECT_EQ(rows, (QStringList{"ID:◎", "NOTE:○"}));

    // Escape before the second object: the first one's column stays, finished.
    TMatrixGrid stopped;
    EXPECT_FALSE(
        BuildMatrix(stopped, TMatrixPage::Field,
                    {{QStringLiteral("TEASHOP"), QStringLiteral("pk t"), QStringLiteral("TABLE"), otTable},
                     {QStringLiteral("TEASHOP"), QStringLiteral("it's"), QStringLiteral("TABLE"), otTable}},
                    query, {}, [](int index) { return index == 1; }));
    EXPECT_EQ(stopped.ColCount(), 3);
    EXPECT_EQ(stopped.Cells(2, 1), QStringLiteral("pk t"));
}

} // namespace
