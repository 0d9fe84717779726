#include "transfer/floader.h"

#include "browser/fobject.h"
#include "common/qzencoding.h"
#include "common/qzfiledialog.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/qzcomctrls.h"
#include "shell/qzstdctl.h"
#include "transfer/qzduallist.h"
#include "transfer/qztoollogon.h"
#include "transfer/toolparams.h"
#include "transfer/unload.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>
#include <initializer_list>

namespace {

const QString kLoaderTitle = QStringLiteral("ロード");
constexpr int kLoaderHelpContext = 41600;
constexpr int kLoaderIcon = 9;
constexpr int kUtf7 = 1;

} // namespace

TfrmLoader* TfrmLoader::ShowWindow(TfrmObject* owner, const QString& item)
{
    if (!owner)
        return nullptr;
    if (TfrmLoader* open = FindOpen<TfrmLoader>(kLoaderTitle, owner))
        return open;
    TfrmLoader* window = ShowTool<TfrmLoader>(kLoaderTitle, owner, kLoaderIcon);
    window->PutItems(item);
    return window;
}

TfrmLoader::TfrmLoader(IObjectWindow* owner)
    : TqzTransferForm(kLoaderTitle, owner, QStringLiteral("LOADER"))
{
    setObjectName(QStringLiteral("frmLoader"));
    setProperty("helpContext", kLoaderHelpContext);
    BuildControls();
    OptionsToControls();
    resize(760, 560);
    TqzForm::LoadWindowSize();
}

void TfrmLoader::BuildControls()
{
    m_pagLoader = BuildFrame(
        "pagLoader", "実行します。", 9, [this] { btnExecClick(); },
        {
            {QStringLiteral("DB→ファイル"), [this] { return BuildUnloadPage(); }},
            {QStringLiteral("ファイル→DB"), [this] { return Scrolled(BuildLoadPage()); }},
        },
        [this] { return m_txtLogFile; });
}

QWidget* TfrmLoader::BuildUnloadPage()
{
    m_tabUnload = Named(new QWidget(this), "tabUnload");
    QWidget* page = m_tabUnload;
    m_picker = new TqzDualListPicker(page);
    m_picker->SetTwoColumns(true);
    m_txtSaveDir = Named(new TqzStrEdit(page), "txtSaveDir");
    QToolButton* btnExpFile = BrowseButton(page, "btnExpFile");
    connect(btnExpFile, &QToolButton::clicked, this, [this] {
        QFileDialog dialog(this, QStringLiteral("出力先を選択して下さい。"), m_txtSaveDir->text().trimmed());
        PrepareFileDialog(dialog);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
        if (RunModalDialog(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            m_txtSaveDir->setText(QDir::toNativeSeparators(dialog.selectedFiles().first()));
    });
    m_chkCtlFile = NewCheck(page, "chkCtlFile", "制御ファイルを出力する(*.CTL)");
    m_chkDataFile = NewCheck(page, "chkDataFile", "データファイルを出力する(*.DAT)");
    auto* folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel(QStringLiteral("保存先"), page));
    folderRow->addWidget(m_txtSaveDir, 1);
    folderRow->addWidget(btnExpFile);
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_chkCtlFile);
    checks->addWidget(m_chkDataFile);
    checks->addStretch(1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_picker, 1);
    layout->addLayout(folderRow);
    layout->addLayout(checks);
    return page;
}

QWidget* TfrmLoader::BuildLoadPage()
{
    m_tabLoad = Named(new QWidget(this), "tabLoad");
    QWidget* page = m_tabLoad;
    auto* files = new QGridLayout;
    int row = 0;
    auto fileRow = [&](TqzStrEdit*& box, const char* name, const char* caption, QToolButton* button) {
        box = Named(new TqzStrEdit(page), name);
        files->addWidget(new QLabel(QString::fromUtf8(caption), page), row, 0);
        files->addWidget(box, row, 1);
        if (button)
            files->addWidget(button, row, 2);
        ++row;
    };
    QToolButton* btnLoadFile = BrowseButton(page, "btnLoadFile");
    QToolButton* btnDataFile = BrowseButton(page, "btnDataFile");
    QToolButton* btnLoaderPgm = BrowseButton(page, "btnLoaderPgm");
    fileRow(m_txtControlFile, "txtControlFile", "制御ファイル", btnLoadFile);
    fileRow(m_txtDataFile, "txtDataFile", "データファイル", btnDataFile);
    fileRow(m_txtLogFile, "txtLogFile", "ログファイル", nullptr);
    fileRow(m_txtBadFile, "txtBadFile", "不良ファイル", nullptr);
    fileRow(m_txtDiscardFile, "txtDiscardFile", "廃棄ファイル", nullptr);
    fileRow(m_txtLoader, "txtLoader", "使用ツール", btnLoaderPgm);
    connect(btnLoadFile, &QToolButton::clicked, this, [this] {
        BrowseFile(m_txtControlFile, QStringLiteral("制御ファイルの選択"),
                   QStringLiteral("制御ファイル(*.CTL)|*.CTL"), false);
        txtControlFileExit();
    });
    connect(btnDataFile, &QToolButton::clicked, this, [this] {
        BrowseFile(m_txtDataFile, QStringLiteral("データファイルの選択"),
                   QStringLiteral("データファイル(*.DAT)|*.DAT"), false);
    });
    connect(btnLoaderPgm, &QToolButton::clicked, this, [this] {
        BrowseFile(m_txtLoader, QStringLiteral("使用ツールの選択"),
                   QStringLiteral("実行ファイル(*.exe)|*.exe"), false);
    });
    connect(m_txtControlFile, &QLineEdit::editingFinished, this, &TfrmLoader::txtControlFileExit);

    m_logon = new TqzToolLogonBox(page);

    auto* numbers = new QGridLayout;
    int n = 0;
    auto numberBox = [&](TqzNumEdit*& box, const char* name, const char* caption) {
        box = Named(new TqzNumEdit(page), name);
        box->SetNumbersOnly(true);
        box->setMaximumWidth(100);
        numbers->addWidget(new QLabel(QString::fromUtf8(caption), page), n / 2, (n % 2) * 2);
        numbers->addWidget(box, n / 2, (n % 2) * 2 + 1);
        ++n;
    };
    numberBox(m_txtDiscard, "txtDiscard", "許容廃棄レコード数");
    numberBox(m_txtSkip, "txtSkip", "読み飛ばすレコード数");
    numberBox(m_txtLoad, "txtLoad", "ロードするレコード数");
    numberBox(m_txtErrors, "txtErrors", "許容エラー数");
    numberBox(m_txtRows, "txtRows", "コミットあたり行数");
    numberBox(m_txtBindSize, "txtBindSize", "バインド配列数(バイト)");
    numbers->setColumnStretch(4, 1);
    m_chkDirect = NewCheck(page, "chkDirect", "ダイレクトロード");
    m_chkBackground = NewCheck(page, "chkBackground", "バックグラウンド実行");
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_chkDirect);
    checks->addWidget(m_chkBackground);
    checks->addStretch(1);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(files);
    layout->addWidget(m_logon);
    layout->addLayout(numbers);
    layout->addLayout(checks);
    layout->addStretch(1);
    return page;
}

void TfrmLoader::OptionsToControls()
{
    const TLoadOption& o = LoadOption;
    m_txtSaveDir->setText(o.SaveDir);
    m_chkCtlFile->setChecked(o.WriteCtlFile);
    m_chkDataFile->setChecked(o.WriteDataFile);
    m_txtControlFile->setText(o.ControlFile);
    m_txtDataFile->setText(o.DataFile);
    m_txtLogFile->setText(o.LogFile);
    m_txtBadFile->setText(o.BadFile);
    m_txtDiscardFile->setText(o.DiscardFile);
    m_txtDiscard->SetValueInt(o.Discard);
    m_txtSkip->SetValueInt(o.Skip);
    m_txtLoad->SetValueInt(o.Load);
    m_txtErrors->SetValueInt(o.Errors);
    m_txtRows->SetValueInt(o.Rows);
    m_txtBindSize->SetValueInt(o.BindSize);
    m_chkDirect->setChecked(o.Direct);
    m_chkBackground->setChecked(o.Background);
    m_txtLoader->setText(o.Loader);
    m_pagLoader->setCurrentWidget(m_tabUnload);
    m_logon->Load(o.UserID, LoadOption.Pass);
    m_txtLoader->setText(DefaultTool(m_txtLoader->text(), LoaderToolNames()));
}

void TfrmLoader::ControlsToOptions()
{
    TLoadOption& o = LoadOption;
    if (m_pagLoader->currentWidget() == m_tabUnload) {
        o.SaveDir = m_txtSaveDir->text();
        o.WriteCtlFile = m_chkCtlFile->isChecked();
        o.WriteDataFile = m_chkDataFile->isChecked();
        return;
    }
    o.ControlFile = m_txtControlFile->text();
    o.DataFile = m_txtDataFile->text();
    o.LogFile = m_txtLogFile->text();
    o.BadFile = m_txtBadFile->text();
    o.DiscardFile = m_txtDiscardFile->text();
    m_logon->Store(o.UserID, o.Pass);
    o.Discard = m_txtDiscard->ValueInt();
    o.Skip = m_txtSkip->ValueInt();
    o.Load = m_txtLoad->ValueInt();
    o.Errors = m_txtErrors->ValueInt();
    o.Rows = m_txtRows->ValueInt();
    o.BindSize = m_txtBindSize->ValueInt();
    o.Direct = m_chkDirect->isChecked();
    o.Background = m_chkBackground->isChecked();
    o.Loader = m_txtLoader->text();
}

QString TfrmLoader::NlsLangValue() const
{
    // The tool inherits the program's environment.
    return {};
}

void TfrmLoader::txtControlFileExit()
{
    const QString control = m_txtControlFile->text().trimmed();
    if (control.isEmpty())
        return;
    const QFileInfo info(control);
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
    m_txtDataFile->setText(QDir::toNativeSeparators(stem + QStringLiteral(".DAT")));
    const QString logFolder = QFileInfo(LoadOption.LogFile).path();
    const QString folder =
        LoadOption.LogFile.contains(QLatin1Char('/')) ? logFolder + QLatin1Char('/') : AppOption.TempDir;
    m_txtLogFile->setText(
        QDir::toNativeSeparators(folder + info.completeBaseName() + QStringLiteral(".LOG")));
}

void TfrmLoader::Reload(QObject* /*sender*/)
{
    UpdateCaption();
    m_picker->Clear();
    TfrmObject* owner = Owner();
    if (!owner)
        return;
    const TqzSqlWaitCursor wait;
    TqzQuery* query = owner->OpenSQL(
        QStringLiteral("SELECT RTRIM(OWNER), OBJECT_NAME FROM ALL_OBJECTS WHERE OBJECT_TYPE = 'TABLE'"));
    for (; !query->eof(); query->next())
        m_picker->AddAvailable(query->fields(0).asString(), query->fields(1).asString());
    query->close();
    m_picker->SortAvailable();
}

void TfrmLoader::PutItems(const QString& item)
{
    for (QString line : item.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const qsizetype dot = line.indexOf(QLatin1Char('.'));
        if (dot < 0)
            continue;
        const QString owner = line.left(dot);
        const QString table = line.mid(dot + 1);
        m_picker->AddSelected(owner, table);
        m_picker->RemoveAvailable(owner, table);
    }
}

void TfrmLoader::btnExecClick()
{
    if (m_pagLoader->currentWidget() == m_tabUnload)
        ExecUnload();
    else if (m_pagLoader->currentIndex() == 1)
        ExecLoad();
}

void TfrmLoader::ExecUnload()
{
    if (m_txtSaveDir->text().trimmed().isEmpty())
        Refuse(QStringLiteral("保存先ディレクトリ名を入力して下さい。"), m_tabUnload, m_txtSaveDir);
    if (AppOption.Encoding == kUtf7) {
        ShowMessageBox(QStringLiteral("オプション設定がUTF-7に設定されている為、出力できません。"),
                       MB_OK | MB_ICONWARNING);
        return;
    }
    if (!QFileInfo(m_txtSaveDir->text().trimmed()).isDir())
        Refuse(QStringLiteral("保存先ディレクトリが存在しません。"), m_tabUnload, m_txtSaveDir);
    if (ShowMessageBox(QStringLiteral("データベースの内容をファイルに書き込みます。よろしいですか？"),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    if (!m_txtSaveDir->text().endsWith(QLatin1Char('/')))
        m_txtSaveDir->setText(m_txtSaveDir->text().trimmed() + QLatin1Char('/'));
    ControlsToOptions();
    RunUnload();
}

void TfrmLoader::RunUnload()
{
    TfrmObject* owner = Owner();
    if (!owner)
        return;
    TqzUnloader unloader(*owner, LoadOption.SaveDir, AppOption.Encoding);
    const QList<QPair<QString, QString>> tables = m_picker->Selected();
    int done = 0;
    qint64 lineBreaks = 0;
    std::exception_ptr failure;
    {
        const TqzSqlWaitCursor wait;
        for (const auto& [schema, table] : tables) {
            try {
                lineBreaks +=
                    unloader.Unload(schema, table, LoadOption.WriteCtlFile, LoadOption.WriteDataFile)
                        .LineBreakValues;
                ++done;
            } catch (...) {
                failure = std::current_exception();
                break;
            }
        }
    }
    QString message = QStringLiteral("処理を完了しました。");
    bool warn = false;
    if (done < tables.size()) {
        message += QStringLiteral("\r\n（完了 %1 件／失敗 1 件／未処理 %2 件）")
                       .arg(done)
                       .arg(tables.size() - done - 1);
        warn = true;
    }
    if (lineBreaks > 0) {
        message +=
            QStringLiteral("\r\n改行を含む値が %1 個あります。その行は SQL*Loader で正しく読み込めません。")
                .arg(lineBreaks);
        warn = true;
    }
    ShowMessageBox(message, MB_OK | (warn ? MB_ICONWARNING : MB_ICONINFORMATION));
    if (failure)
        std::rethrow_exception(failure);
}

void TfrmLoader::ExecLoad()
{
    const QString control = m_txtControlFile->text().trimmed();
    if (control.isEmpty())
        Refuse(QStringLiteral("制御ファイル名を入力して下さい。"), m_tabLoad, m_txtControlFile);
    if (!QFileInfo(control).isFile())
        Refuse(QStringLiteral("制御ファイルが見つかりません。"), m_tabLoad, m_txtControlFile);
    const QString data = m_txtDataFile->text().trimmed();
    if (!data.isEmpty() && !QFileInfo(data).isFile())
        Refuse(QStringLiteral("データファイルが見つかりません。"), m_tabLoad, m_txtDataFile);
    for (QLineEdit* box : std::initializer_list<QLineEdit*>{m_txtControlFile, m_txtDataFile, m_txtLogFile,
                                                            m_txtBadFile, m_txtDiscardFile})
        RefuseDatabaseFile(box->text(), m_tabLoad, box);
    CheckTool(m_txtLoader, QStringLiteral("sqlldr"), m_tabLoad);
    if (ConfirmRun(QStringLiteral("ファイルの内容をデータベースに読み込みます。よろしいですか？")))
        RunLoad();
}

void TfrmLoader::RunLoad()
{
    TLoadParameters p;
    p.Control = m_txtControlFile->text();
    p.Data = m_txtDataFile->text();
    p.Log = m_txtLogFile->text();
    p.Bad = m_txtBadFile->text();
    p.Discard = m_txtDiscardFile->text();
    p.DiscardMax = m_txtDiscard->text();
    p.Skip = m_txtSkip->text();
    p.Load = m_txtLoad->text();
    p.Errors = m_txtErrors->text();
    p.Rows = m_txtRows->text();
    p.BindSize = m_txtBindSize->text();
    p.Direct = m_chkDirect->isChecked();

    ToolRun run;
    run.ParameterFile = WriteParameterFile(QStringLiteral("LOAD.PRM"), LoadParameterLines(p), run.NlsLang);
    run.Logon = BoxLogon(*m_logon);
    run.Program = m_txtLoader->text().trimmed();
    run.Background = m_chkBackground->isChecked();
    run.StartedMessage = QStringLiteral("ロードを開始しました。");
    run.DoneMessage = QStringLiteral("ロードを完了しました。");
    run.LogFile = m_txtLogFile->text().trimmed();
    run.LogFileAfterOutput = true;
    // Exit code 2: rows were rejected or discarded, or the load stopped early; what was
    // loaded is there.
    run.PartialExitCode = 2;
    run.PartialMessage = [](const QString& log) { return PartialLoadMessage(ReadLoadLog(log), 2); };
    RunTool(run);
}
