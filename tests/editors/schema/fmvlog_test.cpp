// The MATERIALIZED VIEW LOG editor in a main window on the sample database: the seed log of
// TEA_ORDER loaded with its marks and recorded columns (and with the key choice before 12.2),
// its CREATE text, a storage change altered, a move to another table, the log page and how
// its grid writes each type, checks and delete.

#include "editorfixture.h"

#include "editors/schema/fmvlog.h"
#include "editors/schema/mvlogcell.h"
#include "editors/table/rstorage.h"
#include "grid/qzdbgrid.h"
#include "grid/qzdbgridbase.h"
#include "platform/db/qzquery.h"
#include "shell/fddlexec.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"
#include "support/hostilenames.h"

#include <QAction>
#include <QImage>
#include <QListWidget>
#include <QMap>
#include <QScopeGuard>
#include <QTabWidget>

namespace {

// Drives the log editor through a real main window against the sample database. Most tests open a
// log, change the controls as a user would, compare the lines of BuildScript with the expected
// DDL, trigger the compile action and then look at the reloaded editor or the dictionary. SetUp
// opens the window that the tests share through w, and the tests count on finding the seed log of
// TEA_ORDER unchanged and no other log in the schema. The log page has its own checks: one on the
// joined rows, one that reads pixels from the painted grid.
class MViewLogEditorTest : public SchemaEditorFixture
{
protected:
    void SetUp() override
    {
        SchemaEditorFixture::SetUp();
        w = OpenWindow(QStringLiteral("TEASHOP"));
        // A fatal failure in SetUp makes the test framework skip the test body, so the tests use w
        // without checking it again.
        ASSERT_NE(w, nullptr);
        // A failing statement would keep the execution window open: it is worked through.
        WorkExecutionWindow(true);
    }
    TfrmMViewlog* OpenLog(TfrmObject* window, const QString& table, TOpenMode mode = omDefine)
    {
        // The cast gives null when no editor opened or one of another type did, which is why
        // callers assert the result before using it.
        return qobject_cast<TfrmMViewlog*>(
            window->OpenObject(otMaterializedViewLog, QStringLiteral("TEASHOP"), table, mode));
    }
    static QStringList Marks(TfrmMViewlog* editor)
    {
        QStringList marks;
        // Walks the rows from top to bottom, so expected lists must name the marks in the order of
        // the list, not in the order they were ticked.
        for (int i = 0; i < editor->chkKey()->count(); ++i)
            if (editor->chkKey()->item(i)->checkState() == Qt::Checked)
                marks << editor->chkKey()->item(i)->text();
        return marks;
    }
    QStringList Logs()
    {
        auto session = Open(QStringLiteral("QSADMIN"));
        // Asks the dictionary rather than the editor, so a test can tell what the database holds
        // from what the form shows. The ordering lets tests compare whole lists.
        TqzQuery* query = session->OpenSQL(
            QStringLiteral("SELECT MASTER FROM DBA_MVIEW_LOGS WHERE LOG_OWNER = 'TEASHOP' ORDER BY MASTER"));
        QStringList masters;
        for (; !query->eof(); query->next())
            masters << query->fields(0).asString();
        query->close();
        return masters;
    }

    TfrmObject* w = nullptr;
};

TEST_F(MViewLogEditorTest, TheSeedLogLoadsItsMarksColumnsAndNewValues)
{
    TfrmMViewlog* editor = OpenLog(w, QStringLiteral("TEA_ORDER"));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "MATERIALIZED VIEW LOG - TEASHOP.TEA_ORDER @ " + w->DatabaseName());
    // A log has no name of its own to type: the master table identifies it, in the window title as
    // well.
    EXPECT_TRUE(editor->pnlName()->isHidden());
    EXPECT_EQ(editor->cmbTableOwner()->currentText(), "TEASHOP");
    EXPECT_EQ(editor->cmbTableName()->currentText(), "TEA_ORDER");
    // The list with a check box for each mark replaces the single choice here; the test for
    // servers before 12.2 expects the opposite pair.
    EXPECT_TRUE(editor->cmbKey()->isHidden());
    EXPECT_EQ(Marks(editor), (QStringList{"PRIMARY KEY", "ROWID"}));
    EXPECT_EQ(editor->txtKeyColumn()->text(), "STATUS");
    EXPECT_TRUE(editor->chkNewValues()->isChecked());
    // The storage page works on the table that holds the log's rows, not on the master, hence the
    // MLOG$_ prefix.
    EXPECT_TRUE(editor->fraStorage()->TableName.startsWith("MLOG$_TEA_ORDER"));
    // Loading fills the same controls a user edits, and that must not count as a change.
    EXPECT_FALSE(editor->Modified());
    Shot(editor, "mvlog-define");

    const QString script =
        Script(w, otMaterializedViewLog, QStringLiteral("TEASHOP"), QStringLiteral("TEA_ORDER"));
    // Script output leaves out the schema of the login user's own table.
    EXPECT_TRUE(script.startsWith("CREATE MATERIALIZED VIEW LOG ON TEA_ORDER\r\n")) << script.toStdString();
    // Fixes the order of the clauses as well as their text: marks, recorded columns, new values,
    // then the slash that ends the statement.
    EXPECT_TRUE(script.contains("WITH PRIMARY KEY, ROWID\r\n(STATUS)\r\nINCLUDING NEW VALUES\r\n/\r\n"))
        << script.toStdString();
}

TEST_F(MViewLogEditorTest, TheRecordedColumnsOfATableUnderAQuotedNameLoad)
{
    // Runs the whole path of load, change and compile once for each table name that needs quoting;
    // entries for other kinds of object are skipped.
    for (const HostileName& h : kHostileNames) {
        if (h.ObjectKind != HostileName::Table)
            continue;
        SCOPED_TRACE(h.Name);
        const QString target = QStringLiteral("TEASHOP.") + h.quoted();
        w->ExecuteSQL(QStringLiteral("CREATE TABLE ") + target +
                      QStringLiteral(" (ID NUMBER(5) PRIMARY KEY, NOTE VARCHAR2(20))"));
        // One mark and one column, unlike the seed log, so the values checked below must come from
        // this table's log.
        w->ExecuteSQL(QStringLiteral("CREATE MATERIALIZED VIEW LOG ON ") + target +
                      QStringLiteral(" WITH PRIMARY KEY (NOTE) INCLUDING NEW VALUES"));
        TfrmMViewlog* editor = OpenLog(w, h.name());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(Marks(editor), QStringList{"PRIMARY KEY"});
        EXPECT_EQ(editor->txtKeyColumn()->text(), "NOTE");
        // The combo box shows the bare name while the script below must carry the quoted one;
        // mixing up the two forms would fail one of these checks.
        EXPECT_EQ(editor->cmbTableName()->currentText(), h.name());
        editor->pagObject()->setCurrentWidget(editor->tabStorage());
        Retype(editor->fraStorage()->txtPctFree, QStringLiteral("25"));
        const QStringList alter = editor->BuildScript();
        // Stops here on an empty script, because first() may not be called on an empty list.
        ASSERT_FALSE(alter.isEmpty());
        EXPECT_EQ(alter.first(), QStringLiteral("ALTER MATERIALIZED VIEW LOG ON ") + target);
        // A disabled action ignores trigger(), so the actions are refreshed first. Otherwise the
        // error count could be zero merely because nothing ran.
        editor->UpdateActions();
        editor->actCompile()->trigger();
        EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
        EXPECT_FALSE(editor->Modified());
        // Closes the window around this editor, so the next name starts with a fresh one.
        editor->parentWidget()->close();
    }
}

TEST_F(MViewLogEditorTest, Before122TheKeyIsOneChoice)
{
    // Opens a second window that takes the server for an 11.2 one; the window from SetUp stays
    // open but is not used.
    TfrmObject* old = OpenWindow(QStringLiteral("TEASHOP"), QStringLiteral("11.2.0.4.0"));
    TfrmMViewlog* editor = OpenLog(old, QStringLiteral("TEA_ORDER"), omSource);
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->cmbKey()->isHidden());
    EXPECT_TRUE(editor->chkKey()->isHidden());
    EXPECT_EQ(editor->cmbKey()->currentText(), "PRIMARY KEY, ROWID");
    const QString text = editor->fraMemo()->txtSQL()->Lines()->Text();
    // The slash follows the marks directly, so this text has neither the recorded STATUS column
    // nor a new values clause, although the same log shows both in the first test.
    EXPECT_TRUE(text.contains("WITH PRIMARY KEY, ROWID\r\n/")) << text.toStdString();
    EXPECT_FALSE(text.contains("NEW VALUES"));
}

TEST_F(MViewLogEditorTest, AStorageChangeIsAlteredAndAMarkReCreatesTheLog)
{
    TfrmMViewlog* editor = OpenLog(w, QStringLiteral("TEA_ORDER"));
    ASSERT_NE(editor, nullptr);
    editor->pagObject()->setCurrentWidget(editor->tabStorage());
    ASSERT_EQ(editor->ActivePage(), editor->tabStorage());
    Retype(editor->fraStorage()->txtPctFree, QStringLiteral("25"));
    EXPECT_TRUE(editor->Modified());
    // A change of storage alone can be altered in place, so the log and its rows are kept; the
    // mark ticked further down leads to a drop and a new log instead.
    const QStringList alter = editor->BuildScript();
    EXPECT_EQ(alter.first(), "ALTER MATERIALIZED VIEW LOG ON TEASHOP.TEA_ORDER");
    EXPECT_TRUE(alter.contains("PCTFREE 25")) << alter.join('\n').toStdString();
    // The idle update enables the compile action.
    editor->UpdateActions();
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_FALSE(editor->Modified());
    // The new value must still be there after the compile, not the one loaded at the start.
    EXPECT_EQ(editor->fraStorage()->txtPctFree->text(), "25");

    editor->pagObject()->setCurrentWidget(editor->tabDefine());
    ASSERT_EQ(editor->ActivePage(), editor->tabDefine());
    // The lk constant serves as the row number in the list, so the rows must stay in the order of
    // those constants.
    QListWidgetItem* sequence = editor->chkKey()->item(lkSequence);
    // The rectangle is in viewport coordinates, which is why the click goes to the viewport and
    // not to the list itself.
    const QRect rect = editor->chkKey()->visualItemRect(sequence);
    // A click on the box ticks it.
    QTest::mouseClick(editor->chkKey()->viewport(), Qt::LeftButton, {},
                      QPoint(rect.left() + 10, rect.center().y()));
    // Had the click missed the box, the script checks below would be testing an unchanged log.
    ASSERT_EQ(sequence->checkState(), Qt::Checked);
    EXPECT_TRUE(editor->Modified());
    const QStringList create = editor->BuildScript();
    ASSERT_GE(create.size(), 4);
    // A table can have only one log, so the old one must go first, and the slash makes the drop a
    // statement of its own that runs before the create.
    EXPECT_EQ(create.mid(0, 3), (QStringList{"DROP MATERIALIZED VIEW LOG ON TEASHOP.TEA_ORDER", "/",
                                             "CREATE MATERIALIZED VIEW LOG ON TEASHOP.TEA_ORDER"}));
    // This contains() looks for a complete line of the script, so a further mark or a different
    // order would fail.
    EXPECT_TRUE(create.contains("WITH PRIMARY KEY, ROWID, SEQUENCE")) << create.join('\n').toStdString();
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_EQ(Marks(editor), (QStringList{"PRIMARY KEY", "ROWID", "SEQUENCE"}));
}

TEST_F(MViewLogEditorTest, MovingTheLogToAnotherTableDropsTheOldOne)
{
    TfrmMViewlog* editor = OpenLog(w, QStringLiteral("TEA_ORDER"));
    ASSERT_NE(editor, nullptr);
    // Types into the line edit of the combo box, as a user would, instead of picking an entry.
    Retype(editor->cmbTableName()->lineEdit(), QStringLiteral("TEA_SHOP"));
    // TEA_SHOP has no STATUS column to record.
    Retype(editor->txtKeyColumn(), QString());
    EXPECT_TRUE(editor->Modified());
    const QStringList script = editor->BuildScript();
    // The drop must name the table the log was loaded from and the create the one now typed, so
    // the editor has to remember the old table while the field already shows the new one.
    EXPECT_EQ(script.mid(0, 3), (QStringList{"DROP MATERIALIZED VIEW LOG ON TEASHOP.TEA_ORDER", "/",
                                             "CREATE MATERIALIZED VIEW LOG ON TEASHOP.TEA_SHOP"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_EQ(editor->windowTitle(), "MATERIALIZED VIEW LOG - TEASHOP.TEA_SHOP @ " + w->DatabaseName());
    // One entry proves both halves of the move: the log on TEA_SHOP exists and the one on
    // TEA_ORDER is gone.
    EXPECT_EQ(Logs(), QStringList{"TEA_SHOP"});
    EXPECT_EQ(editor->cmbTableName()->currentText(), "TEA_SHOP");
}

TEST_F(MViewLogEditorTest, TheLogPageShowsTheLoggedRows)
{
    // Changes a recorded column of the master, so that the log has at least one row to show.
    w->ExecuteSQL(QStringLiteral("UPDATE TEASHOP.TEA_ORDER SET STATUS = 'PAID' WHERE ORDER_ID = 1"));
    TfrmMViewlog* editor = OpenLog(w, QStringLiteral("TEA_ORDER"), omData);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->ActivePage(), editor->tabLog());
    ASSERT_TRUE(editor->qryLog()->active());
    // Fetches everything before counting, so the count does not depend on how many rows the grid
    // has asked for so far.
    editor->qryLog()->fetchAll();
    EXPECT_GE(editor->qryLog()->recordCount(), 1);
    // The log joined with its master: the master's columns beside the log's.
    EXPECT_NE(editor->qryLog()->findField(QStringLiteral("CUSTOMER_ID")), nullptr);
    EXPECT_NE(editor->qryLog()->findField(QStringLiteral("DMLTYPE$$")), nullptr);
    // The page leaves this column of the log out of the joined result.
    EXPECT_EQ(editor->qryLog()->findField(QStringLiteral("OLD_NEW$$")), nullptr);
    Shot(editor, "mvlog-log");
    editor->UpdateActions();
    // Delete stays disabled on this page even after the idle update, though it works from the
    // define page.
    EXPECT_FALSE(editor->actDelete()->isEnabled());
}

// The columns of the painted cell whose colour is not the cell's own background (its most
// frequent colour): where the routine put the text.
struct InkSpan
{
    // Both ends stay at -1 when the cell holds nothing but background, and the caller asserts on
    // that.
    int first = -1;
    int last = -1;
    bool blue = false;
};

InkSpan InkIn(const QImage& image, const QRect& cell)
{
    // Leaves out a border of one pixel, so that grid lines are not taken for text.
    const QRect inner = cell.adjusted(1, 1, -1, -1);
    QMap<QRgb, int> counts;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            ++counts[image.pixel(x, y)];
    // If colour 0 does not occur its count reads as 0, so the first colour found replaces it. The
    // comparison is strict, so of two equally frequent colours the one with the lower value stays.
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    InkSpan span;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.rgb() == background)
                continue;
            // The test for a negative value is needed because min() would otherwise keep the
            // initial -1 for good. Ink at x = 12, then 9, then 30 gives first 9 and last 30.
            span.first = span.first < 0 ? x : std::min(span.first, x);
            span.last = std::max(span.last, x);
            // One clearly blue pixel is enough. Pure blue (0, 0, 255) counts, while a pale edge
            // pixel such as (120, 120, 255) does not, so smoothed edges alone do not decide it.
            span.blue = span.blue || (c.blue() > 150 && c.red() < 100 && c.green() < 100);
        }
    return span;
}

TEST_F(MViewLogEditorTest, TheLogGridWritesNumbersBytesAndNullsByTypeAndEditsNothing)
{
    // The order matters: the log must exist before the insert, or the row would not be recorded
    // and the page would have nothing to join.
    for (const char* sql :
         {"CREATE TABLE TEASHOP.LOG_CELL (ID NUMBER(5) PRIMARY KEY, BIG NUMBER(15), AMOUNT NUMBER, "
          "CODE RAW(4), NOTE VARCHAR2(10))",
          "CREATE MATERIALIZED VIEW LOG ON TEASHOP.LOG_CELL WITH PRIMARY KEY, ROWID (BIG, AMOUNT, CODE, "
          "NOTE)",
          "INSERT INTO TEASHOP.LOG_CELL VALUES (7, 123456789012, 2.5, HEXTORAW('0AFF'), NULL)", "COMMIT"})
        w->ExecuteSQL(QString::fromLatin1(sql));
    // Keeps the old setting and puts it back on every way out, including the early return of a
    // failed ASSERT, so other tests do not inherit the change.
    const auto restore = qScopeGuard([showNull = AppOption.ShowNull] { AppOption.ShowNull = showNull; });
    AppOption.ShowNull = true;
    TfrmMViewlog* editor = OpenLog(w, QStringLiteral("LOG_CELL"), omData);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(editor->qryLog()->active());
    editor->parentWidget()->resize(1200, 500);
    // Lets the resize and the repaint it causes be handled before cells are measured and the grid
    // is grabbed.
    QTest::qWait(50);
    TqzDBGridV* grid = editor->grdLog();
    EXPECT_EQ(grid->options() & (dgEditing | dgAlwaysShowEditor), 0);

    struct Case
    {
        const char* column;
        TMViewLogCellPaint paint;
        const char* text;
    };
    // The log joined with its master: the master's columns, then the log's change columns.
    const Case cases[] = {{"ID", TMViewLogCellPaint::Right, "7"},
                          {"AMOUNT", TMViewLogCellPaint::Right, "2.5"},
                          {"BIG", TMViewLogCellPaint::Left, "123456789012"},
                          {"CODE", TMViewLogCellPaint::Left, "0AFF"},
                          {"NOTE", TMViewLogCellPaint::Null, "(NULL)"},
                          {"DMLTYPE$$", TMViewLogCellPaint::Grid, ""}};
    const QImage image = grid->grab().toImage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        int index = -1;
        // The search does not stop at a match, so if two fields shared a name the last one would
        // be used.
        for (int i = 0; i < grid->FieldCount(); ++i)
            if (grid->GetFields(i)->fieldName() == QLatin1String(c.column))
                index = i;
        ASSERT_GE(index, 0);
        // The cell routine is asked directly first; the pixels below then show whether the grid
        // really paints what it answered.
        const TMViewLogCell cell = MViewLogCell(*grid->GetFields(index), true);
        EXPECT_EQ(cell.Paint, c.paint);
        EXPECT_EQ(cell.Text, QLatin1String(c.text));
        // Fields count from 0 but grid columns include the indicator, and the title takes the top,
        // so both offsets are added to reach the field's cell in the first data row.
        const QRect rect = grid->GetCellRect(index + grid->IndicatorOffset(), grid->TitleOffset());
        // The log's own columns lie past the grid's right edge, beyond the wide row address.
        if (c.paint == TMViewLogCellPaint::Grid || !image.rect().contains(rect))
            continue;
        const InkSpan ink = InkIn(image, rect);
        ASSERT_GE(ink.first, 0);
        const int width = grid->fontMetrics().horizontalAdvance(QLatin1String(c.text));
        // Text on the right must end within 4 pixels of the right edge and must not begin at the
        // left one, so text that fills the cell fails.
        if (c.paint == TMViewLogCellPaint::Right) {
            EXPECT_GE(ink.last, rect.right() - 4);
            EXPECT_GT(ink.first, rect.left() + 4);
        } else {
            // Text on the left must start within 4 pixels of the edge and end within its own
            // measured width from there.
            EXPECT_LE(ink.first, rect.left() + 4);
            EXPECT_LT(ink.last, rect.left() + 4 + width);
        }
        // Blue marks the null text alone, so a real value painted in blue fails too.
        EXPECT_EQ(ink.blue, c.paint == TMViewLogCellPaint::Null);
    }
    // Without the null display the grid writes the empty value itself.
    int note = -1;
    for (int i = 0; i < grid->FieldCount(); ++i)
        if (grid->GetFields(i)->fieldName() == QLatin1String("NOTE"))
            note = i;
    EXPECT_EQ(MViewLogCell(*grid->GetFields(note), false).Paint, TMViewLogCellPaint::Grid);

    // Keys that open a cell editor elsewhere open none here.
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_F2);
    QTest::keyClick(grid, Qt::Key_X);
    EXPECT_FALSE(grid->EditorMode());
    EXPECT_FALSE(editor->Modified());
}

TEST_F(MViewLogEditorTest, ANewLogNeedsOwnerAndTableThenIsCreated)
{
    // An empty name asks for a new log instead of loading one.
    auto* editor = qobject_cast<TfrmMViewlog*>(
        w->OpenObject(otMaterializedViewLog, QStringLiteral("TEASHOP"), QString(), omDefine));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "MATERIALIZED VIEW LOG - 新規");
    EXPECT_EQ(editor->cmbTableOwner()->currentText(), "TEASHOP");
    EXPECT_EQ(Marks(editor), QStringList{"PRIMARY KEY"});
    // Typed in lower case, as the table name is below; the script must carry both in upper case.
    Retype(editor->cmbTableOwner()->lineEdit(), QStringLiteral("teashop"));
    {
        // Lives only in this block, so the later compile runs without anything answering dialogs
        // for it.
        const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        editor->actCompile()->trigger();
        EXPECT_EQ(prompter.texts(), QStringList{"テーブル名を入力して下さい。"});
    }
    Retype(editor->cmbTableName()->lineEdit(), QStringLiteral("tea_product"));
    // A new log has nothing to replace, so the script starts with the create and has no drop.
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"CREATE MATERIALIZED VIEW LOG ON TEASHOP.TEA_PRODUCT", "NOCACHE", "LOGGING",
                           "WITH PRIMARY KEY", "EXCLUDING NEW VALUES", "/"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    // After the compile the editor must treat the log as an existing one, as the new title also
    // shows.
    EXPECT_FALSE(editor->IsNew());
    EXPECT_EQ(editor->windowTitle(), "MATERIALIZED VIEW LOG - TEASHOP.TEA_PRODUCT @ " + w->DatabaseName());
    EXPECT_EQ(Logs(), (QStringList{"TEA_ORDER", "TEA_PRODUCT"}));
}

TEST_F(MViewLogEditorTest, DeleteDropsTheLog)
{
    TfrmMViewlog* editor = OpenLog(w, QStringLiteral("TEA_ORDER"));
    ASSERT_NE(editor, nullptr);
    // Yes to the question, then the information's only button.
    const ScriptedPrompter prompter([](QDialog& d) {
        // The cast is unchecked, so only message dialogs may appear here. The question has a Yes
        // button; the information has none and gets OK.
        auto& box = static_cast<TqzMessageDialog&>(d);
        return ScriptedPrompter::press(d, box.button(IDYES) ? IDYES : IDOK);
    });
    editor->actDelete()->trigger();
    EXPECT_EQ(prompter.texts(),
              (QStringList{"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
    EXPECT_TRUE(Logs().isEmpty());
}

} // namespace
