// The error locator wired to the text editor control: its offsets are the editor's own, so
// the selection lands on the failing name in a statement of several rows.

#include "../platform/db/sampletestenv.h"

#include "editor/heditor.h"
#include "editor/helines.h"
#include "platform/db/qzquery.h"
#include "sqltext/qzerrorlocate.h"

using namespace dbtest;

namespace {

// The locator's view of a text editor control, as an SQL editor gives it.
class EditorTarget : public TqzErrorLocatorTarget
{
public:
    explicit EditorTarget(TEditor& editor)
        : m_editor(editor)
    {
    }

    QStringList Rows() const override
    {
        QStringList rows;
        for (int i = 0; i < m_editor.Lines()->Count(); ++i)
            rows << m_editor.Lines()->Get(i);
        return rows;
    }
    bool HasSelection() const override { return m_editor.Selected(); }
    void Select(int start, int length) override
    {
        // The start goes first: the test below moves the start alone to drop a selection, so a
        // length set before it would not last.
        m_editor.SetSelStart(start);
        m_editor.SetSelLength(length);
    }
    // Each row counts two more than its text, for the CR LF behind it. In the test below, row 2
    // starts at 19 + 2 + 0 + 2 = 23. The last row counts a break too, so selecting rows 2 to 6
    // asks for two characters past the end, and the last expectation relies on the control
    // stopping there.
    void SelectRows(int first, int last) override
    {
        const QStringList rows = Rows();
        int start = 0;
        for (int i = 0; i < first; ++i)
            start += int(rows.at(i).size()) + 2;
        int end = start;
        for (int i = first; i <= last; ++i)
            end += int(rows.at(i).size()) + 2;
        Select(start, end - start);
    }

private:
    TEditor& m_editor;
};

class ErrorLocatorInEditor : public SeedUsersFixture
{
protected:
    QString locate(const QString& message)
    {
        EditorTarget target(editor);
        TqzQuery query;
        query.setConnection(owner.get());
        LocateSQLError(target, &query, QStringLiteral("TEASHOP"), 2, 6, message);
        return editor.SelText();
    }

    // Kept across calls of locate, so a selection made by one call is still there for the next.
    TEditor editor;
};

TEST_F(ErrorLocatorInEditor, SelectsTheFailingNameOfAStatementBelowOthers)
{
    const QString statement = QStringLiteral("SELECT s.STAFF_ID,\r\n       s.NAMEX\r\nFROM   TEA_STAFF s,\r\n"
                                             "       TEA_NOSUCH h\r\nWHERE  s.SHOP_CODE = h.SHOP_CODE");
    editor.SetText(QStringLiteral("SELECT 1 FROM DUAL;\r\n\r\n") + statement);

    // The missing table is swapped for a real one, which leaves the column as the error to report.
    QString failing = statement;
    failing.replace(QStringLiteral("TEA_NOSUCH"), QStringLiteral("TEA_SHOP"));
    EXPECT_EQ(locate(error(*owner, failing)), QStringLiteral("s.NAMEX"));

    EXPECT_EQ(locate(error(*owner, statement)), QStringLiteral("TEA_NOSUCH"));

    // An error that names no column or table leaves an existing selection alone, so TEA_NOSUCH
    // must be deselected first.
    editor.SetSelStart(0);
    EXPECT_EQ(locate(QStringLiteral("ORA-00936: missing expression")), statement);
}

} // namespace
