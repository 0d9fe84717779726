// The data-access layer over the sample driver: parameters, fields and their metadata,
// the column-size mode, array execution, LOB values, statement kinds.

#include "sampletestenv.h"

#include "platform/db/qzdberror.h"

#include <numeric>

using namespace dbtest;

TEST(ParamNames, FollowTheNameRuleAndSkipLiteralsAndComments)
{
    struct Case
    {
        QString sql;
        QStringList names;
    };
    const std::vector<Case> cases = {
        {"SELECT * FROM T WHERE A = :A AND B = :b_1", {"A", "b_1"}},
        {QString::fromUtf8("SELECT :P１２ FROM DUAL WHERE X = :Ｘ"),
         {QString::fromUtf8("P１２"), QString::fromUtf8("Ｘ")}},
        {QString::fromUtf8("SELECT :値 + :A#$ FROM DUAL"), {QString::fromUtf8("値"), "A#$"}},
        {"SELECT :1, :2, :1 FROM DUAL", {"1", "2"}},
        {"SELECT :X, :x FROM DUAL", {"X"}},
        {"SELECT ':NOT', \":NOR\", q'[:NEITHER]' FROM DUAL -- :COMMENT\n/* :BLOCK */ WHERE A = :REAL",
         {"REAL"}},
        {"BEGIN X := 1; :OUT := 2; END;", {"OUT"}},
        {"SELECT A.B, :T.C FROM DUAL", {"T"}},
        {"SELECT '&X', '{fn x}', '!' FROM DUAL", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseParamNames(c.sql), c.names) << c.sql.toStdString();
}

namespace {

class Layer : public SampleFixture
{
protected:
    void SetUp() override
    {
        SampleFixture::SetUp();
        exec("CREATE TABLE ITEM (ID NUMBER(6) PRIMARY KEY, NAME VARCHAR2(10 CHAR), NOTE VARCHAR2(20), "
             "QTY NUMBER, PRICE NUMBER(8,2), CODE CHAR(3), NNAME NVARCHAR2(5), MADE DATE, BODY CLOB, PIC "
             "BLOB, "
             "RATE FLOAT)");
        exec("INSERT INTO ITEM (ID, NAME, NOTE, QTY, PRICE, CODE, NNAME, MADE, BODY) "
             "VALUES (1, 'お茶', 'tea', 10, 2.5, 'A', 'abc', SYSDATE, 'long text')");
        exec("COMMIT");
    }

    TqzQuery& query(const QString& sql)
    {
        q.setConnection(main.get());
        q.setSQL(sql);
        return q;
    }

    TqzQuery q;
};

} // namespace

TEST_F(Layer, BindsByNameWithFullwidthDigitsAndRepeatedNames)
{
    TqzQuery& qry =
        query(QString::fromUtf8("SELECT NAME FROM ITEM WHERE ID = :ID１ OR ID = :ID１ + :ＩＤ２"));
    ASSERT_EQ(qry.params().count(), 2);
    EXPECT_EQ(qry.params()[0].name(), QString::fromUtf8("ID１"));
    qry.params()[0].setAsWideString("5");
    qry.params()[1].setAsWideString("-4");
    qry.open();
    EXPECT_FALSE(qry.eof());
    EXPECT_EQ(qry.fieldByName("NAME").asString(), QString::fromUtf8("お茶"));
}

TEST_F(Layer, EmptyStringBindsAsNullAndPaddedNumbersConvert)
{
    TqzQuery& qry = query("SELECT COUNT(*) FROM DUAL WHERE :X IS NULL");
    qry.params()[0].setAsWideString("");
    qry.open();
    EXPECT_EQ(qry.fields(0).asInteger(), 1);

    TqzQuery& byNumber = query("SELECT NAME FROM ITEM WHERE ID = :ID");
    byNumber.params()[0].setAsString(" 1");
    byNumber.open();
    EXPECT_FALSE(byNumber.eof());

    TqzQuery& bad = query("SELECT NAME FROM ITEM WHERE ID = :ID");
    bad.params()[0].setAsString("one");
    try {
        bad.open();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.errorCode(), 1722);
        EXPECT_EQ(e.message(), "ORA-01722: invalid number");
    }
}

TEST_F(Layer, DateBindsFromValuesAndText)
{
    TqzQuery& ins = query("INSERT INTO ITEM (ID, NAME, MADE) VALUES (:ID, :NAME, :MADE)");
    ins.params()[0].setAsInteger(2);
    ins.params()[1].setAsWideString("x");
    ins.params()[2].setAsDateTime(QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6), Qt::UTC));
    ins.execSQL();
    EXPECT_EQ(ins.rowsAffected(), 1);
    TqzQuery& sel = query("SELECT MADE FROM ITEM WHERE MADE = :D");
    sel.params()[0].setAsWideString("24-02-03"); // NLS format: the time part is midnight
    sel.open();
    EXPECT_TRUE(sel.eof());
    TqzQuery& sel2 = query("SELECT MADE FROM ITEM WHERE MADE > :D AND ID = 2");
    sel2.params()[0].setAsWideString("24-02-03");
    sel2.open();
    ASSERT_FALSE(sel2.eof());
    EXPECT_EQ(sel2.fields(0).asDateTime(), QDateTime(QDate(2024, 2, 3), QTime(4, 5, 6), Qt::UTC));
}

TEST_F(Layer, TextReachesTheServerUnchangedWithoutParameterCreation)
{
    TqzQuery& qry = query("SELECT '&X' A, '{fn now()}' B, '!x' C, ':NOT_A_PARAM' D FROM DUAL");
    EXPECT_EQ(qry.params().count(), 0);
    qry.open();
    EXPECT_EQ(qry.fields(0).asString(), "&X");
    EXPECT_EQ(qry.fields(1).asString(), "{fn now()}");
    EXPECT_EQ(qry.fields(2).asString(), "!x");
    q.setParamCreate(false);
    q.setSQL("SELECT 1 FROM DUAL WHERE :X IS NULL");
    EXPECT_EQ(q.params().count(), 0);
}

TEST_F(Layer, ColumnMetadataComesFromTheResolver)
{
    // LOBs cannot be grouped.
    EXPECT_TRUE(error("SELECT BODY FROM ITEM GROUP BY BODY").startsWith("ORA-00932"));

    TqzQuery& q3 = query("SELECT ID, NAME, NOTE, QTY, PRICE, CODE, NNAME, MADE, BODY, PIC, RATE, 'abc', "
                         "NVL(NOTE, 'x') note2, ID + 1, USER FROM ITEM");
    q3.open();
    struct Expect
    {
        const char* name;
        const char* type;
        TFieldType fieldType;
        int byteSize;
        int charLength;
        int precision;
        int scale;
    };
    const std::vector<Expect> expected = {
        {"ID", "NUMBER", TFieldType::ftInteger, 22, 0, 6, 0},
        {"NAME", "VARCHAR2", TFieldType::ftWideString, 40, 10, 0, 0},
        {"NOTE", "VARCHAR2", TFieldType::ftWideString, 20, 20, 0, 0},
        {"QTY", "NUMBER", TFieldType::ftFMTBcd, 22, 0, 0, -127},
        {"PRICE", "NUMBER", TFieldType::ftFMTBcd, 22, 0, 8, 2},
        {"CODE", "CHAR", TFieldType::ftFixedWideChar, 3, 3, 0, 0},
        {"NNAME", "NVARCHAR2", TFieldType::ftWideString, 10, 5, 0, 0},
        {"MADE", "DATE", TFieldType::ftDateTime, 7, 0, 0, 0},
        {"BODY", "CLOB", TFieldType::ftOraClob, 4000, 0, 0, 0},
        {"PIC", "BLOB", TFieldType::ftOraBlob, 4000, 0, 0, 0},
        {"RATE", "FLOAT", TFieldType::ftFloat, 22, 0, 126, -127},
        {"'abc'", "CHAR", TFieldType::ftFixedWideChar, 3, 3, 0, 0},
        {"NOTE2", "VARCHAR2", TFieldType::ftWideString, 20, 20, 0, 0},
        {"ID+1", "NUMBER", TFieldType::ftFMTBcd, 22, 0, 0, -127},
        {"USER", "VARCHAR2", TFieldType::ftWideString, 128, 128, 0, 0},
    };
    ASSERT_EQ(q3.fieldCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < q3.fieldCount(); ++i) {
        const TqzField& f = q3.fields(i);
        const Expect& e = expected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(f.fieldName(), e.name);
        EXPECT_EQ(f.oracleTypeName(), e.type);
        EXPECT_EQ(f.dataType(), e.fieldType);
        EXPECT_EQ(f.columnInfo().byteSize, e.byteSize);
        EXPECT_EQ(f.charLength(), e.charLength);
        EXPECT_EQ(f.precision(), e.precision);
        EXPECT_EQ(f.scale(), e.scale);
    }
    EXPECT_TRUE(q3.fields(0).required());
    EXPECT_FALSE(q3.fields(2).required());
}

TEST_F(Layer, ColumnSizeModeGivesCharacterLengths)
{
    const QString sql = "SELECT NAME, NOTE, NNAME, CODE, QTY FROM ITEM";
    UserQueryOpening = false;
    TqzQuery& standard = query(sql);
    standard.open();
    EXPECT_EQ(standard.fields(0).size(), 40);
    EXPECT_EQ(standard.fields(1).size(), 20);
    EXPECT_EQ(standard.fields(2).size(), 10);
    EXPECT_EQ(standard.fields(3).size(), 3);
    standard.close();

    UserQueryOpening = true;
    TqzQuery user;
    user.setConnection(main.get());
    user.setSQL(sql);
    user.open();
    UserQueryOpening = false;
    EXPECT_EQ(user.fields(0).size(), 10);
    EXPECT_EQ(user.fields(1).size(), 20);
    EXPECT_EQ(user.fields(2).size(), 5);
    EXPECT_EQ(user.fields(3).size(), 3);
    EXPECT_EQ(user.fields(4).size(), 0);
}

TEST_F(Layer, RowsAreFetchedInBatchesAsTheCallerMoves)
{
    for (int i = 10; i < 17; ++i)
        exec(QStringLiteral("INSERT INTO ITEM (ID, NAME) VALUES (%1, 'n%1')").arg(i));
    TqzQuery& qry = query("SELECT ID FROM ITEM WHERE ID >= 10 ORDER BY ID DESC");
    qry.setRowsetSize(3);
    qry.open();
    EXPECT_EQ(qry.recordCount(), 3);
    QStringList ids;
    while (!qry.eof()) {
        ids << qry.fields(0).asString();
        qry.next();
    }
    EXPECT_EQ(ids, QStringList({"16", "15", "14", "13", "12", "11", "10"}));
    EXPECT_EQ(qry.recordCount(), 7);
    qry.first();
    EXPECT_EQ(qry.fields(0).asInteger(), 16);
    EXPECT_THROW(qry.fieldByName("NOPE"), EDatabaseError);
    EXPECT_EQ(qry.findField("NOPE"), nullptr);
}

TEST_F(Layer, CommandKindsAndRowsAffected)
{
    struct Case
    {
        const char* sql;
        qzdb::StatementKind kind;
    };
    const std::vector<Case> cases = {
        {"SELECT 1 FROM DUAL", qzdb::StatementKind::Select},
        {"  (SELECT 1 FROM DUAL)", qzdb::StatementKind::Select},
        {"select * from item for update nowait", qzdb::StatementKind::SelectForLock},
        {"INSERT INTO ITEM (ID) VALUES (1)", qzdb::StatementKind::Insert},
        {"UPDATE ITEM SET QTY = 1", qzdb::StatementKind::Update},
        {"DELETE ITEM", qzdb::StatementKind::Delete},
        {"MERGE INTO X USING Y ON (1=1)", qzdb::StatementKind::Merge},
        {"CREATE TABLE X (A NUMBER)", qzdb::StatementKind::Create},
        {"ALTER TABLE X ADD B NUMBER", qzdb::StatementKind::Alter},
        {"DROP TABLE X", qzdb::StatementKind::Drop},
        {"COMMIT", qzdb::StatementKind::Commit},
        {"ROLLBACK WORK", qzdb::StatementKind::Rollback},
        {"BEGIN NULL; END;", qzdb::StatementKind::Execute},
        {"TRUNCATE TABLE X", qzdb::StatementKind::Other},
        {"EXPLAIN PLAN FOR SELECT 1 FROM DUAL", qzdb::StatementKind::Other},
    };
    for (const Case& c : cases) {
        TqzQuery& qry = query(c.sql);
        EXPECT_EQ(qry.commandKind(), c.kind) << c.sql;
    }
    TqzQuery& upd = query("UPDATE ITEM SET QTY = QTY + 1 WHERE ID >= 0");
    upd.execSQL();
    EXPECT_EQ(upd.rowsAffected(), 1);
    TqzQuery& none = query("DELETE FROM ITEM WHERE ID < 0");
    none.execSQL();
    EXPECT_EQ(none.rowsAffected(), 0);
}

TEST_F(Layer, ArrayExecutionStopsAtTheFirstFailingRow)
{
    TqzQuery& qry = query("INSERT INTO ITEM (ID, NAME) VALUES (:ID, :NAME)");
    qry.setArraySize(4);
    const QStringList ids = {"20", "21", "1", "22"}; // row 2 duplicates a key
    for (int r = 0; r < 4; ++r) {
        qry.params()[0].setValueAt(r, ids[r]);
        qry.params()[1].setValueAt(r, QStringLiteral("row%1").arg(r));
    }
    try {
        qry.execute(4);
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.errorCode(), 1);
        EXPECT_EQ(e.rowIndex(), 2);
    }
    EXPECT_EQ(qry.rowsAffected(), 2);
    EXPECT_EQ(rows("SELECT ID FROM ITEM WHERE ID >= 20 ORDER BY ID"), QStringList({"20", "21"}));

    qry.setArraySize(2);
    qry.params()[0].setValueAt(0, "30");
    qry.params()[0].setValueAt(1, "31");
    qry.params()[1].setValueAt(0, "a");
    qry.params()[1].setValueAt(1, "");
    qry.execute();
    EXPECT_EQ(qry.rowsAffected(), 2);
    EXPECT_EQ(rows("SELECT ID, NAME FROM ITEM WHERE ID >= 30 ORDER BY ID"),
              QStringList({"30|a", "31|<null>"}));
}

// One DML statement run with many bind rows: what each row changed, the total, and where a
// failing row stops the run (the rows before it stay in the transaction).
TEST_F(Layer, ArrayDmlCountsTheRowsEachBindRowChanged)
{
    exec("INSERT INTO ITEM (ID, QTY) SELECT 19 + LEVEL, LEVEL FROM DUAL CONNECT BY LEVEL <= 5");
    exec("COMMIT"); // ITEM holds 1 and 20..24
    struct Case
    {
        const char* sql;
        std::vector<QStringList> bindRows; // one value per parameter, in parameter order
        std::vector<qint64> counts;        // per bind row done
        int errorCode = 0;                 // of the failing row, 0 when none fails
        int failingRow = -1;
        const char* after; // the table afterwards, before rolling back
    };
    const std::vector<Case> cases = {
        {"INSERT INTO ITEM (ID, QTY) VALUES (:ID, :Q)",
         {{"30", "1"}, {"31", "2"}, {"32", "3"}},
         {1, 1, 1},
         0,
         -1,
         "SELECT COUNT(*) FROM ITEM WHERE ID >= 30"},
        {"UPDATE ITEM SET QTY = QTY + 100 WHERE ID BETWEEN :LO AND :HI",
         {{"20", "22"}, {"40", "50"}, {"24", "24"}, {"1", "24"}},
         {3, 0, 1, 6},
         0,
         -1,
         "SELECT SUM(QTY) FROM ITEM"},
        {"DELETE FROM ITEM WHERE ID = :ID",
         {{"21"}, {"99"}, {"22"}},
         {1, 0, 1},
         0,
         -1,
         "SELECT COUNT(*) FROM ITEM"},
        {"MERGE INTO ITEM T USING (SELECT TO_NUMBER(:ID) ID FROM DUAL) S ON (T.ID = S.ID) "
         "WHEN MATCHED THEN UPDATE SET T.QTY = 0 WHEN NOT MATCHED THEN INSERT (ID, QTY) VALUES (S.ID, -1)",
         {{"20"}, {"50"}, {"24"}},
         {1, 1, 1},
         0,
         -1,
         "SELECT LISTAGG(ID || '=' || QTY, ',') WITHIN GROUP (ORDER BY ID) FROM ITEM WHERE ID >= 20"},
        // Row 2 duplicates a key: rows 0 and 1 stay done, row 3 is never run.
        {"INSERT INTO ITEM (ID, QTY) VALUES (:ID, :Q)",
         {{"40", "1"}, {"41", "1"}, {"20", "1"}, {"42", "1"}},
         {1, 1},
         1,
         2,
         "SELECT COUNT(*) FROM ITEM WHERE ID >= 40"},
        // Row 1's value is too long for the column.
        {"UPDATE ITEM SET NAME = :N WHERE ID >= :ID",
         {{"a", "23"}, {"far too long a name", "20"}, {"b", "20"}},
         {2},
         12899,
         1,
         "SELECT COUNT(NAME) FROM ITEM"},
    };
    const QStringList expectedAfter = {"3", "1025", "4", "20=0,21=2,22=3,23=4,24=0,50=-1", "2", "3"};
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.sql);
        TqzQuery& qry = query(c.sql);
        const int rowCount = static_cast<int>(c.bindRows.size());
        qry.setArraySize(rowCount);
        for (int r = 0; r < rowCount; ++r)
            for (int p = 0; p < c.bindRows[r].size(); ++p)
                qry.params()[p].setValueAt(r, c.bindRows[r][p]);
        try {
            qry.execute();
            EXPECT_EQ(c.errorCode, 0) << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.errorCode(), c.errorCode) << e.message().toStdString();
            EXPECT_EQ(e.rowIndex(), c.failingRow);
        }
        EXPECT_EQ(qry.rowsAffectedByRow(), c.counts);
        EXPECT_EQ(qry.rowsAffected(), std::accumulate(c.counts.begin(), c.counts.end(), qint64(0)));
        EXPECT_EQ(rows(c.after), QStringList({expectedAfter[i]}));
        exec("ROLLBACK");
    }

    // A single execution counts as one row; a query opened afterwards has no counts.
    TqzQuery& one = query("UPDATE ITEM SET QTY = 0 WHERE ID > 20");
    one.execSQL();
    EXPECT_EQ(one.rowsAffectedByRow(), std::vector<qint64>({4}));
    one.setSQL("SELECT ID FROM ITEM");
    one.open();
    EXPECT_TRUE(one.rowsAffectedByRow().empty());
}

TEST_F(Layer, LobValuesWithAndWithoutTheRows)
{
    TqzQuery& ins = query("UPDATE ITEM SET BODY = :B, PIC = :P WHERE ID = 1");
    ins.params()[0].setAsMemo(QString(5000, QLatin1Char('x')));
    ins.params()[1].setAsBytes(QByteArray("\x00\x01\xff", 3));
    ins.execSQL();
    TqzQuery& sel = query("SELECT BODY, PIC FROM ITEM WHERE ID = 1");
    sel.setFetchBlobs(false);
    sel.open();
    EXPECT_EQ(sel.fields(0).asString().size(), 5000);
    EXPECT_EQ(sel.fields(1).asBytes(), QByteArray("\x00\x01\xff", 3));
    main->addMapRule(TFieldType::ftOraClob, TFieldType::ftWideMemo);
    TqzQuery& mapped = query("SELECT BODY FROM ITEM");
    mapped.open();
    EXPECT_EQ(mapped.fields(0).dataType(), TFieldType::ftWideMemo);
    EXPECT_TRUE(error("SELECT COUNT(*) FROM ITEM WHERE BODY = 'x'").startsWith("ORA-00932"));
    EXPECT_TRUE(error("SELECT BODY FROM ITEM ORDER BY BODY").startsWith("ORA-00932"));
}

namespace {

// A driver whose only result column has a type the layer cannot map.
class OddStatement : public qzdb::Statement
{
public:
    void prepare(const QString&) override {}
    qzdb::StatementKind kind() const override { return qzdb::StatementKind::Select; }
    void execute(std::vector<qzdb::BindVariable>&, int) override
    {
        qzdb::ColumnInfo c;
        c.name = QStringLiteral("NOTE");
        c.type = qzdb::OraType::Unmappable;
        c.typeName = QStringLiteral("TEA_FLAVOR_T");
        m_columns = {c};
    }
    const std::vector<qzdb::ColumnInfo>& columns() const override { return m_columns; }
    int fetch(std::vector<std::vector<QVariant>>&, int) override { return 0; }
    qint64 rowsAffected() const override { return 0; }
    const std::vector<qint64>& rowCounts() const override { return m_rowCounts; }
    void setFetchLobs(bool) override {}
    QVariant readLob(const qzdb::LobLocator&) override { return QVariant(); }
    void close() override {}

private:
    std::vector<qzdb::ColumnInfo> m_columns;
    std::vector<qint64> m_rowCounts;
};

class OddSession : public qzdb::Session
{
public:
    std::unique_ptr<qzdb::Statement> createStatement() override { return std::make_unique<OddStatement>(); }
    void commit() override {}
    void rollback() override {}
    bool inTransaction() const override { return false; }
    void breakExecution() override {}
    QString serverVersion() override { return QStringLiteral("19.0.0.0.0"); }
    bool isAlive() override { return true; }
    void disconnect() override {}
};

class OddDriver : public qzdb::Driver
{
public:
    QString name() const override { return QStringLiteral("oci"); }
    int clientVersion() const override { return 190000000; }
    std::unique_ptr<qzdb::Session> connect(const qzdb::ConnectParams&) override
    {
        return std::make_unique<OddSession>();
    }
};

} // namespace

TEST(LayerDriver, UnmappableTypesFailWithTheLayersMessage)
{
    OddDriver driver;
    qzdb::registerDriver(QStringLiteral("oci"), &driver);
    TqzConnection conn;
    conn.setParam(QStringLiteral("Database"), QStringLiteral("ORCL"));
    conn.open();
    TqzQuery qry;
    qry.setConnection(&conn);
    qry.setSQL(QStringLiteral("SELECT NOTE FROM TEA_TASTING_NOTE"));
    try {
        qry.open();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(), QString::fromUtf8("扱うことのできないデータ型が含まれています"));
        EXPECT_EQ(e.kind(), EDatabaseError::Kind::UnknownDataType);
    }
    EXPECT_FALSE(qry.active());
    TqzQuery bind;
    bind.setConnection(&conn);
    bind.setSQL(QStringLiteral("BEGIN :C := 1; END;"));
    bind.params()[0].setDataType(TFieldType::ftDataSet);
    EXPECT_THROW(bind.execSQL(), EDatabaseError);
    conn.close();
    qzdb::registerDriver(QStringLiteral("oci"), nullptr);
}
