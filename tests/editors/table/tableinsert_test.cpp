// The rows of a table as INSERT statements: the value formats, the column list around
// virtual columns, the 70-character breaks, and scripts that give the same rows back when
// they run in a fresh database.

#include "tablerowsfixture.h"

#include "common/qzobjtype.h"
#include "editors/table/tableeditors.h"
#include "editors/table/tableinsert.h"

namespace {

class TableInsertTest : public TableRowsFixture
{
protected:
    TTableDataSettings IntoScript() const { return TTableDataSettings{}; }
};

TEST_F(TableInsertTest, ValueFormatsOfEveryColumnKind)
{
    Insert(QStringLiteral("1, '緑茶「玉露」''s', 'first' || CHR(13) || CHR(10) || '/' || CHR(10) || 'third', "
                          "TO_DATE('2024/01/05', 'YYYY/MM/DD'), "
                          "TO_TIMESTAMP('2024/03/04 05:06:07.123', 'YYYY/MM/DD HH24:MI:SS.FF'), "
                          "HEXTORAW('FFD8'), HEXTORAW('0A0B'), 12.5"));
    Insert(QStringLiteral("2, NULL, EMPTY_CLOB(), TO_DATE('2024/12/31 13:04:05', 'YYYY/MM/DD HH24:MI:SS'), "
                          "NULL, NULL, NULL, NULL"));

    EXPECT_EQ(ScriptOf(IntoScript()),
              QStringLiteral(
                  "-- BLOB 列の値は出力していません (NULL): PHOTO\r\n"
                  "INSERT INTO TEASHOP.QS_ROWS(ID,NAME,NOTE,MADE,STAMP,PHOTO,CODE,TOTAL) VALUES(1,\r\n"
                  "'緑茶「玉露」''s','first'||CHR(13)||CHR(10)||'/'||CHR(10)||'third',to_date('2024/01/05', "
                  "'YYYY/MM/DD'),\r\n"
                  "TO_TIMESTAMP('2024/03/04 05:06:07.123', 'YYYY/MM/DD HH24:MI:SS.FF'),null,\r\n"
                  "HEXTORAW('0A0B'),12.5)\r\n"
                  "/\r\n"
                  "INSERT INTO TEASHOP.QS_ROWS(ID,NAME,NOTE,MADE,STAMP,PHOTO,CODE,TOTAL) VALUES(2,\r\n"
                  "null,EMPTY_CLOB(),to_date('2024/12/31 13:04:05', 'YYYY/MM/DD HH24:MI:SS'),\r\n"
                  "null,null,null,null)\r\n"
                  "/\r\n"));
}

TEST_F(TableInsertTest, ScriptGivesTheSameRowsInAFreshDatabase)
{
    Insert(QStringLiteral("1, '日本語の''引用'' 文字列', '一行目' || CHR(10) || '/' || CHR(10) || '  /  ', "
                          "TO_DATE('2023/07/08 09:10:11', 'YYYY/MM/DD HH24:MI:SS'), "
                          "TO_TIMESTAMP('2024/03/04 05:06:07.891', 'YYYY/MM/DD HH24:MI:SS.FF'), "
                          "NULL, HEXTORAW('00FF10'), -3.25"));
    Insert(QStringLiteral("2, 'x', EMPTY_CLOB(), TO_DATE('2024/02/29', 'YYYY/MM/DD'), NULL, NULL, NULL, 0"));
    Insert(QStringLiteral("3, NULL, NULL, NULL, NULL, NULL, NULL, NULL"));
    const QString script = ScriptOf(IntoScript());

    EXPECT_EQ(RunIntoFreshDatabase(script), OwnRows());
    // No line of a value can close a statement early.
    const QStringList lines = script.split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.count(QStringLiteral("/")), 3);
}

TEST_F(TableInsertTest, TheTablesWholeScriptOutputGivesTheSameTableAndRowsInAFreshDatabase)
{
    RegisterTableEditors();
    Insert(QStringLiteral("1, '新茶「八十八夜」''s', '茶葉の説明' || CHR(10) || '/' || CHR(10) || '終わり', "
                          "TO_DATE('2025/05/02 08:08:08', 'YYYY/MM/DD HH24:MI:SS'), "
                          "TO_TIMESTAMP('2025/05/02 08:08:08.125', 'YYYY/MM/DD HH24:MI:SS.FF'), "
                          "NULL, HEXTORAW('CAFE'), 1080"));
    Insert(QStringLiteral(
        "2, NULL, EMPTY_CLOB(), NULL, "
        "TO_TIMESTAMP('2024/12/31 23:59:59.999', 'YYYY/MM/DD HH24:MI:SS.FF'), NULL, NULL, NULL"));
    ScriptOption.Insert = true;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    window->OutputScript(otTable, QStringLiteral("TEASHOP"), QStringLiteral("QS_ROWS"), buffer);
    UnregisterTableEditors();
    const QByteArray bytes = buffer.data();
    const QString script =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    ASSERT_TRUE(script.startsWith(QStringLiteral("CREATE TABLE QS_ROWS"))) << script.toStdString();
    ASSERT_TRUE(script.contains(QStringLiteral("INSERT INTO QS_ROWS("))) << script.toStdString();

    // The script alone builds the table, its virtual columns included, and its rows.
    EXPECT_EQ(RunIntoFreshDatabase(script, false), OwnRows()) << script.toStdString();
}

TEST_F(TableInsertTest, LongTextIsJoinedFromPiecesTheServerTakes)
{
    // 5000 characters of three bytes each: four pieces, the first one a CLOB.
    const QString note = QString(5000, QChar(0x8336)); // 茶
    window->ExecuteSQLWithParams(QStringLiteral("INSERT INTO TEASHOP.QS_ROWS(ID, NOTE) VALUES(7, :NOTE)"),
                                 {note});
    const QString script = ScriptOf(IntoScript());

    const QString expression = InsertTextValue(note, true);
    EXPECT_TRUE(expression.startsWith(QStringLiteral("TO_CLOB('"))) << expression.left(20).toStdString();
    QString body = expression.mid(8); // the pieces without TO_CLOB( and the outer quotes
    body.replace(QStringLiteral("')||'"), QStringLiteral("'||'"));
    const QStringList pieces = body.mid(1, body.size() - 2).split(QStringLiteral("'||'"));
    ASSERT_EQ(pieces.size(), 4);
    for (const QString& piece : pieces)
        EXPECT_LE(piece.toUtf8().size(), kMaxLiteralBytes + 2);
    EXPECT_TRUE(script.contains(expression));
    EXPECT_EQ(RunIntoFreshDatabase(script), OwnRows());
}

TEST_F(TableInsertTest, TextValues)
{
    struct Case
    {
        QString text;
        bool lob;
        QString expected;
    };
    const QList<Case> cases{
        {QString(), false, QStringLiteral("' '")},
        {QString(), true, QStringLiteral("EMPTY_CLOB()")},
        {QStringLiteral("it's"), false, QStringLiteral("'it''s'")},
        {QStringLiteral("a\r\n/\r\nb"), false,
         QStringLiteral("'a'||CHR(13)||CHR(10)||'/'||CHR(13)||CHR(10)||'b'")},
        {QStringLiteral("\n"), true, QStringLiteral("CHR(10)")},
        // A short text stays one literal, a CLOB's too.
        {QString(4000, QLatin1Char('x')), true,
         QLatin1Char('\'') + QString(4000, QLatin1Char('x')) + QLatin1Char('\'')},
        {QString(4001, QLatin1Char('x')), false,
         QLatin1Char('\'') + QString(4000, QLatin1Char('x')) + QStringLiteral("'||'x'")},
        {QString(4001, QLatin1Char('x')), true,
         QStringLiteral("TO_CLOB('") + QString(4000, QLatin1Char('x')) + QStringLiteral("')||'x'")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InsertTextValue(c.text, c.lob), c.expected) << c.text.left(10).toStdString();
    // A character outside the basic plane is never cut in two.
    const QString wide = QString(1999, QLatin1Char('x')) + QString::fromUcs4(U"\U0001F375\U0001F375");
    const QString split = InsertTextValue(wide + QString(1000, QChar(0x8336)), false);
    EXPECT_FALSE(split.contains(QStringLiteral("\uFFFD")));
    EXPECT_TRUE(split.contains(QString::fromUcs4(U"\U0001F375\U0001F375")));
}

TEST_F(TableInsertTest, VirtualColumnsAreLeftOutOfTheListAndTheValues)
{
    Insert(QStringLiteral("5, 'v', NULL, NULL, NULL, NULL, NULL, NULL"));
    const QString script = ScriptOf(IntoScript());
    EXPECT_TRUE(script.contains(QStringLiteral("(ID,NAME,NOTE,MADE,STAMP,PHOTO,CODE,TOTAL) VALUES(5,")))
        << script.toStdString();
    EXPECT_TRUE(script.contains(QStringLiteral("null,null,null)\r\n/"))) << script.toStdString();

    // Without virtual columns the statements name no columns.
    EXPECT_EQ(InsertColumnList({{QStringLiteral("A"), false}, {QStringLiteral("b c"), false}}), QString());
    EXPECT_EQ(
        InsertColumnList(
            {{QStringLiteral("A"), false}, {QStringLiteral("V"), true}, {QStringLiteral("b c"), false}}),
        QStringLiteral("(A,\"b c\")"));
}

TEST_F(TableInsertTest, LongRowsBreakAfterTheValueThatPassesSeventyCharacters)
{
    Insert(QStringLiteral("9, '") + QString(80, QLatin1Char('n')) +
           QStringLiteral("', NULL, NULL, NULL, NULL, "
                          "NULL, 1"));
    const QString script = ScriptOf(IntoScript());
    ASSERT_TRUE(script.startsWith(kBlobNote));
    const QStringList lines = script.mid(kBlobNote.size()).split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines.at(0).endsWith(QStringLiteral("VALUES(9,")));
    EXPECT_EQ(lines.at(1), QLatin1Char('\'') + QString(80, QLatin1Char('n')) + QStringLiteral("',"));
    EXPECT_EQ(lines.at(2), QStringLiteral("null,null,null,null,null,1)"));
    EXPECT_EQ(lines.at(3), QStringLiteral("/"));
}

TEST_F(TableInsertTest, EmptyTableWritesNothing)
{
    EXPECT_EQ(ScriptOf(IntoScript()), QString());
}

} // namespace
