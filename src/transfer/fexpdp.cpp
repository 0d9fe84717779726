/*
 * Runs Oracle's expdp from a window much like the one for exp, but with a directory object and a
 * file name where that one has a local path. The constructor builds the pages, loads ExpdpOption
 * and reads the connection's directory objects, remembering in m_directoriesOf whose they are.
 * Reload compares that pointer with the current owner to tell whether the dump directories must be
 * read again. btnExecClick checks the input and asks, and ExecuteExpdp turns the controls into a
 * parameter file and a ToolRun for RunTool.
 */
#include "transfer/fexpdp.h"

#include "browser/fobject.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "shell/eabort.h"
#include "shell/qzcomctrls.h"
#include "shell/qzstdctl.h"
#include "transfer/datapumpdirs.h"
#include "transfer/datapumpparams.h"
#include "transfer/qzduallist.h"
#include "transfer/qztoollogon.h"
#include "transfer/qztransferobjects.h"
#include "transfer/toolparams.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Passed to the base class, FindOpen and ShowTool alike; it also differs from the title of the exp
// window, so the two aren't looked up under one name.
const QString kExpdpTitle = QStringLiteral("エクスポート DataPump");
constexpr int kExpdpHelpContext = 42400;
constexpr int kExpdpIcon = 124;
constexpr int kExpdpWidth = 846;

} // namespace

TfrmExpdp* TfrmExpdp::ShowWindow(TfrmObject* owner, int mode, const QString& item)
{
    if (!owner)
        return nullptr;
    if (TfrmExpdp* open = FindOpen<TfrmExpdp>(kExpdpTitle, owner))
        return open;
    TfrmExpdp* window = ShowTool<TfrmExpdp>(kExpdpTitle, owner, kExpdpIcon);
    // Applied only to a window made by this call, since an open one has already been returned
    // above.
    window->m_rdoMode->SetItemIndex(mode);
    PickExportItems(*window->m_picker, mode, item);
    return window;
}

// OptionsToControls needs the finished controls and also asks Owner(), so it must run after both
// the base constructor and BuildControls.
TfrmExpdp::TfrmExpdp(IObjectWindow* owner)
    : TqzDumpToolForm(kExpdpTitle, owner, QStringLiteral("EXPORT_DP"))
{
    setObjectName(QStringLiteral("frmExpdp"));
    setProperty("helpContext", kExpdpHelpContext);
    BuildControls();
    OptionsToControls();
    resize(kExpdpWidth, 560);
    TqzForm::LoadWindowSize();
}

// The log edit is supplied by a lambda because BuildOptionPage has not yet created it when the
// arguments are put together.
void TfrmExpdp::BuildControls()
{
    m_pagExpdp = BuildFrame(
        "pagExpdp", "エクスポートを実行します。", 28, [this] { btnExecClick(); },
        {
            {QStringLiteral("選択"), [this] { return BuildSelectPage(); }},
            {QStringLiteral("オプション"), [this] { return Scrolled(BuildOptionPage()); }},
        },
        [this] { return m_txtLogFile; });
}

QWidget* TfrmExpdp::BuildSelectPage()
{
    m_tabSelect = Named(new QWidget(this), "tabSelect");
    QWidget* page = m_tabSelect;
    // The index doubles as the mode: it is compared with emTable and emFull and goes into the
    // parameters as it is, so the captions have to keep the order of those constants.
    m_rdoMode = new TqzRadioGroup(QStringLiteral(" エクスポート方法 "),
                                  {QStringLiteral("全データベース"), QStringLiteral("ユーザー指定"),
                                   QStringLiteral("テーブル指定"), QStringLiteral("表領域指定")},
                                  true, page);
    m_rdoMode->setObjectName(QStringLiteral("rdoMode"));
    connect(m_rdoMode, &TqzRadioGroup::Clicked, this,
            [this] { RunCommand(this, [this] { rdoModeClick(); }); });

    // With Data Pump the server writes the dump, so the target is a directory object of the
    // database plus a file name. That is why this page has no browse button for a local path.
    m_cmbDirObj = NewDirectoryBox(page, "cmbDirObj");
    m_txtExpdpFile = Named(new TqzStrEdit(page), "txtExpdpFile");
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("ディレクトリオブジェクト"), page));
    fileRow->addWidget(m_cmbDirObj);
    fileRow->addSpacing(12);
    fileRow->addWidget(new QLabel(QStringLiteral("ファイル名"), page));
    fileRow->addWidget(m_txtExpdpFile, 1);

    m_picker = new TqzDualListPicker(page);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_rdoMode);
    layout->addLayout(fileRow);
    layout->addWidget(m_picker, 1);
    return page;
}

QWidget* TfrmExpdp::BuildOptionPage()
{
    m_tabOption = Named(new QWidget(this), "tabOption");
    QWidget* page = m_tabOption;

    m_objects = new TqzTransferObjectsBox(QStringLiteral(" 同時にエクスポートするオブジェクト "), page);

    m_logon = new TqzToolLogonBox(page);

    m_chkBackground = NewCheck(page, "chkBackground", "バックグラウンド実行");
    NewLogCheck(page, "ログファイルの生成");
    m_cmbLogDirObj = NewDirectoryBox(page, "cmbLogDirObj");
    QToolButton* btnExpdpPgm = NewToolBox(page, "txtExpdpPgm", "btnExpdpPgm");
    NewNlsLangBox(page);
    auto* files = new QGridLayout;
    files->addWidget(m_chkBackground, 0, 0, 1, 2);
    files->addWidget(new QLabel(QStringLiteral("使用ツール"), page), 1, 0);
    files->addWidget(m_txtTool, 1, 1);
    files->addWidget(btnExpdpPgm, 1, 2);
    files->addWidget(new QLabel(QStringLiteral("NLS_LANG"), page), 2, 0);
    files->addWidget(m_txtNLSLANG, 2, 1);
    files->addWidget(m_chkLog, 3, 0, 1, 2);
    files->addWidget(new QLabel(QStringLiteral("ログファイル名"), page), 4, 0);
    files->addWidget(m_txtLogFile, 4, 1);
    files->addWidget(new QLabel(QStringLiteral("ディレクトリオブジェクト"), page), 5, 0);
    files->addWidget(m_cmbLogDirObj, 5, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_objects);
    layout->addWidget(m_logon);
    layout->addLayout(files);
    layout->addStretch(1);
    return page;
}

void TfrmExpdp::OptionsToControls()
{
    const TExpdpOption& o = ExpdpOption;
    m_txtExpdpFile->setText(o.ExpdpFile);
    m_logon->Load(o.UserID, ExpdpOption.Pass);
    m_objects->Show(o);
    // The saved program passes through DefaultTool together with the expdp names before it is
    // shown, so the edit starts with the result and not with the raw setting.
    m_txtTool->setText(DefaultTool(o.ExpPgm, ExpdpToolNames()));
    m_chkBackground->setChecked(o.Background);
    m_chkLog->setChecked(!o.LogFile.isEmpty());
    m_txtLogFile->setText(o.LogFile);
    // Called by hand because setChecked doesn't emit clicked. It brings the log controls, the
    // directory box among them, in line with the tick just set.
    chkLogClick();
    m_txtNLSLANG->setText(AppOption.NLS_LANG);
    // The directory names come from the connection, so without an owner both boxes are left
    // unfilled.
    if (TfrmObject* owner = Owner()) {
        // Noted here so that a first Reload for the same owner doesn't refill the dump directory
        // box and lose the saved choice.
        m_directoriesOf = owner;
        // Read once for both boxes; each then gets its own saved name to select.
        const QStringList directories = DirectoryObjects(*owner);
        FillDirectoryBox(*m_cmbDirObj, directories, o.ExpdpDirObj);
        FillDirectoryBox(*m_cmbLogDirObj, directories, o.ExpdpLogDirObj);
    }
}

// The directories are stored by name and not by index, because the list, and so the position of a
// name in it, depends on the connection.
void TfrmExpdp::ControlsToOptions()
{
    TExpdpOption& o = ExpdpOption;
    o.ExpdpDirObj = m_cmbDirObj->currentText();
    o.ExpdpFile = m_txtExpdpFile->text();
    m_logon->Store(o.UserID, o.Pass);
    m_objects->Take(o);
    o.ExpPgm = m_txtTool->text();
    o.Background = m_chkBackground->isChecked();
    o.ExpdpLogDirObj = m_cmbLogDirObj->currentText().trimmed();
    o.LogFile = m_txtLogFile->text().trimmed();
    AppOption.NLS_LANG = m_txtNLSLANG->text().trimmed();
}

void TfrmExpdp::chkLogClick()
{
    TqzDumpToolForm::chkLogClick();
    m_cmbLogDirObj->setEnabled(m_chkLog->isChecked());
}

void TfrmExpdp::rdoModeClick()
{
    m_picker->Clear();
    m_picker->SetTwoColumns(m_rdoMode->ItemIndex() == emTable);
    // Null will do, since Reload doesn't look at its argument.
    Reload(nullptr);
}

// The picker is cleared before the owner is tested, so a window that has lost its connection shows
// an empty picker and not the objects of the former one.
void TfrmExpdp::Reload(QObject* /*sender*/)
{
    UpdateCaption();
    m_picker->Clear();
    TfrmObject* owner = Owner();
    if (!owner)
        return;
    // Another connection: its own directory objects, the first chosen.
    if (owner != m_directoriesOf) {
        // Moves on together with the box. After a change from connection A to B the box is filled
        // once for B, and later calls with B leave the user's choice alone.
        m_directoriesOf = owner;
        FillDirectoryBox(*m_cmbDirObj, DirectoryObjects(*owner), QString());
    }
    FillExportObjects(*m_picker, m_rdoMode->ItemIndex());
}

// Refuse must not return, as each later step takes the earlier conditions as met. The directory is
// asked for before the file name, since only the two together name a dump.
void TfrmExpdp::btnExecClick()
{
    const int mode = m_rdoMode->ItemIndex();
    if (mode < 0)
        Refuse(QStringLiteral("エクスポート方法を選択して下さい。"), m_tabSelect, m_rdoMode);
    if (m_cmbDirObj->currentText().trimmed().isEmpty())
        Refuse(QStringLiteral("ディレクトリオブジェクトを入力して下さい。"), m_tabSelect, m_cmbDirObj);
    if (m_txtExpdpFile->text().trimmed().isEmpty())
        Refuse(QStringLiteral("出力ファイル名を入力して下さい。"), m_tabSelect, m_txtExpdpFile);
    // emFull is exempt because a full export takes no list of objects.
    if (mode != emFull && m_picker->Selected().isEmpty())
        Refuse(QStringLiteral("対象オブジェクトを選択して下さい。"), m_tabSelect, m_txtExpdpFile);
    if (m_cmbLogDirObj->currentText().trimmed().isEmpty())
        Refuse(QStringLiteral("ログのディレクトリオブジェクトを入力して下さい。"), m_tabOption,
               m_cmbLogDirObj);
    if (m_chkLog->isChecked() && m_txtLogFile->text().isEmpty())
        Refuse(QStringLiteral("ログ出力ファイルを入力して下さい。"), m_tabOption, m_txtLogFile);
    // A quote or a line break would end the parameter file's value early.
    if (!IsParameterFileName(m_txtExpdpFile->text()))
        Refuse(QStringLiteral("ファイル名に「\"」や改行は使用できません。"), m_tabSelect, m_txtExpdpFile);
    if (!IsParameterFileName(m_txtLogFile->text()))
        Refuse(QStringLiteral("ファイル名に「\"」や改行は使用できません。"), m_tabOption, m_txtLogFile);
    // The edit alone doesn't say where the file lies, so the directory object goes along with it.
    RefuseDatabaseFileIn(m_cmbDirObj->currentText(), m_txtExpdpFile, m_tabSelect);
    if (m_chkLog->isChecked())
        RefuseDatabaseFileIn(m_cmbLogDirObj->currentText(), m_txtLogFile, m_tabOption);
    CheckTool(m_txtTool, QStringLiteral("expdp"), m_tabOption);
    // Returning true lets the run go on. That is the answer both when the server's folder can't be
    // found from here and when no file of that name is in it.
    const bool confirmed = ConfirmRun(ExportQuestion(mode, m_picker->Selected()), [this] {
        // An earlier dump is seen only where the server's folder is visible on this machine.
        TfrmObject* owner = Owner();
        // The folder is joined to the file name with nothing in between, so DirectoryFolder has to
        // give it with its closing separator: "D:\dump\" and "a.dmp" make "D:\dump\a.dmp".
        const QString folder = owner ? DirectoryFolder(*owner, m_cmbDirObj->currentText()) : QString();
        // The empty folder is tested first; otherwise the bare file name would be looked up in the
        // working directory.
        if (folder.isEmpty() || !QFileInfo::exists(folder + m_txtExpdpFile->text()))
            return true;
        // Only an OK button, unlike the exp window: expdp by default stops with an error when the
        // dump file exists, so the user has to choose another name.
        ShowMessageBox(QStringLiteral("指定したファイルは既に存在しています。別名で保存してください。"),
                       MB_OK | MB_ICONWARNING);
        m_pagExpdp->setCurrentWidget(m_tabSelect);
        m_txtExpdpFile->setFocus();
        return false;
    });
    if (confirmed)
        ExecuteExpdp();
}

// Called only after btnExecClick has passed the input and the user has agreed. It reads the
// controls afresh, so ExpdpOption need not be up to date.
void TfrmExpdp::ExecuteExpdp()
{
    TExpdpParameters p;
    p.Directory = m_cmbDirObj->currentText();
    p.File = m_txtExpdpFile->text();
    // The wish for a log is a flag of its own here. Its directory and name are passed either way,
    // so a name left in the edit is no sign that a log is wanted.
    p.Log = m_chkLog->isChecked();
    p.LogDirectory = m_cmbLogDirObj->currentText();
    p.LogFile = m_txtLogFile->text();
    m_objects->Take(p);
    p.Mode = m_rdoMode->ItemIndex();
    p.Entries = m_picker->Selected();

    ToolRun run;
    run.NlsLang = NlsLangValue();
    // Written for the same NLS_LANG that the run carries, so the tool reads the names in the
    // encoding they were written in.
    run.ParameterFile = WriteParameterFile(QStringLiteral("EXPDP.PRM"), ExpdpParameterLines(p), run.NlsLang);
    run.Logon = BoxLogon(*m_logon);
    run.Program = m_txtTool->text().trimmed();
    run.Background = m_chkBackground->isChecked();
    run.StartedMessage = QStringLiteral("エクスポートを開始しました。");
    run.DoneMessage = QStringLiteral("エクスポートを完了しました。");
    // The log lies in the server's folder: shown when that folder is visible here.
    TfrmObject* owner = Owner();
    // run.LogFile keeps its default when logging is off, when there is no owner or when the folder
    // can't be resolved; the export itself starts in each of these cases.
    if (p.Log && owner) {
        const QString folder = DirectoryFolder(*owner, p.LogDirectory);
        if (!folder.isEmpty())
            run.LogFile = folder + p.LogFile.trimmed();
    }
    RunTool(run);
}
