// The dependency matrix's cells: key order by code unit, a package and its body as two
// columns, the 3 × 3 minimum and the column page's rows and marks.

#include "common/qzobjtype.h"
#include "tools/matrixgrid.h"

#include <gtest/gtest.h>

namespace {

QStringList ColumnKeys(const TMatrixGrid& grid)
{
    QStringList keys;
    for (int c = TMatrixGrid::kFixed; c < grid.ColCount(); ++c)
        keys << grid.Cells(c, 0) + QLatin1Char('.') + grid.Cells(c, 1) + QLatin1Char('/') +
                    QString::number(grid.Tag(c, 1));
    return keys;
}

TEST(MatrixGrid, OneObjectWithoutRelationsIsThreeByThree)
{
    TMatrixGrid grid;
    grid.AddObjectRow(QStringLiteral("T1"), QStringLiteral("S"), otTable);
    grid.Finish();
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.ColCount(), 3);
    EXPECT_EQ(grid.Cells(0, 2), QStringLiteral("T1"));
    EXPECT_EQ(grid.Cells(1, 2), QStringLiteral("S"));
    EXPECT_EQ(grid.Tag(0, 2), otTable);
    EXPECT_EQ(grid.Cells(2, 2), QString());
    EXPECT_EQ(grid.Cells(2, 0), QString());
}

TEST(MatrixGrid, ColumnsInCodeUnitOrder)
{
    TMatrixGrid grid;
    const int row = grid.AddObjectRow(QStringLiteral("T1"), QStringLiteral("S"), otTable);
    // Owner, TAB, name: AB before AB_C, every object of S before those of SA, upper case
    // before lower case, Japanese after Latin.
    for (const char* name : {"社員", "AB_C", "ab", "AB"})
        grid.MarkObject(row, QStringLiteral("S"), QString::fromUtf8(name), otView);
    grid.MarkObject(row, QStringLiteral("SA"), QStringLiteral("A"), otView);
    grid.Finish();
    const QString view = QLatin1Char('/') + QString::number(otView);
    EXPECT_EQ(ColumnKeys(grid),
              (QStringList{"S.AB" + view, "S.AB_C" + view, "S.ab" + view, "S.社員" + view, "SA.A" + view}));
    for (int c = 2; c < grid.ColCount(); ++c)
        EXPECT_EQ(grid.Cells(c, row), QStringLiteral("○"));
}

TEST(MatrixGrid, PackageAndBodyAreTwoColumnsBodyFirst)
{
    TMatrixGrid grid;
    const int t1 = grid.AddObjectRow(QStringLiteral("T1"), QStringLiteral("S"), otTable);
    // Results come ordered by owner, name, type: the package before its body.
    grid.MarkObject(t1, QStringLiteral("S"), QStringLiteral("PK"), otPackage);
    grid.MarkObject(t1, QStringLiteral("S"), QStringLiteral("PK"), otPackageBody);
    const int t2 = grid.AddObjectRow(QStringLiteral("T2"), QStringLiteral("S"), otTable);
    grid.MarkObject(t2, QStringLiteral("S"), QStringLiteral("PK"), otPackage);
    grid.MarkObject(t2, QStringLiteral("S"), QStringLiteral("PK"), otPackageBody);
    // A type without a code counts as one more type.
    grid.MarkObject(t2, QStringLiteral("S"), QStringLiteral("PK"), -1);
    grid.MarkObject(t1, QStringLiteral("S"), QStringLiteral("PK"), -1);
    grid.Finish();
    const QString body = QString::number(otPackageBody);
    const QString package = QString::number(otPackage);
    EXPECT_EQ(ColumnKeys(grid), (QStringList{"S.PK/-1", "S.PK/" + body, "S.PK/" + package}));
    for (int c = 2; c < 5; ++c) {
        EXPECT_EQ(grid.Cells(c, t1), QStringLiteral("○"));
        EXPECT_EQ(grid.Cells(c, t2), QStringLiteral("○"));
    }
}

TEST(MatrixGrid, ColumnPageRowsByNameAndType)
{
    TMatrixGrid grid;
    const int a = grid.AddObjectColumn(QStringLiteral("S"), QStringLiteral("A"), otTable);
    grid.MarkField(a, QStringLiteral("ID"), QStringLiteral("NUMBER(5)"), true);
    grid.MarkField(a, QStringLiteral("NOTE"), QStringLiteral("VARCHAR2(20)"), false);
    const int b = grid.AddObjectColumn(QStringLiteral("S"), QStringLiteral("B"), otTable);
    grid.MarkField(b, QStringLiteral("CODE"), QStringLiteral("CHAR(2)"), false);
    grid.MarkField(b, QStringLiteral("ID"), QStringLiteral("NUMBER(5)"), false);
    grid.MarkField(b, QStringLiteral("NOTE"), QStringLiteral("VARCHAR2(30)"), false);
    grid.Finish();
    QStringList rows;
    for (int r = 2; r < grid.RowCount(); ++r)
        rows << grid.Cells(0, r) + QLatin1Char(' ') + grid.Cells(1, r) + QLatin1Char(':') + grid.Cells(a, r) +
                    QLatin1Char('|') + grid.Cells(b, r);
    EXPECT_EQ(rows, (QStringList{"CODE CHAR(2):|○", "ID NUMBER(5):◎|○", "NOTE VARCHAR2(20):○|",
                                 "NOTE VARCHAR2(30):|○"}));
    EXPECT_EQ(grid.Cells(a, 0), QStringLiteral("S"));
    EXPECT_EQ(grid.Cells(b, 1), QStringLiteral("B"));
    EXPECT_EQ(grid.Tag(b, 1), otTable);
    EXPECT_EQ(grid.Tag(0, 2), TMatrixGrid::kNoTag);
}

} // namespace
