// The small queries against the sample database.

#include "common/qzdbquery.h"

#include "common/qzlistfill.h"

#include "common/qzoracle.h"

#include "platform/db/qzconnection.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledatabase.h"
#include "testprompter.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

class SmallQueries : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static std::atomic<int> counter{0};
        identifier = QStringLiteral("sample:memory:smallqueries%1").arg(++counter);
        database = sample::SampleDatabase::open(identifier);
        shop = connect(QStringLiteral("TEASHOP"), QStringLiteral("teashop"));
        query.setConnection(shop.get());
    }

    std::unique_ptr<TqzConnection> connect(const QString& user, const QString& password)
    {
        auto connection = std::make_unique<TqzConnection>();
        connection->setParam(QStringLiteral("User_Name"), user);
        connection->setParam(QStringLiteral("Password"), password);
        connection->setParam(QStringLiteral("Database"), identifier);
        connection->open();
        return connection;
    }

    void setUndoManagement(const QString& value)
    {
        sample::Knobs k = database->knobs();
        k.undoManagement = value;
        database->setKnobs(k);
    }

    void logStatements()
    {
        sample::Knobs k = database->knobs();
        k.statementLog = true;
        database->setKnobs(k);
    }

    void failNextStatement(const QString& pattern)
    {
        sample::InjectedError injected;
        injected.pattern = pattern;
        injected.code = 3113;
        injected.text = QStringLiteral("end-of-file on communication channel");
        database->injectError(injected);
    }

    QString identifier;
    std::shared_ptr<sample::SampleDatabase> database;
    std::unique_ptr<TqzConnection> shop;
    TqzQuery query;
};

TEST_F(SmallQueries, TruncateTmpTableNameCutsAtNineteenBytes)
{
    struct Case
    {
        const char* name;
        const char* expected;
    };
    const Case cases[] = {
        {"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRS"}, // 25 single-byte characters
        {"SHORT_NAME", "SHORT_NAME"},
        {"  PADDED  ", "PADDED"},
        // Three bytes each: six whole characters are 18 bytes, the seventh is cut.
        {"緑茶煎茶玉露抹茶番茶", "緑茶煎茶玉露"},
        // 17 + 3 bytes: the cut falls inside the Japanese character.
        {"ABCDEFGHIJKLMNOPQ茶X", "ABCDEFGHIJKLMNOPQ"},
        {"ABCDEFGHIJKLMNOP茶X", "ABCDEFGHIJKLMNOP茶"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TruncateTmpTableName(QString::fromUtf8(c.name), &query), QString::fromUtf8(c.expected))
            << c.name;
        EXPECT_FALSE(query.active()) << c.name;
    }
}

TEST_F(SmallQueries, TruncateTmpTableNameTakesQuotesAsPartOfTheName)
{
    logStatements();
    const QString name = QStringLiteral("X' FROM DUAL UNION SELECT USERNAME FROM ALL_USERS --");
    EXPECT_EQ(TruncateTmpTableName(name, &query), "X' FROM DUAL UNION");
    EXPECT_EQ(TruncateTmpTableName(QStringLiteral("O'BRIEN"), &query), "O'BRIEN");
    // The text sent never carries the name.
    for (const QString& line : database->statementLog())
        EXPECT_FALSE(line.contains(QLatin1String("BRIEN")) || line.contains(QLatin1String("ALL_USERS")))
            << line.toStdString();
}

TEST_F(SmallQueries, TruncateTmpTableNamePassesDatabaseErrorsAndCloses)
{
    query.setSQL(QStringLiteral("SELECT 1 FROM DUAL"));
    query.open();
    failNextStatement(QStringLiteral("TmpTblNm"));
    try {
        TruncateTmpTableName(QStringLiteral("T"), &query);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(QLatin1String("ORA-03113"))) << e.what();
    }
    EXPECT_FALSE(query.active());
    // The query is usable again afterwards.
    EXPECT_EQ(TruncateTmpTableName(QStringLiteral("T"), &query), "T");
}

TEST_F(SmallQueries, NlsLengthSemanticsOfTheSession)
{
    EXPECT_EQ(GetNLSLengthSemantics(&query), "BYTE");
    EXPECT_FALSE(query.active());

    // The session's own setting, not the database's.
    TqzQuery alter;
    alter.setConnection(shop.get());
    alter.setSQL(QStringLiteral("ALTER SESSION SET NLS_LENGTH_SEMANTICS = CHAR"));
    alter.execSQL();
    EXPECT_EQ(GetNLSLengthSemantics(&query), "CHAR");
    EXPECT_FALSE(query.active());
    auto other = connect(QStringLiteral("TEASHOP"), QStringLiteral("teashop"));
    TqzQuery otherQuery;
    otherQuery.setConnection(other.get());
    EXPECT_EQ(GetNLSLengthSemantics(&otherQuery), "BYTE");
}

TEST_F(SmallQueries, NlsLengthSemanticsIsEmptyOnAnyError)
{
    failNextStatement(QStringLiteral("V$NLS_PARAMETERS"));
    EXPECT_EQ(GetNLSLengthSemantics(&query), "");
    EXPECT_FALSE(query.active());

    TqzQuery unconnected;
    EXPECT_EQ(GetNLSLengthSemantics(&unconnected), "");
}

TEST_F(SmallQueries, CheckAutoUndoReadsTheParameter)
{
    auto admin = connect(QStringLiteral("QSADMIN"), QStringLiteral("qsadmin"));
    query.setConnection(admin.get());

    setUndoManagement(QStringLiteral("MANUAL"));
    {
        ScriptedPrompter none;
        EXPECT_FALSE(CheckAutoUndo(&query, true));
        EXPECT_EQ(none.count(), 0);
    }
    EXPECT_FALSE(query.active());

    setUndoManagement(QStringLiteral("AUTO"));
    {
        ScriptedPrompter none;
        EXPECT_TRUE(CheckAutoUndo(&query, false));
        EXPECT_EQ(none.count(), 0);
    }
    {
        ScriptedPrompter ok([](QDialog&) { return IDOK; });
        EXPECT_TRUE(CheckAutoUndo(&query, true));
        ASSERT_EQ(ok.count(), 1);
        EXPECT_EQ(ok.texts().first(),
                  QStringLiteral("初期化パラメータ「UNDO_MANAGEMENT」の設定値が「AUTO」となっている為、"
                                 "ロールバック・セグメントは使用できません。"));
        EXPECT_EQ(ok.icons().front(), TqzMessageDialog::Icon::Warning);
    }
    EXPECT_FALSE(query.active());
}

TEST_F(SmallQueries, CheckAutoUndoPassesDatabaseErrorsWithoutWarning)
{
    // TEASHOP may not read the instance parameters.
    ScriptedPrompter none;
    EXPECT_THROW(CheckAutoUndo(&query, true), EDatabaseError);
    EXPECT_EQ(none.count(), 0);
    EXPECT_FALSE(query.active());
}

TEST_F(SmallQueries, WordByteSizesInItemOrder)
{
    logStatements();
    std::vector<TGetStrByte> items = {{QStringLiteral("ABC"), -1},
                                      {QStringLiteral("緑茶"), -1},
                                      {QStringLiteral("ｶﾀｶﾅ"), -1},
                                      {QStringLiteral("tea's"), -1},
                                      {QStringLiteral("not counted"), -1}};
    const int before = database->statementLog().size();
    ASSERT_TRUE(GetWordByteSizes(&query, items, 3));
    EXPECT_EQ(items[0].iByte, 3);
    EXPECT_EQ(items[1].iByte, 6);
    EXPECT_EQ(items[2].iByte, 12);
    EXPECT_EQ(items[3].iByte, 5);
    EXPECT_EQ(items[4].iByte, -1);
    EXPECT_FALSE(query.active());

    const QStringList log = database->statementLog().mid(before);
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log.first().count(QLatin1String("UNION ALL")), 3);
    EXPECT_FALSE(log.first().contains(QLatin1String("tea")));
}

TEST_F(SmallQueries, InOrderValuesAreBoundWideOrNarrowAndAMissingOneIsNull)
{
    logStatements();
    const QString sql = QStringLiteral("SELECT :A, :B FROM DUAL");
    const QString hostile = QStringLiteral("x' OR '1'='1");
    OpenDictionaryQuery(query, sql, {hostile, QStringLiteral("y")}, true);
    ASSERT_FALSE(query.eof());
    EXPECT_EQ(query.fields(0).asString(), hostile);
    EXPECT_EQ(query.fields(1).asString(), "y");
    EXPECT_EQ(query.params()[0].dataType(), TFieldType::ftWideString);

    // The same text again keeps the statement: a value not given this time is NULL, not the
    // earlier one.
    OpenDictionaryQuery(query, sql, {QStringLiteral("z")}, false);
    ASSERT_FALSE(query.eof());
    EXPECT_EQ(query.fields(0).asString(), "z");
    EXPECT_TRUE(query.fields(1).isNull());
    EXPECT_EQ(query.params()[0].dataType(), TFieldType::ftString);
    query.close();
    for (const QString& statement : database->statementLog())
        EXPECT_FALSE(statement.contains(QLatin1String("OR '1'"))) << statement.toStdString();
}

TEST_F(SmallQueries, WordByteSizesWithoutWordsAsksNothing)
{
    logStatements();
    std::vector<TGetStrByte> items;
    EXPECT_FALSE(GetWordByteSizes(&query, items, -1));
    std::vector<TGetStrByte> one = {{QStringLiteral("A"), 7}};
    EXPECT_FALSE(GetWordByteSizes(&query, one, -1));
    EXPECT_EQ(one[0].iByte, 7);
    EXPECT_TRUE(database->statementLog().isEmpty());
}

TEST_F(SmallQueries, WordByteSizesPassesDatabaseErrorsAndCloses)
{
    std::vector<TGetStrByte> items = {{QStringLiteral("A"), 0}};
    failNextStatement(QStringLiteral("VSIZE"));
    EXPECT_THROW(GetWordByteSizes(&query, items, 0), EDatabaseError);
    EXPECT_FALSE(query.active());
}

// A LONG value as the client hands it over. Before client 10 the bytes are UTF-16 big-endian
// text, decoded and trimmed of blanks and control characters (a padded NUL included).
TEST_F(SmallQueries, LongTextOfAnOldClientIsDecodedFromUtf16BigEndianBytes)
{
    struct Case
    {
        const char* name;
        QString select; // the raw value the client hands over
        QString text;
    };
    const Case cases[] = {
        {"ascii", QStringLiteral("HEXTORAW('0020004E002B0031000A0000')"), QStringLiteral("N+1")},
        {"japanese", QStringLiteral("HEXTORAW('0055005000500045005200280022540D524D00220029')"),
         QStringLiteral("UPPER(\"名前\")")},
        {"blanks only", QStringLiteral("HEXTORAW('00200009000D000A')"), QString()},
        {"null", QStringLiteral("NULL"), QString()},
    };
    const qint32 saved = OCIVersion;
    OCIVersion = 900000000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        query.setSQL(QStringLiteral("SELECT ") + c.select + QStringLiteral(" FROM DUAL"));
        query.open();
        ASSERT_FALSE(query.eof());
        EXPECT_EQ(ClientLongText(query.fields(0)), c.text);
        query.close();
    }
    OCIVersion = saved;
}

TEST_F(SmallQueries, LongTextOfANewClientOrNoClientIsTakenAsFetched)
{
    const qint32 saved = OCIVersion;
    for (const qint32 version : {1000000000, 1900000000, 0}) {
        SCOPED_TRACE(version);
        OCIVersion = version;
        query.setSQL(QStringLiteral("SELECT ' UPPER(\"名前\")' || CHR(10), NULL FROM DUAL"));
        query.open();
        EXPECT_EQ(ClientLongText(query.fields(0)), QStringLiteral(" UPPER(\"名前\")\n"));
        EXPECT_EQ(ClientLongText(query.fields(1)), QString());
        query.close();
    }
    OCIVersion = saved;
}

} // namespace

TEST_F(SmallQueries, AListFillClosesItsQueryAndPaintsAgainOnEveryWayOut)
{
    QWidget list;
    for (const bool fails : {false, true}) {
        try {
            TqzListFill fill(&list);
            EXPECT_FALSE(list.updatesEnabled());
            query.setSQL(QStringLiteral("SELECT TABLE_NAME FROM USER_TABLES"));
            query.open();
            fill.Close(&query);
            ASSERT_TRUE(query.active());
            if (fails)
                throw EDatabaseError(3113, QStringLiteral("end-of-file on communication channel"));
        } catch (const EDatabaseError&) {
            EXPECT_TRUE(fails);
        }
        EXPECT_FALSE(query.active()) << fails;
        EXPECT_TRUE(list.updatesEnabled()) << fails;
    }
    // A list filled with painting on (the progress option) is left as it was.
    list.setUpdatesEnabled(false);
    {
        const TqzListFill fill(&list, &query, false);
    }
    EXPECT_FALSE(list.updatesEnabled());
}
