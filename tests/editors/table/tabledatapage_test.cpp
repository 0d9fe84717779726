// The table editor's data page on the object window's connection: the rows with their ROWID
// for editing, TIMESTAMP columns as text with fractional seconds, conditions typed into the
// grid, and the frame's reload going to the editor.

#include "../../browser/objectwindowfixture.h"

#include "editors/table/rwhere.h"
#include "editors/table/tabledatapage.h"
#include "grid/rdata.h"
#include "platform/db/qzquery.h"
#include "shell/qzgrid.h"

#include <QRegularExpression>

namespace {

// Builds the data page directly on an object window, without the table editor around it, so the
// tests hand over what an editor would: the object, its columns and, where needed, the reload
// handler. The page shows nothing until ShowData runs, and the results are read from the query of
// its frame.
class TableDataPageTest : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        // The option is shared by the whole program, so its value is kept and put back in
        // TearDown. The page derives its timestamp format from it: yyyy/mm/dd becomes YYYY/MM/DD
        // HH24:MI:SS.FF.
        savedDateFormat = AppOption.DateFormat;
        AppOption.DateFormat = QStringLiteral("yyyy/mm/dd");
        window = OpenWindow(QStringLiteral("TEASHOP"));
        ASSERT_NE(window, nullptr);
        window->ExecuteSQL(
            QStringLiteral("CREATE TABLE QS_DP (ID NUMBER, MADE TIMESTAMP, NAME VARCHAR2(20))"));
        // The one arg call replaces every %1, so id 2 gives 2, 2024/05/02 and 茶2. The fixed 0
        // before the day limits the ids to one digit.
        for (int id = 1; id <= 3; ++id)
            window->ExecuteSQL(
                QStringLiteral("INSERT INTO QS_DP VALUES(%1, TO_TIMESTAMP('2024/05/0%1 10:11:12.345', "
                               "'YYYY/MM/DD HH24:MI:SS.FF'), '茶%1')")
                    .arg(id));
        page = std::make_unique<TTableDataPage>(*window);
        page->resize(800, 500);
        page->SetObject(QStringLiteral("TEASHOP"), QStringLiteral("QS_DP"));
        // The page takes the types from this list; TIMESTAMP is what makes it wrap MADE in
        // TO_CHAR.
        page->SetColumns({{QStringLiteral("ID"), QStringLiteral("NUMBER"), QString()},
                          {QStringLiteral("MADE"), QStringLiteral("TIMESTAMP(6)"), QString()},
                          {QStringLiteral("NAME"), QStringLiteral("VARCHAR2"), QString()}});
    }
    void TearDown() override
    {
        // The page was built on the window, so it goes before the base class ends the window.
        page.reset();
        AppOption.DateFormat = savedDateFormat;
        ObjectWindowFixture::TearDown();
    }

    QStringList Column(int field)
    {
        TqzQuery& query = page->fraData()->qryData();
        // All rows are fetched first, because the loop runs up to recordCount. The query is left
        // standing on its last row.
        query.fetchAll();
        QStringList values;
        for (int i = 0; i < query.recordCount(); ++i) {
            query.moveTo(i);
            values << query.fields(field).asString();
        }
        return values;
    }

    TfrmObject* window = nullptr;
    std::unique_ptr<TTableDataPage> page;
    QString savedDateFormat;
};

TEST_F(TableDataPageTest, RowsCarryTheirRowIdAndTimestampsAsText)
{
    page->ShowData();
    TqzQuery& query = page->fraData()->qryData();
    ASSERT_TRUE(query.active());
    EXPECT_EQ(query.sql().trimmed(),
              QStringLiteral("SELECT \"ID\", TO_CHAR(\"MADE\", 'YYYY/MM/DD HH24:MI:SS.FF') \"MADE\", "
                             "\"NAME\", ROWID FROM \"TEASHOP\".\"QS_DP\""));
    EXPECT_EQ(Column(0), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    // Just the beginning is compared, since the number of fraction digits depends on the column:
    // with six, .345 is followed by three zeros.
    EXPECT_TRUE(Column(1).value(0).startsWith(QStringLiteral("2024/05/01 10:11:12.345")))
        << Column(1).value(0).toStdString();
    // ROWID is selected last and hidden, so the grid can identify a row without showing the
    // column.
    EXPECT_EQ(query.fields(query.fieldCount() - 1).fieldName(), QStringLiteral("ROWID"));
    EXPECT_FALSE(query.fields(query.fieldCount() - 1).visible());
}

TEST_F(TableDataPageTest, ZonedTimestampsShowTheirZoneAndLocalOnesDoNot)
{
    window->ExecuteSQL(QStringLiteral("CREATE TABLE QS_DPZ (ID NUMBER, TZ TIMESTAMP WITH TIME ZONE, "
                                      "LTZ TIMESTAMP WITH LOCAL TIME ZONE)"));
    // One zone is given as a region and the other as an offset, because each has to come back the
    // way it was stored.
    window->ExecuteSQL(
        QStringLiteral("INSERT INTO QS_DPZ VALUES (1, TIMESTAMP '2026-01-01 10:00:00 Asia/Tokyo', "
                       "TIMESTAMP '2026-01-01 10:00:00 Asia/Tokyo')"));
    window->ExecuteSQL(QStringLiteral("INSERT INTO QS_DPZ VALUES (2, TIMESTAMP '2026-01-01 10:00:00 -05:30', "
                                      "NULL)"));
    // Replaces the fixture's page, which was set up for QS_DP. The column types are spelled out in
    // full, as the words after TIMESTAMP(6) decide whether a zone is shown.
    page = std::make_unique<TTableDataPage>(*window);
    page->resize(800, 500);
    page->SetObject(QStringLiteral("TEASHOP"), QStringLiteral("QS_DPZ"));
    page->SetColumns(
        {{QStringLiteral("ID"), QStringLiteral("NUMBER"), QString()},
         {QStringLiteral("TZ"), QStringLiteral("TIMESTAMP(6) WITH TIME ZONE"), QString()},
         {QStringLiteral("LTZ"), QStringLiteral("TIMESTAMP(6) WITH LOCAL TIME ZONE"), QString()}});
    page->ShowData();
    ASSERT_TRUE(page->fraData()->qryData().active());
    EXPECT_EQ(Column(1), (QStringList{QStringLiteral("2026/01/01 10:00:00.000000 Asia/Tokyo"),
                                      QStringLiteral("2026/01/01 10:00:00.000000 -05:30")}));
    // A local one is in the session's zone and names none.
    const QString local = Column(2).value(0);
    // The session's zone isn't known here, so the form is checked and not the time. The pattern
    // ends after the fraction and would reject a zone behind it.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d+$"))
                    .match(local)
                    .hasMatch())
        << local.toStdString();
}

TEST_F(TableDataPageTest, ConditionsOfTheGridAndTheFramesReloadGoThroughTheEditor)
{
    int reloads = 0;
    // ReloadData leaves the work to this handler; the count shows that it is called once, and
    // ShowData then builds the query with the grid's conditions.
    page->OnReload = [&] {
        ++reloads;
        page->ShowData();
    };
    TqzStringGrid* grid = page->fraWhere()->grdWhere();
    grid->SetCells(wcLower, 1, QStringLiteral("2")); // ID >= 2
    grid->SetCells(wcSort, 1, QStringLiteral("desc"));
    page->ReloadData();
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(Column(0), (QStringList{QStringLiteral("3"), QStringLiteral("2")}));
    EXPECT_EQ(Column(2), (QStringList{QStringLiteral("茶3"), QStringLiteral("茶2")}));
    // The typed "desc" comes back in capitals with its place in the sort order in front.
    EXPECT_EQ(grid->Cells(wcSort, 1), QStringLiteral("1 DESC"));
}

} // namespace
