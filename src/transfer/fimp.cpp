/*
 * Runs Oracle's imp from a window and can list the users and tables found in a dump. ReadData
 * scans the file into m_userList and m_tableList and notes its name in m_impBack, by which
 * btnListClick knows whether the lists still fit the file named in the edit. The list window is
 * then opened on this form. The users and tables to import are held by m_targets, which is loaded
 * from and saved to ImpOption. btnExecClick checks the input and ExecImport builds the parameter
 * file and starts the tool.
 */
#include "transfer/fimp.h"

#include "browser/fobject.h"
#include "common/qzencoding.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qztoolrun.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzdbfiles.h"
#include "platform/db/qznlslang.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzstdctl.h"
#include "transfer/dumpscan.h"
#include "transfer/fimplist.h"
#include "transfer/qzimporttargets.h"
#include "transfer/qztoollogon.h"
#include "transfer/qztransferobjects.h"
#include "transfer/toolparams.h"

#include <QCheckBox>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kImpTitle = QStringLiteral("インポート");
constexpr int kImpHelpContext = 41500;
constexpr int kImpIcon = 8;

} // namespace

TfrmImp* TfrmImp::ShowWindow(TfrmObject* owner)
{
    if (!owner)
        return nullptr;
    // Needs no FindOpen before it as the export windows do: there is no method or item to apply to
    // a new window, so nothing has to be kept away from an open one.
    return ShowTool<TfrmImp>(kImpTitle, owner, kImpIcon);
}

// The controls must exist before the options are loaded into them, and the default size is set
// before LoadWindowSize so that a size set there prevails.
TfrmImp::TfrmImp(IObjectWindow* owner)
    : TqzImportForm(kImpTitle, owner, QStringLiteral("IMP"))
{
    setObjectName(QStringLiteral("frmImp"));
    setProperty("helpContext", kImpHelpContext);
    BuildControls();
    OptionsToControls();
    resize(720, 560);
    TqzForm::LoadWindowSize();
}

void TfrmImp::BuildControls()
{
    // The log edit goes in as a callback because m_txtLogFile is first set up while the option
    // page is built.
    m_pagImp = BuildFrame(
        "pagImp", "インポートを実行します。", 8, [this] { btnExecClick(); },
        {
            {QStringLiteral("選択"), [this] { return BuildSelectPage(); }},
            {QStringLiteral("オプション"), [this] { return Scrolled(BuildOptionPage()); }},
        },
        [this] { return m_txtLogFile; });
}

QWidget* TfrmImp::BuildSelectPage()
{
    m_tabSelect = Named(new QWidget(this), "tabSelect");
    QWidget* page = m_tabSelect;
    NewModeGroup(page);

    m_txtImpFile = NewDumpFileBox(page, "txtImpFile");
    QToolButton* btnImpFile = BrowseButton(page, "btnImpFile");
    connect(btnImpFile, &QToolButton::clicked, this, [this] {
        // False and no default suffix, as this file is read and not written.
        BrowseFile(m_txtImpFile, QStringLiteral("インポートするファイルの選択"),
                   QStringLiteral("エクスポートファイル(*.DMP)|*.DMP"), false);
    });
    // Must come before the row below is laid out, which adds m_btnList; in the same way
    // NewModeGroup has to run before m_rdoMode is added.
    NewListButton(page);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("ファイル名"), page));
    fileRow->addWidget(m_txtImpFile, 1);
    fileRow->addWidget(btnImpFile);
    fileRow->addWidget(m_btnList);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_rdoMode);
    layout->addLayout(fileRow);
    layout->addWidget(NewTargets(page), 1);
    return page;
}

QWidget* TfrmImp::BuildOptionPage()
{
    m_tabOption = Named(new QWidget(this), "tabOption");
    QWidget* page = m_tabOption;

    m_logon = new TqzToolLogonBox(page);
    m_logon->AddRecordSizes(m_txtBufSize, m_txtRecSize);

    m_objects = new TqzTransferObjectsBox(QStringLiteral(" 同時にインポートするオブジェクト "), page);
    // Saved and passed on by index. The export window has four kinds and this one three, so the
    // numbers don't carry over: 2 is システム here and 累積 there.
    m_rdoIncType = new TqzRadioGroup(
        QStringLiteral(" 増分インポートの種類 "),
        {QStringLiteral("なし"), QStringLiteral("復元"), QStringLiteral("システム")}, true, page);
    m_rdoIncType->setObjectName(QStringLiteral("rdoIncType"));
    m_chkIgnore = NewCheck(page, "chkIgnore", "作成時エラー無視");
    m_chkCommit = NewCheck(page, "chkCommit", "配列挿入後にコミット");
    m_chkDestroy = NewCheck(page, "chkDestroy", "表領域データ・ファイルの上書き");
    m_chkBackground = NewCheck(page, "chkBackground", "バッググラウンド実行");
    auto* groups = new QGridLayout;
    groups->addWidget(m_objects, 0, 0);
    groups->addWidget(m_chkIgnore, 0, 1);
    groups->addWidget(m_rdoIncType, 1, 0);
    groups->addWidget(m_chkCommit, 1, 1);
    groups->addWidget(m_chkDestroy, 2, 1);
    groups->addWidget(m_chkBackground, 3, 1);
    groups->setColumnStretch(2, 1);

    m_txtIndexFile = Named(new QLineEdit(page), "txtIndexFile");
    QToolButton* btnIndexFile = BrowseButton(page, "btnIndexFile");
    connect(btnIndexFile, &QToolButton::clicked, this, [this] {
        BrowseFile(m_txtIndexFile, QStringLiteral("表/索引情報の設定"),
                   QStringLiteral("SQLファイル(*.sql)|*.sql"), true, QStringLiteral(".sql"));
    });
    NewLogCheck(page, "ログ出力");
    QToolButton* btnLogFile = BrowseButton(page, "btnLogFile");
    connect(btnLogFile, &QToolButton::clicked, this, [this] {
        BrowseFile(m_txtLogFile, QStringLiteral("ログ出力の設定"),
                   QStringLiteral("ログファイル(*.LOG)|*.LOG"), true, QStringLiteral(".LOG"));
    });
    QToolButton* btnImpPgm = NewToolBox(page, "txtImpPgm", "btnImpPgm");
    NewNlsLangBox(page);
    auto* files = new QGridLayout;
    files->addWidget(new QLabel(QStringLiteral("表/索引情報"), page), 0, 0);
    files->addWidget(m_txtIndexFile, 0, 1);
    files->addWidget(btnIndexFile, 0, 2);
    files->addWidget(m_chkLog, 1, 0);
    files->addWidget(m_txtLogFile, 1, 1);
    files->addWidget(btnLogFile, 1, 2);
    files->addWidget(new QLabel(QStringLiteral("使用ツール"), page), 2, 0);
    files->addWidget(m_txtTool, 2, 1);
    files->addWidget(btnImpPgm, 2, 2);
    files->addWidget(new QLabel(QStringLiteral("NLS_LANG"), page), 3, 0);
    files->addWidget(m_txtNLSLANG, 3, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_logon);
    layout->addLayout(groups);
    layout->addLayout(files);
    layout->addStretch(1);
    return page;
}

void TfrmImp::OptionsToControls()
{
    const TImpOption& o = ImpOption;
    // The method isn't kept in ImpOption, so each new window starts with the table method.
    m_rdoMode->SetItemIndex(imTable);
    {
        // Putting in the saved name is no edit by the user, so the box's signals are held back
        // while it happens. The braces end the block right after, and later typing is signalled as
        // usual.
        const QSignalBlocker blocker(m_txtImpFile);
        m_txtImpFile->setText(o.ImpFile);
    }
    m_logon->Load(o.UserID, ImpOption.Pass);
    m_txtBufSize->SetValueInt(o.BufSize);
    m_txtRecSize->SetValueInt(o.RecSize);
    m_objects->Show(o);
    m_rdoIncType->SetItemIndex(o.IncType);
    m_txtIndexFile->setText(o.IndexFile);
    m_chkIgnore->setChecked(o.Ignore);
    m_chkCommit->setChecked(o.Commit);
    m_chkDestroy->setChecked(o.Destroy);
    m_chkBackground->setChecked(o.Background);
    // A saved log name stands for the tick. The edit is then enabled to match by hand, as
    // setChecked doesn't emit clicked.
    m_chkLog->setChecked(!o.LogFile.isEmpty());
    m_txtLogFile->setText(o.LogFile);
    m_txtLogFile->setEnabled(m_chkLog->isChecked());
    m_txtTool->setText(DefaultTool(o.ImpPgm, ImpToolNames()));
    m_txtNLSLANG->setText(AppOption.NLS_LANG);
    // The targets come from the saved lists and not from the dump, which isn't read until the user
    // asks for its list.
    m_targets->Load(o.UserList, o.TableList);
}

// The counterpart of OptionsToControls, except that the method is not stored.
void TfrmImp::ControlsToOptions()
{
    TImpOption& o = ImpOption;
    o.ImpFile = m_txtImpFile->text();
    m_logon->Store(o.UserID, o.Pass);
    o.IndexFile = m_txtIndexFile->text();
    o.ImpPgm = m_txtTool->text();
    o.BufSize = m_txtBufSize->ValueInt();
    o.RecSize = m_txtRecSize->ValueInt();
    m_objects->Take(o);
    o.IncType = m_rdoIncType->ItemIndex();
    o.Ignore = m_chkIgnore->isChecked();
    o.Commit = m_chkCommit->isChecked();
    o.Destroy = m_chkDestroy->isChecked();
    o.Background = m_chkBackground->isChecked();
    o.LogFile = m_txtLogFile->text().trimmed();
    // Takes SavedUsers and SavedTables, the form that Load gets back in the next window;
    // ExecImport takes Users and Tables for the tool.
    o.UserList = m_targets->SavedUsers();
    o.TableList = m_targets->SavedTables();
    AppOption.NLS_LANG = m_txtNLSLANG->text().trimmed();
}

// Scanning a dump can take long, so it is skipped while the edit still holds the name of the last
// complete read. The raw texts are compared: after "a.dmp" has been read, "a.dmp" with a blank
// behind it is read again.
void TfrmImp::btnListClick()
{
    if (m_txtImpFile->text() != m_impBack)
        ReadData();
    // Not reached when ReadData throws. After a read stopped with Escape it is, and the list shows
    // what was found up to then.
    TfrmImpList::ShowWindow(*this);
}

void TfrmImp::ReadData()
{
    // Kept as typed, because btnListClick compares m_impBack with the untrimmed text; only the
    // uses as a path are trimmed.
    const QString fileName = m_txtImpFile->text();
    // Tested before the file is opened, so a refused file isn't touched.
    if (const QString refusal = qzdb::databaseFileRefusal(fileName.trimmed()); !refusal.isEmpty())
        throw ETextFileError(refusal);
    QFile file(fileName.trimmed());
    if (!file.open(QIODevice::ReadOnly))
        throw ETextFileError(fileName.trimmed() + QStringLiteral(": ") + file.errorString());
    const TqzSqlWaitCursor wait;
    // Cleared only once the file is open. A refusal or a failed open therefore leaves the lists of
    // the previous read in place, still matching m_impBack.
    m_userList.clear();
    m_tableList.clear();
    if (frmMain)
        frmMain->SetLoopMessage(0, 0);
    bool complete = false;
    // Its destructor runs on every way out from here on, exceptions included. It holds `complete`
    // by reference so that it sees the value at the end; a copy would stay false and the dump
    // would be read again at each click. Both referenced locals are declared earlier and so
    // outlive it.
    struct Restore
    {
        TfrmImp* w;
        const QString& fileName;
        const bool& complete;
        ~Restore()
        {
            if (frmMain)
                frmMain->SetDefMessage();
            // A read stopped half way is read again by the next "一覧".
            w->m_impBack = complete ? fileName : QString();
        }
    } restore{this, fileName, complete};
    // A dump whose header names no character set is in the one the tools run under.
    TDumpScanner scanner(ToolCharsetOfNlsLang(EffectiveToolNlsLang(NlsLangValue())));
    try {
        // The callback lets the user stop a long scan with Escape. If ScanDump throws, the
        // assignment doesn't take place and `complete` stays false.
        complete = ScanDump(file, scanner, [] { return IsEscapePressed(); });
    } catch (...) {
        // Keeps what was found before the error and passes the error on. m_impBack is emptied by
        // Restore, so these partial lists aren't taken for a complete read.
        m_userList = scanner.Users();
        m_tableList = scanner.Tables();
        throw;
    }
    m_userList = scanner.Users();
    m_tableList = scanner.Tables();
}

// As in the export windows, a refusal has to end the method, and the question comes after all
// checks.
void TfrmImp::btnExecClick()
{
    RefuseIncompleteSelection(m_txtImpFile);
    // Tested ahead of the folder below, so that a blank name gets its own message and not the one
    // about a missing folder.
    if (m_chkLog->isChecked() && m_txtLogFile->text().trimmed().isEmpty())
        Refuse(QStringLiteral("ログ出力ファイルを入力して下さい。"), m_tabOption, m_txtLogFile);
    // The tool would otherwise look in, or write into, a folder of its own choosing.
    if (ToolFilePath(m_txtImpFile->text()).isEmpty())
        Refuse(QStringLiteral("入力ファイルのフォルダが存在しません。"), m_tabSelect, m_txtImpFile);
    if (m_chkLog->isChecked() && ToolFilePath(m_txtLogFile->text()).isEmpty())
        Refuse(QStringLiteral("ログ出力ファイルのフォルダが存在しません。"), m_tabOption, m_txtLogFile);
    // The dump is tested as well, though imp only reads it; the log is tested only when it is
    // going to be written.
    RefuseDatabaseFile(ToolFilePath(m_txtImpFile->text()), m_tabSelect, m_txtImpFile);
    if (m_chkLog->isChecked())
        RefuseDatabaseFile(ToolFilePath(m_txtLogFile->text()), m_tabOption, m_txtLogFile);
    CheckTool(m_txtTool, QStringLiteral("imp"), m_tabOption);
    // No callback is passed, unlike in the export windows, where it looks for an existing dump.
    if (ConfirmRun(QStringLiteral("インポートを開始します。よろしいですか？")))
        ExecImport();
}

// Expects the checks of btnExecClick to have passed. ToolFilePath is called again for the paths,
// so the tool gets the same form of them that was checked.
void TfrmImp::ExecImport()
{
    TImpParameters p;
    p.File = ToolFilePath(m_txtImpFile->text());
    if (m_chkLog->isChecked())
        p.Log = ToolFilePath(m_txtLogFile->text());
    p.BufSize = m_txtBufSize->text();
    p.RecSize = m_txtRecSize->text();
    m_objects->Take(p);
    p.IncType = m_rdoIncType->ItemIndex();
    p.IndexFile = m_txtIndexFile->text();
    p.Ignore = m_chkIgnore->isChecked();
    p.Commit = m_chkCommit->isChecked();
    p.Destroy = m_chkDestroy->isChecked();
    p.Mode = m_rdoMode->ItemIndex();
    // Both lists are filled in whatever the method is; p.Mode goes with them, so ImpParameterLines
    // can tell which one applies.
    p.Users = m_targets->Users();
    p.Tables = m_targets->Tables();

    ToolRun run;
    // One value serves the parameter file and the tool's run. ReadData takes its fallback
    // character set from the same setting, so names listed from the dump and names written here
    // rest on the same NLS_LANG.
    run.NlsLang = NlsLangValue();
    run.ParameterFile = WriteParameterFile(QStringLiteral("Imp.PRM"), ImpParameterLines(p), run.NlsLang);
    run.Logon = BoxLogon(*m_logon);
    run.Program = m_txtTool->text().trimmed();
    run.Background = m_chkBackground->isChecked();
    run.StartedMessage = QStringLiteral("インポートを開始しました。");
    run.DoneMessage = QStringLiteral("インポートを完了しました。");
    // imp's own closing line, so it must not be translated or reworded like the messages around
    // it.
    run.WarningsMark = QStringLiteral("Import terminated successfully with warnings");
    run.WarningsMessage =
        QStringLiteral("インポートを完了しましたが、警告があります。\r\n詳しくは結果ログを参照して下さい。");
    run.LogFile = m_txtLogFile->text().trimmed();
    RunTool(run);
}
