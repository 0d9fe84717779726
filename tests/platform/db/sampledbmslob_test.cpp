// DBMS_LOB in blocks on the sample database: temporary CLOBs and BLOBs changed in place,
// locators of rows this transaction locked that write to their row, and Oracle's errors.

#include "sampletestenv.h"

#include "platform/db/qzquery.h"
#include "support/hostilenames.h"

using dbtest::SampleFixture;

namespace {

class SampleDbmsLob : public SampleFixture
{
protected:
    // The statements run on a temporary LOB `l` of the type, then :R := result.
    QString onTemporary(const char* type, const char* statements, const char* result)
    {
        return blockResult(
            QStringLiteral("DECLARE l %1; n INTEGER; buf VARCHAR2(100); r RAW(100); BEGIN "
                           "DBMS_LOB.CREATETEMPORARY(l, TRUE); %2 :R := %3; END;")
                .arg(QString::fromUtf8(type), QString::fromUtf8(statements), QString::fromUtf8(result)));
    }
};

struct LobCase
{
    const char* type;
    const char* statements;
    const char* result;
    const char* expected; // the value, or the start of the error
};

TEST_F(SampleDbmsLob, TemporaryLobsChangeInPlace)
{
    const std::vector<LobCase> cases = {
        // A fresh temporary LOB is empty, not NULL.
        {"CLOB", "", "DBMS_LOB.GETLENGTH(l) || '/' || DBMS_LOB.ISTEMPORARY(l)", "0/1"},
        {"CLOB", "IF l IS NULL THEN n := 1; ELSE n := 0; END IF;", "n", "0"},
        {"CLOB", "DBMS_LOB.WRITEAPPEND(l, 3, 'abcdef'); DBMS_LOB.APPEND(l, 'XY');", "l", "abcXY"},
        {"CLOB", "DBMS_LOB.WRITEAPPEND(l, 11, 'hello world');",
         "DBMS_LOB.SUBSTR(l, 5, 7) || '/' || DBMS_LOB.INSTR(l, 'o', 1, 2) || '/' || DBMS_LOB.INSTR(l, 'z')",
         "world/8/0"},
        // SUBSTR from an offset past the end is NULL.
        {"CLOB", "DBMS_LOB.WRITEAPPEND(l, 3, 'abc');", "NVL(DBMS_LOB.SUBSTR(l, 2, 4), 'null')", "null"},
        {"CLOB", "DBMS_LOB.WRITEAPPEND(l, 5, 'hello'); DBMS_LOB.WRITE(l, 2, 2, 'EL');", "l", "hELlo"},
        // Writing past the end fills the gap with blanks (zero bytes in a BLOB).
        {"CLOB", "DBMS_LOB.WRITEAPPEND(l, 2, 'ab'); DBMS_LOB.WRITE(l, 1, 5, 'z');", "'[' || l || ']'",
         "[ab  z]"},
        {"BLOB", "DBMS_LOB.WRITEAPPEND(l, 1, HEXTORAW('AA')); DBMS_LOB.WRITE(l, 1, 3, HEXTORAW('BB'));",
         "RAWTOHEX(l)", "AA00BB"},
        {"CLOB", "DBMS_LOB.WRITEAPPEND(l, 6, 'abcdef'); n := 10; DBMS_LOB.READ(l, n, 4, buf);",
         "n || ':' || buf", "3:def"},
        {"CLOB", "DBMS_LOB.WRITEAPPEND(l, 6, 'abcdef'); DBMS_LOB.TRIM(l, 2);", "l", "ab"},
        {"CLOB", "DBMS_LOB.WRITEAPPEND(l, 6, 'abcdef'); n := 10; DBMS_LOB.ERASE(l, n, 3);",
         "n || '[' || l || ']'", "4[ab    ]"},
        {"CLOB", "DBMS_LOB.WRITEAPPEND(l, 6, 'abcdef'); DBMS_LOB.COPY(l, 'XYZ', 2, 3, 2);", "l", "abYZef"},
        {"BLOB", "DBMS_LOB.WRITEAPPEND(l, 3, HEXTORAW('010203')); DBMS_LOB.APPEND(l, HEXTORAW('FF'));",
         "RAWTOHEX(l) || '/' || DBMS_LOB.GETLENGTH(l) || '/' || DBMS_LOB.INSTR(l, HEXTORAW('03'))",
         "010203FF/4/3"},
        {"BLOB", "DBMS_LOB.WRITEAPPEND(l, 4, HEXTORAW('01020304'));", "RAWTOHEX(DBMS_LOB.SUBSTR(l, 2, 2))",
         "0203"},
        // Built-in functions' values as arguments.
        {"CLOB",
         "DBMS_LOB.APPEND(l, UPPER('abc')); DBMS_LOB.APPEND(l, TO_CHAR(SYSDATE, 'YYYY')); "
         "DBMS_LOB.WRITEAPPEND(l, 2, LOWER('XYZ'));",
         "SUBSTR(l, 1, 3) || LENGTH(l) || SUBSTR(l, -2)", "ABC9xy"},
        {"CLOB", "DBMS_LOB.APPEND(l, RPAD('x', 4000, 'x'));", "DBMS_LOB.GETLENGTH(l)", "4000"},
        // Named arguments, and the package's constants.
        {"CLOB", "DBMS_LOB.WRITEAPPEND(buffer => 'abc', amount => 2, lob_loc => l);",
         "l || DBMS_LOB.SESSION || DBMS_LOB.CALL", "ab1012"},
        // Errors as Oracle's.
        {"CLOB", "DBMS_LOB.WRITEAPPEND(l, 0, 'a');", "l",
         "ORA-21560: argument 2 is null, invalid, or out of range"},
        {"CLOB", "DBMS_LOB.WRITEAPPEND(l, 2, 'a');", "l", "ORA-21560: argument 2"},
        {"CLOB", "DBMS_LOB.WRITEAPPEND(l, 1, NULL);", "l", "ORA-21560: argument 3"},
        {"CLOB", "DBMS_LOB.WRITE(l, 1, 0, 'a');", "l", "ORA-21560: argument 3"},
        {"CLOB", "DBMS_LOB.WRITEAPPEND(l, 2, 'ab'); n := 1; DBMS_LOB.READ(l, n, 3, buf);", "buf",
         "ORA-01403: no data found"},
        {"CLOB", "DBMS_LOB.WRITEAPPEND(l, 2, 'ab'); DBMS_LOB.TRIM(l, 3);", "l",
         "ORA-22926: specified trim length is greater than current LOB value's length"},
        {"CLOB", "DBMS_LOB.FREETEMPORARY(l); DBMS_LOB.APPEND(l, 'a');", "l",
         "ORA-06502: PL/SQL: numeric or value error: invalid LOB locator specified: ORA-22275"},
        {"CLOB", "DBMS_LOB.FREETEMPORARY(l);", "DBMS_LOB.GETLENGTH(l)", "ORA-06502"},
        {"CLOB", "DBMS_LOB.NO_SUCH(l);", "l", "ORA-06550"},
        {"CLOB", "DBMS_LOB.TRIM(l);", "l", "ORA-06550"},
    };
    for (const LobCase& c : cases)
        EXPECT_TRUE(onTemporary(c.type, c.statements, c.result).startsWith(QString::fromUtf8(c.expected)))
            << c.statements << " " << c.result << " gave "
            << onTemporary(c.type, c.statements, c.result).toStdString();
}

TEST_F(SampleDbmsLob, NullLocatorsAreRefusedAndReadAsNull)
{
    EXPECT_EQ(blockResult("DECLARE l CLOB; BEGIN DBMS_LOB.WRITEAPPEND(l, 1, 'a'); :R := l; END;"),
              "ORA-06502: PL/SQL: numeric or value error: invalid LOB locator specified: ORA-22275");
    EXPECT_EQ(blockResult("DECLARE l BLOB; BEGIN DBMS_LOB.APPEND(l, HEXTORAW('01')); :R := 1; END;"),
              "ORA-06502: PL/SQL: numeric or value error: invalid LOB locator specified: ORA-22275");
    EXPECT_EQ(blockResult("DECLARE l CLOB; BEGIN :R := NVL(TO_CHAR(DBMS_LOB.GETLENGTH(l)), 'null'); END;"),
              "null");
}

// A locator selected FOR UPDATE writes each change to its row, under any table name; one
// selected without the lock may be read but not written.
TEST_F(SampleDbmsLob, StoredLocatorsWriteBackToTheirRow)
{
    for (const HostileName& h : kHostileNames) {
        if (h.ObjectKind != HostileName::Table)
            continue;
        SCOPED_TRACE(h.name().toStdString());
        const QString table = h.quoted();
        exec(QStringLiteral("CREATE TABLE %1 (ID NUMBER PRIMARY KEY, \"Body text\" CLOB, PIC BLOB)")
                 .arg(table));
        exec(QStringLiteral("INSERT INTO %1 VALUES (1, 'first', HEXTORAW('0102'))").arg(table));
        exec(QStringLiteral("INSERT INTO %1 VALUES (2, EMPTY_CLOB(), EMPTY_BLOB())").arg(table));
        EXPECT_EQ(blockResult(QStringLiteral(
                                  "DECLARE l CLOB; p BLOB; BEGIN "
                                  "SELECT \"Body text\", PIC INTO l, p FROM %1 t WHERE ID = 2 FOR UPDATE; "
                                  "DBMS_LOB.WRITEAPPEND(l, 3, 'new'); DBMS_LOB.APPEND(l, '!'); "
                                  "DBMS_LOB.WRITEAPPEND(p, 1, HEXTORAW('0A')); "
                                  "SELECT t.\"Body text\" INTO l FROM %1 t WHERE ID = 1 FOR UPDATE NOWAIT; "
                                  "DBMS_LOB.TRIM(l, 3); :R := l; END;")
                                  .arg(table)),
                  "fir");
        EXPECT_EQ(
            rows(QStringLiteral("SELECT ID, \"Body text\", RAWTOHEX(PIC) FROM %1 ORDER BY ID").arg(table)),
            QStringList({"1|fir|0102", "2|new!|0A"}));
        EXPECT_EQ(blockResult(QStringLiteral(
                                  "DECLARE l CLOB; BEGIN SELECT \"Body text\" INTO l FROM %1 WHERE ID = 1; "
                                  ":R := DBMS_LOB.GETLENGTH(l); DBMS_LOB.APPEND(l, 'x'); END;")
                                  .arg(table)),
                  "ORA-22920: row containing the LOB value is not locked");
        // A temporary copy changes only itself.
        EXPECT_EQ(blockResult(QStringLiteral(
                                  "DECLARE l CLOB; t CLOB; BEGIN SELECT \"Body text\" INTO l FROM %1 "
                                  "WHERE ID = 1; DBMS_LOB.CREATETEMPORARY(t, FALSE); DBMS_LOB.APPEND(t, l); "
                                  "DBMS_LOB.APPEND(t, '+'); :R := t; END;")
                                  .arg(table)),
                  "fir+");
        EXPECT_EQ(rows(QStringLiteral("SELECT \"Body text\" FROM %1 WHERE ID = 1").arg(table)),
                  QStringList({"fir"}));
        exec(QStringLiteral("DROP TABLE %1").arg(table));
    }
}

struct ReturnedLobCase
{
    const char* dml;      // changes row :ID, RETURNING ... INTO b (BLOB) or c (CLOB)
    const char* calls;    // what the block writes through the locator
    const char* variable; // b or c: its length is the block's result
    const char* read;     // the row's column as read back
    const char* expected;
    const char* dynamic = nullptr; // set: the DML runs as EXECUTE IMMEDIATE ... with these targets
};

// A locator INSERT or UPDATE ... RETURNING gives writes to the changed row, BLOB and CLOB
// alike, under any table name, also from dynamic SQL: what the block wrote is what another
// session reads after COMMIT.
TEST_F(SampleDbmsLob, ReturnedLocatorsWriteToTheirRow)
{
    const ReturnedLobCase cases[] = {
        {"INSERT INTO %1 VALUES (:ID, EMPTY_BLOB(), EMPTY_CLOB()) RETURNING \"Pic data\" INTO b",
         "DBMS_LOB.WRITE(b, 2, 1, HEXTORAW('ABCD'));", "b", "RAWTOHEX(\"Pic data\")", "ABCD"},
        {"INSERT INTO %1 VALUES (:ID, EMPTY_BLOB(), EMPTY_CLOB()) RETURNING \"Pic data\" INTO b",
         "DBMS_LOB.WRITEAPPEND(b, 3, HEXTORAW('010203')); DBMS_LOB.WRITEAPPEND(b, 1, HEXTORAW('04'));", "b",
         "RAWTOHEX(\"Pic data\")", "01020304"},
        {"INSERT INTO %1 VALUES (:ID, EMPTY_BLOB(), EMPTY_CLOB()) RETURNING \"Pic data\" INTO b",
         "DBMS_LOB.APPEND(b, HEXTORAW('FF'));", "b", "RAWTOHEX(\"Pic data\")", "FF"},
        {"INSERT INTO %1 t VALUES (:ID, EMPTY_BLOB(), EMPTY_CLOB()) RETURNING t.\"Body text\" INTO c",
         "DBMS_LOB.WRITE(c, 3, 1, 'abc');", "c", "\"Body text\"", "abc"},
        {"INSERT INTO %1 VALUES (:ID, EMPTY_BLOB(), EMPTY_CLOB()) RETURNING \"Body text\" INTO c",
         "FOR i IN 1 .. 46 LOOP DBMS_LOB.WRITEAPPEND(c, 1000, RPAD('z', 1000, 'z')); END LOOP;", "c",
         "DBMS_LOB.GETLENGTH(\"Body text\")", "46000"},
        {"INSERT INTO %1 VALUES (:ID, NULL, 'first') RETURNING \"Body text\" INTO c",
         "DBMS_LOB.APPEND(c, ' and more');", "c", "\"Body text\"", "first and more"},
        {"UPDATE %1 SET \"Pic data\" = HEXTORAW('00') WHERE ID = :ID RETURNING \"Pic data\" INTO b",
         "DBMS_LOB.WRITE(b, 1, 3, HEXTORAW('EE'));", "b", "RAWTOHEX(\"Pic data\")", "0000EE"},
        {"UPDATE %1 SET \"Pic data\" = HEXTORAW('00') WHERE ID = :ID RETURNING \"Pic data\" INTO b",
         "DBMS_LOB.WRITEAPPEND(b, 1, HEXTORAW('11'));", "b", "RAWTOHEX(\"Pic data\")", "0011"},
        {"UPDATE %1 SET ID = ID WHERE ID = :ID RETURNING \"Pic data\" INTO b",
         "DBMS_LOB.APPEND(b, HEXTORAW('22'));", "b", "RAWTOHEX(\"Pic data\")", "5522"},
        {"UPDATE %1 SET \"Body text\" = EMPTY_CLOB() WHERE ID = :ID RETURNING \"Body text\" INTO c",
         "DBMS_LOB.WRITE(c, 2, 1, 'ok');", "c", "\"Body text\"", "ok"},
        {"UPDATE %1 SET ID = ID WHERE ID = :ID RETURNING \"Body text\" INTO c",
         "DBMS_LOB.WRITEAPPEND(c, 4, '+new');", "c", "\"Body text\"", "seed+new"},
        {"UPDATE %1 SET ID = ID WHERE ID = :ID RETURNING \"Body text\" INTO c", "DBMS_LOB.APPEND(c, '!');",
         "c", "\"Body text\"", "seed!"},
        {"INSERT INTO %1 VALUES (:ID, EMPTY_BLOB(), EMPTY_CLOB()) RETURNING \"Pic data\" INTO :v",
         "DBMS_LOB.WRITEAPPEND(b, 2, HEXTORAW('0A0B'));", "b", "RAWTOHEX(\"Pic data\")", "0A0B",
         "RETURNING INTO b"},
        {"UPDATE %1 t SET ID = ID WHERE ID = :ID RETURNING ID, t.\"Body text\" INTO :n, :v",
         "DBMS_LOB.WRITE(c, 1, 1, 'S');", "c", "\"Body text\"", "Seed", "USING OUT n, OUT c"},
    };
    const std::unique_ptr<TqzConnection> other = connect(QStringLiteral("SCOTT"));
    for (const HostileName& h : kHostileNames) {
        if (h.ObjectKind != HostileName::Table)
            continue;
        SCOPED_TRACE(h.name().toStdString());
        const QString table = h.quoted();
        exec(QStringLiteral("CREATE TABLE %1 (ID NUMBER PRIMARY KEY, \"Pic data\" BLOB, \"Body text\" CLOB)")
                 .arg(table));
        int id = 0;
        for (const ReturnedLobCase& c : cases) {
            SCOPED_TRACE(c.dml);
            const QString dml =
                QString::fromUtf8(c.dml).arg(table).replace(QLatin1String(":ID"), QString::number(++id));
            if (dml.startsWith(QLatin1String("UPDATE")))
                exec(QStringLiteral("INSERT INTO %1 VALUES (%2, HEXTORAW('55'), 'seed')").arg(table).arg(id));
            const QString statement =
                c.dynamic ? QStringLiteral("EXECUTE IMMEDIATE '%1' %2")
                                .arg(QString(dml).replace(QLatin1Char('\''), QLatin1String("''")),
                                     QString::fromUtf8(c.dynamic))
                          : dml;
            const QString written = blockResult(
                QStringLiteral(
                    "DECLARE b BLOB; c CLOB; n NUMBER; BEGIN %1; %2 :R := DBMS_LOB.GETLENGTH(%3); END;")
                    .arg(statement, QString::fromUtf8(c.calls), QString::fromUtf8(c.variable)));
            exec("COMMIT");
            const QStringList read = rows(*other, QStringLiteral("SELECT %1 FROM %2 WHERE ID = %3")
                                                      .arg(QString::fromUtf8(c.read), table)
                                                      .arg(id));
            EXPECT_EQ(read, QStringList{QString::fromUtf8(c.expected)});
            // The variable holds what the row holds.
            const QString length =
                rows(*other, QStringLiteral("SELECT DBMS_LOB.GETLENGTH(%1) FROM %2 WHERE ID = %3")
                                 .arg(QString::fromUtf8(c.variable) == QLatin1String("b")
                                          ? QStringLiteral("\"Pic data\"")
                                          : QStringLiteral("\"Body text\""),
                                      table)
                                 .arg(id))
                    .value(0);
            EXPECT_EQ(written, length);
        }
        exec(QStringLiteral("DROP TABLE %1").arg(table));
    }
}

struct LocatorSourceCase
{
    const char* source; // what the case shows
    const char* body;   // has locators of row %2 of table %1 and writes through them
};

// However a block has the locator of a row it locked (SELECT INTO, FETCH into variables or a
// record, a cursor FOR loop over a query or a cursor, EXECUTE IMMEDIATE, a dynamic cursor,
// RETURNING), its writes reach that row, BLOB and CLOB alike, empty or not, under any table
// name: another session reads them after COMMIT.
TEST_F(SampleDbmsLob, LocatorsFromEverySourceWriteToTheirRow)
{
    const char* writes = "DBMS_LOB.WRITEAPPEND(b, 2, HEXTORAW('ABCD')); DBMS_LOB.WRITEAPPEND(c, 2, 'ab');";
    const LocatorSourceCase cases[] = {
        {"SELECT INTO", "SELECT B, \"Body text\" INTO b, c FROM %1 WHERE ID = %2 FOR UPDATE; %W"},
        {"FETCH", "OPEN k; FETCH k INTO b, c; CLOSE k; %W"},
        {"FETCH into a record",
         "OPEN k; FETCH k INTO rec; CLOSE k; DBMS_LOB.WRITEAPPEND(rec.B, 2, HEXTORAW('ABCD')); "
         "DBMS_LOB.WRITEAPPEND(rec.T, 2, 'ab');"},
        {"query FOR loop", "FOR r IN (SELECT * FROM %1 t WHERE t.ID = %2 FOR UPDATE) LOOP "
                           "DBMS_LOB.WRITEAPPEND(r.B, 2, HEXTORAW('ABCD')); END LOOP; "
                           "FOR r IN (SELECT ID, \"Body text\" AS T FROM %1 WHERE ID = %2 FOR UPDATE) LOOP "
                           "DBMS_LOB.WRITEAPPEND(r.T, 2, 'ab'); END LOOP;"},
        {"cursor FOR loop", "FOR r IN k LOOP b := r.B; c := r.T; %W END LOOP;"},
        {"EXECUTE IMMEDIATE", "EXECUTE IMMEDIATE 'SELECT B, \"Body text\" FROM %Q WHERE ID = :1 FOR UPDATE' "
                              "INTO b, c USING %2; %W"},
        {"dynamic cursor", "OPEN rc FOR 'SELECT B, \"Body text\" FROM %Q WHERE ID = :1 FOR UPDATE' USING %2; "
                           "FETCH rc INTO b, c; CLOSE rc; %W"},
        {"RETURNING", "UPDATE %1 SET ID = ID WHERE ID = %2 RETURNING B, \"Body text\" INTO b, c; %W"},
        {"BULK COLLECT",
         "SELECT B, \"Body text\" BULK COLLECT INTO bs, cs FROM %1 WHERE ID = %2 FOR UPDATE; "
         "DBMS_LOB.WRITEAPPEND(bs(1), 2, HEXTORAW('ABCD')); DBMS_LOB.WRITEAPPEND(cs(1), 2, 'ab');"},
        {"FETCH BULK COLLECT", "OPEN k; FETCH k BULK COLLECT INTO recs; CLOSE k; "
                               "DBMS_LOB.WRITEAPPEND(recs(1).B, 2, HEXTORAW('ABCD')); "
                               "DBMS_LOB.WRITEAPPEND(recs(1).T, 2, 'ab');"},
    };
    const std::unique_ptr<TqzConnection> other = connect(QStringLiteral("SCOTT"));
    for (const HostileName& h : HostileEntriesOf(HostileName::Table)) {
        const QString table = h.quoted();
        SCOPED_TRACE(table.toStdString());
        const QString quoted = QString(table).replace(QLatin1Char('\''), QLatin1String("''"));
        exec(
            QStringLiteral("CREATE TABLE %1 (ID NUMBER PRIMARY KEY, B BLOB, \"Body text\" CLOB)").arg(table));
        int id = 0;
        for (const LocatorSourceCase& c : cases) {
            SCOPED_TRACE(c.source);
            for (const bool empty : {false, true}) {
                ++id;
                exec(QStringLiteral("INSERT INTO %1 VALUES (%2, %3)")
                         .arg(table)
                         .arg(id)
                         .arg(empty ? QStringLiteral("EMPTY_BLOB(), EMPTY_CLOB()")
                                    : QStringLiteral("HEXTORAW('01'), 'x'")));
                exec("COMMIT");
                const QString body = QString::fromUtf8(c.body)
                                         .replace(QLatin1String("%W"), QString::fromUtf8(writes))
                                         .replace(QLatin1String("%Q"), quoted)
                                         .replace(QLatin1String("%1"), table)
                                         .replace(QLatin1String("%2"), QString::number(id));
                EXPECT_EQ(
                    blockResult(
                        QStringLiteral(
                            "DECLARE b BLOB; c CLOB; rc SYS_REFCURSOR; CURSOR k IS SELECT B, "
                            "\"Body text\" T FROM %1 WHERE ID = %2 FOR UPDATE; rec k%ROWTYPE; "
                            "TYPE bt IS TABLE OF BLOB; TYPE ct IS TABLE OF CLOB; bs bt; cs ct; "
                            "TYPE kt IS TABLE OF k%ROWTYPE; recs kt; BEGIN %3 COMMIT; :R := 'done'; END;")
                            .arg(table)
                            .arg(id)
                            .arg(body)),
                    "done");
                EXPECT_EQ(
                    rows(*other, QStringLiteral("SELECT RAWTOHEX(B), \"Body text\" FROM %1 WHERE ID = %2")
                                     .arg(table)
                                     .arg(id)),
                    QStringList{empty ? "ABCD|ab" : "01ABCD|xab"});
            }
        }
        // Each fetched row's locator writes to its own row.
        exec(QStringLiteral("UPDATE %1 SET \"Body text\" = 'r'").arg(table));
        exec("COMMIT");
        EXPECT_EQ(
            blockResult(
                QStringLiteral("DECLARE i NUMBER; c CLOB; CURSOR k IS SELECT ID, \"Body text\" FROM %1 "
                               "WHERE ID <= 3 ORDER BY ID DESC FOR UPDATE; BEGIN "
                               "FOR r IN (SELECT ID, \"Body text\" T FROM %1 WHERE ID > 3 FOR UPDATE) LOOP "
                               "DBMS_LOB.APPEND(r.T, TO_CHAR(r.ID)); END LOOP; "
                               "OPEN k; LOOP FETCH k INTO i, c; EXIT WHEN k%NOTFOUND; "
                               "DBMS_LOB.APPEND(c, '#' || i); END LOOP; CLOSE k; COMMIT; :R := 'done'; END;")
                    .arg(table)),
            "done");
        EXPECT_EQ(
            rows(*other, QStringLiteral("SELECT \"Body text\" FROM %1 WHERE ID IN (1, 3, 4, 16) ORDER BY ID")
                             .arg(table)),
            QStringList({"r#1", "r#3", "r4", "r16"}));
        exec(QStringLiteral("DROP TABLE %1").arg(table));
    }
}

struct LocatorTransactionCase
{
    const char* statements; // on row 1 (01, 'x') of LOBT; row 2 is there to be locked too
    const char* expected;   // the block's :R (its result expression), or the start of its error
    const char* row;        // row 1 as another session reads it afterwards
    const char* result = "'done'";
};

// Oracle's rules for writing through a locator: the row must be locked by this transaction
// (ORA-22920), the locator had in the running transaction (ORA-22990 after COMMIT or ROLLBACK,
// even with the row locked again); a write goes to the row's value as it is now, also after
// ROLLBACK TO SAVEPOINT, which releases the locks taken since the savepoint. Reads through an
// old locator go on. Nothing is ever lost or brought back without an error.
TEST_F(SampleDbmsLob, LocatorWritesFollowTheTransaction)
{
    const LocatorTransactionCase cases[] = {
        // Not locked, from each source.
        {"SELECT B, C INTO b, c FROM LOBT WHERE ID = 1; DBMS_LOB.WRITEAPPEND(b, 1, HEXTORAW('FF'));",
         "ORA-22920: row containing the LOB value is not locked", "01|x"},
        {"OPEN k; FETCH k INTO b, c; DBMS_LOB.WRITEAPPEND(c, 1, 'y');", "ORA-22920", "01|x"},
        {"FOR r IN (SELECT B, C FROM LOBT WHERE ID = 1) LOOP DBMS_LOB.WRITEAPPEND(r.B, 1, HEXTORAW('FF')); "
         "END LOOP;",
         "ORA-22920", "01|x"},
        {"EXECUTE IMMEDIATE 'SELECT B, C FROM LOBT WHERE ID = 1' INTO b, c; DBMS_LOB.WRITEAPPEND(c, 1, 'y');",
         "ORA-22920", "01|x"},
        // Another row's lock is not this row's.
        {"UPDATE LOBT SET ID = ID WHERE ID = 2; SELECT C INTO c FROM LOBT WHERE ID = 1; "
         "DBMS_LOB.APPEND(c, 'y');",
         "ORA-22920", "01|x"},
        // Had in a transaction that ended.
        {"SELECT B, C INTO b, c FROM LOBT WHERE ID = 1 FOR UPDATE; COMMIT; "
         "DBMS_LOB.WRITEAPPEND(b, 1, HEXTORAW('FF'));",
         "ORA-22990: LOB locators cannot span transactions", "01|x"},
        {"OPEN ku; FETCH ku INTO b, c; CLOSE ku; COMMIT; SELECT C INTO c2 FROM LOBT WHERE ID = 1 FOR UPDATE; "
         "DBMS_LOB.WRITEAPPEND(c, 1, 'y');",
         "ORA-22990", "01|x"},
        {"UPDATE LOBT SET B = EMPTY_BLOB() WHERE ID = 1 RETURNING B INTO b; "
         "DBMS_LOB.WRITEAPPEND(b, 2, HEXTORAW('AAAA')); ROLLBACK; DBMS_LOB.WRITEAPPEND(b, 1, "
         "HEXTORAW('BB')); "
         "COMMIT;",
         "ORA-22990", "01|x"},
        {"SELECT C INTO c FROM LOBT WHERE ID = 1 FOR UPDATE; DBMS_LOB.WRITEAPPEND(c, 2, 'AA'); ROLLBACK; "
         "DBMS_LOB.WRITEAPPEND(c, 1, 'B'); COMMIT;",
         "ORA-22990", "01|x"},
        // ROLLBACK TO SAVEPOINT: the write applies to the row as rolled back.
        {"UPDATE LOBT SET B = EMPTY_BLOB() WHERE ID = 1 RETURNING B INTO b; SAVEPOINT s; "
         "DBMS_LOB.WRITEAPPEND(b, 2, HEXTORAW('AAAA')); ROLLBACK TO s; DBMS_LOB.WRITEAPPEND(b, 1, "
         "HEXTORAW('BB')); "
         "COMMIT;",
         "done", "BB|x"},
        {"SELECT C INTO c FROM LOBT WHERE ID = 1 FOR UPDATE; SAVEPOINT s; DBMS_LOB.WRITEAPPEND(c, 2, 'AA'); "
         "ROLLBACK TO s; DBMS_LOB.WRITEAPPEND(c, 1, 'B'); COMMIT;",
         "done", "01|xB"},
        {"FOR r IN ku LOOP SAVEPOINT s; DBMS_LOB.WRITEAPPEND(r.B, 1, HEXTORAW('AA')); ROLLBACK TO s; "
         "DBMS_LOB.WRITEAPPEND(r.B, 1, HEXTORAW('BB')); END LOOP; COMMIT;",
         "done", "01BB|x"},
        // ... and releases the locks taken after the savepoint.
        {"SAVEPOINT s; SELECT B INTO b FROM LOBT WHERE ID = 1 FOR UPDATE; ROLLBACK TO s; "
         "DBMS_LOB.WRITEAPPEND(b, 1, HEXTORAW('FF'));",
         "ORA-22920", "01|x"},
        {"UPDATE LOBT SET ID = ID WHERE ID = 2; SAVEPOINT s; SELECT C INTO c FROM LOBT WHERE ID = 1 FOR "
         "UPDATE; "
         "ROLLBACK TO s; DBMS_LOB.WRITEAPPEND(c, 1, 'y');",
         "ORA-22920", "01|x"},
        // The row's value now, not the variable's copy.
        {"SELECT C INTO c FROM LOBT WHERE ID = 1 FOR UPDATE; UPDATE LOBT SET C = 'new' WHERE ID = 1; "
         "DBMS_LOB.WRITEAPPEND(c, 1, 'y'); COMMIT;",
         "newy", "01|newy", "c"},
        {"SELECT C INTO c FROM LOBT WHERE ID = 1 FOR UPDATE; SELECT C INTO c2 FROM LOBT WHERE ID = 1 FOR "
         "UPDATE; "
         "DBMS_LOB.WRITEAPPEND(c, 1, 'a'); DBMS_LOB.WRITEAPPEND(c2, 1, 'b'); COMMIT;",
         "xaxab", "01|xab", "c || c2"},
        // Trimmed to nothing, the LOB stays (empty, not NULL) and takes the next write.
        {"SELECT B, C INTO b, c FROM LOBT WHERE ID = 1 FOR UPDATE; DBMS_LOB.TRIM(c, 0); DBMS_LOB.TRIM(b, 0); "
         "DBMS_LOB.WRITEAPPEND(c, 1, 'z'); COMMIT;",
         "done", "0|z"},
        // An old locator still reads what it was had with.
        {"SELECT B INTO b FROM LOBT WHERE ID = 1 FOR UPDATE; COMMIT; UPDATE LOBT SET B = NULL WHERE ID = 1; "
         "COMMIT;",
         "011", "<null>|x", "RAWTOHEX(DBMS_LOB.SUBSTR(b, 5, 1)) || DBMS_LOB.GETLENGTH(b)"},
        // Neither can the rows of dynamic BULK COLLECT, nor a column of a join: refused, never lost.
        {"EXECUTE IMMEDIATE 'SELECT C FROM LOBT WHERE ID = 1 FOR UPDATE' BULK COLLECT INTO cs; "
         "DBMS_LOB.APPEND(cs(1), 'y'); COMMIT;",
         "ORA-03001", "01|x"},
        {"FOR r IN (SELECT a.C FROM LOBT a, LOBT z WHERE a.ID = 1 AND z.ID = 2 FOR UPDATE) LOOP "
         "DBMS_LOB.APPEND(r.C, 'y'); END LOOP; COMMIT;",
         "ORA-03001", "01|x"},
    };
    exec("CREATE TABLE LOBT (ID NUMBER PRIMARY KEY, B BLOB, C CLOB)");
    exec("INSERT INTO LOBT VALUES (2, HEXTORAW('02'), 'two')");
    const std::unique_ptr<TqzConnection> other = connect(QStringLiteral("SCOTT"));
    for (const LocatorTransactionCase& c : cases) {
        SCOPED_TRACE(c.statements);
        exec("DELETE FROM LOBT WHERE ID = 1");
        exec("INSERT INTO LOBT VALUES (1, HEXTORAW('01'), 'x')");
        exec("COMMIT");
        const QString result = blockResult(
            QStringLiteral(
                "DECLARE b BLOB; c CLOB; c2 CLOB; TYPE ct IS TABLE OF CLOB; cs ct; "
                "CURSOR k IS SELECT B, C FROM LOBT WHERE ID = 1; "
                "CURSOR ku IS SELECT B, C FROM LOBT WHERE ID = 1 FOR UPDATE; BEGIN %1 :R := %2; END;")
                .arg(QString::fromUtf8(c.statements), QString::fromUtf8(c.result)));
        EXPECT_TRUE(result.startsWith(QString::fromUtf8(c.expected))) << result.toStdString();
        exec("ROLLBACK");
        EXPECT_EQ(
            rows(*other, "SELECT NVL(RAWTOHEX(B), TO_CHAR(DBMS_LOB.GETLENGTH(B))), C FROM LOBT WHERE ID = 1"),
            QStringList{QString::fromUtf8(c.row)});
    }
}

// A locator a stored unit had from its owner's table writes to that table wherever it is used,
// never to a table of the caller's schema of the same name.
TEST_F(SampleDbmsLob, LocatorsOfAStoredUnitWriteToItsOwnersTable)
{
    const std::unique_ptr<TqzConnection> admin = connect(QStringLiteral("ADMIN"));
    exec(*admin, "CREATE TABLE LOBD (ID NUMBER PRIMARY KEY, C CLOB)");
    exec(*admin, "INSERT INTO LOBD VALUES (1, 'admin')");
    exec(*admin,
         "CREATE PROCEDURE TAKE (l OUT CLOB, fetched BOOLEAN) IS BEGIN "
         "IF fetched THEN FOR r IN (SELECT C FROM LOBD WHERE ID = 1 FOR UPDATE) LOOP l := r.C; END LOOP; "
         "ELSE SELECT C INTO l FROM LOBD WHERE ID = 1 FOR UPDATE; END IF; END;");
    exec(*admin, "GRANT EXECUTE ON TAKE TO SCOTT");
    // The caller writes with its own rights.
    exec(*admin, "GRANT SELECT, UPDATE ON LOBD TO SCOTT");
    exec(*admin, "COMMIT");
    exec("CREATE TABLE LOBD (ID NUMBER PRIMARY KEY, C CLOB)");
    exec("INSERT INTO LOBD VALUES (1, 'scott')");
    exec("COMMIT");
    QString expected = QStringLiteral("admin");
    for (const char* fetched : {"FALSE", "TRUE"}) {
        SCOPED_TRACE(fetched);
        expected += QLatin1Char('+');
        EXPECT_EQ(
            blockResult(QStringLiteral("DECLARE l CLOB; BEGIN ADMIN.TAKE(l, %1); DBMS_LOB.APPEND(l, '+'); "
                                       "COMMIT; :R := l; END;")
                            .arg(QString::fromUtf8(fetched))),
            expected);
    }
    EXPECT_EQ(rows(*admin, "SELECT C FROM LOBD"), QStringList{"admin++"});
    EXPECT_EQ(rows("SELECT C FROM LOBD"), QStringList{"scott"});
}

// The row-by-row road of a table with triggers returns the same locators; an expression's value
// is a temporary LOB, a NULL column no LOB at all; the writes end with the transaction that made
// the row.
TEST_F(SampleDbmsLob, ReturnedLocatorsOfTriggersExpressionsAndRollback)
{
    exec("CREATE TABLE NOTE_R (ID NUMBER PRIMARY KEY, BODY CLOB, PIC BLOB)");
    exec("CREATE TABLE NOTE_LOG (ID NUMBER)");
    exec("CREATE TRIGGER NOTE_R_LOG BEFORE INSERT OR UPDATE ON NOTE_R FOR EACH ROW "
         "BEGIN INSERT INTO NOTE_LOG VALUES (:NEW.ID); END;");
    EXPECT_EQ(
        blockResult("DECLARE c CLOB; p BLOB; BEGIN INSERT INTO NOTE_R VALUES (1, EMPTY_CLOB(), EMPTY_BLOB()) "
                    "RETURNING BODY, PIC INTO c, p; DBMS_LOB.WRITEAPPEND(c, 4, 'trig'); "
                    "DBMS_LOB.APPEND(p, HEXTORAW('AB')); :R := c; END;"),
        "trig");
    EXPECT_EQ(
        blockResult("DECLARE c CLOB; BEGIN UPDATE NOTE_R SET ID = 1 WHERE ID = 1 RETURNING BODY INTO c; "
                    "DBMS_LOB.WRITEAPPEND(c, 2, 'ed'); :R := c; END;"),
        "triged");
    EXPECT_EQ(blockResult("DECLARE c CLOB; BEGIN INSERT INTO NOTE_R VALUES (2, 'abc', NULL) "
                          "RETURNING UPPER(BODY) INTO c; DBMS_LOB.APPEND(c, 'd'); "
                          ":R := c || DBMS_LOB.ISTEMPORARY(c); END;"),
              "ABCd1");
    EXPECT_EQ(
        blockResult("DECLARE p BLOB; BEGIN INSERT INTO NOTE_R VALUES (3, NULL, NULL) RETURNING PIC INTO p; "
                    "DBMS_LOB.APPEND(p, HEXTORAW('01')); :R := 1; END;"),
        "ORA-06502: PL/SQL: numeric or value error: invalid LOB locator specified: ORA-22275");
    // Through the trigger an empty CLOB stays empty, not NULL.
    exec("INSERT INTO NOTE_R VALUES (4, EMPTY_CLOB(), NULL)");
    exec("COMMIT");
    EXPECT_EQ(
        rows("SELECT ID, BODY, NVL(RAWTOHEX(PIC), 'null'), DBMS_LOB.GETLENGTH(BODY) FROM NOTE_R ORDER BY ID"),
        QStringList({"1|triged|AB|6", "2|abc|null|3", "4||null|0"}));
    // Undone with the row's transaction.
    EXPECT_EQ(
        blockResult("DECLARE c CLOB; BEGIN UPDATE NOTE_R SET ID = 2 WHERE ID = 2 RETURNING BODY INTO c; "
                    "DBMS_LOB.TRIM(c, 1); :R := c; END;"),
        "a");
    exec("ROLLBACK");
    // DELETE's locator reads the row it took, and writes to nothing.
    EXPECT_EQ(blockResult("DECLARE c CLOB; BEGIN DELETE FROM NOTE_R WHERE ID = 2 RETURNING BODY INTO c; "
                          ":R := c; DBMS_LOB.APPEND(c, 'x'); END;"),
              "ORA-22922: nonexistent LOB value");
    const std::unique_ptr<TqzConnection> other = connect(QStringLiteral("SCOTT"));
    EXPECT_EQ(rows(*other, "SELECT ID, BODY FROM NOTE_R WHERE ID < 4 ORDER BY ID"),
              QStringList({"1|triged", "2|abc"}));
}

// A LOB computed by the query is a temporary one; a column of a join cannot be traced to its
// row, and writing through it is refused rather than lost.
TEST_F(SampleDbmsLob, LobsOfExpressionsAndJoins)
{
    exec("CREATE TABLE NOTE_A (ID NUMBER PRIMARY KEY, BODY CLOB)");
    exec("INSERT INTO NOTE_A VALUES (1, 'abc')");
    EXPECT_EQ(
        blockResult("DECLARE l CLOB; BEGIN SELECT BODY || 'd' INTO l FROM NOTE_A WHERE ID = 1 FOR UPDATE; "
                    "DBMS_LOB.APPEND(l, 'e'); :R := l || DBMS_LOB.ISTEMPORARY(l); END;"),
        "abcde1");
    EXPECT_EQ(
        blockResult(
            "DECLARE l CLOB; BEGIN SELECT a.BODY INTO l FROM NOTE_A a, DUAL d WHERE a.ID = 1 FOR UPDATE; "
            "DBMS_LOB.APPEND(l, 'e'); :R := l; END;")
            .left(9),
        "ORA-03001");
    EXPECT_EQ(rows("SELECT BODY FROM NOTE_A"), QStringList({"abc"}));
}

} // namespace
