#include "transfer/fimpdp.h"

#include "browser/fobject.h"
#include "common/qzencoding.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qztoolrun.h"
#include "common/qzwaitcursor.h"
#include "editor/helines.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzdbfiles.h"
#include "platform/db/qznlslang.h"
#include "platform/db/qzquery.h"
#include "platform/db/qzstandintool.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzstdctl.h"
#include "sqleditor/qzmemo.h"
#include "transfer/datapumpdirs.h"
#include "transfer/datapumpparams.h"
#include "transfer/dumpcontents.h"
#include "transfer/fimpdplist.h"
#include "transfer/qzimporttargets.h"
#include "transfer/qztoollogon.h"
#include "transfer/qztransferobjects.h"
#include "transfer/toolparams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringDecoder>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kImpdpTitle = QStringLiteral("インポート DataPump");
constexpr int kImpdpHelpContext = 42500;
constexpr int kImpdpIcon = 125;
// The dump contents list finds impdp through the search path.
const QString kListTool = QStringLiteral("impdp");

} // namespace

TfrmImpdp* TfrmImpdp::ShowWindow(TfrmObject* owner)
{
    if (!owner)
        return nullptr;
    return ShowTool<TfrmImpdp>(kImpdpTitle, owner, kImpdpIcon);
}

TfrmImpdp::TfrmImpdp(IObjectWindow* owner)
    : TqzImportForm(kImpdpTitle, owner, QStringLiteral("IMP_DP"))
{
    setObjectName(QStringLiteral("frmImpdp"));
    setProperty("helpContext", kImpdpHelpContext);
    BuildControls();
    OptionsToControls();
    resize(760, 600);
    TqzForm::LoadWindowSize();
}

void TfrmImpdp::BuildControls()
{
    m_pagImpdp = BuildFrame(
        "pagImpdp", "インポートを実行します。", 28, [this] { btnExecClick(); },
        {
            {QStringLiteral("選択"), [this] { return BuildSelectPage(); }},
            {QStringLiteral("オプション"), [this] { return Scrolled(BuildOptionPage()); }},
        },
        [this] { return m_txtLogFile; });
}

QWidget* TfrmImpdp::BuildSelectPage()
{
    m_tabSelect = Named(new QWidget(this), "tabSelect");
    QWidget* page = m_tabSelect;
    m_txtImpdpFile = NewDumpFileBox(page, "txtImpdpFile");
    // The dump is named by its bare name inside the directory object.
    QToolButton* btnImpdpFile = BrowseButton(page, "btnImpdpFile");
    connect(btnImpdpFile, &QToolButton::clicked, this, [this] {
        RunCommand(this, [this] {
            const QString before = m_txtImpdpFile->text();
            BrowseFile(m_txtImpdpFile, QStringLiteral("インポートするファイルの選択"),
                       QStringLiteral("エクスポートファイル(*.DMP)|*.DMP"), false);
            if (m_txtImpdpFile->text() != before)
                m_txtImpdpFile->setText(
                    QFileInfo(QDir::fromNativeSeparators(m_txtImpdpFile->text())).fileName());
        });
    });
    NewListButton(page);
    m_cmbDirObj = NewDirectoryBox(page, "cmbDirObj");
    // The dump: its file name and, below, the directory object it lies in.
    auto* fileRow = new QGridLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("ファイル名"), page), 0, 0);
    fileRow->addWidget(m_txtImpdpFile, 0, 1);
    auto* fileButtons = new QHBoxLayout;
    fileButtons->addWidget(btnImpdpFile);
    fileButtons->addWidget(m_btnList);
    fileRow->addLayout(fileButtons, 0, 2);
    fileRow->addWidget(new QLabel(QStringLiteral("ディレクトリオブジェクト"), page), 1, 0);
    fileRow->addWidget(m_cmbDirObj, 1, 1);
    fileRow->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(fileRow);
    layout->addWidget(NewModeGroup(page));
    layout->addWidget(NewTargets(page), 1);
    return page;
}

QWidget* TfrmImpdp::BuildOptionPage()
{
    m_tabOption = Named(new QWidget(this), "tabOption");
    QWidget* page = m_tabOption;

    m_objects = new TqzTransferObjectsBox(QStringLiteral(" 同時にインポートするオブジェクト "), page);

    m_logon = new TqzToolLogonBox(page);

    m_chkBackground = NewCheck(page, "chkBackground", "バックグラウンド実行");
    m_chkDestroy = NewCheck(page, "chkDestroy", "表領域データ・ファイルの上書き");
    m_chkIgnore = NewCheck(page, "chkIgnore", "表が存在する場合に実行する処理");
    connect(m_chkIgnore, &QCheckBox::clicked, this, &TfrmImpdp::EnableTableOptions);
    m_rdoIgnore = new TqzRadioGroup(QString(),
                                    {QStringLiteral("スキップ"), QStringLiteral("追加"),
                                     QStringLiteral("切捨て"), QStringLiteral("置換")},
                                    true, page);
    m_rdoIgnore->setObjectName(QStringLiteral("rdoIgnore"));
    auto* ignoreRow = new QHBoxLayout;
    ignoreRow->addWidget(m_chkIgnore);
    ignoreRow->addWidget(m_rdoIgnore, 1);

    m_chkInfo = NewCheck(page, "chkInfo", "表/索引情報");
    connect(m_chkInfo, &QCheckBox::clicked, this, &TfrmImpdp::chkInfoClick);
    m_cmbInfoDirObj = NewDirectoryBox(page, "cmbInfoDirObj");
    m_txtIndexFile = Named(new QLineEdit(page), "txtIndexFile");
    QToolButton* btnImpdpPgm = NewToolBox(page, "txtImpdpPgm", "btnImpdpPgm");
    NewNlsLangBox(page);
    NewLogCheck(page, "ログ出力");
    m_cmbLogDirObj = NewDirectoryBox(page, "cmbLogDirObj");

    auto* files = new QGridLayout;
    int row = 0;
    files->addWidget(m_chkInfo, row++, 0, 1, 3);
    files->addWidget(new QLabel(QStringLiteral("ディレクトリオブジェクト"), page), row, 0);
    files->addWidget(m_cmbInfoDirObj, row++, 1);
    files->addWidget(new QLabel(QStringLiteral("ファイル名"), page), row, 0);
    files->addWidget(m_txtIndexFile, row++, 1);
    files->addWidget(new QLabel(QStringLiteral("使用ツール"), page), row, 0);
    files->addWidget(m_txtTool, row, 1);
    files->addWidget(btnImpdpPgm, row++, 2);
    files->addWidget(new QLabel(QStringLiteral("NLS_LANG"), page), row, 0);
    files->addWidget(m_txtNLSLANG, row++, 1);
    files->addWidget(m_chkLog, row++, 0, 1, 3);
    files->addWidget(new QLabel(QStringLiteral("ログファイル名"), page), row, 0);
    files->addWidget(m_txtLogFile, row++, 1);
    files->addWidget(new QLabel(QStringLiteral("ディレクトリオブジェクト"), page), row, 0);
    files->addWidget(m_cmbLogDirObj, row++, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_objects);
    layout->addWidget(m_logon);
    layout->addWidget(m_chkBackground);
    layout->addWidget(m_chkDestroy);
    layout->addLayout(ignoreRow);
    layout->addLayout(files);
    layout->addStretch(1);
    return page;
}

void TfrmImpdp::OptionsToControls()
{
    const TImpdpOption& o = ImpdpOption;
    m_rdoMode->SetItemIndex(imTable);
    {
        const QSignalBlocker blocker(m_txtImpdpFile);
        m_txtImpdpFile->setText(o.ImpFile);
    }
    m_logon->Load(o.UserID, ImpdpOption.Pass);
    m_objects->Show(o);
    m_chkInfo->setChecked(!o.IndexFile.isEmpty());
    m_txtIndexFile->setText(o.IndexFile);
    chkInfoClick();
    m_chkIgnore->setChecked(o.Ignore);
    m_rdoIgnore->SetItemIndex(o.IgnoreItem);
    m_chkDestroy->setChecked(o.Destroy);
    EnableTableOptions();
    m_txtTool->setText(DefaultTool(o.ImpPgm, ImpdpToolNames()));
    m_chkBackground->setChecked(o.Background);
    m_chkLog->setChecked(!o.LogFile.isEmpty());
    m_txtLogFile->setText(o.LogFile);
    chkLogClick();
    m_txtNLSLANG->setText(AppOption.NLS_LANG);
    m_targets->Load(o.UserList, o.TableList);
    if (TfrmObject* owner = Owner()) {
        m_directoriesOf = owner;
        const QStringList directories = DirectoryObjects(*owner);
        FillDirectoryBox(*m_cmbDirObj, directories, o.ImpdpDirObj);
        FillDirectoryBox(*m_cmbInfoDirObj, directories, o.ImpdpInfoDirObj);
        FillDirectoryBox(*m_cmbLogDirObj, directories, o.ImpdpLogDirObj);
    }
}

void TfrmImpdp::ControlsToOptions()
{
    TImpdpOption& o = ImpdpOption;
    o.ImpdpDirObj = m_cmbDirObj->currentText();
    o.ImpFile = m_txtImpdpFile->text();
    m_logon->Store(o.UserID, o.Pass);
    m_objects->Take(o);
    o.ImpdpInfoDirObj = m_cmbInfoDirObj->currentText().trimmed();
    o.IndexFile = m_txtIndexFile->text();
    o.Ignore = m_chkIgnore->isChecked();
    o.IgnoreItem = m_rdoIgnore->ItemIndex();
    o.Destroy = m_chkDestroy->isChecked();
    o.ImpPgm = m_txtTool->text();
    o.Background = m_chkBackground->isChecked();
    o.ImpdpLogDirObj = m_cmbLogDirObj->currentText().trimmed();
    o.LogFile = m_txtLogFile->text().trimmed();
    o.UserList = m_targets->SavedUsers();
    o.TableList = m_targets->SavedTables();
    AppOption.NLS_LANG = m_txtNLSLANG->text().trimmed();
}

void TfrmImpdp::Reload(QObject* sender)
{
    TqzImportForm::Reload(sender);
    TfrmObject* owner = Owner();
    // Another connection: its own dump directories, the first chosen.
    if (owner && owner != m_directoriesOf) {
        m_directoriesOf = owner;
        FillDirectoryBox(*m_cmbDirObj, DirectoryObjects(*owner), QString());
    }
}

void TfrmImpdp::rdoModeClick()
{
    TqzImportForm::rdoModeClick();
    if (m_chkIgnore)
        EnableTableOptions();
}

void TfrmImpdp::EnableTableOptions()
{
    // A table import leaves existing tables and data files alone.
    const bool tables = m_rdoMode->ItemIndex() == imTable;
    m_chkIgnore->setEnabled(!tables);
    m_chkDestroy->setEnabled(!tables);
    if (tables)
        m_chkDestroy->setChecked(false);
    m_rdoIgnore->setEnabled(m_chkIgnore->isEnabled() && m_chkIgnore->isChecked());
}

void TfrmImpdp::chkInfoClick()
{
    const bool on = m_chkInfo->isChecked();
    m_cmbInfoDirObj->setEnabled(on);
    m_txtIndexFile->setEnabled(on);
    if (!on)
        m_txtIndexFile->clear();
}

void TfrmImpdp::chkLogClick()
{
    TqzDumpToolForm::chkLogClick();
    m_cmbLogDirObj->setEnabled(m_chkLog->isChecked());
}

QString TfrmImpdp::ListKey() const
{
    // The connection and the directory object too: the same file name elsewhere is another dump.
    return OwnerDatabase() + QLatin1Char('\n') + m_cmbDirObj->currentText() + QLatin1Char('\n') +
           m_txtImpdpFile->text();
}

void TfrmImpdp::btnListClick()
{
    if (ListKey() != m_impdpBack && !(ConfirmListing() && ReadData()))
        return;
    TfrmImpdpList::ShowWindow(*this);
    // The run that read the dump showed the log page; the picks are on the first page.
    m_pagImpdp->setCurrentWidget(m_tabSelect);
}

bool TfrmImpdp::ConfirmListing()
{
    return ShowMessageBox(QStringLiteral("全DBを出力した場合など、Dumpファイルのサイズにより、\r\n"
                                         "一覧表示まで数分～数十分かかる場合があります。よろしいですか？"),
                          MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

QString TfrmImpdp::DumpLogon() const
{
    TfrmObject* owner = Owner();
    if (!owner || !owner->dbsMain())
        return {};
    const TqzConnection& main = *owner->dbsMain();
    if (main.param(QStringLiteral("OSAuthent")).compare(QLatin1String("YES"), Qt::CaseInsensitive) != 0)
        return CurrentLogon();
    // An operating-system logon: "/" and the database.
    return ToolLogon(QString(), QString(), main.param(QStringLiteral("Database")),
                     main.param(QStringLiteral("AuthMode")));
}

bool TfrmImpdp::ReadData()
{
    TfrmObject* owner = Owner();
    if (!owner)
        return false;
    const QString directory = m_cmbDirObj->currentText();
    const QString dumpFile = m_txtImpdpFile->text();
    const QString sqlFile = DumpSqlFileName(dumpFile);
    const QString folder = DirectoryFolder(*owner, directory);
    const QString key = ListKey();

    // impdp writes the dump's DDL into the SQL file beside the dump and imports nothing.
    // A sample database's impdp is its stand-in.
    const QString standIn = IsSampleDatabase(OwnerDatabase()) ? SampleStandInTool(kListTool) : QString();
    const QString listTool = standIn.isEmpty() ? kListTool : standIn;
    const TqzToolRunResult result =
        RunCaptured(listTool,
                    {QStringLiteral("DUMPFILE=") + DirectoryFileArgument(directory, dumpFile),
                     QStringLiteral("SQLFILE=") + DirectoryFileArgument(directory, sqlFile)},
                    QString(), DumpLogon());
    if (!result.Succeeded()) {
        // Whatever SQL file is there belongs to another run: nothing is read.
        ShowMessageBox(ToolFailureText(listTool, result), MB_OK | MB_ICONWARNING);
        return false;
    }
    txtLog()->Lines()->Clear();
    bool complete = false;
    const bool read = owner->G_nAcsPoint() != 0 ? ReadManagedFile(folder, sqlFile, complete)
                                                : ReadLocalFile(folder + sqlFile, complete);
    // A reading stopped by Escape shows what it found and is done again next time.
    m_impdpBack = read && complete ? key : QString();
    return read;
}

bool TfrmImpdp::ReadLocalFile(const QString& path, bool& complete)
{
    if (const QString refusal = qzdb::databaseFileRefusal(path); !refusal.isEmpty())
        throw ETextFileError(refusal);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ETextFileError(path + QStringLiteral(": ") + file.errorString());
    const TqzSqlWaitCursor wait;
    TDumpSqlScanner scanner;
    if (frmMain)
        frmMain->SetLoopMessage(0, 0);
    struct Restore
    {
        ~Restore()
        {
            if (frmMain)
                frmMain->SetDefMessage();
        }
    } restore;
    // impdp wrote the file in the character set of the NLS_LANG it ran under.
    const QByteArray charset = ToolCharsetOfNlsLang(EffectiveToolNlsLang(QString()));
    complete = ScanDumpSql(
        file, scanner, [&charset](const QByteArray& bytes) { return DecodeInCharset(bytes, charset); },
        [] { return IsEscapePressed(); });
    m_userList = scanner.Users();
    m_tableList = scanner.Tables();
    return true;
}

bool TfrmImpdp::ReadManagedFile(const QString& folder, const QString& sqlFile, bool& complete)
{
    TfrmObject* owner = Owner();
    // The directory goes in as RDSADMIN takes a name inside a string, the file as it is.
    const QString directory = QuoteIdentifier(m_cmbDirObj->currentText());
    TqzQuery* exists = owner->OpenSQLWithParams(
        QStringLiteral(
            "SELECT FILENAME FROM TABLE(RDSADMIN.RDS_FILE_UTIL.LISTDIR(:DIR)) WHERE  TYPE = 'file' AND "
            "   FILENAME = :FNAME"),
        {directory, sqlFile});
    const bool found = !exists->eof();
    exists->close();
    if (!found) {
        ShowMessageBox(QStringLiteral("ファイル ") + folder + sqlFile +
                           QStringLiteral(" は開けません。指定されたファイルが見つかりません。 "),
                       MB_OK | MB_ICONERROR);
        return false;
    }
    const TqzSqlWaitCursor wait;
    TDumpSqlScanner scanner;
    if (frmMain)
        frmMain->SetLoopMessage(0, 0);
    complete = true;
    struct Restore
    {
        TfrmImpdp* w;
        TDumpSqlScanner& scanner;
        ~Restore()
        {
            w->m_userList = scanner.Users();
            w->m_tableList = scanner.Tables();
            if (frmMain)
                frmMain->SetDefMessage();
        }
    } restore{this, scanner};
    TqzQuery* query = owner->OpenSQLWithParams(
        QStringLiteral("SELECT TEXT FROM TABLE(RDSADMIN.RDS_FILE_UTIL.READ_TEXT_FILE(:DIR, :FNAME))"),
        {directory, sqlFile});
    for (; !query->eof(); query->next()) {
        if (IsEscapePressed()) {
            complete = false;
            break;
        }
        scanner.TakeRow(query->fields(0).asString());
    }
    query->close();
    return true;
}

void TfrmImpdp::btnExecClick()
{
    RefuseIncompleteSelection(m_txtImpdpFile);
    if (m_chkLog->isChecked() && m_txtLogFile->text().isEmpty())
        Refuse(QStringLiteral("ログ出力ファイルを入力して下さい。"), m_tabOption, m_txtLogFile);
    // A quote or a line break would end the parameter file's value early.
    if (!IsParameterFileName(m_txtImpdpFile->text()))
        Refuse(QStringLiteral("ファイル名に「\"」や改行は使用できません。"), m_tabSelect, m_txtImpdpFile);
    for (QLineEdit* box : {m_txtLogFile, m_txtIndexFile})
        if (!IsParameterFileName(box->text()))
            Refuse(QStringLiteral("ファイル名に「\"」や改行は使用できません。"), m_tabOption, box);
    RefuseDatabaseFileIn(m_cmbDirObj->currentText(), m_txtImpdpFile, m_tabSelect);
    if (m_chkLog->isChecked())
        RefuseDatabaseFileIn(m_cmbLogDirObj->currentText(), m_txtLogFile, m_tabOption);
    if (!m_txtIndexFile->text().trimmed().isEmpty())
        RefuseDatabaseFileIn(m_cmbInfoDirObj->currentText(), m_txtIndexFile, m_tabOption);
    CheckTool(m_txtTool, QStringLiteral("impdp"), m_tabOption);
    if (ConfirmRun(QStringLiteral("インポートを開始します。よろしいですか？")))
        ExecuteImpdp();
}

void TfrmImpdp::ExecuteImpdp()
{
    TImpdpParameters p;
    p.Directory = m_cmbDirObj->currentText();
    p.File = m_txtImpdpFile->text();
    p.Log = m_chkLog->isChecked();
    p.LogDirectory = m_cmbLogDirObj->currentText();
    p.LogFile = m_txtLogFile->text();
    m_objects->Take(p);
    p.SqlDirectory = m_cmbInfoDirObj->currentText();
    p.SqlFile = m_txtIndexFile->text();
    p.TableExists = m_chkIgnore->isEnabled() && m_chkIgnore->isChecked();
    p.TableExistsAction = m_rdoIgnore->ItemIndex();
    p.ReuseDatafiles = m_chkDestroy->isChecked();
    p.Mode = m_rdoMode->ItemIndex();
    p.Users = m_targets->Users();
    p.Tables = m_targets->Tables();

    ToolRun run;
    run.NlsLang = NlsLangValue();
    run.ParameterFile = WriteParameterFile(QStringLiteral("IMPDP.PRM"), ImpdpParameterLines(p), run.NlsLang);
    run.Logon = BoxLogon(*m_logon);
    run.Program = m_txtTool->text().trimmed();
    run.Background = m_chkBackground->isChecked();
    run.StartedMessage = QStringLiteral("インポートを開始しました。");
    run.DoneMessage = QStringLiteral("インポートを完了しました。");
    TfrmObject* owner = Owner();
    if (p.Log && owner) {
        const QString folder = DirectoryFolder(*owner, p.LogDirectory);
        if (!folder.isEmpty())
            run.LogFile = folder + p.LogFile.trimmed();
    }
    RunTool(run);
}
