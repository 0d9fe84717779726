// A query opened again and again, as a dictionary lookup is: each open shows the statement,
// its binds and its columns as they are at that open, whatever the query kept from the last.

#include "sampletestenv.h"

#include "platform/db/qzdatalink.h"
#include "platform/db/qzdberror.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/db/sample/samplesession.h"

#include <QPointer>

using namespace dbtest;

namespace {

// The fields of an open query as "NAME TYPE size", in field order.
QStringList describe(TqzQuery& q)
{
    QStringList out;
    for (int i = 0; i < q.fieldCount(); ++i) {
        const TqzField& f = q.fields(i);
        out << QStringLiteral("%1 %2 %3").arg(f.fieldName(), f.oracleTypeName()).arg(f.size());
    }
    return out;
}

// The current record through asString, "<null>" for NULL; "(none)" without a record.
QString currentRow(TqzQuery& q)
{
    if (q.eof())
        return QStringLiteral("(none)");
    QStringList values;
    for (int i = 0; i < q.fieldCount(); ++i)
        values << (q.fields(i).isNull() ? QStringLiteral("<null>") : q.fields(i).asString());
    return values.join(QLatin1Char('|'));
}

// How a field is presented, in one line.
QString presentation(const TqzField& f)
{
    return QStringLiteral("%1 label=%2 width=%3 align=%4 visible=%5 readOnly=%6 required=%7")
        .arg(f.index())
        .arg(f.displayLabel())
        .arg(f.displayWidth())
        .arg(static_cast<int>(f.alignment()))
        .arg(f.visible())
        .arg(f.readOnly())
        .arg(f.required());
}

class QueryReopen : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        exec("CREATE TABLE ITEM (ID NUMBER(6) PRIMARY KEY, NAME VARCHAR2(10), PRICE NUMBER(8,2))");
        exec("INSERT INTO ITEM VALUES (1, 'tea', 2.5)");
        exec("INSERT INTO ITEM VALUES (2, 'coffee', NULL)");
        exec("COMMIT");
        q.setConnection(main.get());
    }

    TqzQuery q;
};

} // namespace

TEST_F(QueryReopen, EachOpenShowsTheColumnsAndRowsOfThatOpen)
{
    const QString byId = QStringLiteral("SELECT NAME, PRICE FROM ITEM WHERE ID = :ID");
    const QString allById = QStringLiteral("SELECT * FROM ITEM WHERE ID = :ID");
    struct Step
    {
        QStringList before; // run on the connection before the open
        QString sql;        // set before the open; empty keeps the text
        QVariant id;
        QStringList fields;
        QString row;
        QString error; // start of the open's error; the query is closed after it
    };
    const std::vector<Step> steps = {
        {{}, byId, 1, {"NAME VARCHAR2 10", "PRICE NUMBER 0"}, "tea|2.5", {}},
        // Other binds, the same statement.
        {{}, {}, 2, {"NAME VARCHAR2 10", "PRICE NUMBER 0"}, "coffee|<null>", {}},
        {{}, {}, 3, {"NAME VARCHAR2 10", "PRICE NUMBER 0"}, "(none)", {}},
        // A failing open after ones that succeeded, then the same statement again.
        {{}, {}, "one", {}, {}, "ORA-01722"},
        {{}, {}, 1, {"NAME VARCHAR2 10", "PRICE NUMBER 0"}, "tea|2.5", {}},
        // DDL between opens: the same names with another size, then other columns.
        {{"ALTER TABLE ITEM MODIFY (NAME VARCHAR2(20))"},
         {},
         1,
         {"NAME VARCHAR2 20", "PRICE NUMBER 0"},
         "tea|2.5",
         {}},
        {{}, allById, 2, {"ID NUMBER 0", "NAME VARCHAR2 20", "PRICE NUMBER 0"}, "2|coffee|<null>", {}},
        {{"ALTER TABLE ITEM ADD (NOTE VARCHAR2(5))", "UPDATE ITEM SET NOTE = 'hot' WHERE ID = 2", "COMMIT"},
         {},
         2,
         {"ID NUMBER 0", "NAME VARCHAR2 20", "PRICE NUMBER 0", "NOTE VARCHAR2 5"},
         "2|coffee|<null>|hot",
         {}},
        {{"ALTER TABLE ITEM DROP COLUMN PRICE"},
         {},
         2,
         {"ID NUMBER 0", "NAME VARCHAR2 20", "NOTE VARCHAR2 5"},
         "2|coffee|hot",
         {}},
        // Another text.
        {{},
         QStringLiteral("SELECT NOTE, ID FROM ITEM WHERE ID = :ID"),
         2,
         {"NOTE VARCHAR2 5", "ID NUMBER 0"},
         "hot|2",
         {}},
        // The table gone, then made again with other columns under the same text.
        {{"DROP TABLE ITEM"}, allById, 1, {}, {}, "ORA-00942"},
        {{"CREATE TABLE ITEM (ID NUMBER(6), CODE CHAR(3))", "INSERT INTO ITEM VALUES (1, 'A')", "COMMIT"},
         {},
         1,
         {"ID NUMBER 0", "CODE CHAR 3"},
         "1|A  ",
         {}},
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        SCOPED_TRACE(QStringLiteral("step %1").arg(i).toStdString());
        q.close();
        for (const QString& sql : step.before)
            exec(sql);
        if (!step.sql.isEmpty())
            q.setSQL(step.sql);
        q.paramByName("ID").setValue(step.id);
        if (!step.error.isEmpty()) {
            try {
                q.open();
                ADD_FAILURE() << "no error";
            } catch (const EDatabaseError& e) {
                EXPECT_TRUE(e.message().startsWith(step.error)) << e.message().toStdString();
            }
            EXPECT_FALSE(q.active());
            EXPECT_EQ(q.fieldCount(), 0);
            continue;
        }
        q.open();
        EXPECT_EQ(describe(q), step.fields);
        EXPECT_EQ(currentRow(q), step.row);
    }
}

TEST_F(QueryReopen, FieldsStartEachOpenAsNewOnes)
{
    const QString sql = QStringLiteral("SELECT ID, NAME, PRICE FROM ITEM WHERE ID = :ID");
    TqzQuery fresh;
    fresh.setConnection(main.get());
    fresh.setSQL(sql);
    fresh.paramByName("ID").setAsInteger(2);
    fresh.open();

    q.setSQL(sql);
    q.paramByName("ID").setAsInteger(1);
    q.open();
    // A caller dresses the fields up and moves one to the front.
    q.fields(0).setDisplayLabel("番号");
    q.fields(1).setDisplayWidth(30);
    q.fields(1).setVisible(false);
    q.fields(1).setAlignment(TAlignment::taCenter);
    q.fields(2).setReadOnly(true);
    q.fields(2).setRequired(true);
    q.fields(2).setIndex(0);
    ASSERT_EQ(q.fields(0).fieldName(), "PRICE");
    q.close();
    EXPECT_EQ(q.fieldCount(), 0);

    q.paramByName("ID").setAsInteger(2);
    q.open();
    ASSERT_EQ(q.fieldCount(), fresh.fieldCount());
    for (int i = 0; i < q.fieldCount(); ++i) {
        EXPECT_EQ(q.fields(i).fieldName(), fresh.fields(i).fieldName());
        EXPECT_EQ(presentation(q.fields(i)), presentation(fresh.fields(i)));
        EXPECT_EQ(q.fields(i).dataType(), fresh.fields(i).dataType());
        EXPECT_EQ(q.fields(i).valueIndex(), i);
        EXPECT_EQ(q.fieldByName(fresh.fields(i).fieldName()).asString(), fresh.fields(i).asString());
    }
}

TEST_F(QueryReopen, ControlsLetGoOfAClosedQuerysFields)
{
    // Controls hold fields through QPointer: closing the query they show ends its fields.
    TqzDataSource source;
    source.setDataSet(&q);
    q.setSQL("SELECT NAME FROM ITEM WHERE ID = :ID");
    q.paramByName("ID").setAsInteger(1);
    q.open();
    QPointer<TqzField> held = &q.fields(0);
    q.close();
    EXPECT_TRUE(held.isNull());
    q.paramByName("ID").setAsInteger(2);
    q.open();
    EXPECT_EQ(q.fields(0).asString(), "coffee");
}

TEST_F(QueryReopen, ASessionLostBetweenOpensIsLoggedOnAgain)
{
    main->setAutoReconnect(true);
    q.setSQL("SELECT NAME FROM ITEM WHERE ID = :ID");
    q.paramByName("ID").setAsInteger(1);
    q.open();
    EXPECT_EQ(q.fields(0).asString(), "tea");
    q.close();
    sample::SampleSessionOf(main->session())->kill();
    q.paramByName("ID").setAsInteger(2);
    q.open();
    EXPECT_EQ(describe(q), QStringList{"NAME VARCHAR2 10"});
    EXPECT_EQ(q.fields(0).asString(), "coffee");
}

TEST_F(QueryReopen, TextOfEachKindOfValue)
{
    // asString reads most values where they lie in the fetched record; each kind must read as
    // it does through the value.
    struct Case
    {
        const char* select;
        bool fetchLobs;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"42", true, "42"},
        {"-7", true, "-7"},
        {"2.5", true, "2.5"},
        {"'お茶'", true, "お茶"},
        {"N'ｶﾅ'", true, "ｶﾅ"},
        {"CAST('A' AS CHAR(3))", true, "A  "},
        {"NULL", true, ""},
        {"DATE '2026-12-14'", true, "2026/12/14"},
        {"TO_DATE('2026-12-14 10:20:30', 'YYYY-MM-DD HH24:MI:SS')", true, "2026/12/14 10:20:30"},
        {"HEXTORAW('0AFF')", true, "0AFF"},
        {"TO_CLOB('long text')", true, "long text"},
        {"TO_CLOB('long text')", false, "long text"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.select);
        q.setFetchBlobs(c.fetchLobs);
        q.setSQL(QStringLiteral("SELECT %1 AS V FROM DUAL").arg(QString::fromUtf8(c.select)));
        q.open();
        EXPECT_EQ(q.fields(0).asString(), QString::fromUtf8(c.text));
        q.close();
    }
}

TEST_F(QueryReopen, AnEditedRecordReadsItsNewText)
{
    q.setSQL("SELECT ID, NAME FROM ITEM ORDER BY ID");
    q.setUpdateTableName("ITEM");
    q.open();
    q.edit();
    q.fieldByName("NAME").setAsString("matcha");
    EXPECT_EQ(q.fieldByName("NAME").asString(), "matcha");
    q.post();
    EXPECT_EQ(q.fieldByName("NAME").asString(), "matcha");
    q.next();
    EXPECT_EQ(q.fieldByName("NAME").asString(), "coffee");
    q.close();
    q.open();
    EXPECT_EQ(q.fieldByName("NAME").asString(), "matcha");
}
