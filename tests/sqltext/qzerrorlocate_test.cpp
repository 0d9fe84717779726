// The error locator on the sample database: statements that really fail there, and where
// the locator puts the selection.

#include "../platform/db/sampletestenv.h"

#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "sqltext/qzerrorlocate.h"

using namespace dbtest;

namespace {

// An editor as the locator sees it, recording what was selected.
class RecordingEditor : public TqzErrorLocatorTarget
{
public:
    explicit RecordingEditor(const QString& text, bool selected = false)
        : m_rows(text.split(QLatin1Char('\n')))
        , m_selected(selected)
    {
    }

    QStringList Rows() const override { return m_rows; }
    bool HasSelection() const override { return m_selected; }
    void Select(int start, int length) override
    {
        m_selection = QStringLiteral("text %1+%2").arg(start).arg(length);
        m_selected = true;
    }
    void SelectRows(int first, int last) override
    {
        m_selection = QStringLiteral("rows %1-%2").arg(first).arg(last);
        m_selected = true;
    }

    // What the selection covers: the selected text, or the rows; "-" when untouched.
    QString selection() const
    {
        if (!m_selection.startsWith(QLatin1String("text ")))
            return m_selection.isEmpty() ? QStringLiteral("-") : m_selection;
        const QStringList numbers = m_selection.mid(5).split(QLatin1Char('+'));
        return QStringLiteral("'") +
               m_rows.join(QStringLiteral("\r\n")).mid(numbers[0].toInt(), numbers[1].toInt()) +
               QStringLiteral("' at ") + numbers[0];
    }

private:
    QStringList m_rows;
    bool m_selected;
    QString m_selection;
};

class ErrorLocatorOnSample : public SeedUsersFixture
{
protected:
    // The error the statement raises as the user.
    QString failure(TqzConnection& connection, const QString& statement)
    {
        const QString message = error(connection, statement);
        EXPECT_FALSE(message.isEmpty()) << statement.toStdString();
        return message;
    }

    // Runs the statement (its rows in the editor start at firstLine), locates its error and
    // tells what got selected.
    QString locate(const QString& user, const QString& editorText, int firstLine, int lastLine,
                   const QString& message, bool selected = false)
    {
        TqzConnection& connection = user == QLatin1String("TEAREAD") ? *reader : *owner;
        RecordingEditor editor(editorText, selected);
        TqzQuery query;
        query.setConnection(&connection);
        LocateSQLError(editor, &query, user, firstLine, lastLine, message);
        return editor.selection();
    }

    QString runAndLocate(const QString& user, const QString& statement)
    {
        TqzConnection& connection = user == QLatin1String("TEAREAD") ? *reader : *owner;
        const QString message = failure(connection, statement);
        const int last = int(statement.count(QLatin1Char('\n')));
        return locate(user, statement, 0, last, message);
    }
};

TEST_F(ErrorLocatorOnSample, InvalidIdentifierSelectsTheNameStandingAlone)
{
    // Only the second DEPTNOX stands alone; the one inside XDEPTNOX is passed over.
    const QString text = QStringLiteral("-- report\n\n\nSELECT XDEPTNOX, DEPTNOX FROM EMP\n");
    EXPECT_EQ(locate(QStringLiteral("TEASHOP"), text, 3, 3,
                     QStringLiteral("ORA-00904: \"DEPTNOX\": invalid identifier")),
              QStringLiteral("'DEPTNOX' at 32"));
    // A name that stands only inside longer words: the statement's rows are selected.
    EXPECT_EQ(locate(QStringLiteral("TEASHOP"), QStringLiteral("SELECT NAMEX_OLD, XNAMEX\nFROM TEA_STAFF"), 0,
                     1, QStringLiteral("ORA-00904: \"NAMEX\": invalid identifier")),
              QStringLiteral("rows 0-1"));
    // In rows outside the statement the name is not looked for.
    const QString before = QStringLiteral("SELECT DEPTNOX FROM EMP\nSELECT XDEPTNOX FROM EMP");
    EXPECT_EQ(locate(QStringLiteral("TEASHOP"), before, 1, 1,
                     QStringLiteral("ORA-00904: \"DEPTNOX\": invalid identifier")),
              QStringLiteral("rows 1-1"));
}

struct StatementCase
{
    const char* statement;
    const char* selection;
};

TEST_F(ErrorLocatorOnSample, InvalidIdentifierInMultiLineStatementsWithAliases)
{
    const StatementCase cases[] = {
        {"SELECT s.STAFF_ID,\n       s.NAMEX,\n       h.NAME\nFROM   TEA_STAFF s,\n       TEA_SHOP h\n"
         "WHERE  s.SHOP_CODE = h.SHOP_CODE",
         "'s.NAMEX' at 27"},
        {"SELECT NAME\nFROM   TEA_STAFF\nWHERE  HIRED_ONX > SYSDATE - 30", "'HIRED_ONX' at 38"},
        {"SELECT s.NAME\n  FROM TEA_STAFF s\n WHERE s.MANAGER = 1", "'s.MANAGER' at 42"},
        // A quoted lower-case name is never found: the rows are upper-cased, the name is not.
        {"SELECT \"name\"\nFROM TEA_STAFF", "rows 0-1"},
    };
    for (const StatementCase& c : cases) {
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(runAndLocate(QStringLiteral("TEASHOP"), QString::fromUtf8(c.statement)),
                  QString::fromUtf8(c.selection));
    }
}

TEST_F(ErrorLocatorOnSample, MissingTableSelectsTheFirstTableTheDictionaryLacks)
{
    const StatementCase cases[] = {
        {"SELECT o.ORDER_ID, x.NAME\nFROM   TEASHOP.TEA_ORDER o,\n       TEA_NOSUCH x\nWHERE  o.ORDER_ID = "
         "x.ID",
         "'TEA_NOSUCH' at 63"},
        // The owner counts: the table exists for TEASHOP, not for the owner written.
        {"SELECT *\nFROM TEA_SHOP h,\n     NOBODY.TEA_STAFF s", "'NOBODY.TEA_STAFF' at 33"},
        {"SELECT *\nFROM teashop.tea_nosuch n", "'teashop.tea_nosuch' at 15"},
        // Two missing tables: the first one in the statement.
        {"SELECT *\nFROM TEA_SHOP a\nJOIN MISSING_ONE b ON a.SHOP_CODE = b.SHOP_CODE\nJOIN MISSING_TWO c ON "
         "1 = 1",
         "'MISSING_ONE' at 32"},
        // A name inside a longer word is not the table.
        {"SELECT NOPE_COL\nFROM NOPE", "'NOPE' at 22"},
        // Quoted names keep their case in the dictionary.
        {"SELECT *\nFROM \"tea_shop\"", "'\"tea_shop\"' at 15"},
        // An inner statement is read too (its closing parenthesis stops the parser, after the
        // table was read).
        {"SELECT *\nFROM TEA_ORDER o\nWHERE o.SHOP_CODE IN ( SELECT h.SHOP_CODE FROM GONE h WHERE h.X = 1 )",
         "'GONE' at 75"},
    };
    for (const StatementCase& c : cases) {
        SCOPED_TRACE(c.statement);
        EXPECT_EQ(runAndLocate(QStringLiteral("TEASHOP"), QString::fromUtf8(c.statement)),
                  QString::fromUtf8(c.selection));
    }
}

TEST_F(ErrorLocatorOnSample, ViewsAndSynonymsAreNotTakenForTheMissingTable)
{
    // TEAREAD reads TEASHOP's tables through private synonyms (a table's and a view's) and a
    // public one; the table that is really missing is the one to select.
    const QString statement = QStringLiteral("SELECT *\nFROM   TEA_PRODUCT p,\n       TEA_PRODUCT_V v,\n"
                                             "       TEA_CATEGORY c,\n       NOPE n");
    EXPECT_EQ(runAndLocate(QStringLiteral("TEAREAD"), statement), QStringLiteral("'NOPE' at 89"));
    EXPECT_EQ(
        runAndLocate(QStringLiteral("TEASHOP"), QStringLiteral("SELECT * FROM TEA_PRODUCT_V v, GONE g")),
        QStringLiteral("'GONE' at 31"));
}

TEST_F(ErrorLocatorOnSample, MissingTableLeavesTheSelectionWhenNothingIsFound)
{
    const QString message = QStringLiteral("ORA-00942: table or view does not exist");
    // Every table exists.
    EXPECT_EQ(locate(QStringLiteral("TEASHOP"), QStringLiteral("SELECT * FROM TEA_SHOP"), 0, 0, message),
              QStringLiteral("-"));
    // Rows out of order: nothing parsed, nothing changed.
    EXPECT_EQ(locate(QStringLiteral("TEASHOP"), QStringLiteral("SELECT * FROM GONE\nx"), 1, 0, message),
              QStringLiteral("-"));
    // A statement the parser cannot take: its rows are selected, then a missing table read
    // before the failure still takes the selection.
    EXPECT_EQ(locate(QStringLiteral("TEASHOP"),
                     QStringLiteral("SELECT 1 FROM GONE g WHERE g.X = 1\nUNION SELECT 1 FROM DUAL"), 0, 1,
                     message),
              QStringLiteral("'GONE' at 14"));
    EXPECT_EQ(locate(QStringLiteral("TEASHOP"),
                     QStringLiteral("SELECT 1 FROM DUAL\nUNION SELECT 1 FROM GONE"), 0, 1, message),
              QStringLiteral("rows 0-1"));
}

TEST_F(ErrorLocatorOnSample, OtherErrorsKeepAnExistingSelection)
{
    const QString message = failure(*owner, QStringLiteral("SELECT 1 / 0 FROM DUAL"));
    ASSERT_TRUE(message.startsWith(QLatin1String("ORA-01476")));
    const QString text = QStringLiteral("SELECT 1 FROM DUAL\n\nSELECT 1 / 0\nFROM DUAL");
    EXPECT_EQ(locate(QStringLiteral("TEASHOP"), text, 2, 3, message, true), QStringLiteral("-"));
    EXPECT_EQ(locate(QStringLiteral("TEASHOP"), text, 2, 3, message, false), QStringLiteral("rows 2-3"));
}

TEST_F(ErrorLocatorOnSample, LookupErrorsReachTheCaller)
{
    TqzConnection closed;
    TqzQuery query;
    query.setConnection(&closed);
    RecordingEditor editor(QStringLiteral("SELECT * FROM GONE"));
    EXPECT_THROW(LocateSQLError(editor, &query, QStringLiteral("TEASHOP"), 0, 0,
                                QStringLiteral("ORA-00942: table or view does not exist")),
                 EDatabaseError);
}

TEST(ErrorLocatorName, OffsetsCountLineBreaksAsTwo)
{
    const QStringList rows{QStringLiteral("ab"), QStringLiteral("x emp"), QStringLiteral("emp,emp")};
    EXPECT_EQ(FindSQLErrorName(rows, 0, 2, QStringLiteral("EMP")), 4 + 2);
    EXPECT_EQ(FindSQLErrorName(rows, 2, 2, QStringLiteral("EMP")), 4 + 7);
    EXPECT_EQ(FindSQLErrorName(rows, 0, 0, QStringLiteral("EMP")), -1);
    EXPECT_EQ(FindSQLErrorName(rows, 0, 2, QString()), -1);
    EXPECT_EQ(FindSQLErrorName(rows, 0, 2, QStringLiteral("emp")), -1); // the name itself is not upper-cased
    // Upper-casing keeps positions: ß would become two letters.
    EXPECT_EQ(FindSQLErrorName({QStringLiteral("ß x")}, 0, 0, QStringLiteral("X")), 2);
}

} // namespace
