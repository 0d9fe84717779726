// The source editor on the sample database, opened from the object window by real events:
// the stored script of a package and its body, compiling new units and listing a body's
// errors with the caret moved by a double click, the templates and the renaming of a new
// unit, hostile names, delete and the script output of a package run on a fresh database.

#include "sourcefixture.h"

#include "../support/hostilenames.h"
#include "browser/qzobjectsession.h"
#include "platform/db/qzdberror.h"
#include "platform/db/sample/sampledatabase.h"
#include "plsql/sourcemodel.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QSplitter>

namespace {

class SourceEditorTest : public SourceEditorFixture
{
protected:
    // A new unit of the type, named by typing into the name box and leaving it.
    TfrmSource* NewUnit(int type, const QString& name)
    {
        w->actNewExecute(type);
        TfrmSource* editor = ActiveEditor();
        if (!editor)
            return nullptr;
        Retype(editor->txtName(), name);
        editor->fraMemo()->txtSQL()->setFocus();
        return editor;
    }
    // Compiles with the compile button and returns the messages shown.
    static QStringList CompileClick(TfrmSource* editor)
    {
        const ScriptedPrompter ok([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        editor->actCompile()->trigger();
        return ok.texts();
    }
    static QStringList PageCaptions(TfrmSource* editor)
    {
        QStringList captions;
        for (int i = 0; i < editor->pagObject()->count(); ++i)
            if (editor->pagObject()->isTabVisible(i))
                captions << editor->pagObject()->tabText(i);
        return captions;
    }
};

const QStringList kSpec{"CREATE OR REPLACE PACKAGE TEASHOP.TEA_NEW_PKG IS",
                        "  FUNCTION TWICE(P_N IN NUMBER) RETURN NUMBER;", "END TEA_NEW_PKG;", "/"};
const QStringList kBody{"CREATE OR REPLACE PACKAGE BODY TEASHOP.TEA_NEW_PKG IS",
                        "  FUNCTION TWICE(P_N IN NUMBER) RETURN NUMBER IS",
                        "  BEGIN",
                        "    RETURN P_N * 2;",
                        "  END TWICE;",
                        "END TEA_NEW_PKG;",
                        "/"};

TEST_F(SourceEditorTest, ADoubleClickOpensThePackageAndItsBodyAsScripts)
{
    DoubleClickObject({"TEASHOP", "PACKAGE"}, "TEA_ORDER_PKG");
    ASSERT_EQ(Editors().size(), 1);
    TfrmSource* heading = Editors().first();
    EXPECT_EQ(heading->windowTitle(), "PACKAGE - TEASHOP.TEA_ORDER_PKG @ " + w->DatabaseName());
    EXPECT_EQ(heading->mnuObject()->title(), "PACKAGE(&O)");
    EXPECT_EQ(PageCaptions(heading), (QStringList{"ソース", "権限", "相関"}));
    const QStringList text = Text(heading);
    EXPECT_EQ(text.value(0), "CREATE OR REPLACE PACKAGE TEASHOP.TEA_ORDER_PKG AS");
    EXPECT_EQ(text.value(1), "  -- 受注の登録と集計");
    EXPECT_EQ(text.last(), "/");
    EXPECT_EQ(text.at(text.size() - 2), "END TEA_ORDER_PKG;");
    EXPECT_FALSE(heading->Modified());
    EXPECT_FALSE(heading->lstError()->isVisible());
    EXPECT_TRUE(heading->actOutput()->isEnabled());
    EXPECT_FALSE(heading->pnlName()->isEnabled());
    EXPECT_TRUE(heading->fraMemo()->txtSQL()->hasFocus());

    // The same unit again brings the open window forward.
    DoubleClickObject({"TEASHOP", "PACKAGE"}, "TEA_ORDER_PKG");
    EXPECT_EQ(Editors().size(), 1);

    // Enter on the body opens the body's editor.
    Select(w, {"TEASHOP", "PACKAGE BODY"});
    ASSERT_GT(w->lstObject()->topLevelItemCount(), 0);
    w->lstObject()->setCurrentItem(w->lstObject()->topLevelItem(0));
    w->lstObject()->setFocus();
    QTest::keyClick(w->lstObject(), Qt::Key_Return);
    ASSERT_EQ(Editors().size(), 2);
    TfrmSource* body = ActiveEditor();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->windowTitle(), "PACKAGE BODY - TEASHOP.TEA_ORDER_PKG @ " + w->DatabaseName());
    EXPECT_EQ(Text(body).value(0), "CREATE OR REPLACE PACKAGE BODY TEASHOP.TEA_ORDER_PKG AS");
    // Only a heading, a body, a procedure or a function has a sample button; Java has none.
    EXPECT_TRUE(body->actSample()->isVisible());
}

// Over a maximised window an editor opens maximised and laid out over the whole area, also
// over another maximised editor; restored, it has its first size.
TEST_F(SourceEditorTest, AnEditorOpenedOverAMaximisedWindowFillsTheArea)
{
    main->resize(1500, 1150);
    MaximiseByTitle(w);
    DoubleClickObject({"TEASHOP", "PACKAGE"}, "TEA_ORDER_PKG");
    TfrmSource* heading = ActiveEditor();
    ASSERT_NE(heading, nullptr);
    ExpectFillsTheArea(heading);

    Select(w, {"TEASHOP", "PACKAGE BODY"});
    w->actNewExecute(otPackageBody);
    TfrmSource* body = ActiveEditor();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(body, heading);
    ExpectFillsTheArea(body);

    QMdiSubWindow* sub = main->SubWindowOf(body);
    sub->showNormal();
    QApplication::processEvents();
    EXPECT_FALSE(sub->isMaximized());
    EXPECT_EQ(body->height(), 520);
    EXPECT_GE(body->width(), 700);
}

// At the program's end each modified editor is asked about once, by its caption; an editor
// without changes is not asked.
TEST_F(SourceEditorTest, ExitAsksOncePerModifiedEditorNamingIt)
{
    DoubleClickObject({"TEASHOP", "PACKAGE"}, "TEA_ORDER_PKG");
    TfrmSource* heading = ActiveEditor();
    ASSERT_NE(heading, nullptr);
    QStringList edited = Text(heading);
    edited.insert(1, QStringLiteral("  -- edited"));
    SetText(heading, edited);
    TfrmSource* fresh = NewUnit(otProcedure, "TEA_NEW_PROC");
    ASSERT_NE(fresh, nullptr);
    SetText(fresh, {"CREATE OR REPLACE PROCEDURE TEASHOP.TEA_NEW_PROC IS", "BEGIN", "  NULL;", "END;", "/"});
    Select(w, {"TEASHOP", "PACKAGE BODY"});
    w->actNewExecute(otFunction);
    ASSERT_NE(ActiveEditor(), nullptr);
    ASSERT_FALSE(ActiveEditor()->Modified());

    const QString question = QStringLiteral("情報が変更されています。コンパイルしますか？");
    const QStringList expected{heading->windowTitle() + "\n" + question,
                               fresh->windowTitle() + "\n" + question};
    const ScriptedPrompter no([](QDialog& d) { return ScriptedPrompter::press(d, IDNO); });
    main->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(no.texts(), expected);
    EXPECT_TRUE(Editors().isEmpty());
}

TEST_F(SourceEditorTest, ANewPackageAndBodyCompile)
{
    TfrmSource* heading = NewUnit(otPackage, "TEA_NEW_PKG");
    ASSERT_NE(heading, nullptr);
    EXPECT_TRUE(heading->IsNew());
    EXPECT_EQ(PageCaptions(heading), QStringList{"ソース"});
    EXPECT_EQ(Text(heading).value(0), "CREATE PACKAGE TEASHOP.TEA_NEW_PKG");
    SetText(heading, kSpec);
    EXPECT_EQ(CompileClick(heading), QStringList{"コンパイルは正常に終了しました。"});
    EXPECT_FALSE(heading->IsNew());
    EXPECT_FALSE(heading->Modified());
    EXPECT_EQ(heading->windowTitle(), "PACKAGE - TEASHOP.TEA_NEW_PKG @ " + w->DatabaseName());
    // The text is read back as the dictionary holds it.
    EXPECT_EQ(Text(heading), kSpec);
    EXPECT_EQ(Status("TEA_NEW_PKG", "PACKAGE"), "VALID");

    TfrmSource* body = NewUnit(otPackageBody, "TEA_NEW_PKG");
    ASSERT_NE(body, nullptr);
    SetText(body, kBody);
    EXPECT_EQ(CompileClick(body), QStringList{"コンパイルは正常に終了しました。"});
    EXPECT_EQ(Text(body), kBody);
    EXPECT_EQ(Status("TEA_NEW_PKG", "PACKAGE BODY"), "VALID");
    EXPECT_FALSE(body->lstError()->isVisible());
}

TEST_F(SourceEditorTest, ABodyWithAnErrorIsListedAndADoubleClickGoesThere)
{
    // A body without its package: the dictionary lists PLS-00304 at the name.
    TfrmSource* body = NewUnit(otPackageBody, "TEA_NEW_PKG");
    ASSERT_NE(body, nullptr);
    QStringList broken = kBody;
    SetText(body, broken);
    EXPECT_EQ(CompileClick(body), QStringList{"コンパイルエラーが発生しました。"});
    // The unit exists now, INVALID, and its text is read back from the dictionary.
    EXPECT_FALSE(body->IsNew());
    EXPECT_EQ(Status("TEA_NEW_PKG", "PACKAGE BODY"), "INVALID");
    EXPECT_FALSE(body->Modified());
    EXPECT_EQ(Text(body), kBody);
    // Compiled again with an edit and still failing: the edit and the changed mark stay.
    broken = kBody;
    broken[2] = QStringLiteral("  BEGIN -- edited");
    SetText(body, broken);
    EXPECT_EQ(CompileClick(body), QStringList{"コンパイルエラーが発生しました。"});
    EXPECT_TRUE(body->Modified());
    EXPECT_EQ(Text(body), broken);
    ASSERT_TRUE(body->lstError()->isVisible());
    EXPECT_GT(body->ErrorListHeight(), 0);
    const QStringList items = Items(body->lstError());
    ASSERT_FALSE(items.isEmpty());
    for (const QString& item : items)
        EXPECT_FALSE(item.endsWith(":PL/SQL: Statement ignored")) << item.toStdString();
    // The error is where ALL_ERRORS puts it.
    const QString line =
        Value(QStringLiteral("SELECT LINE FROM ALL_ERRORS WHERE OWNER = 'TEASHOP' AND NAME = "
                             "'TEA_NEW_PKG' AND TYPE = 'PACKAGE BODY' ORDER BY SEQUENCE"));
    const QString position =
        Value(QStringLiteral("SELECT POSITION FROM ALL_ERRORS WHERE OWNER = 'TEASHOP' AND "
                             "NAME = 'TEA_NEW_PKG' AND TYPE = 'PACKAGE BODY' ORDER BY SEQUENCE"));
    EXPECT_EQ(items.first(),
              line + "," + position + ":PLS-00304: cannot compile body of 'TEA_NEW_PKG' without its header");
    EXPECT_EQ(line, "1");
    EXPECT_EQ(position, "14");
    EXPECT_FALSE(body->actExec()->isEnabled());

    QListWidget* list = body->lstError();
    const QRect rect = list->visualItemRect(list->item(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    TqzMemo* memo = body->fraMemo()->txtSQL();
    EXPECT_TRUE(memo->hasFocus());
    EXPECT_EQ(memo->Row(), line.toInt() - 1);
    // Line 1 positions count from the stored text, after "CREATE OR REPLACE ".
    EXPECT_EQ(memo->Col(), position.toInt() - 1 + 18);
    EXPECT_EQ(broken.first().mid(memo->Col(), 7), "TEASHOP");

    // Places beyond the text are clamped: past the last line to its start, past a line's end
    // to that end, nonsense to the top.
    const struct
    {
        const char* Item;
        int Row;
        int Col;
    } clamps[] = {{"999,5:X", static_cast<int>(broken.size()) - 1, 0},
                  {"2,500:X", 1, static_cast<int>(broken.at(1).size())},
                  {"x,y:X", 0, 0},
                  {"1,3:X", 0, 20},
                  {"0,0:X", 0, 0}};
    for (const auto& c : clamps) {
        list->addItem(QString::fromLatin1(c.Item));
        QListWidgetItem* item = list->item(list->count() - 1);
        const QRect r = list->visualItemRect(item);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, r.center());
        EXPECT_EQ(memo->Row(), c.Row) << c.Item;
        EXPECT_EQ(memo->Col(), c.Col) << c.Item;
    }

    // With its package in place and compiled again: the list goes and the unit is valid.
    TfrmSource* heading = NewUnit(otPackage, "TEA_NEW_PKG");
    ASSERT_NE(heading, nullptr);
    SetText(heading, kSpec);
    ASSERT_EQ(CompileClick(heading), QStringList{"コンパイルは正常に終了しました。"});
    main->MdiArea()->setActiveSubWindow(
        body->parentWidget() ? qobject_cast<QMdiSubWindow*>(body->parentWidget()) : nullptr);
    EXPECT_EQ(CompileClick(body), QStringList{"コンパイルは正常に終了しました。"});
    EXPECT_FALSE(body->lstError()->isVisible());
    EXPECT_EQ(body->lstError()->count(), 0);
    EXPECT_EQ(Status("TEA_NEW_PKG", "PACKAGE BODY"), "VALID");
}

// The error list opens at half the source page, also when the unit is opened with its errors
// before the window has its size, and keeps that share when the window is maximised.
TEST_F(SourceEditorTest, TheErrorListOpensAtHalfThePage)
{
    const auto half = [](TfrmSource* editor) {
        return (editor->tabSource()->height() - editor->spl1()->handleWidth()) / 2;
    };
    TfrmSource* body = NewUnit(otPackageBody, "TEA_NEW_PKG");
    ASSERT_NE(body, nullptr);
    SetText(body, kBody);
    EXPECT_EQ(CompileClick(body), QStringList{"コンパイルエラーが発生しました。"});
    EXPECT_NEAR(body->ErrorListHeight(), half(body), 2);
    body->CloseWindow();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(Editors().isEmpty());

    DoubleClickObject({"TEASHOP", "PACKAGE BODY"}, "TEA_NEW_PKG");
    TfrmSource* again = ActiveEditor();
    ASSERT_NE(again, nullptr);
    QApplication::processEvents();
    ASSERT_TRUE(again->lstError()->isVisible());
    EXPECT_GT(half(again), 150);
    EXPECT_NEAR(again->ErrorListHeight(), half(again), 2);
    main->resize(1500, 1150);
    main->SubWindowOf(again)->showMaximized();
    QApplication::processEvents();
    EXPECT_NEAR(again->ErrorListHeight(), half(again), 2);
}

TEST_F(SourceEditorTest, TemplatesAndRenamingOfANewUnit)
{
    const int types[] = {otProcedure, otFunction, otPackage, otPackageBody, otType, otTypeBody, otJavaSource};
    for (const int type : types) {
        SCOPED_TRACE(type);
        TfrmSource* editor = NewUnit(type, "TEA_T");
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->windowTitle(), GetObjectTypeName(type) + " - 新規");
        EXPECT_EQ(Text(editor), SourceTemplate(type, "TEASHOP", "TEA_T"));
        EXPECT_TRUE(editor->Modified());
        EXPECT_FALSE(editor->actOutput()->isEnabled());
        EXPECT_FALSE(editor->actDelete()->isEnabled());
        EXPECT_EQ(editor->actSample()->isVisible(), type != otJavaSource);
        editor->SetModified(false);
        editor->parentWidget()->close();
    }

    // The new-object commands of the unit types are there to use; the procedure's opens a
    // new procedure.
    Select(w, {"TEASHOP", "PROCEDURE"});
    for (const char* name : {"actNewProc", "actNewFunc", "actNewPack", "actNewPackB", "actNewType",
                             "actNewTypeB", "actNewJavaS"})
        EXPECT_TRUE(w->Action(QString::fromLatin1(name))->isEnabled()) << name;
    w->Action("actNewProc")->trigger();
    TfrmSource* editor = ActiveEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "PROCEDURE - 新規");
    // The name box changed and left: the first line and the END line follow.
    Retype(editor->txtName(), "P");
    editor->fraMemo()->txtSQL()->setFocus();
    Retype(editor->txtName(), "Q");
    editor->fraMemo()->txtSQL()->setFocus();
    EXPECT_EQ(Text(editor), (QStringList{"CREATE PROCEDURE TEASHOP.Q /* (引数, 引数...) */", "IS", "BEGIN",
                                         "  NULL;", "END Q;"}));
    // The schema box: the prefix follows.
    Retype(editor->cmbSchema(), "QSADMIN");
    editor->fraMemo()->txtSQL()->setFocus();
    EXPECT_EQ(Text(editor).value(0), "CREATE PROCEDURE QSADMIN.Q /* (引数, 引数...) */");
    Retype(editor->cmbSchema(), "TEASHOP");
    editor->fraMemo()->txtSQL()->setFocus();
    // Compiled, the procedure exists under the new name.
    EXPECT_EQ(CompileClick(editor), QStringList{"コンパイルは正常に終了しました。"});
    EXPECT_EQ(Status("Q", "PROCEDURE"), "VALID");
    EXPECT_EQ(Text(editor).value(0), "CREATE OR REPLACE PROCEDURE TEASHOP.Q /* (引数, 引数...) */");
}

TEST_F(SourceEditorTest, ANameTypedAfterTheTemplateEndsTheUnit)
{
    // Leaving the schema box first writes the template before any name is typed.
    for (const int type : {otPackage, otProcedure}) {
        SCOPED_TRACE(type);
        w->actNewExecute(type);
        TfrmSource* editor = ActiveEditor();
        ASSERT_NE(editor, nullptr);
        editor->cmbSchema()->setFocus();
        editor->fraMemo()->txtSQL()->setFocus();
        EXPECT_EQ(Text(editor).last(), "END ;");
        Retype(editor->txtName(), "DEV_PKG");
        editor->fraMemo()->txtSQL()->setFocus();
        EXPECT_EQ(Text(editor).last(), "END DEV_PKG;");
        EXPECT_TRUE(
            Text(editor).first().startsWith(GetObjectTypeName(type).prepend("CREATE ") + " TEASHOP.DEV_PKG"))
            << Text(editor).first().toStdString();
        editor->SetModified(false);
        editor->parentWidget()->close();
    }
}

TEST_F(SourceEditorTest, TheNameBoxReplacesTheNameOfAPastedDeclaration)
{
    w->ExecuteSQL(QStringLiteral(
        "CREATE OR REPLACE PACKAGE TEASHOP.DAYPKG IS\n  FUNCTION D RETURN NUMBER;\nEND DAYPKG;"));
    const struct
    {
        int Type;
        const char* TypeName;
        QStringList Pasted;
        const char* Typed;
        QStringList Expected; // the text after the name box was left
        const char* Created;
    } cases[] = {
        {otPackageBody,
         "PACKAGE BODY",
         {"CREATE OR REPLACE PACKAGE BODY TEASHOP.DAYPKG IS", "  FUNCTION D RETURN NUMBER IS", "  BEGIN",
          "    RETURN 1;", "  END D;", "END DAYPKG;"},
         "DAYPKG",
         {"CREATE OR REPLACE PACKAGE BODY TEASHOP.DAYPKG IS", "  FUNCTION D RETURN NUMBER IS", "  BEGIN",
          "    RETURN 1;", "  END D;", "END DAYPKG;"},
         "DAYPKG"},
        {otProcedure,
         "PROCEDURE",
         {"CREATE OR REPLACE PROCEDURE TEASHOP.\"day proc\" IS", "BEGIN", "  NULL;", "END \"day proc\";"},
         "NIGHTPROC",
         {"CREATE OR REPLACE PROCEDURE TEASHOP.NIGHTPROC IS", "BEGIN", "  NULL;", "END NIGHTPROC;"},
         "NIGHTPROC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.TypeName);
        w->actNewExecute(c.Type);
        TfrmSource* editor = ActiveEditor();
        ASSERT_NE(editor, nullptr);
        // Pasted over the whole text.
        QGuiApplication::clipboard()->setText(c.Pasted.join(QLatin1Char('\n')));
        TqzMemo* memo = editor->fraMemo()->txtSQL();
        memo->setFocus();
        QTest::keyClick(memo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
        ASSERT_EQ(Text(editor), c.Pasted);
        EXPECT_EQ(CompileClick(editor), QStringList{"名前を入力して下さい。"});
        ASSERT_TRUE(editor->txtName()->hasFocus());
        QTest::keyClicks(editor->txtName(), QString::fromUtf8(c.Typed));
        QTest::keyClick(editor->txtName(), Qt::Key_Tab);
        EXPECT_EQ(Text(editor), c.Expected);
        EXPECT_EQ(CompileClick(editor), QStringList{"コンパイルは正常に終了しました。"});
        EXPECT_EQ(Status(QString::fromUtf8(c.Created), QString::fromUtf8(c.TypeName)), "VALID");
        // Nothing was made under a name glued from the two.
        EXPECT_EQ(Value(QStringLiteral("SELECT COUNT(*) FROM ALL_OBJECTS WHERE OWNER = 'TEASHOP' AND "
                                       "OBJECT_TYPE = :T AND OBJECT_NAME LIKE :N"),
                        {QString::fromUtf8(c.TypeName), QString::fromUtf8(c.Typed) + QLatin1Char('%')}),
                  "1");
        editor->parentWidget()->close();
    }
}

TEST_F(SourceEditorTest, TheUnitIsTheOneTheTextCreated)
{
    // The box says one name, the text creates a quoted lower-case one; a compile error in
    // such a unit is a failed compile, listed.
    const struct
    {
        const char* Box;
        QStringList Text;
        const char* Message;
        const char* Name;
        const char* Status;
    } cases[] = {
        {"MYPROC",
         {"CREATE OR REPLACE PROCEDURE TEASHOP.\"myProc\" IS", "BEGIN", "  NULL;", "END;", "/"},
         "コンパイルは正常に終了しました。",
         "myProc",
         "VALID"},
        {"BADPROC",
         {"CREATE OR REPLACE PROCEDURE \"badProc\" IS", "BEGIN", "  NO_SUCH_PROC;", "END;", "/"},
         "コンパイルエラーが発生しました。",
         "badProc",
         "INVALID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Box);
        TfrmSource* editor = NewUnit(otProcedure, QString::fromUtf8(c.Box));
        ASSERT_NE(editor, nullptr);
        SetText(editor, c.Text);
        EXPECT_EQ(CompileClick(editor), QStringList{QString::fromUtf8(c.Message)});
        EXPECT_EQ(editor->ObjectName(), QString::fromUtf8(c.Name));
        EXPECT_EQ(editor->windowTitle(),
                  "PROCEDURE - TEASHOP." + QString::fromUtf8(c.Name) + " @ " + w->DatabaseName());
        EXPECT_EQ(Status(QString::fromUtf8(c.Name), "PROCEDURE"), QString::fromUtf8(c.Status));
        // Read back from the dictionary (the declaration names the schema).
        EXPECT_EQ(Text(editor).mid(1), c.Text.mid(1));
        EXPECT_TRUE(Text(editor).value(0).startsWith("CREATE OR REPLACE PROCEDURE TEASHOP."));
        const bool valid = QString::fromUtf8(c.Status) == "VALID";
        EXPECT_EQ(editor->actExec()->isEnabled(), valid);
        EXPECT_EQ(editor->lstError()->count() > 0, !valid);
        if (!valid)
            EXPECT_TRUE(editor->lstError()->item(0)->text().startsWith("3,"))
                << editor->lstError()->item(0)->text().toStdString();
    }

    // Text that creates no unit: nothing to read back, said, and the editor stays new.
    TfrmSource* none = NewUnit(otProcedure, "NOT_MADE");
    ASSERT_NE(none, nullptr);
    SetText(none, {"BEGIN", "  NULL;", "END;", "/"});
    EXPECT_EQ(CompileClick(none), QStringList{"定義情報を読み込めませんでした。"});
    EXPECT_TRUE(none->IsNew());
    EXPECT_EQ(Text(none), (QStringList{"BEGIN", "  NULL;", "END;", "/"}));
}

TEST_F(SourceEditorTest, ASpecAndABodyInOneScriptFailWhenTheBodyFails)
{
    TfrmSource* editor = NewUnit(otPackage, "TEA_NEW_PKG");
    ASSERT_NE(editor, nullptr);
    QStringList body = kBody;
    body[3] = QStringLiteral("    RETURN NO_SUCH_FN(P_N);");
    const QStringList script = kSpec + body;
    SetText(editor, script);
    EXPECT_EQ(CompileClick(editor), QStringList{"コンパイルエラーが発生しました。"});
    EXPECT_EQ(Status("TEA_NEW_PKG", "PACKAGE"), "VALID");
    EXPECT_EQ(Status("TEA_NEW_PKG", "PACKAGE BODY"), "INVALID");
    // What the user typed stays, the package and its body.
    EXPECT_EQ(Text(editor), script);
    EXPECT_TRUE(editor->Modified());
    // The body's errors are listed under its name; a double click goes to its line.
    const QStringList items = Items(editor->lstError());
    ASSERT_FALSE(items.isEmpty());
    EXPECT_TRUE(items.first().startsWith("PACKAGE BODY TEASHOP.TEA_NEW_PKG: 4,"))
        << items.first().toStdString();
    QListWidget* list = editor->lstError();
    const QRect rect = list->visualItemRect(list->item(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    EXPECT_EQ(editor->fraMemo()->txtSQL()->Row(), kSpec.size() + 3);

    // Fixed and compiled again: both valid, the list gone.
    SetText(editor, kSpec + kBody);
    EXPECT_EQ(CompileClick(editor), QStringList{"コンパイルは正常に終了しました。"});
    EXPECT_EQ(Status("TEA_NEW_PKG", "PACKAGE BODY"), "VALID");
    EXPECT_EQ(editor->lstError()->count(), 0);
    EXPECT_EQ(Text(editor), kSpec + kBody);
}

TEST_F(SourceEditorTest, CompileRefusesAMissingName)
{
    w->actNewExecute(otProcedure);
    TfrmSource* editor = ActiveEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(CompileClick(editor), QStringList{"名前を入力して下さい。"});
    EXPECT_TRUE(editor->IsNew());
}

TEST_F(SourceEditorTest, HostileNamesThroughLoadCompileRenameAndScript)
{
    for (const HostileName& h : kHostileNames) {
        const QString name = h.name();
        SCOPED_TRACE(name.toStdString());
        TfrmSource* editor = NewUnit(otProcedure, "TEMP");
        ASSERT_NE(editor, nullptr);
        // Renamed from TEMP in the text to the hostile name (the box takes it as typed).
        editor->txtName()->setFocus();
        editor->txtName()->SetTextAsIs(name);
        editor->fraMemo()->txtSQL()->setFocus();
        const QStringList text = Text(editor);
        EXPECT_EQ(text.value(0), "CREATE PROCEDURE TEASHOP." + h.quoted() + " /* (引数, 引数...) */");
        EXPECT_EQ(text.last(), "END " + h.quoted() + ";");
        ASSERT_EQ(CompileClick(editor), QStringList{"コンパイルは正常に終了しました。"});
        EXPECT_EQ(Status(name, "PROCEDURE"), "VALID");
        EXPECT_EQ(editor->windowTitle(), "PROCEDURE - TEASHOP." + name + " @ " + w->DatabaseName());
        EXPECT_EQ(Text(editor).value(0),
                  "CREATE OR REPLACE PROCEDURE TEASHOP." + h.quoted() + " /* (引数, 引数...) */");
        ScriptOption.Owner = 0;
        EXPECT_EQ(Script(otProcedure, "TEASHOP", name).section("\r\n", 0, 0),
                  "CREATE OR REPLACE PROCEDURE TEASHOP." + h.quoted() + " /* (引数, 引数...) */");
        editor->parentWidget()->close();
        // Opened again from the dictionary by its name.
        auto* again = qobject_cast<TfrmSource*>(w->OpenObject(otProcedure, "TEASHOP", name, omDefine));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(Text(again).value(0),
                  "CREATE OR REPLACE PROCEDURE TEASHOP." + h.quoted() + " /* (引数, 引数...) */");
        const ScriptedPrompter yes(PressYes());
        again->actDelete()->trigger();
        EXPECT_EQ(yes.texts(),
                  (QStringList{"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
        EXPECT_EQ(Status(name, "PROCEDURE"), "<none>");
    }
}

TEST_F(SourceEditorTest, ScriptOutputOfAPackageRunsOnAFreshDatabase)
{
    TfrmSource* heading = NewUnit(otPackage, "TEA_NEW_PKG");
    ASSERT_NE(heading, nullptr);
    SetText(heading, kSpec);
    ASSERT_EQ(CompileClick(heading), QStringList{"コンパイルは正常に終了しました。"});
    TfrmSource* body = NewUnit(otPackageBody, "TEA_NEW_PKG");
    ASSERT_NE(body, nullptr);
    SetText(body, kBody);
    ASSERT_EQ(CompileClick(body), QStringList{"コンパイルは正常に終了しました。"});

    ScriptOption.Owner = 0;
    const QString script =
        Script(otPackage, "TEASHOP", "TEA_NEW_PKG") + Script(otPackageBody, "TEASHOP", "TEA_NEW_PKG");
    EXPECT_EQ(script, (kSpec + kBody).join("\r\n") + "\r\n");
    // With the owner option 1 the logged-on user's units are written as stored.
    ScriptOption.Owner = 1;
    EXPECT_EQ(Script(otPackage, "TEASHOP", "TEA_ORDER_PKG").section("\r\n", 0, 0),
              "CREATE OR REPLACE PACKAGE TEA_ORDER_PKG AS");
    ScriptOption.Owner = 0;
    EXPECT_EQ(Script(otPackage, "TEASHOP", "TEA_ORDER_PKG").section("\r\n", 0, 0),
              "CREATE OR REPLACE PACKAGE TEASHOP.TEA_ORDER_PKG AS");
    EXPECT_EQ(Script(otPackage, "TEASHOP", "NO_SUCH_PKG"), "");

    // Run on a fresh database, the script makes the same package.
    const QString freshId = identifier + QStringLiteral("fresh");
    auto fresh = sample::SampleDatabase::open(freshId);
    TqzObjectLogon logon = Logon("TEASHOP");
    logon.Database = freshId;
    auto session = Open(logon);
    QStringList lines = script.split("\r\n");
    session->ExecuteSQLScript(lines, false);
    TqzQuery* q = session->OpenSQL(QStringLiteral(
        "SELECT OBJECT_TYPE, STATUS FROM ALL_OBJECTS WHERE OWNER = 'TEASHOP' AND OBJECT_NAME = 'TEA_NEW_PKG' "
        "ORDER BY OBJECT_TYPE"));
    QStringList rows;
    for (; !q->eof(); q->next())
        rows << q->fields(0).asString() + " " + q->fields(1).asString();
    q->close();
    EXPECT_EQ(rows, (QStringList{"PACKAGE VALID", "PACKAGE BODY VALID"}));
    TqzQuery* src = session->OpenSQL(QStringLiteral("SELECT COUNT(*) FROM ALL_SOURCE WHERE OWNER = 'TEASHOP' "
                                                    "AND NAME = 'TEA_NEW_PKG' AND TYPE = 'PACKAGE BODY'"));
    EXPECT_EQ(src->fields(0).asInteger(), kBody.size() - 1);
    src->close();
}

TEST_F(SourceEditorTest, APageChangeAsksAndRevertReloads)
{
    DoubleClickObject({"TEASHOP", "PACKAGE"}, "TEA_ORDER_PKG");
    TfrmSource* editor = ActiveEditor();
    ASSERT_NE(editor, nullptr);
    const QStringList stored = Text(editor);
    TqzMemo* memo = editor->fraMemo()->txtSQL();
    memo->setFocus();
    QTest::keyClicks(memo, "-- x");
    EXPECT_TRUE(editor->Modified());
    EXPECT_FALSE(editor->actOutput()->isEnabled());
    {
        // No to the page-change question drops the edit; the privileges page loads.
        const ScriptedPrompter no([](QDialog& d) { return ScriptedPrompter::press(d, IDNO); });
        QTabWidget* tabs = editor->pagObject();
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {},
                          tabs->tabBar()->tabRect(tabs->indexOf(editor->tabGrant())).center());
        EXPECT_EQ(no.texts(), QStringList{"情報が変更されています。コンパイルしますか？"});
        EXPECT_EQ(editor->ActivePage(), editor->tabGrant());
    }
    EXPECT_FALSE(editor->Modified());
    EXPECT_EQ(Text(editor), stored);
}

} // namespace

namespace {

TEST_F(SourceEditorTest, ATypeIsDroppedWithForceWhenTheBoxIsTicked)
{
    TfrmSource* editor = NewUnit(otType, "TEA_ADDR_T");
    ASSERT_NE(editor, nullptr);
    SetText(editor, {"CREATE TYPE TEASHOP.TEA_ADDR_T AS OBJECT (ZIP VARCHAR2(8));", "/"});
    ASSERT_EQ(CompileClick(editor), QStringList{"コンパイルは正常に終了しました。"});
    EXPECT_EQ(Status("TEA_ADDR_T", "TYPE"), "VALID");
    QStringList checks;
    const ScriptedPrompter answer([&](QDialog& d) {
        auto& box = static_cast<TqzMessageDialog&>(d);
        for (QCheckBox* check : box.checkBoxes()) {
            checks << check->text();
            check->setChecked(true);
        }
        return ScriptedPrompter::press(d, box.button(IDYES) ? IDYES : IDOK);
    });
    editor->actDelete()->trigger();
    EXPECT_EQ(checks, QStringList{"FORCE オプション"});
    EXPECT_EQ(answer.texts(),
              (QStringList{"オブジェクトを削除しますか？", "オブジェクトが削除されました。"}));
    EXPECT_EQ(Status("TEA_ADDR_T", "TYPE"), "<none>");
    EXPECT_TRUE(Editors().isEmpty());
}

} // namespace
