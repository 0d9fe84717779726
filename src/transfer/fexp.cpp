/*
 * Runs Oracle's exp from a window with a selection page and an option page. The constructor builds
 * both pages and then copies the saved ExpOption into the controls, and ControlsToOptions copies
 * them back. Choosing another method goes through rdoModeClick to Reload, which fills the picker
 * for that method. A run starts in btnExecClick, which turns down unusable input and asks for
 * confirmation. Only then does ExecExport read the controls again, write the parameter file and
 * hand a ToolRun to RunTool.
 */
#include "transfer/fexp.h"

#include "browser/fobject.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "shell/eabort.h"
#include "shell/qzcomctrls.h"
#include "shell/qzstdctl.h"
#include "transfer/qzduallist.h"
#include "transfer/qztoollogon.h"
#include "transfer/qztransferobjects.h"
#include "transfer/toolparams.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The same title goes to the base class, to FindOpen and to ShowTool, so change it here and not at
// one of the calls.
const QString kExpTitle = QStringLiteral("エクスポート");
constexpr int kExpHelpContext = 41400;
constexpr int kExpIcon = 7;
constexpr int kExpWidth = 846;

} // namespace

TfrmExp* TfrmExp::ShowWindow(TfrmObject* owner, int mode, const QString& item)
{
    if (!owner)
        return nullptr;
    if (TfrmExp* open = FindOpen<TfrmExp>(kExpTitle, owner))
        return open;
    TfrmExp* window = ShowTool<TfrmExp>(kExpTitle, owner, kExpIcon);
    // One mode value sets the radio group and tells PickExportItems how to take `item`, so the
    // method shown and the lines picked agree.
    window->m_rdoMode->SetItemIndex(mode);
    PickExportItems(*window->m_picker, mode, item);
    return window;
}

// The order of the calls counts: OptionsToControls dereferences widgets that BuildControls
// creates, so it can't come earlier.
TfrmExp::TfrmExp(IObjectWindow* owner)
    : TqzDumpToolForm(kExpTitle, owner, QStringLiteral("EXPORT"))
{
    setObjectName(QStringLiteral("frmExp"));
    setProperty("helpContext", kExpHelpContext);
    BuildControls();
    OptionsToControls();
    resize(kExpWidth, 560);
    // Comes after resize, so that a size it sets replaces the 846 by 560 given above.
    TqzForm::LoadWindowSize();
}

// BuildFrame must have run both page builders when it returns, since the constructor goes on to
// fill their controls. The log edit is handed over as a callback because m_txtLogFile isn't set
// yet while these arguments are evaluated; the lambda reads the member when it is called.
void TfrmExp::BuildControls()
{
    m_pagExp = BuildFrame(
        "pagExp", "エクスポートを実行します。", 7, [this] { btnExecClick(); },
        {
            {QStringLiteral("選択"), [this] { return BuildSelectPage(); }},
            {QStringLiteral("オプション"), [this] { return Scrolled(BuildOptionPage()); }},
        },
        [this] { return m_txtLogFile; });
}

QWidget* TfrmExp::BuildSelectPage()
{
    m_tabSelect = Named(new QWidget(this), "tabSelect");
    // The position of a caption is its mode value. rdoModeClick compares the index with emTable
    // and btnExecClick compares it with emFull, so the captions must stay in the order of those
    // constants: テーブル指定, at index 2, has to be emTable.
    m_rdoMode = new TqzRadioGroup(QStringLiteral(" エクスポート方法 "),
                                  {QStringLiteral("全データベース"), QStringLiteral("ユーザー指定"),
                                   QStringLiteral("テーブル指定"), QStringLiteral("表領域指定")},
                                  true, m_tabSelect);
    m_rdoMode->setObjectName(QStringLiteral("rdoMode"));
    connect(m_rdoMode, &TqzRadioGroup::Clicked, this,
            [this] { RunCommand(this, [this] { rdoModeClick(); }); });

    m_txtExpFile = Named(new TqzStrEdit(m_tabSelect), "txtExpFile");
    QToolButton* btnExpFile = BrowseButton(m_tabSelect, "btnExpFile");
    connect(btnExpFile, &QToolButton::clicked, this, [this] {
        // The true and the default suffix go with a file that is to be written; the import window
        // passes false and no suffix for the dump it reads.
        BrowseFile(m_txtExpFile, QStringLiteral("エクスポートするファイル名の設定"),
                   QStringLiteral("エクスポートファイル(*.DMP)|*.DMP"), true, QStringLiteral(".DMP"));
    });
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("ファイル名"), m_tabSelect));
    fileRow->addWidget(m_txtExpFile, 1);
    fileRow->addWidget(btnExpFile);

    m_picker = new TqzDualListPicker(m_tabSelect);
    auto* layout = new QVBoxLayout(m_tabSelect);
    layout->addWidget(m_rdoMode);
    layout->addLayout(fileRow);
    layout->addWidget(m_picker, 1);
    return m_tabSelect;
}

QWidget* TfrmExp::BuildOptionPage()
{
    m_tabOption = Named(new QWidget(this), "tabOption");
    QWidget* page = m_tabOption;

    m_logon = new TqzToolLogonBox(page);
    // Both members are null up to here. AddRecordSizes sets them, and OptionsToControls,
    // ControlsToOptions and ExecExport use them without a test.
    m_logon->AddRecordSizes(m_txtBufSize, m_txtRecSize);

    m_objects = new TqzTransferObjectsBox(QStringLiteral(" 同時にエクスポートするオブジェクト "), page);

    m_chkCompress = NewCheck(page, "chkCompress", "エクステント圧縮");
    // The index is what ExpOption keeps and what the parameters carry, so moving a caption changes
    // the meaning of settings already saved: 2 stands for 累積 and 3 for 増分.
    m_rdoIncType = new TqzRadioGroup(
        QStringLiteral(" 増分エクスポートの種類 "),
        {QStringLiteral("なし"), QStringLiteral("完全"), QStringLiteral("累積"), QStringLiteral("増分")},
        true, page);
    m_rdoIncType->setObjectName(QStringLiteral("rdoIncType"));
    m_chkConsistent = NewCheck(page, "chkConsistent", "表相互の一貫性");
    // Kept by index as well: 0 is なし, 1 is 見積 and 2 is 完全.
    m_rdoStatics = new TqzRadioGroup(QStringLiteral(" オブジェクトの分析 "),
                                     {QStringLiteral("なし"), QStringLiteral("見積"), QStringLiteral("完全")},
                                     true, page);
    m_rdoStatics->setObjectName(QStringLiteral("rdoStatics"));
    m_chkRecord = NewCheck(page, "chkRecord", "結果をDB表に記録");
    m_chkBackground = NewCheck(page, "chkBackground", "バッググラウンド実行");

    auto* groups = new QGridLayout;
    groups->addWidget(m_objects, 0, 0);
    groups->addWidget(m_chkCompress, 0, 1);
    groups->addWidget(m_rdoIncType, 1, 0);
    groups->addWidget(m_chkConsistent, 1, 1);
    groups->addWidget(m_rdoStatics, 2, 0);
    groups->addWidget(m_chkRecord, 2, 1);
    groups->addWidget(m_chkBackground, 3, 1);
    // Column 2 holds no widget. It takes the spare width, so the two filled columns stay together
    // at the left.
    groups->setColumnStretch(2, 1);

    NewLogCheck(page, "ログ出力");
    QToolButton* btnLogFile = BrowseButton(page, "btnLogFile");
    connect(btnLogFile, &QToolButton::clicked, this, [this] {
        BrowseFile(m_txtLogFile, QStringLiteral("ログ出力の設定"),
                   QStringLiteral("ログファイル(*.LOG)|*.LOG"), true, QStringLiteral(".LOG"));
    });
    QToolButton* btnExpPgm = NewToolBox(page, "txtExpPgm", "btnExpPgm");
    NewNlsLangBox(page);
    auto* files = new QGridLayout;
    files->addWidget(m_chkLog, 0, 0);
    files->addWidget(m_txtLogFile, 0, 1);
    files->addWidget(btnLogFile, 0, 2);
    files->addWidget(new QLabel(QStringLiteral("使用ツール"), page), 1, 0);
    files->addWidget(m_txtTool, 1, 1);
    files->addWidget(btnExpPgm, 1, 2);
    files->addWidget(new QLabel(QStringLiteral("NLS_LANG"), page), 2, 0);
    files->addWidget(m_txtNLSLANG, 2, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_logon);
    layout->addLayout(groups);
    layout->addLayout(files);
    layout->addStretch(1);
    return page;
}

// Called once, from the constructor. The method and the picked lines aren't part of ExpOption;
// they come from ShowWindow or from the user.
void TfrmExp::OptionsToControls()
{
    const TExpOption& o = ExpOption;
    m_txtExpFile->setText(o.ExpFile);
    m_logon->Load(o.UserID, ExpOption.Pass);
    m_txtBufSize->SetValueInt(o.BufSize);
    m_txtRecSize->SetValueInt(o.RecSize);
    m_objects->Show(o);
    m_chkCompress->setChecked(o.Compress);
    m_rdoIncType->SetItemIndex(o.IncType);
    m_chkConsistent->setChecked(o.Consistent);
    m_rdoStatics->SetItemIndex(o.Statics);
    m_chkRecord->setChecked(o.Records);
    m_chkBackground->setChecked(o.Background);
    // The tick isn't read from a flag of its own but follows from the name: a saved log name ticks
    // the box, an empty one leaves it clear.
    m_chkLog->setChecked(!o.LogFile.isEmpty());
    m_txtLogFile->setText(o.LogFile);
    // setChecked never emits clicked, so the edit is enabled or disabled by hand to match the box.
    m_txtLogFile->setEnabled(m_chkLog->isChecked());
    m_txtTool->setText(o.ExpPgm);
    m_txtNLSLANG->setText(AppOption.NLS_LANG);
    // Works on the text already in the edit, so it has to follow the line that puts o.ExpPgm
    // there.
    SetDefaultTool();
}

// Writes straight into the shared ExpOption through a reference; a field not assigned here keeps
// its old value.
void TfrmExp::ControlsToOptions()
{
    TExpOption& o = ExpOption;
    o.ExpFile = m_txtExpFile->text();
    m_logon->Store(o.UserID, o.Pass);
    o.ExpPgm = m_txtTool->text();
    o.BufSize = m_txtBufSize->ValueInt();
    o.RecSize = m_txtRecSize->ValueInt();
    m_objects->Take(o);
    o.Compress = m_chkCompress->isChecked();
    o.IncType = m_rdoIncType->ItemIndex();
    o.Consistent = m_chkConsistent->isChecked();
    o.Statics = m_rdoStatics->ItemIndex();
    o.Records = m_chkRecord->isChecked();
    o.Background = m_chkBackground->isChecked();
    // Trimming makes a name of blanks an empty one, so "  " is stored as "" and the log box comes
    // up clear in the next window.
    o.LogFile = m_txtLogFile->text().trimmed();
    // NLS_LANG lives in AppOption, not in ExpOption. The Data Pump and import windows store it
    // there too, so the last one to do so sets it for all three.
    AppOption.NLS_LANG = m_txtNLSLANG->text().trimmed();
}

void TfrmExp::SetDefaultTool()
{
    m_txtTool->setText(DefaultTool(m_txtTool->text(), ExpToolNames()));
}

void TfrmExp::rdoModeClick()
{
    m_picker->Clear();
    // A table entry has an owner and a name, hence the second column for that method alone. The
    // column count changes while the picker is cleared, before Reload fills it.
    m_picker->SetTwoColumns(m_rdoMode->ItemIndex() == emTable);
    Reload(this);
}

// The sender is ignored, so a refresh from outside and a change of method take the same path.
void TfrmExp::Reload(QObject* /*sender*/)
{
    UpdateCaption();
    m_picker->Clear();
    FillExportObjects(*m_picker, m_rdoMode->ItemIndex());
}

// Each test relies on Refuse not returning: what follows takes the refused case as ruled out.
// Controls are tested first, then folders and files, then the tool, and the user is asked last.
void TfrmExp::btnExecClick()
{
    const int mode = m_rdoMode->ItemIndex();
    if (mode < 0)
        Refuse(QStringLiteral("エクスポート方法を選択して下さい。"), m_tabSelect, m_rdoMode);
    if (m_txtExpFile->text().trimmed().isEmpty())
        Refuse(QStringLiteral("出力ファイル名を入力して下さい。"), m_tabSelect, m_txtExpFile);
    // A full export has nothing to pick, so only the other methods need a selection.
    if (mode != emFull && m_picker->Selected().isEmpty())
        Refuse(QStringLiteral("対象オブジェクトを選択して下さい。"), m_tabSelect, m_txtExpFile);
    if (m_chkLog->isChecked() && m_txtLogFile->text().trimmed().isEmpty())
        Refuse(QStringLiteral("ログ出力ファイルを入力して下さい。"), m_tabOption, m_txtLogFile);
    // The tool would otherwise write into a folder of its own choosing.
    if (ToolFilePath(m_txtExpFile->text()).isEmpty())
        Refuse(QStringLiteral("出力ファイルのフォルダが存在しません。"), m_tabSelect, m_txtExpFile);
    if (m_chkLog->isChecked() && ToolFilePath(m_txtLogFile->text()).isEmpty())
        Refuse(QStringLiteral("ログ出力ファイルのフォルダが存在しません。"), m_tabOption, m_txtLogFile);
    // Gets the path from ToolFilePath, as ExecExport does for the parameter file, so the file
    // tested is the file the tool is told to write.
    RefuseDatabaseFile(ToolFilePath(m_txtExpFile->text()), m_tabSelect, m_txtExpFile);
    if (m_chkLog->isChecked())
        RefuseDatabaseFile(ToolFilePath(m_txtLogFile->text()), m_tabOption, m_txtLogFile);
    CheckTool(m_txtTool, QStringLiteral("exp"), m_tabOption);
    // The callback adds a condition to the confirmation: it returns true to go on and false to
    // stay in the window.
    const bool confirmed = ConfirmRun(ExportQuestion(mode, m_picker->Selected()), [this] {
        if (!QFileInfo::exists(m_txtExpFile->text().trimmed()))
            return true;
        // MB_DEFBUTTON2 makes "No" the default button, so a hasty Enter keeps the existing dump.
        if (ShowMessageBox(QStringLiteral("指定したファイルは既に存在しています。上書きしますか？"),
                           MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES)
            return true;
        // Brings the selection page forward first, so that the edit given the focus is in view.
        m_pagExp->setCurrentWidget(m_tabSelect);
        m_txtExpFile->setFocus();
        return false;
    });
    if (confirmed)
        ExecExport();
}

// Relies on the checks of btnExecClick and makes none itself. Values come from the controls and
// not from ExpOption, so the run uses what is on screen even if it was never stored.
void TfrmExp::ExecExport()
{
    TExpParameters p;
    p.File = ToolFilePath(m_txtExpFile->text());
    // Without the tick p.Log keeps its default, even when a name is still in the edit.
    if (m_chkLog->isChecked())
        p.Log = ToolFilePath(m_txtLogFile->text());
    p.BufSize = m_txtBufSize->text();
    p.RecSize = m_txtRecSize->text();
    p.Compress = m_chkCompress->isChecked();
    m_objects->Take(p);
    p.IncType = m_rdoIncType->ItemIndex();
    p.Record = m_chkRecord->isChecked();
    p.Consistent = m_chkConsistent->isChecked();
    p.Statistics = m_rdoStatics->ItemIndex();
    p.Mode = m_rdoMode->ItemIndex();
    p.Entries = m_picker->Selected();

    ToolRun run;
    // Fetched once and used twice: the parameter file is written for this NLS_LANG and the tool
    // runs under it. Two different values could garble names outside ASCII.
    run.NlsLang = NlsLangValue();
    run.ParameterFile = WriteParameterFile(QStringLiteral("EXP.PRM"), ExpParameterLines(p), run.NlsLang);
    run.Logon = BoxLogon(*m_logon);
    run.Program = m_txtTool->text().trimmed();
    run.Background = m_chkBackground->isChecked();
    run.StartedMessage = QStringLiteral("エクスポートを開始しました。");
    run.DoneMessage = QStringLiteral("エクスポートを完了しました。");
    // This is exp's own closing line and has to match it letter for letter; the message below is
    // what the user reads.
    run.WarningsMark = QStringLiteral("Export terminated successfully with warnings");
    run.WarningsMessage = QStringLiteral(
        "エクスポートを完了しましたが、警告があります。\r\n詳しくは結果ログを参照して下さい。");
    run.LogFile = m_txtLogFile->text().trimmed();
    RunTool(run);
}
