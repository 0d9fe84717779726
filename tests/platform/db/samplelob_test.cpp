// LOB values through the data-access layer (whole values written by binds, read with the
// rows or on demand), the ORA-22290 knob the grids rely on, and DBMS_OUTPUT blocks as the
// SQL window and the execution window send them.

#include "sampletestenv.h"

#include "platform/db/qzdberror.h"

using namespace dbtest;

namespace {

class Lobs : public SeedUsersFixture
{
protected:
    void SetUp() override
    {
        SeedUsersFixture::SetUp();
        exec(*owner,
             "CREATE TABLE TEA_LABEL (ID NUMBER(4) PRIMARY KEY, BODY CLOB, NBODY NCLOB, PICTURE BLOB, "
             "OLD_NOTE LONG)");
    }

    void write(int id, const QString& clob, const QByteArray& blob)
    {
        TqzQuery q;
        q.setConnection(owner.get());
        q.setSQL("INSERT INTO TEA_LABEL (ID, BODY, NBODY, PICTURE, OLD_NOTE) VALUES (:ID, :BODY, :NBODY, "
                 ":PICTURE, "
                 ":NOTE)");
        q.paramByName("ID").setAsInteger(id);
        q.paramByName("BODY").setAsMemo(clob);
        q.paramByName("NBODY").setAsMemo(clob);
        q.paramByName("PICTURE").setAsBytes(blob);
        q.paramByName("NOTE").setAsMemo(clob.left(1000));
        q.execSQL();
    }
};

QString japaneseText(int characters)
{
    const QString pattern = QStringLiteral("静岡の一番摘み煎茶は香り高く、まろやかな味わいです。");
    QString text;
    while (text.size() < characters)
        text += pattern;
    return text.left(characters);
}

QByteArray bytes(int size)
{
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i)
        out[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return out;
}

} // namespace

TEST_F(Lobs, LargeValuesRoundTripWithTheRowsAndOnDemand)
{
    const QString text = japaneseText(100000);
    const QByteArray picture = bytes(1024 * 1024);
    write(1, text, picture);
    exec(*owner, "COMMIT");

    for (bool withRows : {true, false}) {
        SCOPED_TRACE(withRows ? "fetched with the rows" : "read on demand");
        TqzQuery q;
        q.setConnection(owner.get());
        q.setFetchBlobs(withRows);
        q.setSQL("SELECT BODY, NBODY, PICTURE, OLD_NOTE FROM TEA_LABEL WHERE ID = 1");
        q.open();
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.fieldByName("BODY").asString(), text);
        EXPECT_EQ(q.fieldByName("NBODY").asString(), text);
        EXPECT_EQ(q.fieldByName("PICTURE").asBytes(), picture);
        EXPECT_EQ(q.fieldByName("OLD_NOTE").asString(), text.left(1000));
    }
    // The dictionary describes the columns as declared.
    EXPECT_EQ(rows(*owner, "SELECT COLUMN_NAME, DATA_TYPE FROM USER_TAB_COLS WHERE TABLE_NAME = 'TEA_LABEL' "
                           "ORDER BY COLUMN_ID"),
              (QStringList{"ID|NUMBER", "BODY|CLOB", "NBODY|NCLOB", "PICTURE|BLOB", "OLD_NOTE|LONG"}));
    // The seed's product pictures and Japanese descriptions.
    EXPECT_EQ(rows(*owner, "SELECT DESCRIPTION FROM TEA_PRODUCT WHERE PRODUCT_ID = 2"),
              QStringList{QStringLiteral("インド産。有機の味わい。")});
}

TEST_F(Lobs, EmptyLobsAreNotNullAndDbmsLobReadsThemInSql)
{
    exec(*owner, "INSERT INTO TEA_LABEL (ID, BODY, NBODY, PICTURE) VALUES (1, EMPTY_CLOB(), EMPTY_CLOB(), "
                 "EMPTY_BLOB())");
    exec(*owner, "INSERT INTO TEA_LABEL (ID) VALUES (2)");
    exec(*owner,
         QStringLiteral(
             "INSERT INTO TEA_LABEL (ID, BODY, PICTURE) VALUES (3, TO_CLOB('静岡の煎茶、静岡の抹茶'), "
             "HEXTORAW('0102030102'))"));
    write(4, QString(5000, QLatin1Char('x')), bytes(3000));
    const char* tooSmall = "ORA-06502: PL/SQL: numeric or value error: character string buffer too small";
    const char* rawTooLong = "ORA-06502: PL/SQL: numeric or value error: raw variable length too long";
    expectCases(
        *owner,
        {
            // Empty is not NULL, and has length 0.
            {"SELECT ID FROM TEA_LABEL WHERE BODY IS NULL", {"2"}},
            {"SELECT BODY, PICTURE FROM TEA_LABEL WHERE ID = 1", {"|"}},
            {"SELECT ID FROM TEA_LABEL WHERE PICTURE IS NOT NULL AND ID < 4 ORDER BY ID", {"1", "3"}},
            {"SELECT LENGTH(BODY), DBMS_LOB.GETLENGTH(NBODY), DBMS_LOB.GETLENGTH(PICTURE) FROM TEA_LABEL "
             "ORDER BY ID",
             {"0|0|0", "<null>|<null>|<null>", "11|<null>|5", "5000|5000|3000"}},
            {"SELECT LENGTH(EMPTY_CLOB()), SYS.DBMS_LOB.GETLENGTH(EMPTY_BLOB()) FROM DUAL", {"0|0"}},
            {"SELECT COUNT(*) FROM DUAL WHERE EMPTY_CLOB() IS NULL OR EMPTY_BLOB() IS NULL", {"0"}},
            {"SELECT LENGTH(TO_CLOB('abc')), NVL2(TO_CLOB(NULL), 'x', 'null') FROM DUAL", {"3|null"}},
            // SUBSTR(lob, amount = 32767, offset = 1).
            {"SELECT DBMS_LOB.SUBSTR(BODY), DBMS_LOB.SUBSTR(BODY, 3), DBMS_LOB.SUBSTR(BODY, 2, 4) FROM "
             "TEA_LABEL WHERE ID = 3",
             {"静岡の煎茶、静岡の抹茶|静岡の|煎茶"}},
            {"SELECT DBMS_LOB.SUBSTR(PICTURE, 2, 2), DBMS_LOB.SUBSTR(PICTURE, 9, 4) FROM TEA_LABEL WHERE ID "
             "= 3",
             {"0203|0102"}},
            // LENGTH of a RAW counts its hexadecimal digits.
            {"SELECT LENGTH(DBMS_LOB.SUBSTR(BODY, 4000, 2)), LENGTH(DBMS_LOB.SUBSTR(PICTURE, 2000)) FROM "
             "TEA_LABEL WHERE ID = 4",
             {"4000|4000"}},
            // Out-of-range amounts and offsets, NULL arguments and empty LOBs give NULL.
            {"SELECT NVL(DBMS_LOB.SUBSTR(BODY, 0), '-') || NVL(DBMS_LOB.SUBSTR(BODY, 32768), '-') || "
             "NVL(DBMS_LOB.SUBSTR(BODY, 1, 0), '-') || NVL(DBMS_LOB.SUBSTR(BODY, 1, 12), '-') || "
             "NVL(DBMS_LOB.SUBSTR(BODY, NULL), '-') || NVL(DBMS_LOB.SUBSTR(BODY, 1, NULL), '-') || "
             "NVL(DBMS_LOB.SUBSTR(BODY, 1, 11), '-') FROM TEA_LABEL WHERE ID = 3",
             {"------茶"}},
            {"SELECT DBMS_LOB.SUBSTR(BODY), DBMS_LOB.SUBSTR(PICTURE) FROM TEA_LABEL WHERE ID IN (1, 2) "
             "ORDER BY ID",
             {"<null>|<null>", "<null>|<null>"}},
            // A piece longer than a SQL VARCHAR2 or RAW.
            {"SELECT DBMS_LOB.SUBSTR(BODY, 4001) FROM TEA_LABEL WHERE ID = 4", {}, tooSmall},
            {"SELECT DBMS_LOB.SUBSTR(PICTURE, 2001, 1) FROM TEA_LABEL WHERE ID = 4", {}, rawTooLong},
            // INSTR(lob, pattern, offset = 1, nth = 1).
            {"SELECT DBMS_LOB.INSTR(BODY, '静岡'), DBMS_LOB.INSTR(BODY, '静岡', 2), "
             "DBMS_LOB.INSTR(BODY, '静岡', 1, 2), DBMS_LOB.INSTR(BODY, '静岡', 1, 3), "
             "DBMS_LOB.INSTR(BODY, '茶', 100) FROM TEA_LABEL WHERE ID = 3",
             {"1|7|7|0|0"}},
            {"SELECT NVL(DBMS_LOB.INSTR(BODY, '静岡', 0), -1), NVL(DBMS_LOB.INSTR(BODY, '静岡', 1, 0), -1), "
             "NVL(DBMS_LOB.INSTR(BODY, NULL), -1), NVL(DBMS_LOB.INSTR(BODY, '静岡', NULL), -1) FROM "
             "TEA_LABEL WHERE ID = 3",
             {"-1|-1|-1|-1"}},
            {"SELECT DBMS_LOB.INSTR(PICTURE, HEXTORAW('0102'), 2), DBMS_LOB.INSTR(PICTURE, '0301') FROM "
             "TEA_LABEL WHERE ID = 3",
             {"4|3"}},
            {"SELECT DBMS_LOB.INSTR(BODY, 'x') FROM TEA_LABEL WHERE ID = 1", {"0"}},
            // Other DBMS_LOB members are beyond SQL here.
            {"SELECT DBMS_LOB.COMPARE(BODY, BODY) FROM TEA_LABEL", {}, "ORA-03001"},
        });
}

TEST_F(Lobs, OldVersionBlockAppendsPiecesToTheLobOfARowid)
{
    // The editor first empties the LOB, then appends to it.
    exec(*owner, "INSERT INTO TEA_LABEL (ID) VALUES (1)");
    exec(*owner, "INSERT INTO TEA_LABEL (ID) VALUES (2)");
    exec(*owner, "UPDATE TEA_LABEL SET BODY = EMPTY_CLOB(), PICTURE = EMPTY_BLOB() WHERE ID = 1");
    auto rowidOf = [&](int id) {
        return rows(*owner, QStringLiteral("SELECT ROWID FROM TEA_LABEL WHERE ID = %1").arg(id)).front();
    };
    // The block as the LOB editor sends it, on one line.
    auto block = [](const QString& type, const QString& column) {
        return QStringLiteral(
                   "DECLARE  LEN INTEGER := :a;  BUFFER %1 := :b;  CLOB_COL %1;BEGIN  SELECT %2 INTO "
                   "CLOB_COL FROM TEASHOP.TEA_LABEL  WHERE ROWID = :c FOR UPDATE NOWAIT;  "
                   "DBMS_LOB.WRITEAPPEND(CLOB_COL, LEN, BUFFER);END;")
            .arg(type, column);
    };
    auto append = [&](const QString& sql, const QVariant& piece, qint64 length, const QString& rowid) {
        TqzQuery q;
        q.setConnection(owner.get());
        q.setSQL(sql);
        q.paramByName("a").setAsInteger(static_cast<int>(length));
        if (piece.typeId() == QMetaType::QByteArray)
            q.paramByName("b").setAsBytes(piece.toByteArray());
        else
            q.paramByName("b").setAsMemo(piece.toString());
        q.paramByName("c").setAsString(rowid);
        q.execSQL();
    };

    const QString text = japaneseText(100000);
    for (qsizetype at = 0; at < text.size(); at += 5120) {
        const QString piece = text.mid(at, 5120);
        append(block("CLOB", "BODY"), piece, piece.size(), rowidOf(1));
    }
    const QByteArray picture = bytes(1024 * 1024);
    for (qsizetype at = 0; at < picture.size(); at += 10240) {
        const QByteArray piece = picture.mid(at, 10240);
        append(block("BLOB", "PICTURE"), piece, piece.size(), rowidOf(1));
    }
    // Only the amount given is appended; a RAW buffer may come as hexadecimal text.
    append(block("BLOB", "\"PICTURE\""), QStringLiteral("A1B2C3"), 2, rowidOf(1));
    exec(*owner, "COMMIT");

    TqzQuery q;
    q.setConnection(owner.get());
    q.setSQL("SELECT BODY, PICTURE FROM TEA_LABEL WHERE ID = 1");
    q.open();
    EXPECT_EQ(q.fieldByName("BODY").asString(), text);
    EXPECT_EQ(q.fieldByName("PICTURE").asBytes(), picture + QByteArray::fromHex("A1B2"));

    struct Case
    {
        QString sql;
        QVariant piece;
        qint64 length;
        QString rowid;
        const char* error;
    };
    const QString clobBlock = block("CLOB", "BODY");
    const Case cases[] = {
        {clobBlock, QStringLiteral("abc"), 4, rowidOf(1),
         "ORA-21560: argument 2 is null, invalid, or out of range"},
        {clobBlock, QStringLiteral("abc"), 0, rowidOf(1),
         "ORA-21560: argument 2 is null, invalid, or out of range"},
        {clobBlock, QStringLiteral("abc"), 3, rowidOf(2),
         "ORA-06502: PL/SQL: numeric or value error: invalid LOB locator specified: ORA-22275"},
        {clobBlock, QStringLiteral("abc"), 3, QStringLiteral("AAAAAAAAAAAAAAAAAA"),
         "ORA-01403: no data found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        try {
            append(c.sql, c.piece, c.length, c.rowid);
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            // The block's error, then where it was raised (ORA-06512).
            EXPECT_EQ(e.message(), QString::fromUtf8(c.error) + QStringLiteral("\nORA-06512: at line 1"));
        }
    }
    EXPECT_EQ(rows(*owner, "SELECT DBMS_LOB.GETLENGTH(BODY), DBMS_LOB.GETLENGTH(PICTURE) FROM TEA_LABEL "
                           "ORDER BY ID"),
              (QStringList{"100000|1048578", "<null>|<null>"}));
}

TEST_F(Lobs, TooManyOpenLobsIsInjectedForQueriesThatFetchLobsWithTheRows)
{
    write(1, QStringLiteral("x"), QByteArray("y"));
    sample::InjectedError injected;
    injected.pattern = QStringLiteral("TEA_LABEL");
    injected.code = 22290;
    injected.text = QStringLiteral("operation would exceed the maximum number of opened files or LOBs");
    injected.lobFetch = true;
    database->injectError(injected);

    // A query without LOB columns, and one that leaves LOBs on the server, are not hit.
    EXPECT_EQ(rows(*owner, "SELECT ID FROM TEA_LABEL"), QStringList{"1"});
    TqzQuery onDemand;
    onDemand.setConnection(owner.get());
    onDemand.setFetchBlobs(false);
    onDemand.setSQL("SELECT * FROM TEA_LABEL");
    EXPECT_NO_THROW(onDemand.open());
    // Fetching LOBs with the rows fails once, as the grid's retry expects.
    TqzQuery withRows;
    withRows.setConnection(owner.get());
    withRows.setSQL("SELECT * FROM TEA_LABEL");
    try {
        withRows.open();
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.message(),
                  "ORA-22290: operation would exceed the maximum number of opened files or LOBs");
    }
    EXPECT_NO_THROW(withRows.open());
}

TEST_F(Lobs, DbmsOutputLinesComeBackThroughGetLine)
{
    auto getLine = [&](QString& line) {
        TqzQuery q;
        q.setConnection(owner.get());
        q.setSQL("BEGIN\n  DBMS_OUTPUT.GET_LINE(:LINE, :STATUS);\nEND;");
        q.paramByName("LINE").setParamType(TParamType::ptOutput);
        q.paramByName("LINE").setDataType(TFieldType::ftWideString);
        q.paramByName("STATUS").setParamType(TParamType::ptOutput);
        q.paramByName("STATUS").setDataType(TFieldType::ftFloat);
        q.execSQL();
        line = q.paramByName("LINE").asString();
        return q.paramByName("STATUS").value().toInt();
    };
    // Nothing is kept while output is disabled.
    exec(*owner, "BEGIN DBMS_OUTPUT.PUT_LINE('lost'); END;");
    QString line;
    EXPECT_EQ(getLine(line), 1);

    exec(*owner, "BEGIN DBMS_OUTPUT.ENABLE(65535); END;");
    exec(*owner, QStringLiteral("BEGIN DBMS_OUTPUT.PUT_LINE('受注: ' || 3); DBMS_OUTPUT.PUT('a'); "
                                "DBMS_OUTPUT.PUT('b'); DBMS_OUTPUT.NEW_LINE; NULL; END;"));
    exec(*owner, "DECLARE BEGIN DBMS_OUTPUT.PUT_LINE(TO_CHAR(DATE '2026-04-01', 'YYYY/MM/DD')); END;");
    QStringList lines;
    while (getLine(line) == 0)
        lines << line;
    EXPECT_EQ(lines, (QStringList{QStringLiteral("受注: 3"), "ab", "2026/04/01"}));
    EXPECT_EQ(line, "");

    // The buffer's limit: ORU-10027 past it.
    exec(*owner, "BEGIN DBMS_OUTPUT.ENABLE(2000); END;");
    EXPECT_EQ(error(*owner, "BEGIN DBMS_OUTPUT.PUT_LINE(RPAD('x', 1500, 'x')); "
                            "DBMS_OUTPUT.PUT_LINE(RPAD('y', 1500, 'y')); END;"),
              "ORA-20000: ORU-10027: buffer overflow, limit of 2000 bytes\nORA-06512: at line 1");
    exec(*owner, "BEGIN DBMS_OUTPUT.DISABLE; END;");
    EXPECT_EQ(getLine(line), 1);

    // PL/SQL beyond the runner is refused clearly, never ignored.
    EXPECT_EQ(error(*owner, "BEGIN GOTO done; END;"),
              "ORA-03001: unimplemented feature (sample database: GOTO)");
    EXPECT_TRUE(error(*owner, "BEGIN DBMS_OUTPUT.PUT_LINE('x') END;").startsWith("ORA-06550"));
}

TEST_F(Lobs, BlocksCallingPackagesTheDatabaseLacksFailAsOnTheServer)
{
    struct Case
    {
        const char* sql;
        const char* error;
    };
    const Case cases[] = {
        {"BEGIN RDSADMIN.RDSADMIN_UTIL.KILL(21, 3); END;",
         "ORA-06550: line 1, column 7:\nPLS-00201: identifier 'RDSADMIN.RDSADMIN_UTIL.KILL' must be "
         "declared\n"
         "ORA-06550: line 1, column 7:\nPL/SQL: Statement ignored"},
        {"BEGIN\n  DBMS_OUTPUT.GET_LINE('x', :STATUS);\nEND;",
         "ORA-06550: line 2, column 3:\nPLS-00363: expression ''x'' cannot be used as an assignment target\n"
         "ORA-06550: line 2, column 3:\nPL/SQL: Statement ignored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(error(*owner, QString::fromUtf8(c.sql)), QString::fromUtf8(c.error));
    }
    // On an RDS instance the package exists; its kill is for the master user (a DBA).
    sample::Knobs knobs = database->knobs();
    knobs.rds = true;
    database->setKnobs(knobs);
    EXPECT_TRUE(error(*owner, "BEGIN RDSADMIN.RDSADMIN_UTIL.KILL(21, 3); END;").startsWith("ORA-01031"));
}
