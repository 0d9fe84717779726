// Bound values reach the columns as they did through the general conversions: numbers read
// from text, dates written in the stored form, the column checks of an array INSERT, and the
// same Oracle errors for what does not convert.

#include "sampletestenv.h"

#include "platform/db/qzdberror.h"
#include "platform/db/sample/sampleappendrows.h"
#include "platform/db/sample/samplefunctions.h"
#include "support/hostilenames.h"

#include <cstring>
#include <optional>

using namespace dbtest;

namespace {

// The general reading: an integer when one, else a double, else ORA-01722.
QVariant GeneralNumber(const QString& input)
{
    const QString text = input.trimmed();
    bool ok = false;
    if (!text.isEmpty() && !text.contains(QLatin1Char('x'), Qt::CaseInsensitive) &&
        !text.contains(QLatin1String("inf"), Qt::CaseInsensitive) &&
        !text.contains(QLatin1String("nan"), Qt::CaseInsensitive)) {
        const qint64 i = text.toLongLong(&ok);
        if (ok)
            return QVariant::fromValue<qlonglong>(i);
        const double d = text.toDouble(&ok);
        if (ok)
            return d;
    }
    return QStringLiteral("ORA-01722");
}

QVariant Parsed(const QString& text)
{
    try {
        return sample::ParseOraNumber(text);
    } catch (const EDatabaseError& e) {
        return e.errorCode() == 1722 ? QVariant(QStringLiteral("ORA-01722")) : QVariant(e.message());
    }
}

TEST(BindConversion, NumbersReadAsTheGeneralReadingReadsThem)
{
    const char* cases[] = {"0",
                           "-0",
                           "+0",
                           "7",
                           "-7",
                           "+7",
                           "007",
                           "123456789012345678",
                           "-123456789012345678",
                           "999999999999999999",
                           "1234567890123456789",
                           "9223372036854775807",
                           "-9223372036854775808",
                           "9223372036854775808",
                           "1.5",
                           "-1.5",
                           "+1.5",
                           "0.1",
                           "-0.0",
                           "12.0",
                           "0.0001",
                           "1.25",
                           "123456789012345.6",
                           "1234567890.12345",
                           "12345678901234.56",
                           "0.000000000000000000001",
                           "0.0000000000000000000000001",
                           "3.14159265358979",
                           "3.141592653589793",
                           "1e5",
                           "1E-3",
                           "-2.5e+10",
                           ".5",
                           "5.",
                           "-.5",
                           " 42 ",
                           "\t1.5\n",
                           "",
                           " ",
                           "-",
                           "+",
                           ".",
                           "1.2.3",
                           "1,5",
                           "12a",
                           "0x1F",
                           "inf",
                           "-Infinity",
                           "NaN",
                           "1 2",
                           "--1",
                           "+-1",
                           "１２３"};
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        const QVariant expected = GeneralNumber(QString::fromUtf8(c));
        const QVariant actual = Parsed(QString::fromUtf8(c));
        ASSERT_EQ(actual.typeId(), expected.typeId());
        if (expected.typeId() == QMetaType::Double) {
            // Bit for bit: the nearest double, and the sign of a zero.
            const double e = expected.toDouble();
            const double a = actual.toDouble();
            EXPECT_EQ(std::memcmp(&e, &a, sizeof e), 0) << a << " " << e;
        } else {
            EXPECT_EQ(actual, expected);
        }
    }
}

TEST(BindConversion, DatesWrittenAsTheGeneralFormatWritesThem)
{
    const QDateTime cases[] = {
        QDateTime(QDate(2024, 2, 29), QTime(12, 34, 56, 789), Qt::UTC),
        QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC),
        QDateTime(QDate(999, 7, 4), QTime(1, 2, 3), Qt::UTC),
        QDateTime(QDate(1000, 1, 1), QTime(0, 0, 0, 1), Qt::UTC),
        QDateTime(QDate(-44, 3, 15), QTime(9, 0), Qt::UTC),
        QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC),
        QDateTime(QDate(2026, 12, 16), QTime(10, 30), Qt::LocalTime),
        QDateTime(),
    };
    for (const QDateTime& c : cases) {
        SCOPED_TRACE(c.toString(Qt::ISODateWithMs).toStdString());
        EXPECT_EQ(sample::CanonicalDate(c), c.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        EXPECT_EQ(sample::CanonicalTimestamp(c),
                  c.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("000"));
    }
}

// A column's description packs into one integer and back, every field at its limits; a field
// beyond them is not packed (the long form of ora_store takes it).
TEST(BindConversion, StoreTargetsPackAndUnpackAsTheyWere)
{
    using qzdb::OraType;
    const sample::StoreTarget fits[] = {
        {0, OraType::Varchar2, 0, 0, false, 0, -127},
        {4, OraType::Raw, (1 << 18) - 1, (1 << 18) - 1, true, 127, 128},
        {1, OraType::Number, 22, 0, false, 38, -84},
        {2, OraType::Date, 7, 0, false, 0, 0},
        {0, OraType::NVarchar2, 4000, 1000, true, 0, -127},
    };
    for (const sample::StoreTarget& target : fits) {
        const std::optional<qint64> packed = target.packed();
        ASSERT_TRUE(packed.has_value());
        const std::optional<sample::StoreTarget> back = sample::StoreTarget::unpacked(*packed);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->source, target.source);
        EXPECT_EQ(back->type, target.type);
        EXPECT_EQ(back->byteSize, target.byteSize);
        EXPECT_EQ(back->charLength, target.charLength);
        EXPECT_EQ(back->charSemantics, target.charSemantics);
        EXPECT_EQ(back->precision, target.precision);
        EXPECT_EQ(back->scale, target.scale);
    }
    const sample::StoreTarget beyond[] = {
        {8, OraType::Varchar2, 0, 0, false, 0, 0},  {0, OraType::Varchar2, 1 << 18, 0, false, 0, 0},
        {0, OraType::Varchar2, 0, -1, false, 0, 0}, {0, OraType::Number, 0, 0, false, 128, 0},
        {0, OraType::Number, 0, 0, false, -1, 0},   {0, OraType::Number, 0, 0, false, 0, -128},
        {0, OraType::Number, 0, 0, false, 0, 129},
    };
    for (const sample::StoreTarget& target : beyond)
        EXPECT_FALSE(target.packed().has_value());
    EXPECT_FALSE(sample::StoreTarget::unpacked(-1).has_value());
}

class BoundRows : public SampleFixture
{
protected:
    static QVariant none() { return QVariant(); }

    void SetUp() override
    {
        SampleFixture::SetUp();
        exec("CREATE TABLE B (N NUMBER(8,2), I NUMBER(5), D DATE, V VARCHAR2(5), C VARCHAR2(3 CHAR), "
             "K CHAR(3))");
    }

    // One array INSERT of the rows; the index of the row refused and its error, if one is.
    std::optional<std::pair<int, QString>> insert(const std::vector<std::vector<QVariant>>& rows)
    {
        TqzQuery insert;
        insert.setConnection(main.get());
        insert.setSQL(QStringLiteral("INSERT INTO B (N, I, D, V, C, K) VALUES (:N, :I, :D, :V, :C, :K)"));
        insert.setArraySize(static_cast<int>(rows.size()));
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c)
                insert.params()[static_cast<int>(c)].setValueAt(static_cast<int>(r), rows[r][c]);
        try {
            insert.execute(static_cast<int>(rows.size()));
        } catch (const EDatabaseError& e) {
            return std::make_pair(e.rowIndex(), e.message());
        }
        return std::nullopt;
    }

    // One array INSERT into the table named h (columns h and N): each key, N its row's index.
    void insertNamed(const HostileName& h, const QStringList& keys)
    {
        TqzQuery insert;
        insert.setConnection(main.get());
        insert.setSQL(QStringLiteral("INSERT INTO %1 (%1, N) VALUES (:K, :N)").arg(h.quoted()));
        insert.setArraySize(static_cast<int>(keys.size()));
        for (int r = 0; r < keys.size(); ++r) {
            insert.params()[0].setValueAt(r, keys[r]);
            insert.params()[1].setValueAt(r, QString::number(r));
        }
        insert.execute(static_cast<int>(keys.size()));
    }

    // Inserts the rows of U (ID, A, B) as one array and then row by row up to the first
    // refused: the same row refused with the same error, the same counts and the same rows.
    void expectArrayAsRowByRow(const std::vector<std::vector<QVariant>>& rowsOf)
    {
        const QString sql = QStringLiteral("INSERT INTO U (ID, A, B) VALUES (:ID, :A, :B)");
        const QString after = QStringLiteral("SELECT ID || '|' || A || '|' || B FROM U ORDER BY ID");
        TqzQuery array;
        array.setConnection(main.get());
        array.setSQL(sql);
        array.setArraySize(static_cast<int>(rowsOf.size()));
        for (size_t r = 0; r < rowsOf.size(); ++r)
            for (int c = 0; c < 3; ++c)
                array.params()[c].setValueAt(static_cast<int>(r), rowsOf[r][static_cast<size_t>(c)]);
        QString arrayError;
        int arrayRow = -1;
        try {
            array.execute(static_cast<int>(rowsOf.size()));
        } catch (const EDatabaseError& e) {
            arrayError = e.message();
            arrayRow = e.rowIndex();
        }
        const std::vector<qint64> arrayCounts = array.rowsAffectedByRow();
        const QStringList arrayTable = rows(after);
        main->rollback();
        QString oneError;
        int oneRow = -1;
        std::vector<qint64> oneCounts;
        for (size_t r = 0; r < rowsOf.size() && oneRow < 0; ++r) {
            TqzQuery one;
            one.setConnection(main.get());
            one.setSQL(sql);
            for (int c = 0; c < 3; ++c)
                one.params()[c].setValue(rowsOf[r][static_cast<size_t>(c)]);
            try {
                one.execSQL();
                oneCounts.push_back(one.rowsAffected());
            } catch (const EDatabaseError& e) {
                oneError = e.message();
                oneRow = static_cast<int>(r);
            }
        }
        const QStringList oneTable = rows(after);
        main->rollback();
        EXPECT_EQ(arrayRow, oneRow);
        EXPECT_EQ(arrayError, oneError);
        EXPECT_EQ(arrayCounts, oneCounts);
        // The same rows stay (their rowids differ: those of rows undone are not given again).
        EXPECT_EQ(arrayTable, oneTable);
    }
};

TEST_F(BoundRows, ValuesStoredAsTheirLiteralsStoreThem)
{
    exec("ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-MM-DD HH24:MI:SS'");
    const QVariant none;
    const std::vector<std::vector<QVariant>> bound = {
        {QStringLiteral("1.255"), QStringLiteral("-00042"), QStringLiteral("2024-02-29 23:59:59"),
         QStringLiteral("abcde"), QStringLiteral("日本語"), QStringLiteral("x")},
        {QStringLiteral("+999999.994"), QStringLiteral("1e3"),
         QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::UTC), QStringLiteral("é"), QStringLiteral("ab"),
         QStringLiteral("xy")},
        {1.005, QVariant::fromValue<qlonglong>(99999), QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59)),
         QStringLiteral(" a b "), QStringLiteral("a'\""), QString()},
        {none, none, none, none, none, none},
    };
    ASSERT_EQ(insert(bound), std::nullopt);
    const QStringList literals = {
        "1.255, -00042, TIMESTAMP '2024-02-29 23:59:59', 'abcde', '日本語', 'x'",
        "+999999.994, 1e3, DATE '0001-01-01', 'é', 'ab', 'xy'",
        "1.005, 99999, TIMESTAMP '9999-12-31 23:59:59', ' a b ', 'a''\"', NULL",
        "NULL, NULL, NULL, NULL, NULL, NULL",
    };
    for (const QString& values : literals)
        exec(QStringLiteral("INSERT INTO B (N, I, D, V, C, K) VALUES (") + values + QLatin1Char(')'));
    const QStringList all = rows(QStringLiteral(
        "SELECT N || '|' || I || '|' || TO_CHAR(D, 'YYYY-MM-DD HH24:MI:SS') || '|' || V || '|' || C || "
        "'|' || K || '|' || LENGTHB(K) FROM B"));
    ASSERT_EQ(all.size(), 8);
    EXPECT_EQ(all.mid(0, 4), all.mid(4, 4));
    EXPECT_EQ(all.at(0), QStringLiteral("1.26|-42|2024-02-29 23:59:59|abcde|日本語|x  |3"));
}

TEST_F(BoundRows, RefusedValuesGiveTheirErrorsAtTheirRow)
{
    exec("ALTER SESSION SET NLS_DATE_FORMAT = 'YYYY-MM-DD HH24:MI:SS'");
    const QVariant none;
    const std::vector<QVariant> good = {
        QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2024-01-01 00:00:00"),
        QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    struct Case
    {
        int column;
        QVariant value;
        int code;
        const char* column_name; // in the message, where the error names one
    } cases[] = {
        {0, QStringLiteral("12a"), 1722, nullptr},
        {0, QStringLiteral("1.2.3"), 1722, nullptr},
        {0, QStringLiteral("1000000"), 1438, nullptr},
        {1, QStringLiteral("123456"), 1438, nullptr},
        {0, QDateTime(QDate(2024, 1, 1), QTime(0, 0)), 932, nullptr},
        {2, QStringLiteral("2024-02-30 00:00:00"), 1839, nullptr},
        {2, QVariant::fromValue<qlonglong>(5), 932, nullptr},
        {3, QStringLiteral("abcdef"), 12899, "\"V\""},
        {3, QStringLiteral("日本"), 12899, "\"V\""},
        {4, QStringLiteral("abcd"), 12899, "\"C\""},
        {5, QStringLiteral("abcd"), 12899, "\"K\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toString().toStdString());
        std::vector<QVariant> bad = good;
        bad[c.column] = c.value;
        const std::optional<std::pair<int, QString>> refused = insert({good, good, bad, good});
        ASSERT_TRUE(refused.has_value());
        EXPECT_EQ(refused->first, 2);
        EXPECT_TRUE(refused->second.startsWith(QStringLiteral("ORA-%1").arg(c.code, 5, 10, QLatin1Char('0'))))
            << refused->second.toStdString();
        if (c.column_name)
            EXPECT_TRUE(refused->second.contains(QLatin1String(c.column_name)))
                << refused->second.toStdString();
        // The rows before the refused one stay; none after it is inserted.
        EXPECT_EQ(rows("SELECT COUNT(*) FROM B"), QStringList{QStringLiteral("2")});
        main->rollback();
    }
}

// Rows appended by one array INSERT have their unique keys checked together after them: the
// row refused, its error and what stays must be what running the rows one by one gives.
TEST_F(BoundRows, AppendedRowsRefusedAsRowByRowRefusesThem)
{
    exec("CREATE TABLE U (ID NUMBER PRIMARY KEY, A VARCHAR2(5), B NUMBER, CONSTRAINT U_AB UNIQUE (A, B))");
    exec("INSERT INTO U VALUES (1, 'x', 1)");
    exec("COMMIT");
    const QVariant none;
    auto row = [](const QVariant& id, const QVariant& a, const QVariant& b) {
        return std::vector<QVariant>{id, a, b};
    };
    const std::vector<std::vector<std::vector<QVariant>>> cases = {
        {row("2", "a", none), row("3", "b", none), row("4", "c", none)}, // none refused
        {row("2", "a", none), row("3", "b", none), row("2", "c", none)}, // a key of the array
        {row("2", "a", none), row("1", "b", none), row("3", "c", none)}, // a key of the table
        {row("2", "x", "1"), row("3", "b", none)},                       // the second key
        {row("2", "y", "5"), row("3", "y", "5"), row("2", "z", none)},   // second key first
        {row("2", "q", none), row("3", "q", none), row("4", none, none), row("5", none, none)}, // nulls
        {row("2", none, "7"), row("3", none, "7")},      // a key half null
        {row("2", "a", none), row("2", "abcdef", none)}, // the key before the size
        {row("2", "abcdef", none), row("2", "a", none)}, // the size before the key
        {row("2", "a", none), row("3", "a", "1"), row("4", "a", "1"), row("3", "z", none)},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        expectArrayAsRowByRow(cases[i]);
    }
    EXPECT_EQ(rows("SELECT COUNT(*) FROM U"), QStringList{QStringLiteral("1")});
}

// Long arrays append their rows many to a step: a row refused anywhere (first or last of a
// step, between steps, after the last whole step) is refused as row by row refuses it.
TEST_F(BoundRows, LongArraysRefusedAsRowByRowRefusesThem)
{
    exec("CREATE TABLE U (ID NUMBER PRIMARY KEY, A VARCHAR2(5), B NUMBER(3), CONSTRAINT U_AB UNIQUE (A, B))");
    exec("INSERT INTO U VALUES (1, 'x', 1)");
    exec("COMMIT");
    constexpr int kRows = 150;
    auto good = [] {
        std::vector<std::vector<QVariant>> rowsOf;
        for (int r = 0; r < kRows; ++r)
            rowsOf.push_back(
                {QString::number(r + 2), QStringLiteral("k%1").arg(r), QString::number(r % 500)});
        return rowsOf;
    };
    struct Case
    {
        int row;
        int column;
        QVariant value;
    } cases[] = {
        {-1, 0, {}},                       // none refused
        {0, 0, QStringLiteral("1")},       // the table's key, first row
        {63, 1, QStringLiteral("abcdef")}, // too long, last row of a step
        {64, 2, QStringLiteral("1000")},   // too large, first row of the next step
        {100, 0, QStringLiteral("80")},    // a key of the array, the row before in the same step
        {70, 0, QStringLiteral("149")},    // a key of the array, the later row refused
        {90, 2, QStringLiteral("1.2.3")},  // not a number
        {110, 1, QStringLiteral("x")},     // the second key of the table (B of row 110 is 110)
        {149, 0, QStringLiteral("2")},     // after the last whole step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        std::vector<std::vector<QVariant>> rowsOf = good();
        if (c.row == 110) {
            exec("UPDATE U SET B = 110 WHERE ID = 1");
            exec("COMMIT");
        }
        if (c.row >= 0)
            rowsOf[static_cast<size_t>(c.row)][static_cast<size_t>(c.column)] = c.value;
        expectArrayAsRowByRow(rowsOf);
    }
}

// The redo of appended rows is that of the rows one by one under one statement: a header for
// the statement, and for each row its header and its bytes.
TEST_F(BoundRows, LongArraysCountTheRedoOfEachRowOnce)
{
    // Read by the DBA's session.
    const std::unique_ptr<TqzConnection> dba = connect(QStringLiteral("QSADMIN"));
    const QString redo = QStringLiteral("SELECT S.VALUE FROM V$SESSTAT S, V$STATNAME N "
                                        "WHERE N.STATISTIC# = S.STATISTIC# AND N.NAME = 'redo size' "
                                        "AND S.SID = %1")
                             .arg(rows("SELECT SYS_CONTEXT('USERENV', 'SID') FROM DUAL").value(0));
    auto insert = [&](int count) {
        const qint64 before = rows(*dba, redo).value(0).toLongLong();
        TqzQuery array;
        array.setConnection(main.get());
        array.setSQL(QStringLiteral("INSERT INTO B (N, V) VALUES (:N, :V)"));
        array.setArraySize(count);
        for (int r = 0; r < count; ++r) {
            array.params()[0].setValueAt(r, QStringLiteral("12.5"));
            array.params()[1].setValueAt(r, QStringLiteral("abc"));
        }
        array.execute(count);
        return rows(*dba, redo).value(0).toLongLong() - before;
    };
    const qint64 one = insert(1);
    ASSERT_GT(one, 100);
    EXPECT_EQ(insert(130), 100 + 130 * (one - 100));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM B"), QStringList{QStringLiteral("131")});
}

// The key check after appended rows names the table and its key column as the dictionary holds
// them.
TEST_F(BoundRows, AppendedRowsOfHostileNamesAreCheckedByTheirKey)
{
    for (const HostileName& h : kHostileNames) {
        SCOPED_TRACE(h.name().toStdString());
        exec(QStringLiteral("CREATE TABLE %1 (%1 VARCHAR2(20) UNIQUE, N NUMBER)").arg(h.quoted()));
        try {
            insertNamed(h, {h.name(), QStringLiteral("other"), h.name()});
            ADD_FAILURE() << "no error";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.errorCode(), 1) << e.message().toStdString();
            EXPECT_EQ(e.rowIndex(), 2);
        }
        EXPECT_EQ(rows(QStringLiteral("SELECT %1 || '|' || N FROM %1 ORDER BY N").arg(h.quoted())),
                  QStringList({h.name() + QStringLiteral("|0"), QStringLiteral("other|1")}));
        main->rollback();
    }
}

// Long arrays into tables and columns of hostile names, with values that look like SQL.
TEST_F(BoundRows, LongArraysOfHostileNamesStoreEveryRow)
{
    constexpr int kRows = 130;
    QStringList keys;
    for (int r = 0; r < kRows; ++r)
        keys << QStringLiteral("?%1 ') '\"").arg(r);
    for (const HostileName& h : kHostileNames) {
        SCOPED_TRACE(h.name().toStdString());
        exec(QStringLiteral("CREATE TABLE %1 (%1 VARCHAR2(20), N NUMBER)").arg(h.quoted()));
        insertNamed(h, keys);
        EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) || '|' || SUM(N) FROM %1").arg(h.quoted())),
                  QStringList{QStringLiteral("%1|%2").arg(kRows).arg(kRows * (kRows - 1) / 2)});
        EXPECT_EQ(rows(QStringLiteral("SELECT %1 FROM %1 WHERE N = 100").arg(h.quoted())),
                  QStringList{QStringLiteral("?100 ') '\"")});
        main->rollback();
    }
}

// The many-row text of a one-row INSERT: each row's parameters after the row before, names
// and strings left as they are; any other form gives none.
TEST(AppendRowsText, RepeatsTheRowWithItsParametersNumberedOn)
{
    struct Case
    {
        const char* sql;
        int parameters;
        int rows;
        const char* expected; // "" when none
    } cases[] = {
        {"INSERT INTO \"T\" (\"A\", \"B\") VALUES (?1, ora_store(?2, 5, '\"B?\"'))", 2, 3,
         "INSERT INTO \"T\" (\"A\", \"B\") VALUES (?1, ora_store(?2, 5, '\"B?\"')), "
         "(?3, ora_store(?4, 5, '\"B?\"')), (?5, ora_store(?6, 5, '\"B?\"'))"},
        {"INSERT INTO \"VALUES (?1)\" (\"x?2\", [y?], `z?`) values(?2, 'it''s ?3', ?1)  ", 2, 2,
         "INSERT INTO \"VALUES (?1)\" (\"x?2\", [y?], `z?`) values(?2, 'it''s ?3', ?1), "
         "(?4, 'it''s ?3', ?3)"},
        {"INSERT INTO T (A) VALUES (?10)", 10, 2, "INSERT INTO T (A) VALUES (?10), (?20)"},
        {"INSERT INTO T (A) VALUES (?3)", 2, 2, ""},             // beyond the parameters
        {"INSERT INTO T (A) VALUES (?)", 1, 2, ""},              // unnumbered
        {"INSERT INTO T (A) VALUES (:A)", 1, 2, ""},             // named
        {"INSERT INTO T (A) VALUES (?1) RETURNING A", 1, 2, ""}, // more after the row
        {"INSERT INTO T (A) VALUES (?1), (?1)", 1, 2, ""},       // rows already
        {"INSERT INTO T (A) SELECT ?1", 1, 2, ""},               // no row of values
        {"INSERT INTO T (A) VALUES (?1 /* ?2 */)", 2, 2, ""},    // a comment
        {"INSERT INTO T (A) VALUES ('?1)", 1, 2, ""},            // an open string
        {"INSERT INTO T (A) VALUES (?1)", 1, 1, ""},             // one row
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(sample::AppendRowsSql(QString::fromUtf8(c.sql), c.parameters, c.rows),
                  QString::fromUtf8(c.expected));
    }
}

// The rowid of a deleted row is not given to a row inserted after it, nor is one of rows undone.
TEST_F(BoundRows, ArrayRowsTakeNoRowidGivenBefore)
{
    auto insertIds = [&](const QStringList& ids) {
        TqzQuery insert;
        insert.setConnection(main.get());
        insert.setSQL(QStringLiteral("INSERT INTO B (I) VALUES (:I)"));
        insert.setArraySize(static_cast<int>(ids.size()));
        for (int r = 0; r < ids.size(); ++r)
            insert.params()[0].setValueAt(r, ids[r]);
        insert.execute(static_cast<int>(ids.size()));
    };
    insertIds({"1", "2", "3"});
    const QStringList first = rows("SELECT ROWID FROM B ORDER BY I");
    ASSERT_EQ(first.size(), 3);
    exec("DELETE FROM B WHERE I = 3");
    insertIds({"4", "5"});
    exec("INSERT INTO B (I) VALUES (6)");
    const QStringList later = rows("SELECT ROWID FROM B WHERE I >= 4 ORDER BY I");
    ASSERT_EQ(later.size(), 3);
    for (const QString& rowid : later)
        EXPECT_FALSE(first.contains(rowid)) << rowid.toStdString();
    EXPECT_EQ(rows("SELECT COUNT(DISTINCT ROWID) FROM B"), QStringList{QStringLiteral("5")});
    // Rows undone keep their rowids unused too.
    const QStringList before = rows("SELECT ROWID FROM B");
    EXPECT_THROW(insertIds({"7", "8", "123456"}), EDatabaseError);
    main->rollback();
    insertIds({"9"});
    const QStringList nine = rows("SELECT ROWID FROM B WHERE I = 9");
    ASSERT_EQ(nine.size(), 1);
    EXPECT_FALSE(before.contains(nine.front()));
}

// A text holding U+0000 keeps it, and the values after it in the row.
TEST_F(BoundRows, TextWithANulCharacterKeepsIt)
{
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    const QString wide = QStringLiteral("日") + QChar(0) + QStringLiteral("本");
    ASSERT_EQ(insert({{none(), none(), none(), nul, wide, QStringLiteral("k")},
                      {none(), none(), none(), QStringLiteral("plain"), QStringLiteral("語"), none()}}),
              std::nullopt);
    EXPECT_EQ(rows("SELECT LENGTH(V) || '|' || LENGTH(C) || '|' || K FROM B ORDER BY V"),
              QStringList({"3|3|k  ", "5|1|"}));
}

} // namespace
