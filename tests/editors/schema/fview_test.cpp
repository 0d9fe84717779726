// The VIEW editor in a main window on the sample database: opened from the object list,
// its columns and comment, the whole script on the source page, a new view from its
// template, comment changes and replacements compiled with the view's triggers run again,
// the data and plan pages on a seed view, script output with a copy, and the definition
// documents of its report menu.

#include "editorfixture.h"

#include "../../platform/excel/xlsxreader.h"
#include "../table/shownfields.h"

#include "browser/objecteditors.h"
#include "common/qzoption.h"
#include "editors/schema/fview.h"
#include "editors/schema/viewreport.h"
#include "editors/table/rwhere.h"
#include "grid/rdata.h"
#include "platform/db/qzquery.h"
#include "platform/excel/excelworkbook.h"
#include "shell/qzcomctrls.h"
#include "shell/qzgrid.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"
#include "sqlexec/rexplan.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QMenu>
#include <QTabBar>
#include <QTabWidget>

namespace {

const QString kProductView = QStringLiteral("TEA_PRODUCT_V");
const QString kTrigger = QStringLiteral("TEA_PRODUCT_V_IOI");

class ViewEditorTest : public SchemaEditorFixture
{
protected:
    void SetUp() override
    {
        SchemaEditorFixture::SetUp();
        ScriptOption.Owner = 0;
        ScriptOption.ViewCol = false;
        ScriptOption.ViewForce = false;
        AppOption.ShowColumnSource = false;
        AppOption.ShowWhereGrid = true;
        w = OpenWindow(QStringLiteral("TEASHOP"));
        ASSERT_NE(w, nullptr);
    }
    void TearDown() override
    {
        TqzObjectEditors::Unregister(otTrigger);
        SchemaEditorFixture::TearDown();
    }

    TfrmView* OpenView(const QString& name, TOpenMode mode = omDefine)
    {
        return qobject_cast<TfrmView*>(w->OpenObject(otView, QStringLiteral("TEASHOP"), name, mode));
    }
    void Execute(const QString& sql)
    {
        auto session = Open(QStringLiteral("TEASHOP"));
        session->ExecuteSQL(sql);
    }
    QStringList Rows(const QString& sql)
    {
        auto session = Open(QStringLiteral("QSADMIN"));
        TqzQuery* query = session->OpenSQL(sql);
        QStringList rows;
        for (; !query->eof(); query->next()) {
            QStringList fields;
            for (int i = 0; i < query->fieldCount(); ++i)
                fields << query->fields(i).asString();
            rows << fields.join(QLatin1Char('|'));
        }
        query->close();
        return rows;
    }
    // An INSTEAD OF trigger on the view, and a trigger script that writes it for the event
    // given (so that a run shows which script ran).
    void AddViewTrigger(const QString& scriptEvent)
    {
        Execute(QStringLiteral("CREATE TRIGGER ") + kTrigger +
                QStringLiteral(" INSTEAD OF INSERT ON TEA_PRODUCT_V FOR EACH ROW BEGIN NULL; END;"));
        TqzObjectEditor trigger;
        trigger.Script = [scriptEvent](TfrmObject&, const TqzScriptRequest& request, QIODevice& stream) {
            WriteScriptText(stream,
                            QStringLiteral("CREATE OR REPLACE TRIGGER ") + request.Schema + QLatin1Char('.') +
                                request.ObjectName + QStringLiteral(" INSTEAD OF ") + scriptEvent +
                                QStringLiteral(" ON TEASHOP.TEA_PRODUCT_V FOR EACH ROW\r\nBEGIN NULL; "
                                               "END;\r\n/\r\n"));
        };
        TqzObjectEditors::Register(otTrigger, std::move(trigger));
    }
    // Types into a cell of the column grid and leaves it with Enter, as a user does.
    static void TypeComment(TfrmView* editor, int row, const QString& text)
    {
        TqzStringGrid* grid = editor->grdColumn();
        grid->setFocus();
        grid->SetCurrentCell(vcComment, row);
        grid->SetEditorMode(true);
        QWidget* cellEditor = grid->InplaceEditor();
        ASSERT_NE(cellEditor, nullptr);
        QTest::keyClick(cellEditor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(cellEditor, Qt::Key_Delete);
        QTest::keyClicks(cellEditor, text);
        QTest::keyClick(cellEditor, Qt::Key_Return);
    }
    static QStringList GridColumn(TqzStringGrid* grid, int col)
    {
        QStringList cells;
        for (int row = 1; row < grid->RowCount(); ++row)
            cells << grid->Cells(col, row);
        return cells;
    }

    TfrmObject* w = nullptr;
};

TEST_F(ViewEditorTest, DoubleClickOnASeedViewOpensItsColumnsAndComment)
{
    Select(w, {"TEASHOP", "VIEW"});
    QTreeWidgetItem* item = nullptr;
    for (int i = 0; i < w->lstObject()->topLevelItemCount(); ++i)
        if (w->lstObject()->topLevelItem(i)->text(0) == kProductView)
            item = w->lstObject()->topLevelItem(i);
    ASSERT_NE(item, nullptr);
    const QRect rect = w->lstObject()->visualItemRect(item);
    QTest::mouseClick(w->lstObject()->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(w->lstObject()->viewport(), Qt::LeftButton, {}, rect.center());

    ASSERT_EQ(Editors<TfrmView>().size(), 1);
    TfrmView* editor = Editors<TfrmView>().first();
    EXPECT_EQ(editor->windowTitle(), "VIEW - TEASHOP.TEA_PRODUCT_V @ " + w->DatabaseName());
    EXPECT_EQ(editor->txtComment()->text(), "商品一覧（分類名付き）");
    EXPECT_EQ(GridColumn(editor->grdColumn(), vcName),
              (QStringList{"PRODUCT_ID", "PRODUCT_CODE", "NAME", "CATEGORY_NAME", "UNIT_PRICE"}));
    EXPECT_EQ(editor->grdColumn()->Cells(vcType, 1), "NUMBER");
    EXPECT_FALSE(editor->grdColumn()->Cells(vcSize, 3).isEmpty());
    EXPECT_EQ(editor->grdColumn()->Header(),
              (QStringList{"項目名", "型", "長さ", "必須", "省略時値", "コメント"}));
    QTabWidget* pages = editor->pagObject();
    for (int i = 0; i < pages->count(); ++i)
        EXPECT_TRUE(pages->isTabVisible(i)) << i;
    EXPECT_EQ(pages->count(), 6);
    EXPECT_FALSE(editor->pnlName()->isEnabled());
    EXPECT_FALSE(editor->Modified());
    editor->UpdateActions();
    EXPECT_TRUE(editor->actOutput()->isEnabled());
    EXPECT_FALSE(editor->actCompile()->isEnabled());

    // Only the comment column takes input.
    TqzStringGrid* grid = editor->grdColumn();
    grid->SetCurrentCell(vcName, 1);
    EXPECT_FALSE(grid->Options() & goEditing);
    grid->SetCurrentCell(vcComment, 1);
    EXPECT_TRUE(grid->Options() & goEditing);
}

TEST_F(ViewEditorTest, TheSourcePageHoldsTheWholeScript)
{
    Execute(QStringLiteral("COMMENT ON COLUMN TEA_PRODUCT_V.NAME IS '商品名'"));
    AppOption.ShowColumnSource = true;
    TfrmView* editor = OpenView(kProductView, omSource);
    ASSERT_NE(editor, nullptr);
    const QStringList lines = editor->fraMemo()->txtSQL()->Lines()->Text().split(QStringLiteral("\r\n"));
    ASSERT_GE(lines.size(), 8);
    EXPECT_EQ(lines.mid(0, 3),
              (QStringList{"CREATE OR REPLACE VIEW TEASHOP.TEA_PRODUCT_V",
                           "    (PRODUCT_ID,PRODUCT_CODE,NAME,CATEGORY_NAME,UNIT_PRICE)", "AS"}));
    EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains("FROM TEA_PRODUCT P JOIN TEA_CATEGORY C"));
    EXPECT_TRUE(lines.contains("COMMENT ON TABLE TEASHOP.TEA_PRODUCT_V IS '商品一覧（分類名付き）'"));
    EXPECT_TRUE(lines.contains("COMMENT ON COLUMN TEASHOP.TEA_PRODUCT_V.NAME IS '商品名'"));
    // The window never writes FORCE, whatever the script options say.
    ScriptOption.ViewForce = true;
    editor->actRefresh()->trigger();
    EXPECT_FALSE(editor->fraMemo()->txtSQL()->Lines()->Text().contains("FORCE"));
}

TEST_F(ViewEditorTest, ACommentChangeRunsTheCommentsAndTheViewsTriggersAgain)
{
    AddViewTrigger(QStringLiteral("UPDATE"));
    TfrmView* editor = OpenView(kProductView);
    ASSERT_NE(editor, nullptr);
    TypeComment(editor, 3, QStringLiteral("Product's name"));
    EXPECT_TRUE(editor->Modified());
    editor->UpdateActions();
    EXPECT_TRUE(editor->actCompile()->isEnabled());
    EXPECT_EQ(editor->BuildScript(),
              (QStringList{"COMMENT ON COLUMN TEASHOP.TEA_PRODUCT_V.NAME IS 'Product''s name'", "/",
                           "CREATE OR REPLACE TRIGGER TEASHOP.TEA_PRODUCT_V_IOI INSTEAD OF UPDATE ON "
                           "TEASHOP.TEA_PRODUCT_V FOR EACH ROW",
                           "BEGIN NULL; END;", "/"}));

    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ(editor->grdColumn()->Cells(vcComment, 3), "Product's name");
    EXPECT_EQ(Rows("SELECT COMMENTS FROM ALL_COL_COMMENTS WHERE OWNER = 'TEASHOP' AND TABLE_NAME = "
                   "'TEA_PRODUCT_V' AND COLUMN_NAME = 'NAME'"),
              QStringList{"Product's name"});
    // The trigger's script ran after the comment.
    EXPECT_EQ(Rows("SELECT TRIGGERING_EVENT FROM ALL_TRIGGERS WHERE TRIGGER_NAME = 'TEA_PRODUCT_V_IOI'"),
              QStringList{"UPDATE"});

    // Emptying the comment writes an empty literal.
    TypeComment(editor, 3, QString());
    const QStringList emptied = editor->BuildScript();
    ASSERT_FALSE(emptied.isEmpty());
    EXPECT_EQ(emptied.first(), "COMMENT ON COLUMN TEASHOP.TEA_PRODUCT_V.NAME IS ''");
}

TEST_F(ViewEditorTest, ReplacingFromTheSourcePageAppendsTheTriggerScripts)
{
    AddViewTrigger(QStringLiteral("DELETE"));
    TfrmView* editor = OpenView(kProductView, omSource);
    ASSERT_NE(editor, nullptr);
    auto log = Record(editor);
    editor->actCompile()->trigger();
    ASSERT_EQ(log->calls, (QStringList{"preview", "before", "execute", "after"}));
    ASSERT_GT(log->script.size(), 3);
    EXPECT_EQ(log->script.first(), "CREATE OR REPLACE VIEW TEASHOP.TEA_PRODUCT_V AS");
    EXPECT_EQ(log->script.mid(log->script.size() - 3),
              (QStringList{"CREATE OR REPLACE TRIGGER TEASHOP.TEA_PRODUCT_V_IOI INSTEAD OF DELETE ON "
                           "TEASHOP.TEA_PRODUCT_V FOR EACH ROW",
                           "BEGIN NULL; END;", "/"}));
    EXPECT_TRUE(log->script.join(QLatin1Char('\n')).contains("FROM TEA_PRODUCT P JOIN TEA_CATEGORY C"));

    // For real: the view is replaced and its trigger made again.
    editor->SetDDLRunner(std::make_unique<TqzWindowDDLRunner>(*w));
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_EQ(Rows("SELECT TRIGGERING_EVENT FROM ALL_TRIGGERS WHERE TRIGGER_NAME = 'TEA_PRODUCT_V_IOI'"),
              QStringList{"DELETE"});
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM TEASHOP.TEA_PRODUCT_V WHERE ROWNUM <= 1"), QStringList{"1"});
}

TEST_F(ViewEditorTest, ATriggerWhoseScriptCannotBeBuiltStopsTheApply)
{
    Execute(QStringLiteral("CREATE TRIGGER ") + kTrigger +
            QStringLiteral(" INSTEAD OF INSERT ON TEA_PRODUCT_V FOR EACH ROW BEGIN NULL; END;"));
    TfrmView* editor = OpenView(kProductView);
    ASSERT_NE(editor, nullptr);
    TypeComment(editor, 1, QStringLiteral("ID"));
    EXPECT_TRUE(editor->Modified());
    editor->UpdateActions();
    auto log = Record(editor);
    {
        const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        editor->actCompile()->trigger();
        ASSERT_EQ(prompter.texts().size(), 1)
            << log->calls.join(",").toStdString() << log->script.join("\n").toStdString();
        EXPECT_TRUE(prompter.texts().first().contains("TEASHOP.TEA_PRODUCT_V_IOI"))
            << prompter.texts().first().toStdString();
    }
    EXPECT_TRUE(log->calls.isEmpty());
    EXPECT_TRUE(editor->Modified());

    // Nothing changed: the warning, and no trigger script is asked for.
    TfrmView* other = OpenView(QStringLiteral("TEA_SALES_SUMMARY_V"));
    ASSERT_NE(other, nullptr);
    auto otherLog = Record(other);
    const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    other->Compile(nullptr);
    EXPECT_EQ(prompter.texts(), QStringList{"変更箇所が見つかりませんでした。"});
    EXPECT_TRUE(otherLog->calls.isEmpty());
}

TEST_F(ViewEditorTest, ANewViewStartsFromItsTemplateAndIsCreated)
{
    w->actNewExecute(otView);
    ASSERT_EQ(Editors<TfrmView>().size(), 1);
    TfrmView* editor = Editors<TfrmView>().first();
    EXPECT_EQ(editor->windowTitle(), "VIEW - 新規");
    QTabWidget* pages = editor->pagObject();
    for (int i = 0; i < pages->count(); ++i)
        EXPECT_EQ(pages->isTabVisible(i), pages->widget(i) == editor->tabSource()) << i;
    EXPECT_EQ(editor->ActivePage(), editor->tabSource());

    // Leaving the name writes the template; renaming changes it there.
    Retype(editor->txtName(), QStringLiteral("tea_v1"));
    QTest::keyClick(editor->txtName(), Qt::Key_Tab);
    TqzMemo* memo = editor->fraMemo()->txtSQL();
    EXPECT_EQ(memo->Lines()->Text().trimmed(), "CREATE VIEW TEASHOP.TEA_V1 AS\r\nSELECT");
    Retype(editor->txtName(), QStringLiteral("tea_v2"));
    QTest::keyClick(editor->txtName(), Qt::Key_Tab);
    EXPECT_EQ(memo->Lines()->Text().trimmed(), "CREATE VIEW TEASHOP.TEA_V2 AS\r\nSELECT");

    memo->SetLines({QStringLiteral("CREATE VIEW TEASHOP.TEA_V2 AS"),
                    QStringLiteral("SELECT SHOP_CODE, NAME FROM TEA_SHOP")});
    editor->actCompile()->trigger();
    EXPECT_EQ(TfrmDDLExec::ErrorCount(), 0);
    EXPECT_FALSE(editor->IsNew());
    EXPECT_EQ(editor->windowTitle(), "VIEW - TEASHOP.TEA_V2 @ " + w->DatabaseName());
    for (int i = 0; i < pages->count(); ++i)
        EXPECT_TRUE(pages->isTabVisible(i)) << i;
    EXPECT_TRUE(memo->Lines()->Text().startsWith("CREATE OR REPLACE VIEW TEASHOP.TEA_V2 AS"));
}

TEST_F(ViewEditorTest, TheSchemaChosenBeforeTheNameGoesIntoTheTemplateAndIsRenamedThere)
{
    w->actNewExecute(otView);
    ASSERT_EQ(Editors<TfrmView>().size(), 1);
    TfrmView* editor = Editors<TfrmView>().first();
    TqzMemo* memo = editor->fraMemo()->txtSQL();
    QLineEdit* schema = editor->cmbSchema()->lineEdit();
    Retype(schema, QStringLiteral("qsadmin"));
    QTest::keyClick(schema, Qt::Key_Tab);
    EXPECT_EQ(memo->Lines()->Text().trimmed(), "CREATE VIEW QSADMIN. AS\r\nSELECT");
    Retype(editor->txtName(), QStringLiteral("v1"));
    QTest::keyClick(editor->txtName(), Qt::Key_Tab);
    EXPECT_EQ(memo->Lines()->Text().trimmed(), "CREATE VIEW QSADMIN.V1 AS\r\nSELECT");
    Retype(schema, QStringLiteral("TEASHOP"));
    QTest::keyClick(schema, Qt::Key_Tab);
    EXPECT_EQ(memo->Lines()->Text().trimmed(), "CREATE VIEW TEASHOP.V1 AS\r\nSELECT");
    // A source without the old name is left alone.
    memo->SetLines({QStringLiteral("CREATE VIEW X AS SELECT 1 A FROM DUAL")});
    Retype(editor->txtName(), QStringLiteral("V3"));
    QTest::keyClick(editor->txtName(), Qt::Key_Tab);
    EXPECT_EQ(memo->Lines()->Text().trimmed(), "CREATE VIEW X AS SELECT 1 A FROM DUAL");
}

TEST_F(ViewEditorTest, TheFindBoxMovesToTheNextMatchingColumn)
{
    TfrmView* editor = OpenView(kProductView);
    ASSERT_NE(editor, nullptr);
    editor->txtFind()->setFocus();
    QTest::keyClicks(editor->txtFind(), QStringLiteral("NAME"));
    QTest::keyClick(editor->txtFind(), Qt::Key_Return);
    EXPECT_EQ(editor->grdColumn()->Row(), 3);
    EXPECT_TRUE(editor->txtFind()->hasFocus());
    QTest::keyClick(editor->txtFind(), Qt::Key_Return);
    EXPECT_EQ(editor->grdColumn()->Row(), 4); // CATEGORY_NAME
}

TEST_F(ViewEditorTest, TheDataPageShowsTheRowsAndThePlanPageThePlan)
{
    TfrmView* editor = OpenView(kProductView, omData);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->ActivePage(), editor->tabData());
    TqzQuery& data = editor->fraData()->qryData();
    ASSERT_TRUE(data.active());
    data.fetchAll();
    const int all = data.recordCount();
    EXPECT_GT(all, 3);
    editor->UpdateActions();
    EXPECT_FALSE(editor->actDelete()->isEnabled());

    // A row limit and a condition typed into the panel, run with Enter.
    TfraWhere* where = editor->fraWhere();
    Retype(where->txtRecord(), QStringLiteral("3"));
    QTest::keyClick(where->txtRecord(), Qt::Key_Return);
    ASSERT_TRUE(data.active());
    data.fetchAll();
    EXPECT_EQ(data.recordCount(), 3);
    Retype(where->cmbWhere()->lineEdit(), QStringLiteral("UNIT_PRICE > 100000000"));
    QTest::keyClick(where->cmbWhere()->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(data.active());
    data.fetchAll();
    EXPECT_EQ(data.recordCount(), 0);
    Retype(where->cmbWhere()->lineEdit(), QString());

    // The plan page: the same SELECT, without the row limit.
    editor->pagObject()->tabBar()->setCurrentIndex(editor->pagObject()->indexOf(editor->tabExplan()));
    EXPECT_EQ(editor->ActivePage(), editor->tabExplan());
    EXPECT_EQ(editor->fraExplan()->SQL(),
              "SELECT \"PRODUCT_ID\", \"PRODUCT_CODE\", \"NAME\", \"CATEGORY_NAME\", \"UNIT_PRICE\" FROM "
              "\"TEASHOP\".\"TEA_PRODUCT_V\"");
    ASSERT_GT(editor->fraExplan()->lstPlan()->topLevelItemCount(), 0);
    EXPECT_TRUE(editor->fraExplan()->lstPlan()->topLevelItem(0)->text(0).contains("SELECT STATEMENT"));
    EXPECT_TRUE(editor->tabExplan()->isAncestorOf(where));
    editor->pagObject()->setCurrentWidget(editor->tabData());
    EXPECT_TRUE(editor->tabData()->isAncestorOf(where));
}

TEST_F(ViewEditorTest, ACompileWithNothingToRunShowsEveryColumnAgain)
{
    TfrmView* editor = OpenView(kProductView, omData);
    ASSERT_NE(editor, nullptr);
    ChooseShownColumns(editor->fraWhere(), {QStringLiteral("UNIT_PRICE"), QStringLiteral("NAME")});
    EXPECT_TRUE(editor->fraData()->SQL().startsWith("SELECT \"UNIT_PRICE\", \"NAME\" FROM"))
        << editor->fraData()->SQL().toStdString();

    // A comment changed and changed back: modified, and nothing to run.
    ShowPage(editor, editor->tabDefine());
    const QString comment = editor->grdColumn()->Cells(vcComment, 3);
    TypeComment(editor, 3, QStringLiteral("x"));
    TypeComment(editor, 3, comment);
    EXPECT_TRUE(editor->Modified());
    editor->UpdateActions();
    {
        ScriptedPrompter prompter([](QDialog& dialog) { return ScriptedPrompter::press(dialog, IDOK); });
        editor->actCompile()->trigger();
        EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("変更箇所が見つかりませんでした。")});
    }
    ShowPage(editor, editor->tabData());
    EXPECT_EQ(editor->ActivePage(), editor->tabData());
    EXPECT_TRUE(editor->fraData()->SQL().startsWith(
        "SELECT \"PRODUCT_ID\", \"PRODUCT_CODE\", \"NAME\", \"CATEGORY_NAME\", \"UNIT_PRICE\" FROM"))
        << editor->fraData()->SQL().toStdString();
}

TEST_F(ViewEditorTest, ScriptOutputWritesForceTheColumnsAndACopy)
{
    ScriptOption.ViewForce = true;
    ScriptOption.ViewCol = true;
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    w->OutputScript(otView, QStringLiteral("TEASHOP"), kProductView, buffer, QStringLiteral("TEAREAD"),
                    QStringLiteral("V2"));
    const QByteArray bytes = buffer.data();
    const QStringList lines =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2)
            .split(QStringLiteral("\r\n"));
    ASSERT_GT(lines.size(), 5);
    EXPECT_EQ(lines.mid(0, 3),
              (QStringList{"CREATE OR REPLACE FORCE VIEW TEAREAD.V2",
                           "    (PRODUCT_ID,PRODUCT_CODE,NAME,CATEGORY_NAME,UNIT_PRICE)", "AS"}));
    EXPECT_TRUE(lines.contains("COMMENT ON TABLE TEAREAD.V2 IS '商品一覧（分類名付き）'"));
    EXPECT_TRUE(lines.join(QLatin1Char('\n')).contains("FROM TEA_PRODUCT P JOIN TEA_CATEGORY C"));
    EXPECT_EQ(Script(w, otView, QStringLiteral("TEASHOP"), QStringLiteral("NO_SUCH_V")), "");
    EXPECT_TRUE(Editors<TfrmView>().isEmpty());
}

// The report definitions of the data folder.
class ViewDocumentTest : public ViewEditorTest
{
protected:
    static QString Folder() { return DataDir + QStringLiteral("xlsdef/"); }
    static void WriteDefinition(const QString& name, const QByteArray& xml)
    {
        QDir().mkpath(Folder());
        QFile file(Folder() + name + QStringLiteral(".def"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml);
    }
};

const QByteArray kViewDefinition =
    "<QZDOC QZDOC-VERSION=\"2\"><XLSDEF TYPE=\"VIEW\" OUTPUTTYPE=\"0\" XLSFILE=\"view.xls\" BODYTOP=\"6\" "
    "BODYCOUNT=\"3\">"
    "<HEADER NAME=\"SCHEMA\" ROW=\"1\" COL=\"2\"/><HEADER NAME=\"VIEWNAME\" ROW=\"2\" COL=\"2\"/>"
    "<HEADER NAME=\"COMMENT\" ROW=\"3\" COL=\"2\"/><HEADER NAME=\"DDL\" ROW=\"4\" COL=\"2\"/>"
    "<HEADER NAME=\"CROSS\" ROW=\"5\" COL=\"2\"/>"
    "<BODY NAME=\"SEQ\" ROW=\"1\" COL=\"1\"/><BODY NAME=\"COLUMNNAME\" ROW=\"1\" COL=\"2\"/>"
    "<BODY NAME=\"DTYPE\" ROW=\"1\" COL=\"3\"/><BODY NAME=\"LENGTH\" ROW=\"1\" COL=\"4\"/>"
    "<BODY NAME=\"SCALE\" ROW=\"1\" COL=\"5\"/><BODY NAME=\"COMMENT\" ROW=\"2\" COL=\"2\"/>"
    "</XLSDEF></QZDOC>";

TEST_F(ViewDocumentTest, OnlyViewDefinitionsGiveReportEntriesInDescendingOrder)
{
    WriteDefinition(QStringLiteral("A-view"), kViewDefinition);
    WriteDefinition(QStringLiteral("B-view"), kViewDefinition);
    WriteDefinition(QStringLiteral("C-table"),
                    "<QZDOC QZDOC-VERSION=\"2\"><XLSDEF TYPE=\"TABLE\" BODYTOP=\"1\" "
                    "BODYCOUNT=\"1\"/></QZDOC>");
    WriteDefinition(QStringLiteral("D-new"), "<QZDOC QZDOC-VERSION=\"3\"><XLSDEF TYPE=\"VIEW\"/></QZDOC>");
    WriteDefinition(QStringLiteral("E-broken"), "<QZDOC QZDOC-VERSION=\"2\"><XLSDEF TYPE=\"VIEW\">");
    EXPECT_EQ(ViewReportNames(), (QStringList{"A-view", "B-view"}));

    TfrmView* editor = OpenView(kProductView);
    ASSERT_NE(editor, nullptr);
    const auto reportEntries = [](QMenu* menu) {
        QStringList names;
        bool afterSave = false;
        for (QAction* action : menu->actions()) {
            if (afterSave && !action->isSeparator())
                names << action->text();
            afterSave = afterSave || action->objectName() == QLatin1String("actSave");
        }
        return names;
    };
    EXPECT_EQ(reportEntries(editor->mnuObject()), (QStringList{"B-view", "A-view"}));
    EXPECT_EQ(reportEntries(editor->popOutput()), (QStringList{"B-view", "A-view"}));
}

TEST_F(ViewDocumentTest, ADocumentFromItsTemplateIsReadBack)
{
    WriteDefinition(QStringLiteral("views"), kViewDefinition);
    // The template of the definition folder, as .xlsx beside the named .xls.
    ExcelWorkbook templateBook;
    templateBook.setCell(0, 1, 1, QStringLiteral("スキーマ"));
    templateBook.setCell(0, 6, 7, QStringLiteral("block"));
    templateBook.save(Folder() + QStringLiteral("view.xlsx"));

    Execute(QStringLiteral("COMMENT ON COLUMN TEA_PRODUCT_V.NAME IS '=商品名'"));
    TfrmView* editor = OpenView(kProductView, omData);
    ASSERT_NE(editor, nullptr);
    const QString path = folders.root() + QStringLiteral("/out/product.xlsx");
    ASSERT_TRUE(editor->WriteExcelFile(QStringLiteral("views"), path));

    const QJsonObject book = XlsxReader::read(path);
    const auto value = [&book](const char* cell) {
        return XlsxReader::cellOf(book, 0, QString::fromLatin1(cell))[u"value"].toVariant();
    };
    EXPECT_EQ(value("A1").toString(), "スキーマ");
    EXPECT_EQ(value("B1").toString(), "TEASHOP");
    EXPECT_EQ(value("B2").toString(), "TEA_PRODUCT_V");
    EXPECT_EQ(value("B3").toString(), "商品一覧（分類名付き）");
    EXPECT_EQ(value("B4").toString(), ViewScriptLines(*w, "TEASHOP", kProductView).join("\r\n"));
    EXPECT_TRUE(value("B5").toString().contains("TEASHOP.TEA_PRODUCT"))
        << value("B5").toString().toStdString();
    // Five columns of two rows from row 6; the block of three was copied once.
    EXPECT_EQ(value("A6").toDouble(), 1.0);
    EXPECT_EQ(value("B6").toString(), "PRODUCT_ID");
    EXPECT_EQ(value("B10").toString(), "NAME");
    EXPECT_EQ(value("B11").toString(), "=商品名");
    EXPECT_EQ(XlsxReader::cellOf(book, 0, "B11")[u"type"].toString(), "text");
    EXPECT_EQ(value("B14").toString(), "UNIT_PRICE");
    EXPECT_EQ(value("G12").toString(), "block");

    // A definition that cannot be used is refused with its message and writes nothing.
    WriteDefinition(QStringLiteral("zero"),
                    QByteArray(kViewDefinition).replace("BODYCOUNT=\"3\"", "BODYCOUNT=\"0\""));
    const QString refusedPath = folders.root() + QStringLiteral("/out/refused.xlsx");
    {
        const ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        EXPECT_FALSE(editor->WriteExcelFile(QStringLiteral("zero"), refusedPath));
        ASSERT_EQ(prompter.texts().size(), 1);
        EXPECT_TRUE(prompter.texts().first().startsWith("指定されたファイルの形式を認識できません。"));
    }
    EXPECT_FALSE(QFile::exists(refusedPath));
}

TEST_F(ViewDocumentTest, ATemplateOutsideTheDefinitionFolderIsNotOpened)
{
    const QString outside = folders.root() + QStringLiteral("/elsewhere/view.xlsx");
    QDir().mkpath(folders.root() + QStringLiteral("/elsewhere"));
    ExcelWorkbook foreign;
    foreign.setCell(0, 1, 1, QStringLiteral("foreign"));
    foreign.save(outside);
    WriteDefinition(
        QStringLiteral("views"),
        QByteArray(kViewDefinition).replace("XLSFILE=\"view.xls\"", "XLSFILE=\"" + outside.toUtf8() + "\""));
    const QString path = folders.root() + QStringLiteral("/out/v.xlsx");
    WriteViewExcelFile(*w, QStringLiteral("views"), QStringLiteral("TEASHOP"), kProductView, path);
    const QJsonObject book = XlsxReader::read(path);
    EXPECT_NE(XlsxReader::cellOf(book, 0, "A1")[u"value"].toString(), "foreign");
    EXPECT_EQ(XlsxReader::cellOf(book, 0, "B1")[u"value"].toString(), "TEASHOP");
}

} // namespace
