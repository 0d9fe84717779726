// The pluggable database editor on the sample database (container root), opened from the
// container database window: the page of the kind, the statement on the source page, the input
// checks, and creations that run with DB_CREATE_FILE_DEST set for the run and set back on every
// path (a cancelled preview and a failed statement included); a PDB made before a failing open
// is said and shown in the container window.

#include "../admin/adminfixture.h"

#include "common/qzsub.h"
#include "multitenant/fcontainer.h"
#include "multitenant/fpdb.h"
#include "multitenant/multitenantwindows.h"
#include "platform/db/sample/sampledatabase.h"
#include "shell/editorsettings.h"
#include "shell/fddlexec.h"
#include "shell/fddlpreview.h"
#include "shell/qzgrid.h"
#include "shell/qzstdctl.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidgetItemIterator>

namespace {

class PdbEditorTest : public AdminWindowFixture
{
protected:
    void SetUp() override
    {
        AdminWindowFixture::SetUp();
        RegisterMultitenantWindows();
        sample::Knobs knobs = database->knobs();
        knobs.container = QStringLiteral("root");
        knobs.statementLog = true;
        database->setKnobs(knobs);
        savedFormat = FormatOption;
        OpenWindow(QStringLiteral("QSADMIN"));
        container = OpenFromMenu<TfrmContainer>("actAdminCDB");
        ASSERT_NE(container, nullptr);
    }
    void TearDown() override
    {
        FormatOption = savedFormat;
        AdminWindowFixture::TearDown();
    }
    // Opens the editor through the container window's action.
    TfrmPdb* OpenEditor(const char* action)
    {
        container->Action(QString::fromLatin1(action))->trigger();
        const QList<TfrmPdb*> editors = Windows<TfrmPdb>();
        return editors.isEmpty() ? nullptr : editors.last();
    }
    static void Type(QWidget* control, const QString& text)
    {
        control->setFocus();
        QTest::keyClicks(control, text);
    }
    // A new PDB from the seed with its fields typed.
    TfrmPdb* SeedEditor(const QString& name)
    {
        TfrmPdb* editor = OpenEditor("actCreatePdb");
        if (!editor)
            return nullptr;
        Type(editor->txtName(), name);
        Type(editor->txtUser(), "pdbadmin");
        Type(editor->txtPassword1(), "Secret1");
        Type(editor->txtPassword2(), "Secret1");
        editor->pagPdb()->setCurrentWidget(editor->tabStorage());
        Type(editor->txtCreateDir(), "/u01/oradata/QSCDB/new");
        return editor;
    }
    // Closes the execution window once its run is over, keeping its log.
    void CloseExecWhenDone()
    {
        auto* timer = new QTimer(main.get());
        timer->setInterval(5);
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer] {
            TfrmDDLExec* exec = TfrmDDLExec::Current();
            if (exec &&
                (exec->btnCancel()->text() == QStringLiteral("終了(&X)") || exec->btnOK()->isEnabled())) {
                execLog = exec->LogLines();
                timer->deleteLater();
                exec->close();
            }
        });
        timer->start();
    }
    QStringList CreateDirStatements() const
    {
        QStringList sent;
        for (const QString& line : database->statementLog())
            if (line.contains("DB_CREATE_FILE_DEST =") || line.contains("PLUGGABLE DATABASE"))
                sent << line.section(' ', 1);
        return sent;
    }
    QStringList TreeNodes() const
    {
        QStringList nodes;
        for (QTreeWidgetItemIterator it(container->lstDbTree()); *it; ++it)
            nodes << (*it)->text(0);
        return nodes;
    }
    QString Pdb(const QString& name)
    {
        return Rows("QSADMIN", "SELECT OPEN_MODE FROM V$PDBS WHERE NAME = " + QuoteLiteral(name)).value(0);
    }
    // Opens the box's list by key (the list reloads as it opens).
    static void Drop(QComboBox* box)
    {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_F4);
        QAbstractItemView* view = box->view();
        ASSERT_TRUE(QTest::qWaitFor([view] { return view->isVisible(); }));
    }
    // Picks the row with the text from the box's opened list.
    static void Pick(QComboBox* box, const QString& text)
    {
        Drop(box);
        QAbstractItemView* view = box->view();
        const QModelIndex row = view->model()->index(box->findText(text), 0);
        ASSERT_TRUE(row.isValid()) << text.toStdString();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
        ASSERT_TRUE(QTest::qWaitFor([view] { return !view->isVisible(); }));
    }
    // Opens the box's list again and closes it without a choice.
    static void Reopen(QComboBox* box)
    {
        Drop(box);
        QTest::keyClick(box->view(), Qt::Key_Escape);
        QAbstractItemView* view = box->view();
        ASSERT_TRUE(QTest::qWaitFor([view] { return !view->isVisible(); }));
    }
    static int Yes(QDialog& d)
    {
        auto& box = static_cast<TqzMessageDialog&>(d);
        return ScriptedPrompter::press(d, box.buttonIds().size() > 1 ? IDYES : IDOK);
    }
    // Yes, with the PDB opened after its creation.
    static int YesAndOpen(QDialog& d)
    {
        auto& box = static_cast<TqzMessageDialog&>(d);
        if (!box.checkBoxes().isEmpty())
            box.checkBoxes().first()->setChecked(true);
        return Yes(d);
    }

    TfrmContainer* container = nullptr;
    TqzFormatOption savedFormat;
    QStringList execLog;
};

} // namespace

// Over the maximised container window the editor opens maximised, laid out over the area.
TEST_F(PdbEditorTest, OpenedOverTheMaximisedContainerWindowItFillsTheArea)
{
    main->resize(1500, 1150);
    MaximiseByTitle(container);
    TfrmPdb* editor = OpenEditor("actCreatePdb");
    ASSERT_NE(editor, nullptr);
    ExpectFillsTheArea(editor);
}

TEST_F(PdbEditorTest, EachKindShowsItsPageAndTheSourcePageItsStatement)
{
    TfrmPdb* editor = SeedEditor("QSNEW");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "プラガブルDB - 新規");
    QTabWidget* pages = editor->pagPdb();
    EXPECT_TRUE(pages->isTabVisible(0));
    EXPECT_FALSE(pages->isTabVisible(1));
    EXPECT_FALSE(pages->isTabVisible(2));
    EXPECT_FALSE(pages->isTabVisible(3));
    EXPECT_EQ(editor->txtPortProxy()->text(), "1521");
    EXPECT_EQ(editor->cmbDbLink()->currentText(), "(未使用)");
    EXPECT_TRUE(editor->Modified());
    // The user name goes upper case, the password keeps its case.
    EXPECT_EQ(editor->txtUser()->text(), "PDBADMIN");
    editor->chkSizeLimitTotal()->setChecked(true);
    editor->txtSizeLimitTotal()->setText("10");
    FormatOption.Indent = 2;
    pages->setCurrentWidget(editor->tabSource());
    EXPECT_EQ(editor->fraMemo()->txtSQL()->Lines()->Text().split("\r\n", Qt::SkipEmptyParts),
              QStringList({"CREATE PLUGGABLE DATABASE QSNEW", "  ADMIN USER PDBADMIN",
                           "  IDENTIFIED BY \"Secret1\"", "  STORAGE (", "    MAXSIZE 10G",
                           "    MAX_SHARED_TEMP_SIZE UNLIMITED", "  )"}));
    EXPECT_FALSE(editor->Modified());
    editor->SetModified(false);
    editor->close();

    // A plug-in converts no file names; a proxy starts with an empty link.
    TfrmPdb* plugin = OpenEditor("actPlugInPdb");
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(plugin->pagPdb()->isTabVisible(2));
    EXPECT_FALSE(plugin->pagPdb()->isTabVisible(0));
    EXPECT_FALSE(plugin->cmbFileConv()->isEnabled());
    TfrmPdb* proxy = OpenEditor("actCreateProxyPdb");
    ASSERT_NE(proxy, nullptr);
    EXPECT_EQ(proxy->cmbDbLinkProxy()->currentText(), "");
    EXPECT_EQ(proxy->pagPdb()->currentWidget(), proxy->tabProxy());
}

TEST_F(PdbEditorTest, InputChecksStopAtTheFirstProblemOnItsPage)
{
    TfrmPdb* editor = OpenEditor("actCreatePdb");
    ASSERT_NE(editor, nullptr);
    struct Step
    {
        std::function<void()> Fill;
        const char* Message;
        QWidget* Page;
    };
    const std::vector<Step> steps = {
        {[] {}, "名前を入力して下さい。", editor->tabNomal()},
        {[&] { Type(editor->txtName(), "QSNEW"); }, "管理者ユーザー名を入力して下さい。", editor->tabNomal()},
        {[&] { Type(editor->txtUser(), "A"); }, "パスワードを入力して下さい。", editor->tabNomal()},
        {[&] { Type(editor->txtPassword1(), "a\"b"); }, "パスワードを入力して下さい。", editor->tabNomal()},
        {[&] { Type(editor->txtPassword2(), "x"); }, "パスワードが一致しません。", editor->tabNomal()},
        {[&] {
             editor->txtPassword2()->clear();
             Type(editor->txtPassword2(), "a\"b");
         },
         "パスワードに「\"」は使用できません。", editor->tabNomal()},
        {[&] {
             editor->txtPassword1()->setText("ab");
             editor->txtPassword2()->setText("ab");
         },
         "PDB作成場所を入力して下さい。", editor->tabStorage()},
        {[&] {
             editor->txtCreateDir()->setText(" ");
             editor->chkSizeLimitTotal()->setChecked(true);
         },
         "合計サイズを入力して下さい。", editor->tabStorage()},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Message);
        editor->pagPdb()->setCurrentWidget(editor->tabNomal());
        step.Fill();
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        editor->actCompile()->trigger();
        EXPECT_EQ(prompter.texts(), QStringList{QString::fromUtf8(step.Message)});
        EXPECT_EQ(editor->pagPdb()->currentWidget(), step.Page);
    }
    EXPECT_TRUE(CreateDirStatements().isEmpty());
    editor->SetModified(false);
}

TEST_F(PdbEditorTest, ACreationRunsWithTheFolderSetAndOpensTheNewPdb)
{
    TfrmPdb* editor = SeedEditor("qs new");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->txtName()->text(), "QS NEW");
    QPointer<TfrmPdb> alive(editor);
    // The execution window stays until the test has read its log.
    AppOption.CloseDDL = false;
    ScriptedPrompter prompter(&YesAndOpen);
    CloseExecWhenDone();
    editor->actCompile()->trigger();
    EXPECT_EQ(prompter.texts(),
              QStringList({"QS NEW を作成します。よろしいですか？", "QS NEW を作成しました。"}));
    EXPECT_EQ(CreateDirStatements(),
              QStringList({"ALTER SESSION SET DB_CREATE_FILE_DEST = '/u01/oradata/QSCDB/new'",
                           "CREATE PLUGGABLE DATABASE \"QS NEW\"\n    ADMIN USER PDBADMIN\n    IDENTIFIED BY "
                           "\"Secret1\"",
                           "ALTER PLUGGABLE DATABASE \"QS NEW\" OPEN",
                           "ALTER SESSION SET DB_CREATE_FILE_DEST = ''"}));
    // The log shows the password masked.
    EXPECT_TRUE(execLog.join('\n').contains("IDENTIFIED BY \"********\""))
        << execLog.join('\n').toStdString();
    EXPECT_EQ(Pdb("QS NEW"), "READ WRITE");
    ASSERT_TRUE(QTest::qWaitFor([&alive] { return alive.isNull() || !alive->isVisible(); }));
    // The container window lists it at once.
    EXPECT_TRUE(TreeNodes().contains("QS NEW")) << TreeNodes().join(',').toStdString();
}

TEST_F(PdbEditorTest, AnOpenThatFailsAfterTheCreateSaysThePdbWasMadeAndClosesTheEditor)
{
    TfrmPdb* editor = SeedEditor("QSHALF");
    ASSERT_NE(editor, nullptr);
    QPointer<TfrmPdb> alive(editor);
    database->injectError(
        {"ALTER PLUGGABLE DATABASE QSHALF OPEN", 65019, 1, "pluggable database QSHALF already open"});
    ScriptedPrompter prompter(&YesAndOpen);
    CloseExecWhenDone();
    editor->actCompile()->trigger();
    EXPECT_EQ(prompter.texts(),
              QStringList({"QSHALF を作成します。よろしいですか？", "処理を中断しますか？",
                           "スクリプトの一部だけが実行されました。実行された文:\r\n"
                           "  CREATE PLUGGABLE DATABASE QSHALF\r\n"
                           "QSHALF を作成しました。\r\n\r\n"
                           "※プラガブルDBをオープンする際、初期化パラメータ「DB_CREATE_FILE_DEST」の\r\n"
                           "　設定が必要となる場合がありますのでご注意ください。"}));
    EXPECT_EQ(Pdb("QSHALF"), "MOUNTED");
    EXPECT_EQ(CreateDirStatements().last(), "ALTER SESSION SET DB_CREATE_FILE_DEST = ''");
    // A second create would only fail: the editor is done, and the container shows the PDB.
    ASSERT_TRUE(QTest::qWaitFor([&alive] { return alive.isNull() || !alive->isVisible(); }));
    EXPECT_TRUE(TreeNodes().contains("QSHALF")) << TreeNodes().join(',').toStdString();
}

TEST_F(PdbEditorTest, ACancelledPreviewRunsNothingButSetsTheFolderBack)
{
    AppOption.ShowDDL = true;
    TfrmPdb* editor = SeedEditor("QSNEW");
    ASSERT_NE(editor, nullptr);
    QString preview;
    ScriptedPrompter prompter([&preview](QDialog& d) {
        if (auto* p = qobject_cast<TfrmDDLPreview*>(&d)) {
            preview = p->txtLog()->Lines()->Text();
            p->btnCancel()->click();
            return d.result();
        }
        return Yes(d);
    });
    editor->actCompile()->trigger();
    EXPECT_TRUE(preview.contains("IDENTIFIED BY \"********\"")) << preview.toStdString();
    EXPECT_FALSE(preview.contains("Secret1"));
    EXPECT_EQ(CreateDirStatements(),
              QStringList({"ALTER SESSION SET DB_CREATE_FILE_DEST = '/u01/oradata/QSCDB/new'",
                           "ALTER SESSION SET DB_CREATE_FILE_DEST = ''"}));
    EXPECT_EQ(Pdb("QSNEW"), "");
    EXPECT_TRUE(editor->isVisible());
    editor->SetModified(false);
}

TEST_F(PdbEditorTest, AFailedCreationKeepsTheEditorOpenAndSetsTheFolderBack)
{
    TfrmPdb* editor = SeedEditor("QSPDB1");
    ASSERT_NE(editor, nullptr);
    ScriptedPrompter prompter(&Yes);
    CloseExecWhenDone();
    editor->actCompile()->trigger();
    // The run stopped at the error; closing its window ends it.
    EXPECT_EQ(prompter.texts(),
              QStringList({"QSPDB1 を作成します。よろしいですか？", "処理を中断しますか？"}));
    EXPECT_TRUE(execLog.join('\n').contains("ORA-65012")) << execLog.join('\n').toStdString();
    EXPECT_EQ(CreateDirStatements().last(), "ALTER SESSION SET DB_CREATE_FILE_DEST = ''");
    EXPECT_TRUE(editor->isVisible());
    EXPECT_TRUE(editor->Modified());
    editor->SetModified(false);
}

TEST_F(PdbEditorTest, AFolderTheServerRefusesStopsBeforeAnythingRuns)
{
    database->injectError({"DB_CREATE_FILE_DEST = '/nowhere'", 1276, 1, "Cannot add file /nowhere."});
    TfrmPdb* editor = SeedEditor("QSNEW");
    ASSERT_NE(editor, nullptr);
    editor->txtCreateDir()->setText("/nowhere");
    ScriptedPrompter prompter(&Yes);
    editor->actCompile()->trigger();
    ASSERT_EQ(prompter.texts().size(), 2);
    EXPECT_TRUE(prompter.texts().at(1).endsWith("\r\n\r\nサーバー上に存在するフォルダを指定してください。"));
    EXPECT_TRUE(prompter.texts().at(1).startsWith("ORA-01276"));
    EXPECT_EQ(Pdb("QSNEW"), "");
    editor->SetModified(false);
}

TEST_F(PdbEditorTest, ACloneNeedsAPdbOpenReadOnlyAndRenamesItsFiles)
{
    {
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        EXPECT_EQ(OpenEditor("actClonePdb"), nullptr);
        EXPECT_EQ(prompter.texts(), QStringList{"READ ONLYモードでOPENしているプラガブルDBが存在しません。"});
    }
    Execute("QSADMIN", {"ALTER PLUGGABLE DATABASE QSPDB2 OPEN READ ONLY"});
    container->Action("actRefresh")->trigger();
    TqzListView* list = container->lstDbInfo();
    Select(list, {Item(list, "QSPDB2", 1)});
    TfrmPdb* editor = OpenEditor("actClonePdb");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->cmbSourcePdb()->currentText(), "QSPDB2");
    Type(editor->txtName(), "QSCOPY");
    editor->pagPdb()->setCurrentWidget(editor->tabStorage());
    QComboBox* conv = editor->cmbFileConv();
    conv->setCurrentText("直接変更");
    emit conv->activated(conv->currentIndex());
    TqzStringGrid* files = editor->grdFiles();
    ASSERT_EQ(files->RowCount(), 6);
    EXPECT_EQ(files->Cells(0, 1), "/u01/oradata/QSCDB/QSPDB2/sysaux01.dbf");
    EXPECT_EQ(files->Cells(1, 1), "/u01/oradata/QSCDB/QSPDB2/sysaux01_CLONE.dbf");
    const QStringList lines = editor->MakeSQL();
    EXPECT_EQ(lines.mid(0, 4),
              QStringList({"CREATE PLUGGABLE DATABASE QSCOPY", "    FROM QSPDB2", "    FILE_NAME_CONVERT=(",
                           "        '/u01/oradata/QSCDB/QSPDB2/sysaux01.dbf',"}));
    Type(editor->txtCreateDir(), "/u01/oradata/QSCDB/copy");
    ScriptedPrompter prompter(&Yes);
    CloseExecWhenDone();
    editor->actCompile()->trigger();
    EXPECT_EQ(Pdb("QSCOPY"), "MOUNTED");
    // Without an initial folder the message adds the note about DB_CREATE_FILE_DEST.
    ASSERT_EQ(prompter.texts().size(), 2);
    EXPECT_TRUE(
        prompter.texts().at(1).startsWith("QSCOPY を作成しました。\r\n\r\n※プラガブルDBをオープンする際"));
}

TEST_F(PdbEditorTest, PlugInPathsGrowAnEntryRowAndOnlyCompletePairsAreWritten)
{
    TfrmPdb* editor = OpenEditor("actPlugInPdb");
    ASSERT_NE(editor, nullptr);
    Type(editor->txtName(), "QSPLUG");
    Type(editor->txtXmlFile(), "/u01/unplug/qs.xml");
    TqzStringGrid* paths = editor->grdDefChangePath();
    // While "なし" is shown the grid takes no input.
    paths->SetCurrentCell(0, 1);
    EXPECT_EQ(paths->Options() & goEditing, 0);
    editor->cmbDefChangePath()->setCurrentText("変更");
    paths->SetCurrentCell(1, 1);
    EXPECT_NE(paths->Options() & goEditing, 0);
    paths->SetEditText(0, 1, "/old/");
    EXPECT_EQ(paths->RowCount(), 3);
    // One cell of a pair alone is refused.
    {
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        editor->actCompile()->trigger();
        EXPECT_EQ(prompter.texts(), QStringList{"DBFファイルの定義パス変換を入力して下さい。"});
        EXPECT_EQ(editor->pagPdb()->currentWidget(), editor->tabPlugIn());
    }
    paths->SetEditText(1, 1, "/new/");
    paths->SetEditText(0, 2, "/old2/");
    paths->SetEditText(1, 2, "/new2/");
    EXPECT_EQ(paths->RowCount(), 4);
    EXPECT_EQ(editor->MakeSQL(),
              QStringList({"CREATE PLUGGABLE DATABASE QSPLUG", "    USING '/u01/unplug/qs.xml'",
                           "    SOURCE_FILE_NAME_CONVERT=(", "        '/old/',", "        '/new/'",
                           "        ,", "        '/old2/',", "        '/new2/'", "    )"}));
    editor->SetModified(false);
}

TEST_F(PdbEditorTest, SeedFilesGetCloneNamesAndOnlyTheNewNamesCanBeEdited)
{
    TfrmPdb* editor = SeedEditor("QSNEW");
    ASSERT_NE(editor, nullptr);
    TqzStringGrid* files = editor->grdFiles();
    files->SetCurrentCell(1, 1);
    EXPECT_EQ(files->Options() & goEditing, 0);
    QComboBox* conv = editor->cmbFileConv();
    conv->setCurrentText("直接変更");
    emit conv->activated(conv->currentIndex());
    // The seed's three data files and its temp file.
    ASSERT_EQ(files->RowCount(), 5);
    EXPECT_EQ(files->Cells(0, 4), "/u01/oradata/QSCDB/pdbseed/undotbs01.dbf");
    EXPECT_EQ(files->Cells(1, 3), "/u01/oradata/QSCDB/pdbseed/temp01_CLONE.dbf");
    files->SetCurrentCell(0, 1);
    EXPECT_EQ(files->Options() & goEditing, 0);
    files->SetCurrentCell(1, 2);
    EXPECT_NE(files->Options() & goEditing, 0);
    // "なし" leaves the rows but writes no conversion; choosing again reads nothing more.
    conv->setCurrentText("なし");
    emit conv->activated(conv->currentIndex());
    EXPECT_FALSE(editor->MakeSQL().join('\n').contains("FILE_NAME_CONVERT"));
    conv->setCurrentText("直接変更");
    emit conv->activated(conv->currentIndex());
    EXPECT_EQ(files->RowCount(), 5);
    EXPECT_TRUE(editor->MakeSQL().contains("    FILE_NAME_CONVERT=("));
    editor->SetModified(false);
}

TEST_F(PdbEditorTest, TheLinkBoxesKeepTheirChoiceWhenTheirListReloads)
{
    Execute("QSADMIN",
            {"CREATE DATABASE LINK QS_LINK_A USING 'A'", "CREATE DATABASE LINK QS_LINK_B USING 'B'",
             "ALTER PLUGGABLE DATABASE QSPDB2 OPEN READ ONLY"});
    container->Action("actRefresh")->trigger();
    TqzListView* list = container->lstDbInfo();
    Select(list, {Item(list, "QSPDB2", 1)});
    TfrmPdb* clone = OpenEditor("actClonePdb");
    ASSERT_NE(clone, nullptr);
    clone->pagPdb()->setCurrentWidget(clone->tabClone());
    QComboBox* link = clone->cmbDbLink();
    Pick(link, "QS_LINK_B");
    EXPECT_EQ(link->currentText(), "QS_LINK_B");
    Reopen(link);
    EXPECT_EQ(link->currentText(), "QS_LINK_B");
    // A link dropped meanwhile: back to none.
    Execute("QSADMIN", {"DROP DATABASE LINK QS_LINK_B"});
    Reopen(link);
    EXPECT_EQ(link->currentText(), "(未使用)");
    clone->SetModified(false);
    clone->close();

    TfrmPdb* proxy = OpenEditor("actCreateProxyPdb");
    ASSERT_NE(proxy, nullptr);
    QComboBox* proxyLink = proxy->cmbDbLinkProxy();
    Pick(proxyLink, "QS_LINK_A");
    Reopen(proxyLink);
    EXPECT_EQ(proxyLink->currentText(), "QS_LINK_A");
    // A typed name stays as typed.
    proxyLink->lineEdit()->selectAll();
    QTest::keyClicks(proxyLink->lineEdit(), "qs_typed");
    Reopen(proxyLink);
    EXPECT_EQ(proxyLink->currentText(), "QS_TYPED");
    proxy->SetModified(false);
}
