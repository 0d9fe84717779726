// The export and import windows on the sample database, opened through the main window's
// 管理 menu and the users information window, running a stand-in of exp and imp that records
// its arguments, its environment, its standard input and the parameter file it was given.

#include "browser/objectwindowfixture.h"

#include "admin/adminwindows.h"
#include "admin/fusrlist.h"
#include "common/qzoption.h"
#include "common/qzsubwidgets.h"
#include "common/testprompter.h"
#include "editor/editorfountain.h"
#include "editor/hedtprop.h"
#include "platform/db/qzconnection.h"
#include "shell/eabort.h"
#include "shell/qzstdctl.h"
#include "sqleditor/qzmemo.h"
#include "transfer/fexp.h"
#include "transfer/fimp.h"
#include "transfer/fimplist.h"
#include "transfer/qzduallist.h"
#include "transfer/toolparams.h"
#include "transfer/transferwindows.h"

#include "support/hostilenames.h"
#include "support/qstringprint.h"
#include "support/testenv.h"
#include "transfer/pickerclicks.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolBar>

#include <unistd.h>

namespace {

class TransferWindowTest : public ObjectWindowFixture
{
protected:
    void SetUp() override
    {
        ObjectWindowFixture::SetUp();
        savedOption = AppOption;
        savedExp = ExpOption;
        savedImp = ImpOption;
        hadNlsLang = qEnvironmentVariableIsSet("NLS_LANG");
        savedNlsLang = qgetenv("NLS_LANG");
        qunsetenv("NLS_LANG");
        RegisterAdminWindows();
        RegisterTransferWindows();
        TfrmUserList::ExportUsers = ExportUsers;

        // Blanks in every folder the tool is told about.
        work = folders.root() + QStringLiteral("/work dir/");
        dumps = folders.root() + QStringLiteral("/my dumps");
        record = folders.root() + QStringLiteral("/record");
        for (const QString& dir : {dumps, record})
            ASSERT_TRUE(QDir().mkpath(dir));
        AppOption.TempDir = work;
        AppOption.NLS_LANG.clear();
        tool = MakeTool();
        ExpOption = TExpOption();
        ExpOption.ExpFile = dumps + QStringLiteral("/EXPDAT.DMP");
        ExpOption.LogFile = dumps + QStringLiteral("/EXP.LOG");
        ExpOption.BufSize = 4096;
        ExpOption.RecSize = 1024;
        ExpOption.Grants = ExpOption.Indexes = ExpOption.Rows = ExpOption.Constraints = true;
        ExpOption.Compress = ExpOption.Records = true;
        ExpOption.ExpPgm = tool;
        ImpOption = TImpOption();
        ImpOption.ImpFile = dumps + QStringLiteral("/EXPDAT.DMP");
        ImpOption.ImpPgm = tool;
        ImpOption.Grants = ImpOption.Indexes = ImpOption.Rows = ImpOption.Constraints = true;
        ShowMainWindow();
    }
    void TearDown() override
    {
        TfrmUserList::ExportUsers = nullptr;
        UnregisterTransferWindows();
        AppOption = savedOption;
        ExpOption = savedExp;
        ImpOption = savedImp;
        if (hadNlsLang)
            qputenv("NLS_LANG", savedNlsLang);
        ObjectWindowFixture::TearDown();
    }

    // Records what it is given; prints two lines, the last without a line break, with the file
    // "say" between them; exits with the code in the file "exitcode" (0 without it).
    QString MakeTool()
    {
        const QString path = folders.root() + QStringLiteral("/oracle bin/exp tool");
        QDir().mkpath(QFileInfo(path).path());
        TestEnv::writeFile(path, "#!/bin/sh\n"
                                 "rec='" +
                                     record.toLocal8Bit() +
                                     "'\n"
                                     "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$rec/argv.tmp\"\n"
                                     "printf '%s' \"${NLS_LANG-<unset>}\" > \"$rec/nls_lang\"\n"
                                     "cat > \"$rec/stdin\"\n"
                                     "for a in \"$@\"; do case \"$a\" in PARFILE=*)\n"
                                     "  cp \"${a#PARFILE=}\" \"$rec/parfile\"\n"
                                     "  stat -c %a \"${a#PARFILE=}\" > \"$rec/parfile_mode\";; esac; done\n"
                                     "echo 'Export: Release 19.0.0.0.0'\n"
                                     "cat \"$rec/say\" 2>/dev/null\n"
                                     "printf 'About to export'\n"
                                     "mv \"$rec/argv.tmp\" \"$rec/argv\"\n"
                                     "exit $(cat \"$rec/exitcode\" 2>/dev/null || echo 0)\n");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    QByteArray Recorded(const char* name) const
    {
        return TestEnv::readFile(record + QLatin1Char('/') + QString::fromLatin1(name));
    }
    bool WasRun() const { return QFile::exists(record + QStringLiteral("/argv")); }

    void ClickMenu(const char* menuName, const char* actionName)
    {
        QMenuBar* bar = main->menuBar();
        QMenu* menu = main->Menu(QString::fromLatin1(menuName));
        ASSERT_NE(menu, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }));
        QAction* entry = main->Action(QString::fromLatin1(actionName));
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->isEnabled()) << actionName;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        QApplication::processEvents();
    }
    template <class T> QList<T*> Windows() const
    {
        QList<T*> found;
        for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
            if (auto* w = qobject_cast<T*>(sub->widget()))
                found << w;
        return found;
    }
    template <class T> T* OpenFromAdminMenu(const char* actionName)
    {
        ClickMenu("mnuAdmin", actionName);
        const QList<T*> found = Windows<T>();
        EXPECT_EQ(found.size(), 1);
        return found.isEmpty() ? nullptr : found.first();
    }
    static void ClickExec(TqzToolForm* w)
    {
        auto* bar = w->findChild<QToolBar*>(QStringLiteral("tolCmd"));
        QWidget* button = bar->widgetForAction(w->Action(QStringLiteral("actExec")));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    static QStringList Captions(const QTreeWidget* list)
    {
        QStringList captions;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            captions << list->topLevelItem(i)->text(0);
        return captions;
    }
    static QStringList Texts(const QListWidget* list)
    {
        QStringList texts;
        for (int i = 0; i < list->count(); ++i)
            texts << list->item(i)->text();
        return texts;
    }
    // Yes to questions, OK to messages.
    static int Agree(QDialog& d)
    {
        auto& box = static_cast<TqzMessageDialog&>(d);
        return ScriptedPrompter::press(d, box.buttonIds().size() > 1 ? IDYES : IDOK);
    }
    static QByteArray CrLf(const QStringList& lines)
    {
        return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
    }
    QString Logon(const char* user) const
    {
        return QString::fromLatin1(user) + QLatin1Char('/') + QString::fromLatin1(user).toLower() +
               QLatin1Char('@') + identifier;
    }

    TqzOption savedOption;
    TExpOption savedExp;
    TImpOption savedImp;
    bool hadNlsLang = false;
    QByteArray savedNlsLang;
    QString work;
    QString dumps;
    QString record;
    QString tool;
};

TEST_F(TransferWindowTest, ExportFromTheAdminMenuRunsTheToolWithTheLogonOnStandardInput)
{
    OpenWindow(QStringLiteral("TEASHOP"));
    TfrmExp* w = OpenFromAdminMenu<TfrmExp>("actAdminExport");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("エクスポート - TEASHOP @ ") + identifier);
    EXPECT_EQ(w->rdoMode()->ItemIndex(), emUser);
    EXPECT_EQ(Captions(w->picker()->lstSelect()), QStringList{"TEASHOP"});
    const QStringList available = Captions(w->picker()->lstAll());
    EXPECT_FALSE(available.contains(QStringLiteral("TEASHOP")));
    EXPECT_TRUE(available.contains(QStringLiteral("QSADMIN")));
    w->findChild<QLineEdit*>(QStringLiteral("txtNLSLANG"))
        ->setText(QStringLiteral(" AMERICAN_AMERICA.AL32UTF8 "));

    ScriptedPrompter prompter(Agree);
    ClickExec(w);
    ASSERT_EQ(prompter.texts(),
              QStringList({"エクスポートを開始します。よろしいですか？\r\n対象ユーザー (1 件): TEASHOP",
                           "エクスポートを完了しました。"}));
    EXPECT_EQ(prompter.icons().back(), TqzMessageDialog::Icon::Information);

    // One argument however many blanks the path holds; the logon only on standard input.
    const QString parfile = work + QStringLiteral("EXP.PRM");
    EXPECT_EQ(QString::fromUtf8(Recorded("argv")), QStringLiteral("PARFILE=") + parfile + QLatin1Char('\n'));
    EXPECT_EQ(QString::fromUtf8(Recorded("stdin")), Logon("TEASHOP") + QLatin1Char('\n'));
    EXPECT_FALSE(Recorded("argv").contains("teashop"));
    EXPECT_EQ(Recorded("nls_lang"), QByteArray("AMERICAN_AMERICA.AL32UTF8"));
    EXPECT_FALSE(qEnvironmentVariableIsSet("NLS_LANG"));
    EXPECT_EQ(Recorded("parfile"),
              CrLf({QStringLiteral("FILE=\"") + dumps + QStringLiteral("/EXPDAT.DMP\""),
                    QStringLiteral("LOG=\"") + dumps + QStringLiteral("/EXP.LOG\""), "BUFFER=4096",
                    "RECORDLENGTH=1024", "COMPRESS=Y", "GRANTS=Y", "INDEXES=Y", "ROWS=Y", "CONSTRAINTS=Y",
                    "RECORD=Y", "CONSISTENT=N", "STATISTICS=NONE", "OWNER=(", "\"TEASHOP\"", ")"}));
    EXPECT_EQ(Recorded("parfile_mode").trimmed(), QByteArray("600"));
    // No file of the work folder holds the password.
    for (const QString& name : QDir(work).entryList(QDir::Files))
        EXPECT_FALSE(TestEnv::readFile(work + name).contains("teashop")) << name.toStdString();

    // The tool's lines, the last one without a line break too, are in the log page.
    EXPECT_EQ(w->pagExp()->currentIndex(), 2);
    const QString log = w->txtLog()->Text();
    EXPECT_TRUE(log.contains(QStringLiteral("Export: Release 19.0.0.0.0"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("About to export"))) << log.toStdString();
    // A confirmed run keeps the settings.
    EXPECT_EQ(AppOption.NLS_LANG, QStringLiteral("AMERICAN_AMERICA.AL32UTF8"));
    EXPECT_EQ(ExpOption.ExpPgm, tool);

    // Turning to the log page shows the log file; a missing one leaves the pane as it is.
    TestEnv::writeFile(dumps + QStringLiteral("/EXP.LOG"), "Export terminated successfully\n");
    w->pagExp()->setCurrentIndex(0);
    w->pagExp()->setCurrentIndex(2);
    EXPECT_EQ(w->txtLog()->Text().trimmed(), QStringLiteral("Export terminated successfully"));
    QFile::remove(dumps + QStringLiteral("/EXP.LOG"));
    w->pagExp()->setCurrentIndex(0);
    {
        ScriptedPrompter none;
        w->pagExp()->setCurrentIndex(2);
    }
    EXPECT_EQ(w->txtLog()->Text().trimmed(), QStringLiteral("Export terminated successfully"));

    // A second opening for the same connection brings the same window forward unchanged.
    ClickMenu("mnuAdmin", "actAdminExport");
    EXPECT_EQ(Windows<TfrmExp>().size(), 1);
    EXPECT_EQ(w->rdoMode()->ItemIndex(), emUser);
}

// Pixels of the widget that are neither grey nor near it: coloured text or marks.
int ColouredPixels(QWidget& widget)
{
    const QImage image = widget.grab().toImage();
    int coloured = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            coloured +=
                std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 60;
        }
    return coloured;
}

// The log page is plain text whatever the editor settings colour and mark: shown after the
// window opens and after the settings are applied again.
// The objects group's boxes, clicked off, reach the parameter file and the saved options,
// and the next opening shows them as left.
TEST_F(TransferWindowTest, TheObjectsGroupGoesIntoTheParametersAndIsKeptForTheNextOpening)
{
    OpenWindow(QStringLiteral("TEASHOP"));
    TfrmExp* w = OpenFromAdminMenu<TfrmExp>("actAdminExport");
    ASSERT_NE(w, nullptr);
    w->pagExp()->setCurrentWidget(w->tabOption());
    const auto box = [](QWidget* window, const char* name) {
        return window->findChild<QCheckBox*>(QString::fromLatin1(name));
    };
    for (const char* name : {"chkGrants", "chkRows"}) {
        ASSERT_TRUE(box(w, name)->isChecked()) << name;
        QTest::mouseClick(box(w, name), Qt::LeftButton, {}, QPoint(5, box(w, name)->height() / 2));
        EXPECT_FALSE(box(w, name)->isChecked()) << name;
    }

    ScriptedPrompter prompter(Agree);
    ClickExec(w);
    const QByteArray parfile = Recorded("parfile");
    for (const char* line : {"GRANTS=N\r\n", "INDEXES=Y\r\n", "ROWS=N\r\n", "CONSTRAINTS=Y\r\n"})
        EXPECT_TRUE(parfile.contains(line)) << line << parfile.toStdString();
    EXPECT_FALSE(ExpOption.Grants);
    EXPECT_TRUE(ExpOption.Indexes);
    EXPECT_FALSE(ExpOption.Rows);
    EXPECT_TRUE(ExpOption.Constraints);

    w->parentWidget()->close();
    QTest::qWait(0);
    ASSERT_TRUE(Windows<TfrmExp>().isEmpty());
    w = OpenFromAdminMenu<TfrmExp>("actAdminExport");
    ASSERT_NE(w, nullptr);
    const QList<std::pair<const char*, bool>> shown = {
        {"chkGrants", false}, {"chkIndexes", true}, {"chkRows", false}, {"chkConstraints", true}};
    for (const auto& [name, checked] : shown)
        EXPECT_EQ(box(w, name)->isChecked(), checked) << name;
}

TEST_F(TransferWindowTest, TheLogPagesShowPlainTextWithoutColoursOrMarks)
{
    TEditorProp& prop = *main->prpEditor();
    prop.SetColor(Qt::white);
    prop.SetFontColor(Qt::black);
    TEditorColors& colors = *prop.View()->Colors();
    colors.Reserve()->SetColor(QColor(0, 0, 255));
    colors.Str()->SetColor(QColor(255, 0, 0));
    colors.Comment()->SetColor(QColor(0, 160, 0));
    colors.Int()->SetColor(QColor(255, 0, 255));
    TEditorMarks& marks = *prop.Marks();
    for (TEditorMark* mark : {marks.EofMark(), marks.RetMark()}) {
        mark->SetVisible(true);
        mark->SetColor(QColor(0, 200, 0));
    }
    prop.SetReserveWordList({QStringLiteral("SELECT"), QStringLiteral("FROM")});
    // The text alone: the ruler marks the caret's column in a colour of its own.
    prop.Ruler()->SetVisible(false);
    prop.Leftbar()->SetVisible(false);
    const QByteArray text =
        "SELECT 'it''s' FROM DUAL; -- 42\r\nEXP-00000: Export terminated 'unsuccessfully'\r\n";
    TestEnv::writeFile(dumps + QStringLiteral("/EXP.LOG"), text);
    TestEnv::writeFile(dumps + QStringLiteral("/IMP.LOG"), text);
    ImpOption.LogFile = dumps + QStringLiteral("/IMP.LOG");

    OpenWindow(QStringLiteral("TEASHOP"));
    TfrmExp* exp = OpenFromAdminMenu<TfrmExp>("actAdminExport");
    TfrmImp* imp = OpenFromAdminMenu<TfrmImp>("actAdminImport");
    ASSERT_NE(exp, nullptr);
    ASSERT_NE(imp, nullptr);
    const QList<QPair<QTabWidget*, TqzMemo*>> panes{{exp->pagExp(), exp->txtLog()},
                                                    {imp->pagImp(), imp->txtLog()}};
    for (const auto& [pages, pane] : panes) {
        pages->setCurrentIndex(pages->count() - 1);
        ASSERT_TRUE(pane->Text().contains(QStringLiteral("EXP-00000"))) << pane->Text().toStdString();
        EXPECT_TRUE(pane->ReadOnly());
    }

    // The same text in an editor with these settings is coloured and marked: what is looked for.
    TqzMemo editor;
    editor.resize(exp->txtLog()->size());
    ApplyDisplayOptions(&editor);
    editor.Lines()->SetText(QString::fromLatin1(text));
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    EXPECT_GT(ColouredPixels(editor), 0);

    for (const bool again : {false, true}) {
        if (again)
            main->ApplyEditorOptions(nullptr);
        for (const auto& [pages, pane] : panes) {
            pages->setCurrentIndex(pages->count() - 1);
            EXPECT_EQ(ColouredPixels(*pane), 0) << pane->window()->windowTitle().toStdString() << again;
        }
    }
}

TEST_F(TransferWindowTest, TheMoveButtonsCarryTablesWithTheirOwnersBetweenTheLists)
{
    OpenWindow(QStringLiteral("TEASHOP"));
    TfrmExp* w = OpenFromAdminMenu<TfrmExp>("actAdminExport");
    ASSERT_NE(w, nullptr);
    w->rdoMode()->Buttons()->button(emTable)->click();
    TqzDualListPicker* picker = w->picker();
    EXPECT_EQ(picker->lstSelect()->topLevelItemCount(), 0);
    EXPECT_TRUE(picker->TwoColumns());
    const int available = picker->lstAll()->topLevelItemCount();
    ASSERT_GT(available, 2);
    QList<QPair<QString, QString>> picked;
    for (int i : {0, 1}) {
        QTreeWidgetItem* item = picker->lstAll()->topLevelItem(i);
        item->setSelected(true);
        picked.append({item->text(0), item->text(1)});
    }
    QTest::mouseClick(picker->tolInsDel()->findChild<QWidget*>(QStringLiteral("btnIns")), Qt::LeftButton);
    // The chosen list sorts what it receives.
    QList<QPair<QString, QString>> chosen = picker->Selected();
    std::sort(chosen.begin(), chosen.end());
    std::sort(picked.begin(), picked.end());
    EXPECT_EQ(chosen, picked);
    EXPECT_EQ(picker->lstAll()->topLevelItemCount(), available - 2);
    // Delete in the chosen list sends the selected entry back.
    picker->lstSelect()->clearSelection();
    const QPair<QString, QString> first{picker->lstSelect()->topLevelItem(0)->text(0),
                                        picker->lstSelect()->topLevelItem(0)->text(1)};
    picker->lstSelect()->topLevelItem(0)->setSelected(true);
    picker->lstSelect()->setFocus();
    QTest::keyClick(picker->lstSelect(), Qt::Key_Delete);
    ASSERT_EQ(picker->Selected().size(), 1);
    EXPECT_NE(picker->Selected().first(), first);
    QTest::mouseClick(picker->tolInsDel()->findChild<QWidget*>(QStringLiteral("btnDelAll")), Qt::LeftButton);
    EXPECT_EQ(picker->lstSelect()->topLevelItemCount(), 0);
    EXPECT_EQ(picker->lstAll()->topLevelItemCount(), available);
    // The search selects the next entry holding the text.
    picker->txtFind()->setText(picked.at(1).second.toLower());
    QTest::mouseClick(picker->btnFind(), Qt::LeftButton);
    ASSERT_EQ(picker->lstAll()->selectedItems().size(), 1);
    const QTreeWidgetItem* found = picker->lstAll()->selectedItems().first();
    EXPECT_TRUE((found->text(0) + QLatin1Char(' ') + found->text(1))
                    .contains(picked.at(1).second, Qt::CaseInsensitive));
}

// A tool that fails, or ends with warnings whatever its exit code, is said with a warning: with
// its exit code unless that is 0.
TEST_F(TransferWindowTest, AFailingToolIsAWarningWithItsExitCode)
{
    OpenWindow(QStringLiteral("TEASHOP"));
    TfrmExp* w = OpenFromAdminMenu<TfrmExp>("actAdminExport");
    ASSERT_NE(w, nullptr);
    const QByteArray warned = "Export terminated successfully with warnings.\n";
    const struct
    {
        const char* exitCode;
        QByteArray said;
        QString message;
    } cases[] = {
        {"1", "EXP-00000: Export terminated unsuccessfully\n",
         tool + QStringLiteral(" の実行に失敗しました。\r\n(終了コード: 1)")},
        {"5", warned, tool + QStringLiteral(" の実行に失敗しました。\r\n(終了コード: 5)")},
        {"0", warned,
         QStringLiteral(
             "エクスポートを完了しましたが、警告があります。\r\n詳しくは結果ログを参照して下さい。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exitCode);
        QFile::remove(record + QStringLiteral("/argv"));
        TestEnv::writeFile(record + QStringLiteral("/exitcode"), QByteArray(c.exitCode) + '\n');
        TestEnv::writeFile(record + QStringLiteral("/say"), c.said);
        ScriptedPrompter prompter(Agree);
        ClickExec(w);
        ASSERT_TRUE(WasRun());
        ASSERT_EQ(prompter.texts().size(), 2);
        EXPECT_EQ(prompter.texts().at(1), c.message);
        EXPECT_EQ(prompter.icons().back(), TqzMessageDialog::Icon::Warning);
        EXPECT_TRUE(w->txtLog()->Text().contains(QString::fromUtf8(c.said.trimmed())))
            << w->txtLog()->Text().toStdString();
    }
}

TEST_F(TransferWindowTest, InputProblemsAndNoStopTheRunBeforeTheToolStarts)
{
    OpenWindow(QStringLiteral("TEASHOP"));
    TfrmExp* w = OpenFromAdminMenu<TfrmExp>("actAdminExport");
    ASSERT_NE(w, nullptr);
    auto* file = w->findChild<QLineEdit*>(QStringLiteral("txtExpFile"));
    auto* program = w->findChild<QLineEdit*>(QStringLiteral("txtExpPgm"));
    struct Case
    {
        std::function<void()> Prepare;
        QString Message;
        int Page;
    };
    const std::vector<Case> cases = {
        {[&] { file->setText(QStringLiteral("  ")); }, QStringLiteral("出力ファイル名を入力して下さい。"), 0},
        {[&] { file->setText(dumps + QStringLiteral("/gone/EXPDAT.DMP")); },
         QStringLiteral("出力ファイルのフォルダが存在しません。"), 0},
        {[&] {
             file->setText(dumps + QStringLiteral("/EXPDAT.DMP"));
             program->setText(folders.root() + QStringLiteral("/no such exp"));
         },
         QStringLiteral("サンプルデータベース用の exp が見つかりません。「使用ツール」に exp "
                        "の実行ファイルを指定して下さい。"),
         1},
    };
    for (const Case& c : cases) {
        c.Prepare();
        w->pagExp()->setCurrentIndex(2);
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        ClickExec(w);
        EXPECT_EQ(prompter.texts(), QStringList{c.Message});
        EXPECT_EQ(w->pagExp()->currentIndex(), c.Page) << c.Message.toStdString();
    }
    // No at the question: nothing runs and nothing is kept.
    program->setText(tool);
    w->findChild<QLineEdit*>(QStringLiteral("txtNLSLANG"))->setText(QStringLiteral("X"));
    ScriptedPrompter no([](QDialog& d) { return ScriptedPrompter::press(d, IDNO); });
    ClickExec(w);
    EXPECT_EQ(no.count(), 1);
    EXPECT_FALSE(WasRun());
    EXPECT_EQ(AppOption.NLS_LANG, QString());
    EXPECT_FALSE(QFile::exists(work + QStringLiteral("EXP.PRM")));
}

TEST_F(TransferWindowTest, TheUsersWindowExportsTheSelectedUsersInTheirOrder)
{
    OpenWindow(QStringLiteral("QSADMIN"));
    ClickMenu("mnuAdmin", "actAdminUser");
    const QList<TfrmUserList*> lists = Windows<TfrmUserList>();
    ASSERT_EQ(lists.size(), 1);
    TfrmUserList* users = lists.first();
    QAction* actExport = users->Action(QStringLiteral("actExport"));
    EXPECT_FALSE(actExport->isEnabled());
    TqzListView* list = users->lstObject();
    QList<QTreeWidgetItem*> picked;
    for (const char* name : {"TEASHOP", "QSADMIN"})
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == QLatin1String(name))
                picked << list->topLevelItem(i);
    ASSERT_EQ(picked.size(), 2);
    for (QTreeWidgetItem* item : picked)
        item->setSelected(true);
    ASSERT_TRUE(actExport->isEnabled());
    actExport->trigger();

    const QList<TfrmExp*> exports = Windows<TfrmExp>();
    ASSERT_EQ(exports.size(), 1);
    TfrmExp* w = exports.first();
    const QStringList selected = Captions(w->picker()->lstSelect());
    ASSERT_EQ(selected.size(), 2);
    EXPECT_FALSE(Captions(w->picker()->lstAll()).contains(selected.first()));
    ScriptedPrompter prompter(Agree);
    ClickExec(w);
    const QByteArray parfile = Recorded("parfile");
    EXPECT_TRUE(parfile.endsWith(CrLf({"OWNER=(", QLatin1Char('"') + selected.at(0) + QLatin1Char('"'), ",",
                                       QLatin1Char('"') + selected.at(1) + QLatin1Char('"'), ")"})))
        << parfile.toStdString();
    EXPECT_EQ(QString::fromUtf8(Recorded("stdin")), Logon("QSADMIN") + QLatin1Char('\n'));
}

// The lists keep their order under the user's clicks: an entry moved goes to the end of the
// other list, and nothing else moves; the question before the run names the users in that order.
TEST_F(TransferWindowTest, TheObjectListsKeepTheirOrderAndTheQuestionNamesWhatIsExported)
{
    OpenWindow(QStringLiteral("TEASHOP"));
    TfrmExp* w = OpenFromAdminMenu<TfrmExp>("actAdminExport");
    ASSERT_NE(w, nullptr);
    TqzDualListPicker* picker = w->picker();
    const auto press = [picker](const char* name) {
        QWidget* button = picker->tolInsDel()->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton);
    };
    ASSERT_EQ(Captions(picker->lstSelect()), QStringList{"TEASHOP"});
    pickerclicks::ClickEntry(picker->lstAll(), QStringLiteral("TEAREAD"));
    press("btnIns");
    pickerclicks::ClickEntry(picker->lstAll(), QStringLiteral("QSADMIN"));
    press("btnIns");
    EXPECT_EQ(Captions(picker->lstSelect()), QStringList({"TEASHOP", "TEAREAD", "QSADMIN"}));
    QStringList available = Captions(picker->lstAll());
    pickerclicks::ClickEntry(picker->lstSelect(), QStringLiteral("TEASHOP"));
    press("btnDel");
    // What stays stays where it was; what came back is at the end.
    EXPECT_EQ(Captions(picker->lstSelect()), QStringList({"TEAREAD", "QSADMIN"}));
    EXPECT_EQ(Captions(picker->lstAll()), available << QStringLiteral("TEASHOP"));
    pickerclicks::ClickEntry(picker->lstAll(), QStringLiteral("TEASHOP"));
    press("btnIns");
    EXPECT_EQ(Captions(picker->lstSelect()), QStringList({"TEAREAD", "QSADMIN", "TEASHOP"}));

    ScriptedPrompter prompter(Agree);
    ClickExec(w);
    ASSERT_EQ(
        prompter.texts(),
        QStringList({"エクスポートを開始します。よろしいですか？\r\n対象ユーザー (3 件): TEAREAD, QSADMIN, "
                     "TEASHOP",
                     "エクスポートを完了しました。"}));
    EXPECT_TRUE(Recorded("parfile").endsWith(
        CrLf({"OWNER=(", "\"TEAREAD\"", ",", "\"QSADMIN\"", ",", "\"TEASHOP\"", ")"})))
        << Recorded("parfile").toStdString();
}

TEST_F(TransferWindowTest, ABackgroundRunGetsItsLogonFromAFileThatIsGoneAfterwards)
{
    ExpOption.Background = true;
    OpenWindow(QStringLiteral("TEASHOP"));
    TfrmExp* w = OpenFromAdminMenu<TfrmExp>("actAdminExport");
    ASSERT_NE(w, nullptr);
    // The logon's file is gone while the window still says the tool has started.
    QStringList filesWhileSaid;
    ScriptedPrompter prompter([&](QDialog& d) {
        if (static_cast<TqzMessageDialog&>(d).buttonIds().size() == 1)
            filesWhileSaid = QDir(work).entryList(QDir::Files);
        return Agree(d);
    });
    ClickExec(w);
    ASSERT_EQ(prompter.texts(),
              QStringList({"エクスポートを開始します。よろしいですか？\r\n対象ユーザー (1 件): TEASHOP",
                           "エクスポートを開始しました。\r\n終了確認はセッション情報画面で行って下さい。"}));
    EXPECT_EQ(filesWhileSaid, QStringList{"EXP.PRM"});
    ASSERT_TRUE(QTest::qWaitFor([this] { return WasRun(); }, 10000));
    EXPECT_EQ(QString::fromUtf8(Recorded("stdin")), Logon("TEASHOP") + QLatin1Char('\n'));
    EXPECT_FALSE(Recorded("argv").contains("teashop"));
    // The logon's file went with the start.
    EXPECT_EQ(QDir(work).entryList(QDir::Files), QStringList{"EXP.PRM"});
}

TEST_F(TransferWindowTest, TheObjectListExportsItsSelectedTablesWhateverTheirNames)
{
    {
        auto session = Open(QStringLiteral("TEASHOP"));
        for (const HostileName& h : kHostileNames)
            if (h.ObjectKind == HostileName::Table)
                session->ExecuteSQL(HostileCreateStatement(h, QStringLiteral("TEASHOP")));
    }
    TfrmObject* w = OpenWindow(QStringLiteral("TEASHOP"));
    Select(w, {"TEASHOP", "TABLE"});
    const QStringList names = HostileNamesOf(HostileName::Table);
    SelectItems(w, names);
    w->mnuObjectClick();
    QAction* actExport = w->Action(QStringLiteral("actExport"));
    ASSERT_TRUE(actExport->isEnabled());
    actExport->trigger();
    ASSERT_EQ(Windows<TfrmExp>().size(), 1);
    TfrmExp* exp = Windows<TfrmExp>().first();
    EXPECT_EQ(exp->rdoMode()->ItemIndex(), emTable);
    QStringList chosen;
    for (const auto& [owner, table] : exp->picker()->Selected()) {
        EXPECT_EQ(owner, QStringLiteral("TEASHOP"));
        chosen << table;
    }
    EXPECT_EQ(QSet<QString>(chosen.begin(), chosen.end()), QSet<QString>(names.begin(), names.end()));

    ScriptedPrompter prompter(Agree);
    ClickExec(exp);
    ASSERT_EQ(prompter.count(), 2);
    QStringList block{"TABLES=("};
    for (qsizetype i = 0; i < chosen.size(); ++i) {
        if (i > 0)
            block << QStringLiteral(",");
        block << ExpTableLine(QStringLiteral("TEASHOP"), chosen.at(i));
    }
    block << QStringLiteral(")");
    EXPECT_TRUE(Recorded("parfile").endsWith(CrLf(block))) << Recorded("parfile").toStdString();
    EXPECT_TRUE(Recorded("parfile").contains("\\\"TEASHOP\\\".\\\"a b\\\"\r\n"));
    // "終了(&X)" closes the window.
    QPointer<TfrmExp> closing = exp;
    exp->Action(QStringLiteral("actExit"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closing.isNull(); }));

    // The tree's database node exports the whole database.
    const QSignalBlocker block2(w->lstTree());
    w->lstTree()->setCurrentItem(w->lstTree()->topLevelItem(0));
    w->popTreePopup();
    QAction* actDBExport = w->Action(QStringLiteral("actDBExport"));
    ASSERT_TRUE(actDBExport->isEnabled());
    actDBExport->trigger();
    const QList<TfrmExp*> again = Windows<TfrmExp>();
    ASSERT_EQ(again.size(), 1);
    EXPECT_EQ(again.first()->rdoMode()->ItemIndex(), emFull);
    EXPECT_EQ(again.first()->picker()->lstSelect()->topLevelItemCount(), 0);
}

TEST_F(TransferWindowTest, AddingAUserAgainReplacesItsEntryAndTablesAreAddedOnce)
{
    OpenWindow(QStringLiteral("TEASHOP"));
    TfrmImp* w = OpenFromAdminMenu<TfrmImp>("actAdminImport");
    ASSERT_NE(w, nullptr);
    auto* from = w->findChild<QLineEdit*>(QStringLiteral("txtFromUser"));
    auto* to = w->findChild<QComboBox*>(QStringLiteral("cmbToUser"));
    auto* add = w->findChild<QPushButton*>(QStringLiteral("btnAddUser"));
    ASSERT_GE(to->findText(QStringLiteral("QSADMIN")), 0);
    {
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        QTest::mouseClick(add, Qt::LeftButton);
        EXPECT_EQ(prompter.texts(), QStringList{"ユーザー名を指定して下さい。"});
    }
    from->setFocus();
    QTest::keyClicks(from, QStringLiteral("batch"));
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(Texts(w->lstUser()),
              QStringList{QStringLiteral("BATCH").leftJustified(30) + QStringLiteral(" → BATCH")});
    to->setCurrentIndex(to->findText(QStringLiteral("QSADMIN")));
    QTest::mouseClick(add, Qt::LeftButton);
    EXPECT_EQ(Texts(w->lstUser()),
              QStringList{QStringLiteral("BATCH").leftJustified(30) + QStringLiteral(" → QSADMIN")});

    auto* table = w->findChild<QPlainTextEdit*>(QStringLiteral("txtFromTable"));
    auto* addTable = w->findChild<QPushButton*>(QStringLiteral("btnAddTable"));
    table->setPlainText(QStringLiteral("APP.Orders"));
    QTest::mouseClick(addTable, Qt::LeftButton);
    QTest::mouseClick(addTable, Qt::LeftButton);
    EXPECT_EQ(Texts(w->lstTable()), QStringList{"APP.Orders"});

    // Another method empties both lists.
    w->rdoMode()->Buttons()->button(imUser)->click();
    EXPECT_EQ(w->lstUser()->count(), 0);
    EXPECT_EQ(w->lstTable()->count(), 0);
    EXPECT_FALSE(w->findChild<QGroupBox*>(QStringLiteral("grpTable"))->isVisible());
}

TEST_F(TransferWindowTest, TheParameterFileIsWrittenInTheCharacterSetOfTheToolsNlsLang)
{
    TfrmObject* objects = OpenWindow(QStringLiteral("TEASHOP"));
    TfrmExp* w = TfrmExp::ShowWindow(objects, emUser, QStringLiteral("社員\r\nTEASHOP\r\n"));
    ASSERT_NE(w, nullptr);
    // A user that is not in the list is chosen all the same.
    EXPECT_EQ(Captions(w->picker()->lstSelect()), QStringList({"社員", "TEASHOP"}));
    w->findChild<QLineEdit*>(QStringLiteral("txtNLSLANG"))
        ->setText(QStringLiteral("JAPANESE_JAPAN.JA16SJISTILDE"));
    ScriptedPrompter prompter(Agree);
    ClickExec(w);
    ASSERT_EQ(prompter.count(), 2);
    EXPECT_EQ(Recorded("nls_lang"), QByteArray("JAPANESE_JAPAN.JA16SJISTILDE"));
    // 社員 in Shift_JIS.
    EXPECT_TRUE(Recorded("parfile").endsWith(
        QByteArray("OWNER=(\r\n\"\x8E\xD0\x88\xF5\"\r\n,\r\n\"TEASHOP\"\r\n)\r\n")))
        << Recorded("parfile").toStdString();
}

// exp's header and markers, as "一覧" reads them.
QByteArray SampleDump()
{
    return QByteArrayLiteral("\x03\x03iEXPORT:V19.00.00\nDAPP\nRUSERS\n") +
           "TABLE \"ORDERS\"\nCREATE TABLE \"ORDERS\" (\"ID\" NUMBER)\n" + "TABLE \"Items\"\n" +
           "CONNECT BATCH\nTABLE \"RUNS\"\n";
}

TEST_F(TransferWindowTest, ImportPicksTablesOfTheDumpAndWritesTheUserMapping)
{
    const QString dump = dumps + QStringLiteral("/EXPDAT.DMP");
    TestEnv::writeFile(dump, SampleDump());
    OpenWindow(QStringLiteral("TEASHOP"));
    TfrmImp* w = OpenFromAdminMenu<TfrmImp>("actAdminImport");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("インポート - TEASHOP @ ") + identifier);
    EXPECT_EQ(w->rdoMode()->ItemIndex(), imTable);

    {
        ScriptedPrompter prompter([](QDialog& d) {
            auto* list = qobject_cast<TfrmImpList*>(&d);
            EXPECT_NE(list, nullptr);
            if (!list)
                return 0;
            QStringList lines;
            for (int i = 0; i < list->lstObject()->count(); ++i) {
                QListWidgetItem* item = list->lstObject()->item(i);
                lines << item->text();
                item->setSelected(item->text() != QLatin1String("BATCH.RUNS"));
            }
            EXPECT_EQ(lines, QStringList({"APP.ORDERS", "APP.Items", "BATCH.RUNS"}));
            list->findChild<QAction*>(QStringLiteral("btnSelect"))->trigger();
            return list->result();
        });
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnList")), Qt::LeftButton);
        EXPECT_EQ(prompter.count(), 1);
    }
    EXPECT_EQ(w->ImpBack(), dump);
    EXPECT_EQ(w->DumpUsers(), QStringList({"APP", "BATCH"}));
    EXPECT_EQ(Texts(w->lstUser()),
              QStringList{QStringLiteral("APP").leftJustified(30) + QStringLiteral(" → APP")});
    EXPECT_EQ(Texts(w->lstTable()), QStringList({"Items", "ORDERS"}));

    ScriptedPrompter prompter(Agree);
    ClickExec(w);
    ASSERT_EQ(prompter.texts(),
              QStringList({"インポートを開始します。よろしいですか？", "インポートを完了しました。"}));
    EXPECT_EQ(QString::fromUtf8(Recorded("argv")),
              QStringLiteral("PARFILE=") + work + QStringLiteral("Imp.PRM\n"));
    EXPECT_EQ(QString::fromUtf8(Recorded("stdin")), Logon("TEASHOP") + QLatin1Char('\n'));
    EXPECT_EQ(Recorded("parfile"),
              CrLf({QStringLiteral("FILE=\"") + dump + QLatin1Char('"'), "GRANTS=Y", "INDEXES=Y", "ROWS=Y",
                    "CONSTRAINTS=Y", "IGNORE=N", "COMMIT=N", "DESTROY=N", "FROMUSER=(", "\"APP\"", ")",
                    "TOUSER=(", "\"APP\"", ")", "TABLES=(", "\\\"Items\\\",", "\"ORDERS\"", ")"}));
    EXPECT_EQ(ImpOption.TableList, QStringLiteral("Items\r\nORDERS\r\n"));

    // Editing the file name empties the entries; the next "一覧" reads the new file.
    w->txtImpFile()->setText(dumps + QStringLiteral("/OTHER.DMP"));
    EXPECT_EQ(w->lstUser()->count(), 0);
    EXPECT_EQ(w->lstTable()->count(), 0);
}

} // namespace

TEST_F(TransferWindowTest, OnTheSampleDatabaseTheStandInIsFoundAndAMemoryDatabaseIsRefusedBeforeItRuns)
{
    // No tool chosen: the sample database's stand-in beside the program.
    ExpOption.ExpPgm.clear();
    OpenWindow(QStringLiteral("TEASHOP"));
    TfrmExp* w = OpenFromAdminMenu<TfrmExp>("actAdminExport");
    ASSERT_NE(w, nullptr);
    auto* program = w->findChild<QLineEdit*>(QStringLiteral("txtExpPgm"));
    EXPECT_EQ(program->text(), QStringLiteral(QS_EXP_STANDIN));

    // The stand-in is a program of its own: this program's memory database is out of its reach.
    ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
    ClickExec(w);
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts().first().startsWith(QStringLiteral("メモリ上のサンプルデータベース (") +
                                                    identifier +
                                                    QStringLiteral(") には exp から接続できません。")))
        << prompter.texts().first().toStdString();
    EXPECT_EQ(w->pagExp()->currentIndex(), 1);
    EXPECT_FALSE(QFile::exists(work + QStringLiteral("EXP.PRM")));
}

namespace {

// The windows on a sample database file.
class TransferWindowOnFileTest : public TransferWindowTest
{
protected:
    QString NewIdentifier() override
    {
        return QStringLiteral("sample:") + folders.root() + QStringLiteral("/db.db");
    }
};

// The refusal of a file of the connected database, as every reading of one says it.
QString DatabaseFileMessage(const QString& path)
{
    return QStringLiteral("ファイル ") + QDir::toNativeSeparators(path) +
           QStringLiteral(" は接続中のデータベースが使用しているファイルです。開くことはできません。");
}

} // namespace

// The dump and the log of an export never name a file of the connected database, whatever the
// name, nor write over another database's files (a file that starts with SQLite's header, and a
// -wal, -shm, -journal or -instance beside one): the window says so before it asks anything or
// starts the tool, on the page of the box; its log page shows no such file, and the import
// window refuses one for its dump.
TEST_F(TransferWindowOnFileTest, TheDatabasesOwnFilesAreRefusedBeforeTheToolStarts)
{
    OpenWindow(QStringLiteral("TEASHOP"));
    const QString path = identifier.mid(7);
    const QString other = folders.root() + QStringLiteral("/other.db");
    {
        TqzConnection made;
        made.setParam(QStringLiteral("User_Name"), QStringLiteral("TEASHOP"));
        made.setParam(QStringLiteral("Password"), QStringLiteral("teashop"));
        made.setParam(QStringLiteral("Database"), QStringLiteral("sample:") + other);
        ASSERT_NO_THROW(made.open());
    }
    const QByteArray otherBytes = TestEnv::readFile(other);
    const auto otherFileMessage = [](const QString& file) {
        return QStringLiteral("ファイル ") + QDir::toNativeSeparators(file) +
               QStringLiteral(" はデータベースのファイルです。上書きすることはできません。");
    };
    for (const char* suffix : {"-wal", "-shm", "-instance"})
        ASSERT_TRUE(QFile::exists(path + QLatin1String(suffix))) << suffix;
    ASSERT_TRUE(QFile::link(path + QStringLiteral("-wal"), dumps + QStringLiteral("/WAL.DMP")));
    ASSERT_EQ(::link(QFile::encodeName(path + QStringLiteral("-instance")).constData(),
                     QFile::encodeName(dumps + QStringLiteral("/HARD.LOG")).constData()),
              0);
    TfrmExp* w = OpenFromAdminMenu<TfrmExp>("actAdminExport");
    ASSERT_NE(w, nullptr);
    auto* file = w->findChild<QLineEdit*>(QStringLiteral("txtExpFile"));
    auto* log = w->findChild<QLineEdit*>(QStringLiteral("txtLogFile"));
    ASSERT_TRUE(log->isEnabled());
    const QString dump = dumps + QStringLiteral("/EXPDAT.DMP");
    const QString logFile = dumps + QStringLiteral("/EXP.LOG");
    const struct
    {
        QString File;
        QString Log;
        QString Refused; // the file as the tool would take it
        int Page;
        bool Own = true; // else a file of another database
    } cases[] = {
        {path, logFile, path, 0},
        {other, logFile, other, 0, false},
        {other + QStringLiteral("-journal"), logFile, other + QStringLiteral("-journal"), 0, false},
        {dump, other + QStringLiteral("-instance"), other + QStringLiteral("-instance"), 1, false},
        {dump, other + QStringLiteral("-wal"), other + QStringLiteral("-wal"), 1, false},
        {dump, other + QStringLiteral("-shm"), other + QStringLiteral("-shm"), 1, false},
        {dumps + QStringLiteral("/WAL.DMP"), logFile, dumps + QStringLiteral("/WAL.DMP"), 0},
        {dumps + QStringLiteral("/..//db.db-shm"), logFile, path + QStringLiteral("-shm"), 0},
        {dump, dumps + QStringLiteral("/HARD.LOG"), dumps + QStringLiteral("/HARD.LOG"), 1},
        {dump, QStringLiteral(" ") + path + QStringLiteral("-wal"), path + QStringLiteral("-wal"), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.File + QStringLiteral(" / ") + c.Log).toStdString());
        file->setText(c.File);
        log->setText(c.Log);
        w->pagExp()->setCurrentIndex(2);
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        ClickExec(w);
        EXPECT_EQ(prompter.texts(),
                  QStringList{c.Own ? DatabaseFileMessage(c.Refused) : otherFileMessage(c.Refused)});
        EXPECT_EQ(prompter.icons(), std::vector<TqzMessageDialog::Icon>{TqzMessageDialog::Icon::Warning});
        EXPECT_EQ(w->pagExp()->currentIndex(), c.Page);
        EXPECT_FALSE(WasRun());
        EXPECT_FALSE(QFile::exists(work + QStringLiteral("EXP.PRM")));
    }
    EXPECT_EQ(TestEnv::readFile(other), otherBytes);
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFileInfo::exists(other + QLatin1String(suffix))) << suffix;
    // Nor does the log page show one.
    log->setText(path);
    w->pagExp()->setCurrentIndex(w->pagExp()->count() - 1);
    EXPECT_FALSE(w->txtLog()->Text().contains(QStringLiteral("SQLite format 3")));
    // The import window refuses its dump as well.
    TfrmImp* imp = OpenFromAdminMenu<TfrmImp>("actAdminImport");
    ASSERT_NE(imp, nullptr);
    imp->findChild<TqzRadioGroup*>(QStringLiteral("rdoMode"))->Buttons()->button(imFull)->click();
    imp->findChild<QLineEdit*>(QStringLiteral("txtImpFile"))->setText(dumps + QStringLiteral("/WAL.DMP"));
    {
        ScriptedPrompter prompter([](QDialog& d) { return ScriptedPrompter::press(d, IDOK); });
        ClickExec(imp);
        EXPECT_EQ(prompter.texts(), QStringList{DatabaseFileMessage(dumps + QStringLiteral("/WAL.DMP"))});
        EXPECT_FALSE(WasRun());
    }
    imp->close();
    // A file beside the database's is written as any other.
    file->setText(dump);
    log->setText(logFile);
    ScriptedPrompter prompter(Agree);
    ClickExec(w);
    EXPECT_TRUE(WasRun());
}
