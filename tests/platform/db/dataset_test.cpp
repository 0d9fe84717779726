// The query as a data set for controls, on the sample database: batch fetching, field
// presentation, bookmarks, editing written back to the table, auto-commit and the
// notifications a data link receives.

#include "sampletestenv.h"

#include "platform/db/qzdatalink.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzrecordwriter.h"

using namespace dbtest;

namespace {

// Records what a link hears, one word per notification.
class RecordingLink : public TqzDataLink
{
public:
    // Grows in the order of the calls and is not emptied by the class. A test clears it before the
    // step it checks, so a comparison covers only what followed the last clear().
    QStringList events;

protected:
    // The state is read at the moment of the call, so this one notification yields two different
    // words. The same holds for editingChanged().
    void activeChanged() override { events << (active() ? "open" : "closed"); }
    void dataSetChanged() override { events << "changed"; }
    void dataSetScrolled(int distance) override { events << QStringLiteral("scrolled %1").arg(distance); }
    void editingChanged() override { events << (editing() ? "editing" : "browsing"); }
    void layoutChanged() override { events << "layout"; }
    void recordChanged(TqzField* field) override
    {
        // A null field is written as "-", so a notification that names no field stays visible in
        // the list and is not dereferenced.
        events << QStringLiteral("record %1").arg(field ? field->fieldName() : QStringLiteral("-"));
    }
    void updateData() override { events << "update"; }
};

// Each test gets its own tables and a still closed query that is already wired to a recording
// link.
class DataSet : public SampleFixture
{
protected:
    // The base set-up has to come first, because the statements below run on the session it
    // provides.
    void SetUp() override
    {
        SampleFixture::SetUp();
        exec("CREATE TABLE ITEM (ID NUMBER(6) PRIMARY KEY, NAME VARCHAR2(10), PRICE NUMBER(8,2), MADE DATE)");
        exec("CREATE TABLE ITEM_NOKEY (A VARCHAR2(10), B NUMBER)");
        // The one argument replaces all three markers, so record 7 is (7, 'n7', 7.5) and MADE
        // stays NULL. With 120 rows and batches of 50, reading to the end takes three fetches of
        // 50, 50 and 20.
        for (int i = 1; i <= 120; ++i)
            exec(QStringLiteral("INSERT INTO ITEM (ID, NAME, PRICE) VALUES (%1, 'n%1', %1.5)").arg(i));
        exec("INSERT INTO ITEM_NOKEY (A, B) VALUES ('x', 1)");
        // The table has no key and this row holds a NULL, so an update can identify it only by old
        // values that include the NULL.
        exec("INSERT INTO ITEM_NOKEY (A, B) VALUES ('y', NULL)");
        // Committed rows are visible to the second sessions that some tests open.
        exec("COMMIT");
        // Notifications travel from the query through the source to the link. Wiring is done
        // before any open, so the link hears the first one too.
        source.setDataSet(&query);
        link.setDataSource(&source);
        query.setConnection(main.get());
    }

    // Opens a result that can be written back: without an update table name the query refuses
    // edits. The events of opening are cleared, so a test starts with an empty list.
    void openItems(const QString& sql = "SELECT ID, NAME, PRICE, MADE FROM ITEM ORDER BY ID")
    {
        query.setSQL(sql);
        query.setUpdateTableName("ITEM");
        query.open();
        link.events.clear();
    }

    // Reads the table itself rather than the data set, so it shows what was really written. Only
    // both ends are returned: on untouched data 1, 2, 119 and 120. A NULL name leaves nothing
    // after the colon.
    QStringList names()
    {
        return rows("SELECT ID || ':' || NAME FROM ITEM WHERE ID > 118 OR ID < 3 ORDER BY ID");
    }

    // Members are destroyed in reverse order: the link goes first, then the source, then the
    // query, so neither observer outlives what it is attached to.
    TqzQuery query;
    TqzDataSource source;
    RecordingLink link;
};

} // namespace

TEST_F(DataSet, FetchesInBatchesAsTheCursorMoves)
{
    query.setRowsetSize(50);
    openItems();
    EXPECT_EQ(query.recordCount(), 50);
    // From record 1 this lands on record 50, the last of the first batch. The step after it needs
    // record 51 and brings the second batch.
    query.moveBy(49);
    EXPECT_EQ(query.recordCount(), 50) << "the last fetched record needs no further batch";
    query.next();
    EXPECT_EQ(query.recordCount(), 100);
    EXPECT_EQ(query.fieldByName("ID").asInteger(), 51);
    // moveBy() returns the distance really covered. From record 51 only 69 steps remain to record
    // 120, and the attempt to pass the end sets eof() with the cursor on the last record.
    EXPECT_EQ(query.moveBy(1000), 69);
    EXPECT_TRUE(query.eof());
    EXPECT_EQ(query.recordCount(), 120);
    EXPECT_EQ(query.fieldByName("ID").asInteger(), 120);
}

TEST_F(DataSet, FieldsCarryTheirPresentation)
{
    openItems();
    struct Case
    {
        const char* name;
        TAlignment alignment;
        int width;
        bool readOnly;
    };
    // Numbers align right, text and dates left. The character column is as wide as its declared
    // length of 10.
    const Case cases[] = {
        {"ID", TAlignment::taRightJustify, 11, false},
        {"NAME", TAlignment::taLeftJustify, 10, false},
        {"PRICE", TAlignment::taRightJustify, 10, false},
        {"MADE", TAlignment::taLeftJustify, 18, false},
    };
    for (const Case& c : cases) {
        TqzField& field = query.fieldByName(c.name);
        EXPECT_EQ(field.fullName(), c.name);
        EXPECT_EQ(field.displayLabel(), c.name);
        EXPECT_EQ(field.alignment(), c.alignment) << c.name;
        EXPECT_EQ(field.displayWidth(), c.width) << c.name;
        EXPECT_EQ(field.readOnly(), c.readOnly) << c.name;
        EXPECT_EQ(field.parentField(), nullptr);
    }
    TqzField& name = query.fieldByName("NAME");
    name.setDisplayLabel(QString::fromUtf8("名前"));
    name.setDisplayWidth(4);
    EXPECT_EQ(name.displayName(), QString::fromUtf8("名前"));
    // Each of the two setters announces one layout change, and the reads in the loop above
    // announce none.
    EXPECT_EQ(link.events, QStringList({"layout", "layout"}));
    // Moving NAME from index 1 to 0 pushes ID to 1. The value is checked as well, because a field
    // has to stay tied to its result column and not to its position.
    name.setIndex(0);
    EXPECT_EQ(query.fields(0).fieldName(), "NAME");
    EXPECT_EQ(query.fields(1).fieldName(), "ID");
    EXPECT_EQ(query.fieldByName("ID").index(), 1);
    EXPECT_EQ(query.fields(0).asString(), "n1") << "moving a field keeps its values";
}

TEST_F(DataSet, BookmarksFollowTheDataSetOrderAndTellRemovedRecords)
{
    openItems();
    // Five steps from ID 1 reach ID 6, and three back reach ID 3.
    query.moveBy(5);
    const TBookmark sixth = query.bookmark();
    query.moveBy(-3);
    const TBookmark third = query.bookmark();
    // The sign works as in strcmp(): negative when the first bookmark stands earlier in the data
    // set.
    EXPECT_LT(query.compareBookmarks(third, sixth), 0);
    EXPECT_GT(query.compareBookmarks(sixth, third), 0);
    EXPECT_EQ(query.compareBookmarks(third, third), 0);

    // A record inserted before the third one sorts before it.
    query.insert();
    // By the query's ORDER BY, 500 would come last. The comparison below still puts it before ID
    // 3, since bookmarks are ordered by position in the data set and not by key.
    query.fieldByName("ID").setAsString("500");
    query.post();
    const TBookmark inserted = query.bookmark();
    EXPECT_LT(query.compareBookmarks(inserted, third), 0);

    query.gotoBookmark(sixth);
    EXPECT_EQ(query.fieldByName("ID").asInteger(), 6);
    query.deleteRecord();
    EXPECT_FALSE(query.bookmarkValid(sixth));
    EXPECT_TRUE(query.bookmarkValid(third));
    // Bytes that never were a bookmark are reported invalid, just like the bookmark of a deleted
    // record.
    EXPECT_FALSE(query.bookmarkValid(TBookmark("junk")));
    // The failed jump must leave the cursor alone, which the next check confirms: ID 7 is still
    // current.
    EXPECT_THROW(query.gotoBookmark(sixth), EDatabaseError);
    EXPECT_EQ(query.fieldByName("ID").asInteger(), 7) << "the next record becomes current";
}

TEST_F(DataSet, EditsAreWrittenBackByTheOldValues)
{
    openItems();
    query.edit();
    query.fieldByName("NAME").setAsString("first");
    query.post();
    // Deletes ID 120. The record inserted next then takes ID 121, so names() shows 119 followed by
    // 121.
    query.last();
    query.deleteRecord();
    query.insert();
    query.fieldByName("ID").setAsString("121");
    query.fieldByName("NAME").setAsString("new");
    query.post();
    // Edits the record just inserted. Its old values are now the posted ones, so the row is found
    // only if post() refreshed them.
    query.edit();
    query.fieldByName("NAME").setAsString("newer");
    query.post();
    EXPECT_EQ(names(), QStringList({"1:first", "2:n2", "119:n119", "121:newer"}));

    // NULL among the old values still finds the row.
    query.setSQL("SELECT A, B FROM ITEM_NOKEY ORDER BY A");
    query.setUpdateTableName("ITEM_NOKEY");
    query.open();
    // Moves to ('y', NULL). Comparing B = NULL in SQL would match no row, so the NULL needs its
    // own handling in the search.
    query.next();
    query.edit();
    query.fieldByName("A").setAsString("z");
    query.post();
    query.first();
    query.deleteRecord();
    EXPECT_EQ(rows("SELECT A || '|' || B FROM ITEM_NOKEY"), QStringList({"z|"}));
}

TEST_F(DataSet, AnotherSessionsDeleteAndInsertNeverRedirectAnEditOrDelete)
{
    exec("CREATE TABLE KEYED (ID NUMBER(6) PRIMARY KEY, V VARCHAR2(10))");
    exec("CREATE TABLE LOOSE (ID NUMBER(6), V VARCHAR2(10))");
    // The same steps run once with a primary key and once without, as the row may be looked up
    // differently in each case.
    for (const char* table : {"KEYED", "LOOSE"}) {
        SCOPED_TRACE(table);
        exec(QStringLiteral("INSERT INTO %1 (ID, V) VALUES (1, 'a')").arg(table));
        exec(QStringLiteral("INSERT INTO %1 (ID, V) VALUES (3, 'c')").arg(table));
        exec("COMMIT");
        // ROWID is selected so that the data set holds the physical address of each row it
        // fetched.
        query.setSQL(QStringLiteral("SELECT ID, V, ROWID FROM %1 ORDER BY ID").arg(table));
        query.setUpdateTableName(table);
        query.open();
        query.next();
        const QString oldRowId = query.fieldByName("ROWID").asString();
        // The second session removes the row under the cursor after it was fetched. The data set
        // still shows ID 3, which no longer exists in the table.
        auto other = connect("SCOTT");
        exec(*other, QStringLiteral("DELETE FROM %1 WHERE ID = 3").arg(table));
        exec(*other, QStringLiteral("INSERT INTO %1 (ID, V) VALUES (4, 'other')").arg(table));
        exec(*other, "COMMIT");
        // If the address were reused, a lookup by ROWID alone would reach row 4 in place of the
        // vanished row 3.
        EXPECT_NE(rows(QStringLiteral("SELECT ROWID FROM %1 WHERE ID = 4").arg(table)),
                  QStringList({oldRowId}))
            << "a deleted row's ROWID is not handed to the next row";

        query.edit();
        query.fieldByName("V").setAsString("EDITED");
        // A try block is used here because the message is checked too. ADD_FAILURE() records the
        // failure but lets the remaining checks run.
        try {
            query.post();
            ADD_FAILURE() << "the edit was written somewhere";
        } catch (const EDatabaseError& error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("他のユーザーが変更または削除")))
                << error.message().toStdString();
        }
        // A refused post leaves the record in edit state, so the edit is dropped before the delete
        // is tried on its own.
        query.cancel();
        EXPECT_THROW(query.deleteRecord(), EDatabaseError);
        EXPECT_EQ(rows(QStringLiteral("SELECT ID || ':' || V FROM %1 ORDER BY ID").arg(table)),
                  QStringList({"1:a", "4:other"}));
        query.close();
    }
}

TEST_F(DataSet, AWriteThatWouldReachSeveralIdenticalRowsChangesNothing)
{
    // The table now holds ('x', 1) twice. Without a key nothing tells the two rows apart.
    exec("INSERT INTO ITEM_NOKEY (A, B) VALUES ('x', 1)");
    exec("COMMIT");
    // With auto-commit on, a write reaching both rows would be permanent at once, so the refusal
    // must come before any commit.
    main->setAutoCommit(true);
    query.setSQL("SELECT A, B FROM ITEM_NOKEY ORDER BY A");
    query.setUpdateTableName("ITEM_NOKEY");
    query.open();
    const QStringList before = {"x|1", "x|1", "y|<null>"};
    query.edit();
    query.fieldByName("A").setAsString("w");
    try {
        query.post();
        ADD_FAILURE() << "both rows were written";
    } catch (const EDatabaseError& error) {
        // The message counts the other matching rows: two match, so one is reported besides the
        // row being edited.
        EXPECT_TRUE(error.message().contains(QStringLiteral("他に 1 行あるため、行を特定できません")))
            << error.message().toStdString();
    }
    query.cancel();
    EXPECT_THROW(query.deleteRecord(), EDatabaseError);
    EXPECT_EQ(rows("SELECT A, B FROM ITEM_NOKEY ORDER BY A"), before);

    // A row of its own is still found by its values.
    query.last();
    query.edit();
    query.fieldByName("A").setAsString("z");
    query.post();
    main->setAutoCommit(false);
    EXPECT_EQ(rows("SELECT A, B FROM ITEM_NOKEY ORDER BY A"), QStringList({"x|1", "x|1", "z|<null>"}));
}

TEST_F(DataSet, RecordsOfTablesWithHostileNamesAreWrittenByTheirKey)
{
    // Inner quotes are doubled as SQL requires, so a"b becomes "a""b". The parameter is taken by
    // value, because replace() changes the string it is called on.
    const auto quoted = [](QString name) { return '"' + name.replace('"', "\"\"") + '"'; };
    // The names hold blanks, both kinds of quote, statement text, non-ASCII characters and a
    // reserved word. If the second were not quoted properly, ITEM could be dropped, which the
    // count at the end of the test would reveal.
    const QStringList names = {"a b", "x\"; DROP TABLE ITEM --", "O'BRIEN", "部署 表", "select"};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QString table = quoted(name);
        const QString key = quoted(name + " k");
        exec(QStringLiteral("CREATE TABLE %1 (%2 NUMBER(4) PRIMARY KEY, \"v'x\" VARCHAR2(10))")
                 .arg(table, key));
        // Both rows hold the same text, so only the key can tell them apart.
        exec(QStringLiteral("INSERT INTO %1 VALUES (1, 'same')").arg(table));
        exec(QStringLiteral("INSERT INTO %1 VALUES (2, 'same')").arg(table));
        exec("COMMIT");
        // The update table is given once bare and once with its owner, and both forms have to lead
        // to the same table.
        for (const QString& updateTable : {table, QStringLiteral("SCOTT.") + table}) {
            query.setSQL(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(table));
            query.setUpdateTableName(updateTable);
            query.open();
            // Key 2 is changed and key 1 deleted, which leaves exactly "2|changed".
            query.last();
            query.edit();
            query.fields(1).setAsString("changed");
            query.post();
            query.first();
            query.deleteRecord();
            EXPECT_EQ(rows(QStringLiteral("SELECT * FROM %1").arg(table)), QStringList({"2|changed"}));
            query.close();
            // Puts both starting rows back for the second form of the name.
            exec(QStringLiteral("INSERT INTO %1 VALUES (1, 'same')").arg(table));
            exec(QStringLiteral("UPDATE %1 SET \"v'x\" = 'same'").arg(table));
            exec("COMMIT");
        }
        // The table name goes in quoted, while the column names come back without their quotes.
        EXPECT_EQ(TqzRecordWriter::primaryKeyColumns(main.get(), table), QStringList({name + " k"}));
        EXPECT_EQ(TqzRecordWriter::primaryKeyColumns(main.get(), "SCOTT." + table),
                  QStringList({name + " k"}));
    }
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ITEM"), QStringList({"120"}));
}

TEST_F(DataSet, ClosingPostsARecordBeingEdited)
{
    openItems();
    query.edit();
    query.fieldByName("NAME").setAsString("kept");
    query.close();
    EXPECT_EQ(rows("SELECT NAME FROM ITEM WHERE ID = 1"), QStringList({"kept"}));

    // A refused post keeps the query open with its edit.
    openItems();
    query.edit();
    // ID 2 belongs to another row, so the post that close() attempts breaks the primary key.
    query.fieldByName("ID").setAsString("2");
    EXPECT_THROW(query.close(), EDatabaseError);
    EXPECT_TRUE(query.active());
    EXPECT_EQ(query.state(), TDataSetState::dsEdit);
    // Drops the refused edit, so that no later close tries to post it again.
    query.cancel();
}

TEST_F(DataSet, CancelRestoresAndAnUntouchedInsertLeavesNothing)
{
    openItems();
    query.edit();
    query.fieldByName("NAME").setAsString("changed");
    query.cancel();
    EXPECT_EQ(query.fieldByName("NAME").asString(), "n1");
    query.insert();
    // The new record counts as soon as insert() is called: the 50 fetched so far and this one.
    EXPECT_EQ(query.recordCount(), 51);
    query.next(); // an untouched insert is cancelled when the cursor leaves it
    EXPECT_EQ(query.recordCount(), 50);
    EXPECT_EQ(query.state(), TDataSetState::dsBrowse);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ITEM"), QStringList({"120"}));
}

TEST_F(DataSet, AppendGoesAfterTheLastRecordOfTheWholeResult)
{
    query.setRowsetSize(50);
    openItems();
    query.append();
    EXPECT_EQ(query.recordCount(), 121) << "the whole result is fetched first";
    // Indexes start at 0, so the 121st record has index 120.
    EXPECT_EQ(query.recordIndex(), 120);
    query.fieldByName("ID").setAsString("999");
    query.post();
    query.last();
    EXPECT_EQ(query.fieldByName("ID").asInteger(), 999);
    EXPECT_EQ(rows("SELECT COUNT(*) FROM ITEM WHERE ID = 999"), QStringList({"1"}));
}

TEST_F(DataSet, RefusedWritesKeepTheEditAndReadOnlyResultsRefuseEditing)
{
    openItems();
    query.edit();
    query.fieldByName("ID").setAsString("2"); // the primary key is taken
    EXPECT_THROW(query.post(), EDatabaseError);
    EXPECT_EQ(query.state(), TDataSetState::dsEdit);
    // The refused value stays in the field, so a user can correct it instead of typing everything
    // again.
    EXPECT_EQ(query.fieldByName("ID").asInteger(), 2);
    query.cancel();

    struct Case
    {
        const char* text;
        const char* field;
    };
    // Each text is refused when it is assigned, before any post. The edit itself stays open, so
    // one edit() serves all three cases.
    const Case rejected[] = {{"abc", "ID"}, {"1.2.3", "PRICE"}, {"2024/13/45", "MADE"}};
    query.edit();
    for (const Case& c : rejected)
        EXPECT_THROW(query.fieldByName(c.field).setAsString(c.text), EDatabaseError) << c.text;
    // The flag refuses this one field although the record is being edited.
    query.fieldByName("NAME").setReadOnly(true);
    EXPECT_THROW(query.fieldByName("NAME").setAsString("x"), EDatabaseError);
    query.cancel();

    query.setSQL("SELECT ID FROM ITEM");
    query.setUpdateTableName(QString());
    query.open();
    EXPECT_FALSE(query.canModify());
    EXPECT_THROW(query.edit(), EDatabaseError);
    EXPECT_THROW(query.fields(0).setAsString("1"), EDatabaseError);
}

TEST_F(DataSet, AutoCommitCommitsEachWriteWhileOn)
{
    // Another session sees only committed data, so what it reads tells a committed write from a
    // pending one.
    auto other = connect("SCOTT");
    openItems();
    main->setAutoCommit(true);
    query.edit();
    query.fieldByName("NAME").setAsString("auto");
    query.post();
    EXPECT_FALSE(main->inTransaction());
    EXPECT_EQ(rows(*other, "SELECT NAME FROM ITEM WHERE ID = 1"), QStringList({"auto"}));

    main->setAutoCommit(false);
    query.edit();
    query.fieldByName("NAME").setAsString("pending");
    query.post();
    EXPECT_TRUE(main->inTransaction());
    EXPECT_EQ(rows(*other, "SELECT NAME FROM ITEM WHERE ID = 1"), QStringList({"auto"}));
}

TEST_F(DataSet, LinksHearEveryChangeAndNothingWhileControlsAreDisabled)
{
    // The query is opened by hand here, since openItems() would clear the "open" event this test
    // checks.
    query.setSQL("SELECT ID, NAME FROM ITEM ORDER BY ID");
    query.setUpdateTableName("ITEM");
    query.open();
    EXPECT_EQ(link.events, QStringList({"open"}));
    link.events.clear();

    query.next();
    query.moveBy(3);
    query.edit();
    query.fieldByName("NAME").setAsString("x");
    query.post();
    // In order: two moves, the edit, the field change, then the post. "update" comes before
    // "browsing", so a link can still hand over its data while the record is being edited.
    EXPECT_EQ(link.events, QStringList({"scrolled 1", "scrolled 3", "editing", "record NAME", "update",
                                        "browsing", "changed"}));
    link.events.clear();

    // The move, the insert and the cancel are all held back, and enabling the controls sends a
    // single "changed" for them together.
    query.disableControls();
    query.next();
    query.insert();
    query.cancel();
    query.enableControls();
    EXPECT_EQ(link.events, QStringList({"changed"}));
    link.events.clear();
    query.close();
    EXPECT_EQ(link.events, QStringList({"closed"}));
    EXPECT_FALSE(link.active());
}

TEST_F(DataSet, TheLinkWindowFollowsTheCurrentRecord)
{
    query.setRowsetSize(20);
    openItems();
    link.setBufferCount(10);
    EXPECT_EQ(link.recordCount(), 10);
    EXPECT_EQ(link.activeRecord(), 0);
    // Record 15 lies outside the first window of 1 to 10. The window shifts only as far as needed,
    // to 6 to 15, so the current record becomes its last row, index 9.
    query.moveBy(14);
    EXPECT_EQ(link.activeRecord(), 9);
    // Setting the active record moves the data set itself, not just the window.
    link.setActiveRecord(0);
    EXPECT_EQ(query.fieldByName("ID").asInteger(), 6) << "window record 0 is the sixth record";
    link.setActiveRecord(9);
    EXPECT_EQ(query.fieldByName("ID").asInteger(), 15);
    query.last();
    EXPECT_EQ(link.activeRecord(), 9);
    EXPECT_EQ(link.recordCount(), 10);
    query.first();
    EXPECT_EQ(link.activeRecord(), 0);
}

TEST_F(DataSet, RecordsBeyondTheMemoryBudgetKeepTheirEditsAndBookmarks)
{
    // Eight records a chunk and room for hardly one: nearly every record goes to the file.
    qzdb::PackedRowStore::Limits limits;
    // 120 records make 15 chunks of eight, far more than 512 bytes can hold.
    limits.chunkRows = 8;
    limits.memoryBytes = 512;
    query.setRecordStoreLimits(limits);
    openItems();
    query.moveBy(2);
    const TBookmark third = query.bookmark();
    // The edit is made before last() runs through the rest, so the changed record has to survive
    // being moved out of memory.
    query.edit();
    query.fieldByName("NAME").setAsString("edited");
    query.post();
    query.last();
    const TBookmark last = query.bookmark();
    EXPECT_TRUE(query.recordStore().spilled());
    EXPECT_LT(query.recordStore().memoryBytes(), 4096);

    // Every record reads back from the file in order, the edited one as edited.
    QStringList seen;
    for (query.first(); !query.eof(); query.next())
        seen << query.fieldByName("ID").asString() + ":" + query.fieldByName("NAME").asString() + ":" +
                    query.fieldByName("PRICE").asString();
    // An assertion, because the indexes below would run past the end of a shorter list.
    ASSERT_EQ(seen.size(), 120);
    EXPECT_EQ(seen[0], "1:n1:1.5");
    EXPECT_EQ(seen[2], "3:edited:3.5");
    EXPECT_EQ(seen[119], "120:n120:120.5");

    // Bookmarks of records far apart still find them; an insertion sorts before its place.
    query.gotoBookmark(third);
    EXPECT_EQ(query.fieldByName("NAME").asString(), "edited");
    query.insert();
    query.fieldByName("ID").setAsString("500");
    query.post();
    const TBookmark inserted = query.bookmark();
    EXPECT_LT(query.compareBookmarks(inserted, third), 0);
    EXPECT_LT(query.compareBookmarks(third, last), 0);
    EXPECT_EQ(query.recordCount(), 121);

    // An edit of a record read back from the file is cancelled to its fetched values.
    query.moveTo(60);
    // Index 60 first held ID 61. The record inserted before ID 3 shifted the later ones by one, so
    // it now holds ID 60.
    EXPECT_EQ(query.fieldByName("ID").asInteger(), 60);
    query.edit();
    query.fieldByName("NAME").setAsString("dropped");
    query.cancel();
    EXPECT_EQ(query.fieldByName("NAME").asString(), "n60");

    query.gotoBookmark(last);
    // No record follows the last one, so the cursor falls back to ID 119.
    query.deleteRecord();
    EXPECT_FALSE(query.bookmarkValid(last));
    EXPECT_TRUE(query.bookmarkValid(inserted));
    EXPECT_EQ(query.fieldByName("ID").asInteger(), 119) << "after the last, the one before it";
    EXPECT_EQ(names(), QStringList({"1:n1", "2:n2", "119:n119", "500:"}));
    EXPECT_EQ(rows("SELECT NAME FROM ITEM WHERE ID = 3"), QStringList({"edited"}));
}
