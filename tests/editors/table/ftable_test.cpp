// The TABLE editor in a main window on the sample database: opened from the object list,
// loaded (columns, virtual column, defaults, constraint panel), a column added, previewed and
// applied, a re-create that keeps rows, dependents and grants, a re-create failing at any of its
// statements that puts the table back, a re-create killed at any of them and put back by a
// later run, an emptied source, a leftover copy named on opening, a move that rebuilds every
// index, the CREATE script of script output, and F1 opening the editor's help page wherever its
// focus is.

#include "roundtripfixture.h"
#include "tablefixture.h"

#include "browser/objectscripttext.h"
#include "browser/rebuildrecovery.h"
#include "common/qzcallrunner.h"
#include "common/qzsub.h"
#include "editors/table/rstorage.h"
#include "editors/table/tableactions.h"
#include "editors/table/tabledata.h"
#include "grid/qzdbgridaxis.h"
#include "grid/rdata.h"
#include "shell/ddlscript.h"
#include "shell/fddlpreview.h"
#include "shell/fmain.h"
#include "shell/qzgrid.h"
#include "shell/qzhhelp.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"
#include "support/hostilenames.h"
#include "support/testenv.h"
#include "support/watchdog.h"
#include <QTemporaryDir>

#include <QAction>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QWindow>
#include <algorithm>

#include <csignal>

#include <sys/stat.h>

namespace {

class TableEditorTest : public TableEditorFixture
{
protected:
    // Opens the table of TEASHOP as a user does: its line in the object list clicked, then
    // double-clicked. Returns the line's place (empty when the table is not listed).
    QRect DoubleClickTable(const QString& name)
    {
        Select(w, {"TEASHOP", "TABLE"});
        for (int i = 0; i < w->lstObject()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = w->lstObject()->topLevelItem(i);
            if (item->text(0) != name)
                continue;
            const QRect rect = w->lstObject()->visualItemRect(item);
            QTest::mouseClick(w->lstObject()->viewport(), Qt::LeftButton, {}, rect.center());
            QTest::mouseDClick(w->lstObject()->viewport(), Qt::LeftButton, {}, rect.center());
            return rect;
        }
        ADD_FAILURE() << "not listed: " << name.toStdString();
        return {};
    }
    // QS_ITEM with rows, a key, a unique index, a trigger, grants, comments and a child's
    // foreign key.
    void MakeItemTable()
    {
        Execute("CREATE TABLE TEASHOP.QS_ITEM (ID NUMBER(6) NOT NULL, NAME VARCHAR2(20), QTY NUMBER(5), "
                "CONSTRAINT QS_ITEM_PK PRIMARY KEY (ID))");
        Execute("INSERT INTO TEASHOP.QS_ITEM VALUES (1, '煎茶', 3)");
        Execute("INSERT INTO TEASHOP.QS_ITEM VALUES (2, 'ほうじ茶', NULL)");
        Execute("CREATE UNIQUE INDEX TEASHOP.QS_ITEM_NAME_UX ON TEASHOP.QS_ITEM (NAME)");
        Execute("CREATE TRIGGER TEASHOP.QS_ITEM_TRG BEFORE INSERT ON TEASHOP.QS_ITEM FOR EACH ROW\n"
                "BEGIN\n  :NEW.QTY := NVL(:NEW.QTY, 0);\nEND;");
        Execute("GRANT SELECT ON TEASHOP.QS_ITEM TO TEASHOP_READER");
        Execute("GRANT UPDATE ON TEASHOP.QS_ITEM TO QSADMIN");
        Execute("COMMENT ON TABLE TEASHOP.QS_ITEM IS '品目'");
        Execute("COMMENT ON COLUMN TEASHOP.QS_ITEM.NAME IS '名前'");
        Execute(
            "CREATE TABLE TEASHOP.QS_ITEM_NOTE (ID NUMBER(6), CONSTRAINT QS_ITEM_NOTE_FK FOREIGN KEY (ID) "
            "REFERENCES TEASHOP.QS_ITEM (ID))");
    }
    // Everything a re-create must give back.
    QStringList ItemState()
    {
        QStringList all;
        const auto add = [&](const QString& what, const QString& sql) {
            for (const QString& row : Rows(sql))
                all << what + ": " + row;
        };
        add("column",
            "SELECT COLUMN_NAME, DATA_TYPE, NULLABLE FROM ALL_TAB_COLUMNS WHERE OWNER = 'TEASHOP' AND "
            "TABLE_NAME = 'QS_ITEM' ORDER BY COLUMN_ID");
        add("row", "SELECT ID, NAME, QTY FROM TEASHOP.QS_ITEM ORDER BY ID");
        add("index",
            "SELECT INDEX_NAME, UNIQUENESS, STATUS FROM ALL_INDEXES WHERE TABLE_OWNER = 'TEASHOP' AND "
            "TABLE_NAME = 'QS_ITEM' ORDER BY 1");
        add("constraint",
            "SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE, TABLE_NAME, STATUS FROM ALL_CONSTRAINTS WHERE "
            "OWNER = 'TEASHOP' AND CONSTRAINT_NAME LIKE 'QS\\_ITEM%' ESCAPE '\\' ORDER BY 1");
        add("trigger", "SELECT TRIGGER_NAME, STATUS FROM ALL_TRIGGERS WHERE TABLE_OWNER = 'TEASHOP' AND "
                       "TABLE_NAME = 'QS_ITEM' ORDER BY 1");
        add("grant", "SELECT GRANTEE, PRIVILEGE FROM DBA_TAB_PRIVS WHERE OWNER = 'TEASHOP' AND TABLE_NAME = "
                     "'QS_ITEM' ORDER BY 1, 2");
        add("comment",
            "SELECT COMMENTS FROM ALL_TAB_COMMENTS WHERE OWNER = 'TEASHOP' AND TABLE_NAME = 'QS_ITEM'");
        add("colcomment", "SELECT COLUMN_NAME, COMMENTS FROM ALL_COL_COMMENTS WHERE OWNER = 'TEASHOP' AND "
                          "TABLE_NAME = 'QS_ITEM' AND COMMENTS IS NOT NULL ORDER BY 1");
        add("table", "SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = 'TEASHOP' AND TABLE_NAME LIKE "
                     "'QS\\_ITEM%' ESCAPE '\\' ORDER BY 1");
        return all;
    }
    // The statements (blocks) of a script in run order.
    static QStringList Blocks(QStringList lines)
    {
        QStringList blocks;
        while (const std::optional<QStringList> block = TakeDDLBlock(lines))
            blocks << block->join('\n');
        return blocks;
    }
};

void MarkChanged(TfrmTable* editor)
{
    editor->SetModified(true);
    editor->UpdateActions();
}

QString F(const QString& name)
{
    return name.leftJustified(31);
}

} // namespace

TEST_F(TableEditorTest, DoubleClickInTheObjectListOpensTheTableOnce)
{
    const QRect rect = DoubleClickTable("TEA_PRODUCT");
    ASSERT_TRUE(rect.isValid());

    ASSERT_EQ(Editors().size(), 1);
    TfrmTable* editor = Editors().first();
    EXPECT_EQ(editor->windowTitle(), "TABLE - TEASHOP.TEA_PRODUCT @ " + w->DatabaseName());
    EXPECT_EQ(editor->txtComment()->text(), "商品マスタ");
    EXPECT_FALSE(editor->pnlName()->isEnabled());
    EXPECT_FALSE(editor->Modified());
    const QStringList grid = GridRows(editor);
    ASSERT_EQ(grid.size(), 12) << grid.join('\n').toStdString();
    EXPECT_EQ(grid[0], "1|PRODUCT_ID|NUMBER|6,0|1||");
    EXPECT_EQ(grid[2], "3|NAME|VARCHAR2|60 CHAR|1||商品名");
    EXPECT_EQ(grid[4], "5|UNIT_PRICE|NUMBER|8,2|1||単価（円）");
    EXPECT_EQ(grid[5], "6|GRAMS|NUMBER|5,0|||");
    EXPECT_EQ(grid[9], "10|CREATED_AT|DATE||1|SYSDATE|");
    EXPECT_EQ(grid[10], "11|PRICE_WITH_TAX|VIRTUAL|||ROUND(\"UNIT_PRICE\"*1.08)|税込単価（円）");
    EXPECT_EQ(grid[11], "0||||||"); // the empty last row
    // The keys' indexes are listed with the other indexes; the system's NOT NULL checks are not.
    EXPECT_EQ(ConstNodes(editor),
              (QStringList{
                  "CONSTRAINT", "  TEA_PRODUCT_PK [66] PRIMARY KEY|(PRODUCT_ID)|ENABLED",
                  "  TEA_PRODUCT_CATEGORY_FK [66] FOREIGN KEY|(CATEGORY_ID) REFERENCES TEASHOP.TEA_CATEGORY "
                  "(CATEGORY_ID)|ENABLED|TEASHOP",
                  "  TEA_PRODUCT_CODE_UK [66] UNIQUE|(PRODUCT_CODE)|ENABLED",
                  "  TEA_PRODUCT_PRICE_CK [66] CHECK|(UNIT_PRICE >= 0)|ENABLED", "INDEX",
                  "  TEA_PRODUCT_CATEGORY_IX [46] NONUNIQUE INDEX|CATEGORY_ID|VISIBLE|TEASHOP",
                  "  TEA_PRODUCT_CODE_UK [46] UNIQUE INDEX|PRODUCT_CODE|VISIBLE|TEASHOP",
                  "  TEA_PRODUCT_PK [46] UNIQUE INDEX|PRODUCT_ID|VISIBLE|TEASHOP",
                  "  TEA_PRODUCT_UPPER_NAME_IX [46] NONUNIQUE INDEX|UPPER(\"NAME\")|VISIBLE|TEASHOP",
                  "TRIGGER", "  TEA_PRODUCT_AUD [57] TRIGGER||DISABLED|TEASHOP"}));
    EXPECT_EQ(editor->FPrimary(), QStringList{"PRODUCT_ID"});
    // The longest name and kind are shown whole.
    const QFontMetrics metrics = editor->lstConst()->fontMetrics();
    EXPECT_GT(editor->lstConst()->columnWidth(0), metrics.horizontalAdvance("TEA_PRODUCT_UPPER_NAME_IX"));
    EXPECT_GT(editor->lstConst()->columnWidth(1), metrics.horizontalAdvance("NONUNIQUE INDEX"));

    // The same table again opens nothing new.
    QTest::mouseDClick(w->lstObject()->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(Editors().size(), 1);
}

TEST_F(TableEditorTest, AColumnTypedIntoTheLastRowIsPreviewedAndAdded)
{
    TfrmTable* editor = OpenTable(QStringLiteral("TEA_PRODUCT"));
    ASSERT_NE(editor, nullptr);
    TqzStringGrid* grid = editor->grdColumn();
    const int last = grid->RowCount() - 1;
    TypeIntoCell(grid, 0, last, QStringLiteral("LEAF_GRADE"));
    TypeIntoCell(grid, 1, last, QStringLiteral("VARCHAR2"));
    TypeIntoCell(grid, 2, last, QStringLiteral("10"));
    EXPECT_EQ(grid->RowCount(), last + 2); // a new empty row follows
    EXPECT_TRUE(editor->Modified());
    EXPECT_FALSE(editor->IsCreate());
    const QStringList alter{"ALTER TABLE TEASHOP.TEA_PRODUCT", "ADD(" + F("LEAF_GRADE") + "VARCHAR2(10))",
                            "/"};
    EXPECT_EQ(editor->BuildScript(), alter);

    // Preview on: the preview shows the statement and starts it.
    AppOption.ShowDDL = true;
    QStringList previewed;
    {
        ScriptedPrompter prompter([&previewed](QDialog& dialog) -> int {
            auto* preview = qobject_cast<TfrmDDLPreview*>(&dialog);
            EXPECT_NE(preview, nullptr);
            if (!preview)
                return QDialog::Rejected;
            previewed = preview->txtLog()->Text().split(QRegularExpression("\\r?\\n"), Qt::SkipEmptyParts);
            return QDialog::Accepted;
        });
        editor->actCompile()->trigger();
        EXPECT_EQ(prompter.count(), 1);
    }
    AppOption.ShowDDL = false;
    EXPECT_EQ(previewed, alter);
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_FALSE(editor->Modified());
    // Reloaded: the column is the table's twelfth.
    const QStringList rows = GridRows(editor);
    ASSERT_EQ(rows.size(), 13);
    EXPECT_EQ(rows[11], "12|LEAF_GRADE|VARCHAR2|10|||");
    EXPECT_EQ(Rows("SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = 'TEASHOP' AND TABLE_NAME = "
                   "'TEA_PRODUCT' AND COLUMN_ID = 12"),
              QStringList{"LEAF_GRADE"});
}

TEST_F(TableEditorTest, AnyCellTypedIntoTheLastRowOpensTheNextInputRow)
{
    TfrmTable* editor = OpenTable(QStringLiteral("TEA_SHOP"));
    ASSERT_NE(editor, nullptr);
    TqzStringGrid* grid = editor->grdColumn();
    struct Case
    {
        int col;
        QString text; // empty: the check box, toggled with Space
    };
    const Case cases[] = {{1, "DATE"}, {2, "10"}, {3, ""}, {4, "SYSDATE"}, {5, "note"}};
    for (const Case& c : cases) {
        const int last = grid->RowCount() - 1;
        if (c.text.isEmpty()) {
            grid->setFocus();
            grid->SetCurrentCell(c.col, last);
            QTest::keyClick(grid, Qt::Key_Space);
            QApplication::processEvents();
        } else {
            TypeIntoCell(grid, c.col, last, c.text);
        }
        EXPECT_EQ(grid->Cells(c.col, last), c.text.isEmpty() ? QStringLiteral("1") : c.text) << c.col;
        ASSERT_EQ(grid->RowCount(), last + 2) << "column " << c.col;
        EXPECT_EQ(GridRows(editor).last(), "0||||||") << c.col;
    }
    EXPECT_TRUE(editor->Modified());
}

TEST_F(TableEditorTest, ColumnChecksFocusTheCellAndStopQuietly)
{
    TfrmTable* editor = OpenTable(QStringLiteral("TEA_SHOP"));
    ASSERT_NE(editor, nullptr);
    TqzStringGrid* grid = editor->grdColumn();
    const int last = grid->RowCount() - 1;
    struct Case
    {
        QStringList cells;
        QString message;
        int col;
    };
    const Case cases[] = {
        {{"", "DATE"}, "列の名前を指定して下さい。", 0},
        {{"NOTE", ""}, "列の型を指定して下さい。", 1},
        {{"NOTE", "VARCHAR2"}, "列の長さを指定して下さい。", 2},
        {{"NOTE", "RAW"}, "列の長さを指定して下さい。", 2},
    };
    for (const Case& c : cases) {
        grid->SetCells(0, last, c.cells[0]);
        grid->SetCells(1, last, c.cells[1]);
        MarkChanged(editor);
        auto log = Note(editor);
        ScriptedPrompter prompter([](QDialog& dialog) { return ScriptedPrompter::press(dialog, IDOK); });
        editor->actCompile()->trigger();
        EXPECT_EQ(prompter.texts(), QStringList{c.message});
        EXPECT_EQ(grid->Col(), c.col);
        EXPECT_EQ(grid->Row(), last);
        EXPECT_TRUE(log->calls.isEmpty());
        EXPECT_TRUE(editor->Modified());
    }
}

TEST_F(TableEditorTest, MovingAColumnRecreatesTheTableKeepingRowsDependentsAndGrants)
{
    Execute(
        "CREATE TABLE TEASHOP.QS_ITEM (ID NUMBER(6) NOT NULL, NAME VARCHAR2(20), QTY NUMBER(5) DEFAULT 1, "
        "CONSTRAINT QS_ITEM_PK PRIMARY KEY (ID))");
    Execute("INSERT INTO TEASHOP.QS_ITEM VALUES (1, '煎茶', 3)");
    Execute("INSERT INTO TEASHOP.QS_ITEM VALUES (2, 'ほうじ茶', NULL)");
    Execute("CREATE INDEX TEASHOP.QS_ITEM_NAME_IX ON TEASHOP.QS_ITEM (NAME)");
    Execute("CREATE TABLE TEASHOP.QS_ITEM_NOTE (ID NUMBER(6), NOTE VARCHAR2(20), CONSTRAINT QS_ITEM_NOTE_FK "
            "FOREIGN "
            "KEY (ID) REFERENCES TEASHOP.QS_ITEM (ID))");
    Execute("GRANT SELECT ON TEASHOP.QS_ITEM TO TEASHOP_READER");
    Execute("GRANT UPDATE ON TEASHOP.QS_ITEM TO QSADMIN WITH GRANT OPTION");
    StandIn(otIndex,
            {{"QS_ITEM_NAME_IX", "CREATE INDEX TEASHOP.QS_ITEM_NAME_IX ON TEASHOP.QS_ITEM (NAME)\r\n/\r\n"}});
    StandIn(otTrigger, {});
    StandIn(otConstraint,
            {{"QS_ITEM_NOTE_FK", "ALTER TABLE TEASHOP.QS_ITEM_NOTE ADD CONSTRAINT QS_ITEM_NOTE_FK "
                                 "FOREIGN KEY (ID) REFERENCES TEASHOP.QS_ITEM (ID)\r\n/\r\n"}});
    const auto grants = [this] {
        return Rows("SELECT GRANTEE, PRIVILEGE, GRANTABLE FROM DBA_TAB_PRIVS WHERE OWNER = 'TEASHOP' AND "
                    "TABLE_NAME = "
                    "'QS_ITEM' ORDER BY 1, 2");
    };
    const QStringList grantsBefore = grants();
    ASSERT_EQ(grantsBefore.size(), 2);

    TfrmTable* editor = OpenTable(QStringLiteral("QS_ITEM"));
    ASSERT_NE(editor, nullptr);
    // QTY moves above NAME and is renamed; the copy-back follows the loaded positions.
    editor->grdColumn()->MoveRow(3, 2);
    editor->grdColumn()->SetCells(0, 2, QStringLiteral("AMOUNT"));
    MarkChanged(editor);
    EXPECT_TRUE(editor->IsCreate());
    auto log = Note(editor);
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    // The copy runs first, on its own; then the re-create.
    ASSERT_EQ(log->calls, (QStringList{"preview", "before", "execute", "execute", "after"}));

    // The order: copy, drop, create, copy-back, dependents, grants.
    QStringList script = log->script;
    const QRegularExpression copyName("QS_ITEM_\\d{10}");
    const QString copy = copyName.match(script.join('\n')).captured(0);
    ASSERT_FALSE(copy.isEmpty());
    script.replaceInStrings(copy, "COPY");
    const QStringList expected{
        "CREATE TABLE TEASHOP.COPY",
        "  AS SELECT * FROM TEASHOP.QS_ITEM",
        "/",
        "DROP TABLE TEASHOP.QS_ITEM CASCADE CONSTRAINTS",
        "/",
        "CREATE TABLE TEASHOP.QS_ITEM",
        "(",
        "    " + F("ID") + "NUMBER(6,0) NOT NULL,",
        "    " + F("AMOUNT") + "NUMBER(5,0) DEFAULT 1,",
        "    " + F("NAME") + "VARCHAR2(20),",
        "    CONSTRAINT QS_ITEM_PK PRIMARY KEY (ID)",
        ")",
    };
    ASSERT_GE(script.size(), expected.size());
    EXPECT_EQ(script.mid(0, expected.size()), expected) << script.join('\n').toStdString();
    const int insert = script.indexOf("INSERT INTO TEASHOP.QS_ITEM");
    ASSERT_GT(insert, 0);
    EXPECT_EQ(
        script.mid(insert),
        (QStringList{
            "INSERT INTO TEASHOP.QS_ITEM", "  (ID, NAME, AMOUNT)", "  SELECT ID, NAME, QTY FROM TEASHOP.COPY",
            "/", "COMMIT", "/", "CREATE INDEX TEASHOP.QS_ITEM_NAME_IX ON TEASHOP.QS_ITEM (NAME)", "/",
            "ALTER TABLE TEASHOP.QS_ITEM_NOTE ADD CONSTRAINT QS_ITEM_NOTE_FK FOREIGN KEY (ID) REFERENCES "
            "TEASHOP.QS_ITEM (ID)",
            "/", "GRANT UPDATE ON TEASHOP.QS_ITEM TO QSADMIN WITH GRANT OPTION", "/",
            "GRANT SELECT ON TEASHOP.QS_ITEM TO TEASHOP_READER", "/"}));

    // Every row, the index, the foreign key and the grants are back; the copy is gone.
    EXPECT_EQ(Rows("SELECT ID, AMOUNT, NAME FROM TEASHOP.QS_ITEM ORDER BY ID"),
              (QStringList{"1|3|煎茶", "2||ほうじ茶"}));
    EXPECT_EQ(
        Rows("SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = 'TEASHOP' AND TABLE_NAME = 'QS_ITEM' "
             "ORDER BY COLUMN_ID"),
        (QStringList{"ID", "AMOUNT", "NAME"}));
    EXPECT_EQ(grants(), grantsBefore);
    EXPECT_EQ(Rows("SELECT INDEX_NAME FROM ALL_INDEXES WHERE OWNER = 'TEASHOP' AND TABLE_NAME = 'QS_ITEM' "
                   "ORDER BY 1"),
              (QStringList{"QS_ITEM_NAME_IX", "QS_ITEM_PK"}));
    EXPECT_EQ(Rows("SELECT CONSTRAINT_NAME FROM ALL_CONSTRAINTS WHERE OWNER = 'TEASHOP' AND CONSTRAINT_TYPE "
                   "= 'R' AND "
                   "R_CONSTRAINT_NAME = 'QS_ITEM_PK'"),
              QStringList{"QS_ITEM_NOTE_FK"});
    EXPECT_TRUE(
        Rows("SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = 'TEASHOP' AND TABLE_NAME = '" + copy + "'")
            .isEmpty());
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ(GridRows(editor)[1], "2|AMOUNT|NUMBER|5,0||1|");
}

TEST_F(TableEditorTest, RecreatingTheProductTableKeepsItsLobRowsDependentsAndGrants)
{
    // What the re-create must give back, read from the dictionary and the rows.
    const auto state = [this] {
        QStringList all;
        const auto add = [&](const QString& what, const QString& sql) {
            for (const QString& row : Rows(sql))
                all << what + ": " + row;
        };
        add("row", "SELECT PRODUCT_ID, PRODUCT_CODE, NAME, CATEGORY_ID, UNIT_PRICE, GRAMS, ORIGIN, "
                   "DBMS_LOB.SUBSTR(DESCRIPTION, 4000, 1), DBMS_LOB.GETLENGTH(PHOTO), "
                   "RAWTOHEX(DBMS_LOB.SUBSTR(PHOTO, 2000, 1)), TO_CHAR(CREATED_AT, 'YYYY/MM/DD HH24:MI:SS'), "
                   "PRICE_WITH_TAX FROM TEASHOP.TEA_PRODUCT ORDER BY PRODUCT_ID");
        add("index", "SELECT I.INDEX_NAME, I.UNIQUENESS, C.COLUMN_NAME, C.COLUMN_POSITION FROM ALL_INDEXES I "
                     "JOIN ALL_IND_COLUMNS C ON C.INDEX_OWNER = I.OWNER AND C.INDEX_NAME = I.INDEX_NAME "
                     "WHERE I.TABLE_OWNER = 'TEASHOP' AND I.TABLE_NAME = 'TEA_PRODUCT' ORDER BY 1, 4");
        add("constraint", "SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE, TABLE_NAME, STATUS, R_CONSTRAINT_NAME, "
                          "DELETE_RULE FROM ALL_CONSTRAINTS WHERE OWNER = 'TEASHOP' AND CONSTRAINT_NAME NOT "
                          "LIKE 'SYS\\_%' ESCAPE '\\' AND (TABLE_NAME = 'TEA_PRODUCT' OR R_CONSTRAINT_NAME "
                          "IN ('TEA_PRODUCT_PK', 'TEA_PRODUCT_CODE_UK')) ORDER BY 1");
        add("trigger", "SELECT TRIGGER_NAME, TRIGGER_TYPE, TRIGGERING_EVENT, STATUS FROM ALL_TRIGGERS WHERE "
                       "TABLE_OWNER = 'TEASHOP' AND TABLE_NAME = 'TEA_PRODUCT' ORDER BY 1");
        add("grant", "SELECT GRANTEE, PRIVILEGE, GRANTABLE FROM DBA_TAB_PRIVS WHERE OWNER = 'TEASHOP' AND "
                     "TABLE_NAME = 'TEA_PRODUCT' ORDER BY 1, 2");
        add("comment", "SELECT COLUMN_NAME, COMMENTS FROM ALL_COL_COMMENTS WHERE OWNER = 'TEASHOP' AND "
                       "TABLE_NAME = 'TEA_PRODUCT' ORDER BY 1");
        return all;
    };
    const QStringList before = state();
    for (const char* what : {"row: ", "index: ", "trigger: ", "grant: "})
        EXPECT_TRUE(before.join('\n').contains(what)) << what;
    EXPECT_TRUE(before.join('\n').contains("|R|TEA_ORDER_LINE|")) << before.join('\n').toStdString();

    TfrmTable* editor = OpenTable(QStringLiteral("TEA_PRODUCT"));
    ASSERT_NE(editor, nullptr);
    // ORIGIN moves above GRAMS: the table is created again.
    editor->grdColumn()->MoveRow(7, 6);
    MarkChanged(editor);
    ASSERT_TRUE(editor->IsCreate());
    auto log = Note(editor);
    WorkExecutionWindow();
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0) << executionLog.join('\n').toStdString();
    EXPECT_EQ(log->calls, (QStringList{"preview", "before", "execute", "execute", "after"}));

    QStringList script = log->script;
    const QString copy = QRegularExpression("TEA_PRODUCT_\\d+").match(script.join('\n')).captured(0);
    ASSERT_FALSE(copy.isEmpty()) << script.join('\n').toStdString();
    script.replaceInStrings(copy, "COPY");
    EXPECT_EQ(script.mid(0, 6),
              (QStringList{"CREATE TABLE TEASHOP.COPY", "  AS SELECT * FROM TEASHOP.TEA_PRODUCT", "/",
                           "DROP TABLE TEASHOP.TEA_PRODUCT CASCADE CONSTRAINTS", "/",
                           "CREATE TABLE TEASHOP.TEA_PRODUCT"}))
        << script.join('\n').toStdString();
    const int insert = script.indexOf("INSERT INTO TEASHOP.TEA_PRODUCT");
    ASSERT_GT(insert, 0);
    EXPECT_EQ(script.mid(insert, 6),
              (QStringList{
                  "INSERT INTO TEASHOP.TEA_PRODUCT",
                  "  (PRODUCT_ID, PRODUCT_CODE, NAME, CATEGORY_ID, UNIT_PRICE, GRAMS, ORIGIN, DESCRIPTION, "
                  "PHOTO, CREATED_AT)",
                  "  SELECT PRODUCT_ID, PRODUCT_CODE, NAME, CATEGORY_ID, UNIT_PRICE, GRAMS, ORIGIN, "
                  "DESCRIPTION, PHOTO, CREATED_AT FROM TEASHOP.COPY",
                  "/", "COMMIT", "/"}))
        << script.join('\n').toStdString();

    // Every row with its LOBs, index, key, foreign key, trigger, grant and comment is back;
    // the copy is gone.
    const QStringList after = state();
    QStringList lost, gained;
    for (const QString& line : before)
        if (!after.contains(line))
            lost << line;
    for (const QString& line : after)
        if (!before.contains(line))
            gained << line;
    EXPECT_TRUE(lost.isEmpty() && gained.isEmpty()) << "lost:\n"
                                                    << lost.join('\n').toStdString() << "\ngained:\n"
                                                    << gained.join('\n').toStdString();
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(Rows("SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = 'TEASHOP' AND TABLE_NAME = "
                   "'TEA_PRODUCT' AND COLUMN_ID IN (6, 7) ORDER BY COLUMN_ID"),
              (QStringList{"ORIGIN", "GRAMS"}));
    EXPECT_TRUE(
        Rows("SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = 'TEASHOP' AND TABLE_NAME = '" + copy + "'")
            .isEmpty());
}

TEST_F(TableEditorTest, ATableUnderAQuotedNameIsRecreatedInItsTablespaceKeepingItsRows)
{
    StandIn(otIndex, {});
    StandIn(otTrigger, {});
    StandIn(otConstraint, {});
    // The tablespace too is under a quoted name.
    Execute("CREATE TABLESPACE \"qs data\" DATAFILE '/u01/qs_data.dbf' SIZE 10M");
    Execute("ALTER USER TEASHOP QUOTA UNLIMITED ON \"qs data\"");
    for (const HostileName& h : HostileEntriesOf(HostileName::Table)) {
        SCOPED_TRACE(h.Name);
        const QString table = h.qualified(QStringLiteral("TEASHOP"));
        Execute(HostileCreateStatement(h, "TEASHOP") + " TABLESPACE \"qs data\"");
        Execute("INSERT INTO " + table + " VALUES (1, '煎茶')");
        TfrmTable* editor = OpenTable(h.name());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->fraStorage()->cmbTBS->currentText(), "qs data");
        // NOTE moves above ID.
        editor->grdColumn()->MoveRow(2, 1);
        MarkChanged(editor);
        ASSERT_TRUE(editor->IsCreate());
        auto log = Note(editor);
        editor->actCompile()->trigger();
        EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
        EXPECT_TRUE(log->script.contains("CREATE TABLE " + table)) << log->script.join('\n').toStdString();
        QString literal = h.name();
        literal.replace("'", "''");
        EXPECT_EQ(Rows("SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = 'TEASHOP' AND TABLE_NAME = '" +
                       literal + "' ORDER BY COLUMN_ID"),
                  (QStringList{"NOTE", "ID"}));
        EXPECT_EQ(Rows("SELECT NOTE, ID FROM " + table), QStringList{"煎茶|1"});
        editor->parentWidget()->close();
    }
}

TEST_F(TableEditorTest, ADependentWithoutAScriptStopsTheRecreateBeforeAnythingRuns)
{
    Execute("CREATE TABLE TEASHOP.QS_ITEM (ID NUMBER(6), NAME VARCHAR2(20))");
    Execute("CREATE INDEX TEASHOP.QS_ITEM_NAME_IX ON TEASHOP.QS_ITEM (NAME)");
    // The index's editor writes nothing for it.
    StandIn(otIndex, {});
    TfrmTable* editor = OpenTable(QStringLiteral("QS_ITEM"));
    ASSERT_NE(editor, nullptr);
    editor->grdColumn()->MoveRow(2, 1);
    MarkChanged(editor);
    auto log = Note(editor);
    ScriptedPrompter prompter([](QDialog& dialog) { return ScriptedPrompter::press(dialog, IDOK); });
    editor->actCompile()->trigger();
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts().first().startsWith("INDEX TEASHOP.QS_ITEM_NAME_IX"));
    EXPECT_TRUE(log->calls.isEmpty());
    EXPECT_TRUE(editor->Modified());
    EXPECT_EQ(
        Rows("SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = 'TEASHOP' AND TABLE_NAME = 'QS_ITEM' "
             "ORDER BY COLUMN_ID"),
        (QStringList{"ID", "NAME"}));
}

TEST_F(TableEditorTest, AFailingCopyBackPutsTheTableBackAndDropsTheCopy)
{
    Execute("CREATE TABLE TEASHOP.QS_ITEM (ID NUMBER(6), NAME VARCHAR2(20))");
    Execute("INSERT INTO TEASHOP.QS_ITEM VALUES (1, '玉露')");
    TfrmTable* editor = OpenTable(QStringLiteral("QS_ITEM"));
    ASSERT_NE(editor, nullptr);
    // A mandatory column above the others: the copied rows have no value for it.
    TqzStringGrid* grid = editor->grdColumn();
    grid->InsertRow(1);
    grid->SetCells(0, 1, "CODE");
    grid->SetCells(1, 1, "NUMBER");
    grid->SetCells(3, 1, "1");
    grid->SetObjects(0, 1, 0);
    MarkChanged(editor);
    auto log = Note(editor);
    WorkExecutionWindow(true);
    ScriptedPrompter prompter([](QDialog& dialog) { return ScriptedPrompter::press(dialog, IDOK); });
    editor->actCompile()->trigger();
    // The copy, the re-create that fails, the table put back.
    EXPECT_EQ(log->calls, (QStringList{"preview", "before", "execute", "execute", "execute"}));
    const QString copy = QRegularExpression("QS_ITEM_\\d{10}").match(log->script.join('\n')).captured(0);
    ASSERT_FALSE(copy.isEmpty());
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_EQ(
        prompter.texts().first(),
        "テーブルの再作成に失敗しました。\r\nテーブル TEASHOP.QS_ITEM は元の定義とデータに戻しました。");
    EXPECT_EQ(Rows("SELECT ID, NAME FROM TEASHOP.QS_ITEM"), QStringList{"1|玉露"});
    EXPECT_EQ(
        Rows("SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = 'TEASHOP' AND TABLE_NAME = 'QS_ITEM' "
             "ORDER BY COLUMN_ID"),
        (QStringList{"ID", "NAME"}));
    EXPECT_TRUE(
        Rows("SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = 'TEASHOP' AND TABLE_NAME = '" + copy + "'")
            .isEmpty());
    EXPECT_TRUE(editor->Modified());
}

TEST_F(TableEditorTest, ScriptOutputWritesTheCreateScriptWithLobsAndVirtualColumn)
{
    const QStringList script = Script("TEASHOP", "TEA_PRODUCT");
    ASSERT_GE(script.size(), 20) << script.join('\n').toStdString();
    EXPECT_EQ(script.mid(0, 14),
              (QStringList{
                  "CREATE TABLE TEASHOP.TEA_PRODUCT",
                  "(",
                  "    " + F("PRODUCT_ID") + "NUMBER(6,0) NOT NULL,",
                  "    " + F("PRODUCT_CODE") + "VARCHAR2(12) NOT NULL,",
                  "    " + F("NAME") + "VARCHAR2(60 CHAR) NOT NULL,",
                  "    " + F("CATEGORY_ID") + "NUMBER(4,0) NOT NULL,",
                  "    " + F("UNIT_PRICE") + "NUMBER(8,2) NOT NULL,",
                  "    " + F("GRAMS") + "NUMBER(5,0),",
                  "    " + F("ORIGIN") + "VARCHAR2(40 CHAR),",
                  "    " + F("DESCRIPTION") + "CLOB,",
                  "    " + F("PHOTO") + "BLOB,",
                  "    " + F("CREATED_AT") + "DATE DEFAULT SYSDATE NOT NULL,",
                  "    " + F("PRICE_WITH_TAX") + "AS (ROUND(\"UNIT_PRICE\"*1.08)) VIRTUAL,",
                  "    CONSTRAINT TEA_PRODUCT_PK PRIMARY KEY (PRODUCT_ID) USING INDEX,",
              }))
        << script.join('\n').toStdString();
    const QString text = script.join('\n');
    EXPECT_TRUE(text.contains("LOB (DESCRIPTION) STORE AS ")) << text.toStdString();
    EXPECT_TRUE(text.contains("LOB (PHOTO) STORE AS "));
    EXPECT_TRUE(text.contains("COMMENT ON TABLE TEASHOP.TEA_PRODUCT IS '商品マスタ'\n/"));
    EXPECT_TRUE(text.contains("COMMENT ON COLUMN TEASHOP.TEA_PRODUCT.UNIT_PRICE IS '単価（円）'\n/"));

    // A copy names the copy and carries no constraint; a missing table writes nothing.
    const QStringList copy = Script("TEASHOP", "TEA_PRODUCT", "QSADMIN", "PRODUCT_COPY");
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(copy.first(), "CREATE TABLE QSADMIN.PRODUCT_COPY");
    EXPECT_FALSE(copy.join('\n').contains("CONSTRAINT"));
    EXPECT_TRUE(Script("TEASHOP", "NO_SUCH_TABLE").isEmpty());
}

// The hidden editors alive now.
static int ScriptEditorCount()
{
    const QWidgetList widgets = QApplication::allWidgets();
    return static_cast<int>(std::count_if(widgets.begin(), widgets.end(),
                                          [](QWidget* widget) { return qobject_cast<TfrmTable*>(widget); }));
}

// A batch of scripts loads one kept editor again and again: each script (every kind of seed
// table, names that need quotes, a compressed table, copies, a table that is not there) is
// still the one a new editor writes, and the editor goes with the batch.
TEST_F(TableEditorTest, ScriptsOfABatchAreThoseOfNewEditors)
{
    for (const HostileName& h : kHostileNames)
        if (h.ObjectKind == HostileName::Table)
            Execute(HostileCreateStatement(h, "TEASHOP"));
    // Compression is read only from a control that other kinds of table hide.
    Execute("CREATE TABLE TEASHOP.QS_PACKED (ID NUMBER(5)) COMPRESS");
    struct Request
    {
        QString name, newSchema, newName;
    };
    QList<Request> requests;
    for (const QString& name : Rows("SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = 'TEASHOP' ORDER BY 1"))
        requests << Request{name, QString(), QString()};
    ASSERT_GE(requests.size(), 20);
    requests.insert(3, Request{"TEA_PRODUCT", "QSADMIN", "PRODUCT_COPY"});
    requests.insert(7, Request{"NO_SUCH_TABLE", QString(), QString()});
    requests.insert(11, Request{"社員", "QSADMIN", "社員 copy"});
    QList<QStringList> alone;
    for (const Request& r : requests)
        alone << Script("TEASHOP", r.name, r.newSchema, r.newName);
    ASSERT_EQ(ScriptEditorCount(), 0);

    {
        const TqzScriptBatch batch(*w);
        // Each request after a plain table, whose editor is kept, and after a partitioned
        // one; each kind of table then also follows a kept editor.
        for (int at = 0; at < requests.size(); ++at)
            for (const char* other : {"QS_PACKED", "TEA_SALES"}) {
                Script("TEASHOP", other);
                const Request& r = requests.at(at);
                EXPECT_EQ(Script("TEASHOP", r.name, r.newSchema, r.newName), alone.at(at))
                    << r.name.toStdString() << " after " << other;
            }
        Script("TEASHOP", "TEA_PRODUCT");
        EXPECT_EQ(ScriptEditorCount(), 1);
    }
    EXPECT_EQ(ScriptEditorCount(), 0);
}

TEST_F(TableEditorTest, ThePartitionedSalesTableIsScriptedWithItsPartitions)
{
    const QStringList script = Script("TEASHOP", "TEA_SALES");
    const QString text = script.join('\n');
    ASSERT_FALSE(script.isEmpty());
    EXPECT_EQ(script.first(), "CREATE TABLE TEASHOP.TEA_SALES");
    EXPECT_TRUE(text.contains("PARTITION BY RANGE")) << text.toStdString();
    EXPECT_TRUE(text.contains("P2024"));
    EXPECT_TRUE(text.contains("PMAX"));
    EXPECT_TRUE(text.contains("COMMENT ON TABLE TEASHOP.TEA_SALES IS '売上（年別パーティション）'"));
}

TEST_F(TableEditorTest, KeysCarryTheirIndexStorageInTheSourceAndInScriptOutput)
{
    Execute(
        "CREATE TABLE TEASHOP.QS_KEYED (ID NUMBER(6), CODE VARCHAR2(8), CONSTRAINT QS_KEYED_PK PRIMARY KEY "
        "(ID), CONSTRAINT QS_KEYED_UK UNIQUE (CODE))");
    Execute("ALTER INDEX TEASHOP.QS_KEYED_PK REBUILD TABLESPACE TEA_INDEX");
    // Each key's own index storage, between its USING INDEX and the next element.
    const QStringList keys{"    CONSTRAINT QS_KEYED_PK PRIMARY KEY (ID) USING INDEX",
                           "        TABLESPACE TEA_INDEX",
                           "        ENABLE,",
                           "    CONSTRAINT QS_KEYED_UK UNIQUE (CODE) USING INDEX",
                           "        TABLESPACE TEA_DATA",
                           "        ENABLE",
                           ")"};
    const auto keyLines = [&keys](const QStringList& script) {
        const int at = script.indexOf(keys.first());
        return at < 0 ? QStringList() : script.mid(at, keys.size());
    };

    ScriptOption.TBS = true;
    const QStringList script = Script("TEASHOP", "QS_KEYED");
    EXPECT_EQ(keyLines(script), keys) << script.join('\n').toStdString();
    // Without a storage option the keys say USING INDEX alone.
    ScriptOption.TBS = false;
    const QStringList plain = Script("TEASHOP", "QS_KEYED");
    EXPECT_EQ(plain.mid(plain.indexOf(keys.first() + ","), 2),
              (QStringList{keys.first() + ",", "    CONSTRAINT QS_KEYED_UK UNIQUE (CODE) USING INDEX"}))
        << plain.join('\n').toStdString();

    // The source page of a window that shows storage clauses.
    AppOption.ShowStorageSource = true;
    TfrmTable* editor = OpenTable(QStringLiteral("QS_KEYED"), omSource);
    ASSERT_NE(editor, nullptr);
    const QStringList source = editor->fraMemo()->txtSQL()->Lines()->Text().split(QStringLiteral("\r\n"));
    AppOption.ShowStorageSource = false;
    const QString storage =
        "        STORAGE(INITIAL 64K NEXT 1M MINEXTENTS 1 MAXEXTENTS 2147483645 BUFFER_POOL DEFAULT)";
    const QStringList shown{keys[0],
                            "        PCTFREE 10",
                            "        INITRANS 2",
                            "        MAXTRANS 255",
                            "        TABLESPACE TEA_INDEX",
                            storage,
                            "        LOGGING",
                            "        ENABLE,",
                            keys[3],
                            "        PCTFREE 10",
                            "        INITRANS 2",
                            "        MAXTRANS 255",
                            "        TABLESPACE TEA_DATA",
                            storage,
                            "        LOGGING",
                            "        ENABLE",
                            ")"};
    const int at = source.indexOf(keys.first());
    EXPECT_EQ(at < 0 ? QStringList() : source.mid(at, shown.size()), shown)
        << source.join('\n').toStdString();

    // The script builds the same keys in the database again.
    Execute("DROP TABLE TEASHOP.QS_KEYED");
    QString statement;
    for (const QString& line : script) {
        if (line != "/") {
            statement += line + "\n";
            continue;
        }
        Execute(statement);
        statement.clear();
    }
    EXPECT_EQ(Rows("SELECT CONSTRAINT_NAME, CONSTRAINT_TYPE FROM ALL_CONSTRAINTS WHERE OWNER = 'TEASHOP' AND "
                   "TABLE_NAME = 'QS_KEYED' AND CONSTRAINT_TYPE IN ('P', 'U') ORDER BY 1"),
              (QStringList{"QS_KEYED_PK|P", "QS_KEYED_UK|U"}));
}

TEST_F(TableEditorTest, ANewTableIsCreatedWithItsCommentsAndOpensAsExisting)
{
    TfrmTable* editor = OpenTable(QString());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "TABLE - 新規");
    EXPECT_FALSE(editor->pagObject()->isTabVisible(editor->pagObject()->indexOf(editor->tabData())));
    editor->txtName()->setText(QStringLiteral("QS_NEW"));
    editor->txtComment()->setText(QStringLiteral("新しい表"));
    TqzStringGrid* grid = editor->grdColumn();
    grid->SetRowCount(4);
    const QStringList first{"ID", "NUMBER", "6", "1", "", "番号"};
    const QStringList second{"LABEL", "VARCHAR2", "20", "", "'-'", ""};
    for (int c = 0; c < 6; ++c) {
        grid->SetCells(c, 1, first[c]);
        grid->SetCells(c, 2, second[c]);
    }
    MarkChanged(editor);
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"CREATE TABLE TEASHOP.QS_NEW", "(", "    " + F("ID") + "NUMBER(6) NOT NULL,",
                           "    " + F("LABEL") + "VARCHAR2(20) DEFAULT '-'", ")", "/",
                           "COMMENT ON TABLE TEASHOP.QS_NEW IS '新しい表'", "/",
                           "COMMENT ON COLUMN TEASHOP.QS_NEW.ID IS '番号'", "/"}));
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_FALSE(editor->IsNew());
    EXPECT_EQ(editor->windowTitle(), "TABLE - TEASHOP.QS_NEW @ " + w->DatabaseName());
    EXPECT_EQ(GridRows(editor),
              (QStringList{"1|ID|NUMBER|6,0|1||番号", "2|LABEL|VARCHAR2|20||'-'|", "0||||||"}));
    EXPECT_EQ(Rows("SELECT COMMENTS FROM ALL_TAB_COMMENTS WHERE OWNER = 'TEASHOP' AND TABLE_NAME = 'QS_NEW'"),
              QStringList{"新しい表"});
}

TEST_F(TableEditorTest, NothingChangedOnTheCrossReferencePageSaysSo)
{
    TfrmTable* editor = OpenTable(QStringLiteral("TEA_SHOP"), omCross);
    ASSERT_NE(editor, nullptr);
    auto log = Note(editor);
    ScriptedPrompter prompter([](QDialog& dialog) { return ScriptedPrompter::press(dialog, IDOK); });
    editor->Compile(nullptr);
    EXPECT_EQ(prompter.texts(), QStringList{"変更箇所が見つかりませんでした。"});
    ASSERT_EQ(prompter.icons().size(), 1u);
    EXPECT_EQ(prompter.icons().front(), TqzMessageDialog::Icon::Information);
    EXPECT_TRUE(log->calls.isEmpty());
}

// A re-create made to fail at each of its statements, run by the owner and by a DBA, puts the
// table back as it was: rows, key, unique index, trigger, grants, comments and the child's key.
TEST_F(TableEditorTest, ARecreateFailingAtAnyStatementPutsTheTableBack)
{
    MakeItemTable();
    const QStringList before = ItemState();
    for (const char* what :
         {"row: 2|", "index: QS_ITEM_NAME_UX|UNIQUE", "trigger: QS_ITEM_TRG|ENABLED",
          "grant: TEASHOP_READER|SELECT", "comment: 品目", "constraint: QS_ITEM_NOTE_FK|R"})
        ASSERT_TRUE(before.join('\n').contains(what)) << what << "\n" << before.join('\n').toStdString();

    WorkExecutionWindow(true);
    for (const QString& user : {QStringLiteral("TEASHOP"), QStringLiteral("QSADMIN")}) {
        TfrmObject* window = user == QLatin1String("TEASHOP") ? w : OpenWindow(user);
        ASSERT_NE(window, nullptr);
        const auto open = [&] {
            for (TfrmTable* editor : Editors()) {
                editor->SetModified(false);
                editor->parentWidget()->close();
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            auto* editor =
                qobject_cast<TfrmTable*>(window->OpenObject(otTable, "TEASHOP", "QS_ITEM", omDefine));
            if (editor) {
                editor->grdColumn()->MoveRow(3, 2); // QTY above NAME: created again
                MarkChanged(editor);
            }
            return editor;
        };
        // The script as it would run, not run.
        TfrmTable* editor = open();
        ASSERT_NE(editor, nullptr);
        auto dry = Note(editor, false);
        editor->actCompile()->trigger();
        const QStringList blocks = Blocks(dry->script);
        ASSERT_GE(blocks.size(), 8) << dry->script.join('\n').toStdString();
        ASSERT_TRUE(blocks.first().startsWith("CREATE TABLE TEASHOP.QS_ITEM_"));
        for (const QString& block : blocks)
            EXPECT_TRUE(block == "COMMIT" || block.contains("TEASHOP."))
                << user.toStdString() << ": " << block.toStdString();

        // Each statement after the copy fails in turn.
        for (int i = 1; i < blocks.size(); ++i) {
            SCOPED_TRACE((user + ": " + blocks.at(i)).toStdString());
            QString pattern;
            for (const QString& line : blocks.at(i).split('\n')) {
                bool earlier = false;
                for (int j = 0; j < i; ++j)
                    earlier = earlier || blocks.at(j).contains(line, Qt::CaseInsensitive);
                if (!earlier && line.trimmed().size() > 3) {
                    pattern = line;
                    break;
                }
            }
            ASSERT_FALSE(pattern.isEmpty());
            editor = open();
            ASSERT_NE(editor, nullptr);
            auto log = Note(editor);
            database->injectError({pattern, 1031, 1, QString()});
            ScriptedPrompter prompter([](QDialog& dialog) { return ScriptedPrompter::press(dialog, IDOK); });
            editor->actCompile()->trigger();
            ASSERT_EQ(prompter.texts().size(), 1);
            EXPECT_TRUE(prompter.texts().first().contains("は元の定義とデータに戻しました。"))
                << prompter.texts().first().toStdString();
            EXPECT_EQ(ItemState(), before);
            EXPECT_TRUE(editor->Modified());
            // The constraint panel shows what stands now.
            EXPECT_EQ(editor->ConstTree().triggers.size(), 1);
            // The name index and the key's own index, marked so that it is never re-created alone.
            ASSERT_EQ(editor->ConstTree().indexes.size(), 2);
            EXPECT_EQ(std::count_if(editor->ConstTree().indexes.cbegin(), editor->ConstTree().indexes.cend(),
                                    [](const TTableConstNode& node) { return node.keyIndex; }),
                      1);
        }
    }
}

// A re-create whose copy back (its INSERT … SELECT from the copy) is stopped by the execution
// window's close, or by Escape and then 中止 as a user stops it: the statement stops, and the
// table is put back whole, with its rows, and the copy goes.
TEST_F(TableEditorTest, ARecreateStoppedDuringItsCopyBackPutsTheTableBackWhole)
{
    const TqzGuiCallRunner runner;
    constexpr int kRows = 100000;
    Execute("CREATE TABLE TEASHOP.QS_BIG (ID NUMBER(8) NOT NULL, NAME VARCHAR2(20), QTY NUMBER(5), "
            "CONSTRAINT QS_BIG_PK PRIMARY KEY (ID))");
    Execute(QStringLiteral("INSERT INTO TEASHOP.QS_BIG SELECT LEVEL, 'n' || LEVEL, MOD(LEVEL, 7) FROM DUAL "
                           "CONNECT BY LEVEL <= %1")
                .arg(kRows));
    Execute("COMMIT");
    const QString columns =
        QStringLiteral("SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = 'TEASHOP' AND "
                       "TABLE_NAME = 'QS_BIG' ORDER BY COLUMN_ID");
    const QStringList before = Rows(columns);
    const struct
    {
        const char* name;
        bool escape; // Escape, then 中止 once the run has stopped at the error
    } cases[] = {{"the close button", false}, {"Escape, then 中止", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TestWatchdog watchdog(std::chrono::seconds(180), std::string("a re-create stopped: ") + c.name);
        for (TfrmTable* open : Editors()) {
            open->SetModified(false);
            open->parentWidget()->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TfrmTable* editor = OpenTable("QS_BIG");
        ASSERT_NE(editor, nullptr);
        editor->grdColumn()->MoveRow(3, 2); // QTY above NAME: created again
        MarkChanged(editor);
        auto log = Note(editor);
        QStringList logWhenStopped;
        QElapsedTimer copying;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            TfrmDDLExec* exec = TfrmDDLExec::Current();
            if (!exec)
                return;
            if (!logWhenStopped.isEmpty()) {
                if (c.escape && exec->btnOK()->isEnabled())
                    exec->btnCancel()->click();
                return;
            }
            // The statement the run waits for is the copy back.
            const QString text = exec->LogLines().join('\n');
            if (!text.mid(text.lastIndexOf(QStringLiteral("《"))).contains(QStringLiteral("INSERT INTO")))
                return;
            if (!copying.isValid())
                copying.start();
            if (copying.elapsed() < 200)
                return;
            logWhenStopped = exec->LogLines();
            if (c.escape)
                QTest::keyClick(exec->txtLog(), Qt::Key_Escape);
            else
                exec->windowHandle()->close();
        });
        watch.start();
        ScriptedPrompter prompter([](QDialog& dialog) {
            auto& box = static_cast<TqzMessageDialog&>(dialog);
            return ScriptedPrompter::press(dialog, box.button(IDYES) ? IDYES : IDOK);
        });
        editor->actCompile()->trigger();
        watch.stop();
        ASSERT_FALSE(logWhenStopped.isEmpty()) << "the copy back was not seen running";
        EXPECT_EQ(prompter.texts(),
                  (QStringList{"処理を中断しますか？",
                               "テーブルの再作成に失敗しました。\r\nテーブル TEASHOP.QS_BIG "
                               "は元の定義とデータに戻しました。"}));
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM TEASHOP.QS_BIG"), QStringList{QString::number(kRows)});
        EXPECT_EQ(Rows(columns), before);
        EXPECT_EQ(Rows("SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = 'TEASHOP' AND TABLE_NAME LIKE "
                       "'QS\\_BIG%' ESCAPE '\\'"),
                  QStringList{"QS_BIG"});
        EXPECT_TRUE(RebuildRecoveryTables(w->DatabaseName()).isEmpty());
        EXPECT_TRUE(editor->Modified());
    }
}

// Runs each statement through the real execution window and kills the process once `killAt`
// statements have run (the copy is the first): what kill -9 or a crash leaves behind.
class KillingRunner : public TqzDDLRunner
{
public:
    KillingRunner(TfrmObject& owner, int killAt)
        : m_real(owner)
        , m_killAt(killAt)
    {
    }
    bool Preview(const QStringList& script, const TqzScriptTarget& target) override
    {
        return m_real.Preview(script, target);
    }
    void SaveBefore(const TqzScriptTarget& target) override { m_real.SaveBefore(target); }
    TqzDDLOutcome Execute(QStringList& script) override
    {
        TqzDDLOutcome outcome;
        while (const std::optional<QStringList> block = TakeDDLBlock(script)) {
            QStringList one = *block;
            one << QStringLiteral("/");
            const TqzDDLOutcome step = m_real.Execute(one);
            outcome.Blocks += step.Blocks;
            outcome.Failed += step.Failed;
            if (++m_done == m_killAt)
                ::raise(SIGKILL);
        }
        return outcome;
    }
    void SaveAfter(const TqzScriptTarget& target) override { m_real.SaveAfter(target); }

private:
    TqzWindowDDLRunner m_real;
    int m_killAt;
    int m_done = 0;
};

// A re-create killed after any of its statements: a later run marks the table in the list,
// names what may be missing when the table is opened, shows the script that puts it back and
// runs it. Killed before the first drop, the table stands and the copy is named.
TEST_F(TableEditorTest, ARebuildKilledAtAnyStepIsPutBackByALaterRun)
{
    const QString child = qEnvironmentVariable("QS_REBUILD_KILL_AFTER");
    const QString file = child.isEmpty() ? folders.root() + QStringLiteral("/rebuild.db")
                                         : qEnvironmentVariable("QS_REBUILD_FILE");
    identifier = QStringLiteral("sample:") + file;
    database = sample::SampleDatabase::open(identifier);
    if (!child.isEmpty()) {
        // The child: the parent's database and data folder, QS_ITEM with QTY moved above
        // NAME, applied.
        DataDir = qEnvironmentVariable("QS_REBUILD_DATA");
        w = OpenWindow(QStringLiteral("TEASHOP"));
        TfrmTable* editor = OpenTable(QStringLiteral("QS_ITEM"));
        ASSERT_NE(editor, nullptr);
        editor->grdColumn()->MoveRow(3, 2);
        MarkChanged(editor);
        editor->SetDDLRunner(std::make_unique<KillingRunner>(*w, child.toInt()));
        editor->actCompile()->trigger();
        FAIL() << "not killed";
    }
    w = OpenWindow(QStringLiteral("TEASHOP"));
    MakeItemTable();
    const QStringList before = ItemState();
    const auto closeEditors = [this] {
        for (TfrmTable* editor : Editors()) {
            editor->SetModified(false);
            editor->parentWidget()->close();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    // The statements the child runs.
    TfrmTable* editor = OpenTable(QStringLiteral("QS_ITEM"));
    ASSERT_NE(editor, nullptr);
    editor->grdColumn()->MoveRow(3, 2);
    MarkChanged(editor);
    auto dry = Note(editor, false);
    editor->actCompile()->trigger();
    const QStringList blocks = Blocks(dry->script);
    ASSERT_GE(blocks.size(), 8) << dry->script.join('\n').toStdString();
    closeEditors();

    const auto marked = [this] {
        Select(w, {"TEASHOP", "TABLE"});
        for (int i = 0; i < w->lstObject()->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = w->lstObject()->topLevelItem(i);
            if (item->text(0) == QLatin1String("QS_ITEM"))
                return item->toolTip(0).contains(QStringLiteral("再作成が完了していません"));
        }
        return false;
    };
    for (int killAt = 1; killAt <= blocks.size(); ++killAt) {
        SCOPED_TRACE(("killed after: " + blocks.at(killAt - 1)).toStdString());
        QProcess run;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QS_REBUILD_KILL_AFTER"), QString::number(killAt));
        environment.insert(QStringLiteral("QS_REBUILD_DATA"), DataDir);
        environment.insert(QStringLiteral("QS_REBUILD_FILE"), file);
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        run.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=TableEditorTest.ARebuildKilledAtAnyStepIsPutBackByALaterRun")});
        ASSERT_TRUE(run.waitForFinished(300000));
        ASSERT_EQ(run.exitStatus(), QProcess::CrashExit) << run.readAllStandardOutput().toStdString();

        QStringList texts;
        QStringList previewed;
        {
            ScriptedPrompter prompter([&](QDialog& dialog) -> int {
                if (auto* preview = qobject_cast<TfrmDDLPreview*>(&dialog)) {
                    previewed = preview->txtLog()->Text().split(QRegularExpression("\\r?\\n"));
                    return QDialog::Accepted;
                }
                auto* box = qobject_cast<TqzMessageDialog*>(&dialog);
                texts << (box ? box->text() : QString());
                return ScriptedPrompter::press(dialog, box && box->button(IDYES) ? IDYES : IDOK);
            });
            if (killAt == 1) {
                // Nothing was dropped yet: no recovery, the copy is named.
                EXPECT_FALSE(marked());
                ASSERT_NE(OpenTable(QStringLiteral("QS_ITEM")), nullptr);
                ASSERT_EQ(texts.size(), 1);
                EXPECT_TRUE(texts.first().contains("に退避されています")) << texts.first().toStdString();
                EXPECT_TRUE(previewed.isEmpty());
                closeEditors();
                const QString leftover =
                    Rows("SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = 'TEASHOP' AND TABLE_NAME LIKE "
                         "'QS\\_ITEM\\_%' ESCAPE '\\' AND TABLE_NAME <> 'QS_ITEM_NOTE'")
                        .value(0);
                ASSERT_FALSE(leftover.isEmpty());
                Execute("DROP TABLE TEASHOP." + leftover + " PURGE");
                EXPECT_EQ(ItemState(), before);
                continue;
            }
            const bool standing = !Rows("SELECT TABLE_NAME FROM ALL_TABLES WHERE OWNER = 'TEASHOP' AND "
                                        "TABLE_NAME = 'QS_ITEM'")
                                       .isEmpty();
            EXPECT_EQ(marked(), standing);
            ASSERT_NE(OpenTable(QStringLiteral("QS_ITEM")), nullptr);
        }
        ASSERT_EQ(texts.size(), 2) << texts.join("\n---\n").toStdString();
        EXPECT_TRUE(texts.at(0).contains("テーブル TEASHOP.QS_ITEM の再作成が完了していません。"))
            << texts.at(0).toStdString();
        EXPECT_TRUE(texts.at(0).contains(" に退避されています。")) << texts.at(0).toStdString();
        for (const char* dependent : {"QS_ITEM_NAME_UX", "QS_ITEM_TRG", "QS_ITEM_NOTE_FK", "TEASHOP_READER"})
            EXPECT_TRUE(texts.at(0).contains(dependent)) << dependent << "\n" << texts.at(0).toStdString();
        EXPECT_EQ(texts.at(1), "テーブル TEASHOP.QS_ITEM を元の定義とデータに戻しました。");
        ASSERT_FALSE(previewed.isEmpty());
        EXPECT_TRUE(previewed.join('\n').contains("CREATE TABLE TEASHOP.QS_ITEM\n"));
        closeEditors();
        EXPECT_EQ(ItemState(), before);
        EXPECT_FALSE(marked());
        EXPECT_TRUE(RebuildRecoveryTables(w->DatabaseName()).isEmpty());
        // Opened again, it says nothing more.
        ScriptedPrompter quiet;
        ASSERT_NE(OpenTable(QStringLiteral("QS_ITEM")), nullptr);
        closeEditors();
    }
}

// The recovery is kept owner-only, keyed by database and table, and read back exactly; a file
// that cannot be kept stops the re-create before anything is dropped.
TEST_F(TableEditorTest, ARebuildWhoseRecoveryCannotBeKeptDropsNothing)
{
    MakeItemTable();
    const QStringList before = ItemState();
    // Each table its own file, whatever its name holds, read back exactly.
    QSet<QString> kept;
    for (const QString& table : HostileNamesOf(HostileName::Table)) {
        TqzRebuildRecovery recovery;
        recovery.Database = w->DatabaseName();
        recovery.Schema = QStringLiteral("TEASHOP");
        recovery.Table = table;
        recovery.Copy = QStringLiteral("COPY");
        recovery.Original = {QStringLiteral("CREATE TABLE TEASHOP.") + QuoteIdentifier(table) + " (A NUMBER)",
                             "/"};
        recovery.Stored = {{QStringLiteral("A"), 1}};
        recovery.Dependents = {QStringLiteral("GRANT SELECT ON TEASHOP.") + QuoteIdentifier(table) + " TO Y",
                               "/"};
        QString error;
        ASSERT_TRUE(WriteRebuildRecovery(recovery, error)) << error.toStdString();
        kept.insert("TEASHOP." + table);
        const QString path = RebuildRecoveryPath(recovery.Database, recovery.Schema, table);
        EXPECT_EQ(QFileInfo(path).dir().absolutePath(), QDir(DataDir + "rebuild").absolutePath());
        struct stat info
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        const std::optional<TqzRebuildRecovery> back =
            ReadRebuildRecovery(recovery.Database, "TEASHOP", table);
        ASSERT_TRUE(back.has_value()) << table.toStdString();
        EXPECT_EQ(back->Copy, recovery.Copy);
        EXPECT_EQ(back->Original, recovery.Original);
        EXPECT_EQ(back->Stored, recovery.Stored);
        EXPECT_EQ(back->Dependents, recovery.Dependents);
        EXPECT_FALSE(ReadRebuildRecovery(recovery.Database + "2", "TEASHOP", table).has_value());
    }
    EXPECT_EQ(RebuildRecoveryTables(w->DatabaseName()), kept);
    for (const QString& table : HostileNamesOf(HostileName::Table))
        EXPECT_TRUE(RemoveRebuildRecovery(w->DatabaseName(), "TEASHOP", table));
    EXPECT_TRUE(RebuildRecoveryTables(w->DatabaseName()).isEmpty());

    // A file where the folder should be: nothing can be kept, so nothing is dropped.
    QDir(DataDir + "rebuild").removeRecursively();
    TestEnv::writeFile(DataDir + "rebuild", "not a folder");
    TfrmTable* editor = OpenTable(QStringLiteral("QS_ITEM"));
    ASSERT_NE(editor, nullptr);
    editor->grdColumn()->MoveRow(3, 2);
    MarkChanged(editor);
    auto log = Note(editor);
    ScriptedPrompter prompter([](QDialog& dialog) { return ScriptedPrompter::press(dialog, IDOK); });
    editor->actCompile()->trigger();
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(
        prompter.texts().first().contains("テーブルを元に戻すためのスクリプトを保存できませんでした。"))
        << prompter.texts().first().toStdString();
    EXPECT_TRUE(prompter.texts().first().contains("は変更されていません。"));
    EXPECT_EQ(ItemState(), before);
    EXPECT_TRUE(editor->Modified());
}

TEST_F(TableEditorTest, AnEmptiedSourceIsRefusedAndDropsNothing)
{
    MakeItemTable();
    const QStringList before = ItemState();
    TfrmTable* editor = OpenTable(QStringLiteral("QS_ITEM"), omSource);
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->ActivePage(), editor->tabSource());
    editor->fraMemo()->txtSQL()->Lines()->Clear();
    MarkChanged(editor);
    auto log = Note(editor);
    ScriptedPrompter prompter([](QDialog& dialog) { return ScriptedPrompter::press(dialog, IDOK); });
    editor->actCompile()->trigger();
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_EQ(prompter.texts().first(), "変更箇所が見つかりませんでした。");
    EXPECT_TRUE(log->calls.isEmpty());
    EXPECT_EQ(ItemState(), before);
}

TEST_F(TableEditorTest, ALeftoverCopyIsNamedOnOpening)
{
    MakeItemTable();
    Execute("CREATE TABLE TEASHOP.QS_ITEM_1215130028 AS SELECT * FROM TEASHOP.QS_ITEM");
    // Names that are not a re-create's copy say nothing.
    Execute("CREATE TABLE TEASHOP.QS_ITEM_12151300 (ID NUMBER)");
    Execute("CREATE TABLE TEASHOP.QS_ITEMX1215130028 (ID NUMBER)");
    ScriptedPrompter prompter([](QDialog& dialog) { return ScriptedPrompter::press(dialog, IDOK); });
    TfrmTable* editor = OpenTable(QStringLiteral("QS_ITEM"));
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts().first().contains("TEASHOP.QS_ITEM_1215130028 に退避されています"))
        << prompter.texts().first().toStdString();
    TfrmTable* note = OpenTable(QStringLiteral("QS_ITEM_NOTE"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(prompter.texts().size(), 1);
}

// A move with index rebuild rebuilds every index, the key's too: the table takes rows after.
// Without the key's rebuild the sample database refuses the insert, as Oracle does.
TEST_F(TableEditorTest, AMoveRebuildsEveryIndexTheKeysIncluded)
{
    MakeItemTable();
    TfrmTable* editor = OpenTable(QStringLiteral("QS_ITEM"));
    ASSERT_NE(editor, nullptr);
    QList<TTableIndexRef> indexes;
    for (const auto& [owner, name] : editor->TableIndexes())
        indexes << TTableIndexRef{owner, name};
    ASSERT_EQ(indexes.size(), 2);
    EXPECT_EQ(indexes.at(0).Name, "QS_ITEM_NAME_UX");
    EXPECT_EQ(indexes.at(1).Name, "QS_ITEM_PK");
    const QStringList move{"ALTER TABLE TEASHOP.QS_ITEM MOVE", "/"};
    auto session = Open(QStringLiteral("TEASHOP"));
    ASSERT_TRUE(RunScript(*session, MoveTableScript(move, indexes.mid(0, 1), TIndexMove::Rebuild)));
    EXPECT_THROW(session->ExecuteSQL("INSERT INTO TEASHOP.QS_ITEM (ID, NAME) VALUES (3, '玉露')"),
                 EDatabaseError);
    ASSERT_TRUE(RunScript(*session, MoveTableScript(move, indexes, TIndexMove::Rebuild)));
    EXPECT_EQ(
        Rows("SELECT INDEX_NAME, STATUS FROM ALL_INDEXES WHERE TABLE_OWNER = 'TEASHOP' AND TABLE_NAME = "
             "'QS_ITEM' ORDER BY 1"),
        (QStringList{"QS_ITEM_NAME_UX|VALID", "QS_ITEM_PK|VALID"}));
    session->ExecuteSQL("INSERT INTO TEASHOP.QS_ITEM (ID, NAME) VALUES (3, '玉露')");
    session->ExecuteSQL("COMMIT");
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TEASHOP.QS_ITEM"), QStringList{"3"});
}

// An editor opened while the window in front is maximised opens maximised too, and its
// contents fill the area rather than keeping the designed size in a corner.
TEST_F(TableEditorTest, OpenedWhileTheFrontWindowIsMaximisedItFillsTheArea)
{
    // An area larger than the editor's designed size, so a designed size would show.
    main->resize(1500, 1150);
    QMdiSubWindow* front = main->SubWindowOf(w);
    ASSERT_NE(front, nullptr);
    front->showMaximized();
    QApplication::processEvents();
    TfrmTable* editor = OpenTable("TEA_PRODUCT");
    ASSERT_NE(editor, nullptr);
    QApplication::processEvents();
    QMdiSubWindow* sub = main->SubWindowOf(editor);
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isMaximized());
    const QRect area = main->MdiArea()->viewport()->rect();
    EXPECT_EQ(sub->geometry(), area);
    // The editor reaches the area's right and bottom edges (inside the frame's border).
    const QRect placed(editor->mapTo(main->MdiArea()->viewport(), QPoint(0, 0)), editor->size());
    EXPECT_GE(placed.right(), area.right() - 8) << placed.width() << " of " << area.width();
    EXPECT_GE(placed.bottom(), area.bottom() - 8) << placed.height() << " of " << area.height();
}

namespace {

// F1 opens the table editor's page wherever its focus is: on no control right after it opened
// from the list, on its child window after a page tab was clicked, in the text dialog of a
// cell of the data page.
TEST_F(TableEditorTest, F1OpensTheTableEditorsPageWhereverItsFocusIs)
{
    QTemporaryDir dir;
    for (const char* page : {"index.html", "100.html", "10200.html"})
        TestEnv::writeFile(dir.filePath(QString::fromLatin1(page)), "<html></html>");
    main->HTMLHelp()->setHelpFile(dir.path());
    QStringList opened;
    main->HTMLHelp()->OpenUrl = [&opened](const QUrl& url) {
        opened << QFileInfo(url.toLocalFile()).fileName();
        return true;
    };
    const auto pressF1 = [this](QWidget* focus) {
        QWidget* target = focus ? focus : main.get();
        QTest::keyPress(target, Qt::Key_F1);
        QTest::keyRelease(target, Qt::Key_F1);
        QApplication::processEvents();
    };

    const QRect rect = DoubleClickTable("TEA_PRODUCT");
    ASSERT_TRUE(rect.isValid());
    ASSERT_EQ(Editors().size(), 1);
    TfrmTable* editor = Editors().first();
    pressF1(QApplication::focusWidget());
    EXPECT_EQ(opened, QStringList{"10200.html"});

    QTabBar* bar = editor->pagObject()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->tabRect(editor->pagObject()->indexOf(editor->tabData())).center());
    pressF1(QApplication::focusWidget());
    EXPECT_EQ(opened.value(1), "10200.html");

    auto* page = editor->tabData()->findChild<TfraData*>();
    ASSERT_NE(page, nullptr);
    TqzAxisDBGrid& grid = page->visibleGrid();
    const QRect cell = grid.GetCellRect(2, 1);
    {
        const ScriptedPrompter memo([&pressF1](QDialog& d) {
            // On the screen, as a user sees it.
            d.show();
            d.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            auto* text = d.findChild<QWidget*>("txtComment");
            EXPECT_NE(text, nullptr);
            if (text)
                text->setFocus();
            pressF1(text ? text : &d);
            d.reject();
            return d.result();
        });
        QTest::mouseClick(&grid, Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(&grid, Qt::LeftButton, {}, cell.center());
        EXPECT_EQ(memo.captions(), QStringList{"文字列の編集"});
    }
    EXPECT_EQ(opened.value(2), "10200.html");
    EXPECT_EQ(opened.size(), 3) << opened.join(',').toStdString();
}

} // namespace
