#include "transfer/fimp.h"

#include "browser/fobject.h"
#include "common/qzencoding.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qztoolrun.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qznlslang.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzstdctl.h"
#include "transfer/dumpscan.h"
#include "transfer/fimplist.h"
#include "transfer/toolparams.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kImpTitle = QStringLiteral("インポート");
constexpr int kImpHelpContext = 41500;
constexpr int kImpIcon = 8;

QPushButton* NewButton(QWidget* parent, const char* name, const char* caption)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

QListWidget* NewSortedList(QWidget* parent, const char* name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setSortingEnabled(true);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return list;
}

// The lines of a saved list (each entry followed by CR LF).
QStringList SavedLines(const QString& text)
{
    QStringList lines;
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!line.isEmpty())
            lines << line;
    }
    return lines;
}

} // namespace

TfrmImp* TfrmImp::ShowWindow(TfrmObject* owner)
{
    if (!owner)
        return nullptr;
    return ShowTool<TfrmImp>(kImpTitle, owner, kImpIcon);
}

TfrmImp::TfrmImp(IObjectWindow* owner)
    : TqzTransferForm(kImpTitle, owner, QStringLiteral("IMP"))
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
    QAction* actExec = NewAction("actExec", "実行(&E)", "インポートを実行します。", 8);
    QAction* actExit = NewAction("actExit", "終了(&X)", "画面を閉じます。", 42);
    connect(actExec, &QAction::triggered, this, [this] { RunCommand(this, [this] { btnExecClick(); }); });
    connect(actExit, &QAction::triggered, this, &TqzForm::CloseWindow);
    auto* bar = new QHBoxLayout;
    bar->addWidget(CommandBar({actExec, actExit}));
    bar->addWidget(ConnectionPanel(), 1);

    m_pagImp = Named(new QTabWidget(this), "pagImp");
    m_pagImp->addTab(BuildSelectPage(), QStringLiteral("選択"));
    m_pagImp->addTab(Scrolled(BuildOptionPage()), QStringLiteral("オプション"));
    m_pagImp->addTab(NewLogPage(m_pagImp, m_txtLogFile), QStringLiteral("結果ログ"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(m_pagImp, 1);
}

QWidget* TfrmImp::BuildSelectPage()
{
    m_tabSelect = Named(new QWidget(this), "tabSelect");
    QWidget* page = m_tabSelect;
    m_rdoMode = new TqzRadioGroup(
        QStringLiteral(" インポート方法 "),
        {QStringLiteral("全データベース"), QStringLiteral("ユーザー指定"), QStringLiteral("テーブル指定")},
        true, page);
    m_rdoMode->setObjectName(QStringLiteral("rdoMode"));
    connect(m_rdoMode, &TqzRadioGroup::Clicked, this, &TfrmImp::rdoModeClick);

    m_txtImpFile = Named(new TqzStrEdit(page), "txtImpFile");
    connect(m_txtImpFile, &QLineEdit::textChanged, this, [this] {
        m_lstUser->clear();
        m_lstTable->clear();
    });
    QToolButton* btnImpFile = BrowseButton(page, "btnImpFile");
    connect(btnImpFile, &QToolButton::clicked, this, [this] {
        BrowseFile(m_txtImpFile, QStringLiteral("インポートするファイルの選択"),
                   QStringLiteral("エクスポートファイル(*.DMP)|*.DMP"), false);
    });
    m_btnList = NewButton(page, "btnList", "一覧");
    connect(m_btnList, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { btnListClick(); }); });
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("ファイル名"), page));
    fileRow->addWidget(m_txtImpFile, 1);
    fileRow->addWidget(btnImpFile);
    fileRow->addWidget(m_btnList);

    m_grpUser = Named(new QGroupBox(QStringLiteral(" 対象ユーザー指定 "), page), "grpUser");
    m_txtFromUser = Named(new TqzStrEdit(m_grpUser), "txtFromUser");
    m_txtFromUser->SetCharCase(TEditCharCase::ecUpperCase);
    m_cmbToUser = Named(new QComboBox(m_grpUser), "cmbToUser");
    m_cmbToUser->setMaxVisibleItems(20);
    m_cmbToUser->setMinimumWidth(100);
    connect(m_cmbToUser, &QComboBox::activated, this, &TfrmImp::cmbToUserChange);
    QPushButton* btnAddUser = NewButton(m_grpUser, "btnAddUser", "追加");
    QPushButton* btnDelUser = NewButton(m_grpUser, "btnDelUser", "取消");
    connect(btnAddUser, &QPushButton::clicked, this,
            [this] { RunCommand(this, [this] { btnAddUserClick(); }); });
    m_lstUser = NewSortedList(m_grpUser, "lstUser");
    // The entries line up by padding.
    m_lstUser->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    connect(btnDelUser, &QPushButton::clicked, this, [this] { qDeleteAll(m_lstUser->selectedItems()); });
    connect(m_lstUser, &QListWidget::itemClicked, this, &TfrmImp::lstUserClick);
    auto* userRow = new QHBoxLayout;
    userRow->addWidget(m_txtFromUser, 1);
    userRow->addWidget(new QLabel(QStringLiteral("→"), m_grpUser));
    userRow->addWidget(m_cmbToUser, 1);
    auto* userButtons = new QHBoxLayout;
    userButtons->addStretch(1);
    userButtons->addWidget(btnAddUser);
    userButtons->addWidget(btnDelUser);
    auto* userLayout = new QVBoxLayout(m_grpUser);
    userLayout->addLayout(userRow);
    userLayout->addLayout(userButtons);
    userLayout->addWidget(m_lstUser, 1);

    m_grpTable = Named(new QGroupBox(QStringLiteral(" 対象テーブル指定 "), page), "grpTable");
    m_txtFromTable = Named(new QPlainTextEdit(m_grpTable), "txtFromTable");
    m_txtFromTable->setFixedHeight(m_txtFromUser->sizeHint().height() + 6);
    m_txtFromTable->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPushButton* btnAddTable = NewButton(m_grpTable, "btnAddTable", "追加");
    QPushButton* btnDelTable = NewButton(m_grpTable, "btnDelTable", "取消");
    connect(btnAddTable, &QPushButton::clicked, this,
            [this] { RunCommand(this, [this] { btnAddTableClick(); }); });
    m_lstTable = NewSortedList(m_grpTable, "lstTable");
    connect(btnDelTable, &QPushButton::clicked, this, [this] { qDeleteAll(m_lstTable->selectedItems()); });
    auto* tableButtons = new QHBoxLayout;
    tableButtons->addStretch(1);
    tableButtons->addWidget(btnAddTable);
    tableButtons->addWidget(btnDelTable);
    auto* tableLayout = new QVBoxLayout(m_grpTable);
    tableLayout->addWidget(m_txtFromTable);
    tableLayout->addLayout(tableButtons);
    tableLayout->addWidget(m_lstTable, 1);

    auto* groups = new QHBoxLayout;
    groups->addWidget(m_grpUser, 3);
    groups->addWidget(m_grpTable, 2);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_rdoMode);
    layout->addLayout(fileRow);
    layout->addLayout(groups, 1);
    return page;
}

QWidget* TfrmImp::BuildOptionPage()
{
    m_tabOption = Named(new QWidget(this), "tabOption");
    QWidget* page = m_tabOption;

    m_rdoUserID = new TqzRadioGroup(
        QStringLiteral(" 接続ユーザーID "),
        {QStringLiteral("現行ユーザーIDを使用"), QStringLiteral("ユーザーIDを指定")}, false, page);
    m_rdoUserID->setObjectName(QStringLiteral("rdoUserID"));
    connect(m_rdoUserID, &TqzRadioGroup::Clicked, this, &TfrmImp::rdoUserIDClick);
    m_txtUserID = Named(new QLineEdit(page), "txtUserID");
    m_txtPass = Named(new QLineEdit(page), "txtPass");
    m_txtPass->setEchoMode(QLineEdit::Password);
    m_lblUserID = new QLabel(QStringLiteral("(ユーザーID)"), page);
    m_lblPass = new QLabel(QStringLiteral("(パスワード)"), page);
    m_txtBufSize = Named(new TqzNumEdit(page), "txtBufSize");
    m_txtRecSize = Named(new TqzNumEdit(page), "txtRecSize");
    for (TqzNumEdit* edit : {m_txtBufSize, m_txtRecSize}) {
        edit->SetNumbersOnly(true);
        edit->setMaximumWidth(100);
    }
    auto* userGrid = new QGridLayout;
    userGrid->addWidget(m_rdoUserID, 0, 0, 2, 1);
    userGrid->addWidget(m_lblUserID, 0, 1);
    userGrid->addWidget(m_txtUserID, 0, 2);
    userGrid->addWidget(m_lblPass, 1, 1);
    userGrid->addWidget(m_txtPass, 1, 2);
    userGrid->addWidget(new QLabel(QStringLiteral("バッファ長(バイト)"), page), 0, 3);
    userGrid->addWidget(m_txtBufSize, 0, 4);
    userGrid->addWidget(new QLabel(QStringLiteral("レコード長(バイト)"), page), 1, 3);
    userGrid->addWidget(m_txtRecSize, 1, 4);
    userGrid->setColumnStretch(5, 1);

    auto* grpObjects = new QGroupBox(QStringLiteral(" 同時にインポートするオブジェクト "), page);
    grpObjects->setObjectName(QStringLiteral("grpObjects"));
    m_chkGrants = NewCheck(grpObjects, "chkGrants", "権限");
    m_chkIndexes = NewCheck(grpObjects, "chkIndexes", "索引");
    m_chkRows = NewCheck(grpObjects, "chkRows", "データ行");
    m_chkConstraints = NewCheck(grpObjects, "chkConstraints", "制約");
    auto* objects = new QHBoxLayout(grpObjects);
    for (QCheckBox* box : {m_chkGrants, m_chkIndexes, m_chkRows, m_chkConstraints})
        objects->addWidget(box);
    m_rdoIncType = new TqzRadioGroup(
        QStringLiteral(" 増分インポートの種類 "),
        {QStringLiteral("なし"), QStringLiteral("復元"), QStringLiteral("システム")}, true, page);
    m_rdoIncType->setObjectName(QStringLiteral("rdoIncType"));
    m_chkIgnore = NewCheck(page, "chkIgnore", "作成時エラー無視");
    m_chkCommit = NewCheck(page, "chkCommit", "配列挿入後にコミット");
    m_chkDestroy = NewCheck(page, "chkDestroy", "表領域データ・ファイルの上書き");
    m_chkBackground = NewCheck(page, "chkBackground", "バッググラウンド実行");
    auto* groups = new QGridLayout;
    groups->addWidget(grpObjects, 0, 0);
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
    m_chkLog = NewCheck(page, "chkLog", "ログ出力");
    connect(m_chkLog, &QCheckBox::clicked, this, &TfrmImp::chkLogClick);
    m_txtLogFile = Named(new QLineEdit(page), "txtLogFile");
    QToolButton* btnLogFile = BrowseButton(page, "btnLogFile");
    connect(btnLogFile, &QToolButton::clicked, this, [this] {
        BrowseFile(m_txtLogFile, QStringLiteral("ログ出力の設定"),
                   QStringLiteral("ログファイル(*.LOG)|*.LOG"), true, QStringLiteral(".LOG"));
    });
    m_txtImpPgm = Named(new QLineEdit(page), "txtImpPgm");
    QToolButton* btnImpPgm = BrowseButton(page, "btnImpPgm");
    connect(btnImpPgm, &QToolButton::clicked, this, [this] {
        BrowseFile(m_txtImpPgm, QStringLiteral("使用ツールの選択"),
                   QStringLiteral("実行ファイル(*.exe)|*.exe"), false);
    });
    m_txtNLSLANG = Named(new QLineEdit(page), "txtNLSLANG");
    auto* files = new QGridLayout;
    files->addWidget(new QLabel(QStringLiteral("表/索引情報"), page), 0, 0);
    files->addWidget(m_txtIndexFile, 0, 1);
    files->addWidget(btnIndexFile, 0, 2);
    files->addWidget(m_chkLog, 1, 0);
    files->addWidget(m_txtLogFile, 1, 1);
    files->addWidget(btnLogFile, 1, 2);
    files->addWidget(new QLabel(QStringLiteral("使用ツール"), page), 2, 0);
    files->addWidget(m_txtImpPgm, 2, 1);
    files->addWidget(btnImpPgm, 2, 2);
    files->addWidget(new QLabel(QStringLiteral("NLS_LANG"), page), 3, 0);
    files->addWidget(m_txtNLSLANG, 3, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(userGrid);
    layout->addLayout(groups);
    layout->addLayout(files);
    layout->addStretch(1);
    return page;
}

void TfrmImp::OptionsToControls()
{
    const TImpOption& o = ImpOption;
    m_rdoMode->SetItemIndex(imTable);
    {
        const QSignalBlocker blocker(m_txtImpFile);
        m_txtImpFile->setText(o.ImpFile);
    }
    const bool user = !o.UserID.trimmed().isEmpty();
    m_rdoUserID->SetItemIndex(user ? 1 : 0);
    if (user) {
        m_txtUserID->setText(o.UserID);
        ImpOption.Pass.Request(this, [this](const QString& password) { m_txtPass->setText(password); });
    }
    m_txtBufSize->SetValueInt(o.BufSize);
    m_txtRecSize->SetValueInt(o.RecSize);
    m_chkGrants->setChecked(o.Grants);
    m_chkIndexes->setChecked(o.Indexes);
    m_chkRows->setChecked(o.Rows);
    m_chkConstraints->setChecked(o.Constraints);
    m_rdoIncType->SetItemIndex(o.IncType);
    m_txtIndexFile->setText(o.IndexFile);
    m_chkIgnore->setChecked(o.Ignore);
    m_chkCommit->setChecked(o.Commit);
    m_chkDestroy->setChecked(o.Destroy);
    m_chkBackground->setChecked(o.Background);
    m_chkLog->setChecked(!o.LogFile.isEmpty());
    m_txtLogFile->setText(o.LogFile);
    m_txtLogFile->setEnabled(m_chkLog->isChecked());
    m_txtImpPgm->setText(DefaultTool(o.ImpPgm, ImpToolNames()));
    m_txtNLSLANG->setText(AppOption.NLS_LANG);
    m_lstUser->addItems(SavedLines(o.UserList));
    m_lstTable->addItems(SavedLines(o.TableList));
}

QStringList TfrmImp::Entries(const QListWidget& list)
{
    QStringList entries;
    for (int i = 0; i < list.count(); ++i)
        entries << list.item(i)->text();
    return entries;
}

void TfrmImp::ControlsToOptions()
{
    TImpOption& o = ImpOption;
    o.ImpFile = m_txtImpFile->text();
    o.UserID = m_txtUserID->text();
    o.Pass.Set(m_txtPass->text());
    o.IndexFile = m_txtIndexFile->text();
    o.ImpPgm = m_txtImpPgm->text();
    o.BufSize = m_txtBufSize->ValueInt();
    o.RecSize = m_txtRecSize->ValueInt();
    o.Grants = m_chkGrants->isChecked();
    o.Indexes = m_chkIndexes->isChecked();
    o.Rows = m_chkRows->isChecked();
    o.Constraints = m_chkConstraints->isChecked();
    o.IncType = m_rdoIncType->ItemIndex();
    o.Ignore = m_chkIgnore->isChecked();
    o.Commit = m_chkCommit->isChecked();
    o.Destroy = m_chkDestroy->isChecked();
    o.Background = m_chkBackground->isChecked();
    o.LogFile = m_txtLogFile->text().trimmed();
    o.UserList.clear();
    for (const QString& entry : Entries(*m_lstUser))
        o.UserList += entry + QStringLiteral("\r\n");
    o.TableList.clear();
    for (const QString& entry : Entries(*m_lstTable))
        o.TableList += entry + QStringLiteral("\r\n");
    AppOption.NLS_LANG = m_txtNLSLANG->text().trimmed();
}

QString TfrmImp::NlsLangValue() const
{
    return m_txtNLSLANG->text().trimmed();
}

void TfrmImp::Reload(QObject* /*sender*/)
{
    UpdateCaption();
    TfrmObject* owner = Owner();
    if (!owner)
        return;
    QStringList users;
    owner->GetUser(users, true);
    const QString current = m_cmbToUser->currentText();
    m_cmbToUser->clear();
    m_cmbToUser->addItems(users);
    m_cmbToUser->setCurrentIndex(m_cmbToUser->findText(current));
}

void TfrmImp::rdoModeClick()
{
    const int mode = m_rdoMode->ItemIndex();
    m_lstUser->clear();
    m_lstTable->clear();
    m_grpUser->setVisible(mode == imUser || mode == imTable);
    m_grpTable->setVisible(mode == imTable);
    m_btnList->setEnabled(mode == imUser || mode == imTable);
}

void TfrmImp::rdoUserIDClick()
{
    const bool given = m_rdoUserID->ItemIndex() == 1;
    for (QWidget* w :
         {static_cast<QWidget*>(m_txtUserID), static_cast<QWidget*>(m_txtPass), m_lblUserID, m_lblPass})
        w->setEnabled(given);
    if (!given) {
        m_txtUserID->clear();
        m_txtPass->clear();
    }
}

void TfrmImp::chkLogClick()
{
    m_txtLogFile->setEnabled(m_chkLog->isChecked());
    if (!m_chkLog->isChecked())
        m_txtLogFile->clear();
}

void TfrmImp::btnAddUserClick()
{
    const QString from = m_txtFromUser->text().trimmed();
    if (from.isEmpty())
        Refuse(QStringLiteral("ユーザー名を指定して下さい。"), nullptr, m_txtFromUser);
    const QString to = m_cmbToUser->currentText().trimmed();
    const QString entry = ImpUserEntry(m_txtFromUser->text(), to.isEmpty() ? from : to);
    for (int i = 0; i < m_lstUser->count(); ++i) {
        if (ImpFromUser(m_lstUser->item(i)->text()) == from) {
            delete m_lstUser->takeItem(i);
            break;
        }
    }
    m_lstUser->addItem(entry);
}

void TfrmImp::lstUserClick()
{
    QListWidgetItem* item = m_lstUser->currentItem();
    if (!item)
        return;
    m_txtFromUser->SetTextAsIs(ImpFromUser(item->text()));
    m_cmbToUser->setCurrentIndex(m_cmbToUser->findText(ImpToUser(item->text())));
}

void TfrmImp::cmbToUserChange()
{
    const QString from = m_txtFromUser->text().trimmed();
    const QString to = m_cmbToUser->currentText().trimmed();
    for (int i = 0; i < m_lstUser->count(); ++i) {
        if (ImpFromUser(m_lstUser->item(i)->text()) == from) {
            delete m_lstUser->takeItem(i);
            m_lstUser->addItem(ImpUserEntry(from, to.isEmpty() ? from : to));
            return;
        }
    }
}

void TfrmImp::btnAddTableClick()
{
    const QString text = m_txtFromTable->toPlainText();
    if (text.trimmed().isEmpty())
        Refuse(QStringLiteral("テーブル名を指定して下さい。"), nullptr, m_txtFromTable);
    for (const QString& entry : Entries(*m_lstTable))
        if (entry.trimmed() == text.trimmed())
            return;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty())
            m_lstTable->addItem(line);
}

void TfrmImp::btnListClick()
{
    if (m_txtImpFile->text() != m_impBack)
        ReadData();
    TfrmImpList::ShowWindow(*this);
}

void TfrmImp::ReadData()
{
    const QString fileName = m_txtImpFile->text();
    QFile file(fileName.trimmed());
    if (!file.open(QIODevice::ReadOnly))
        throw ETextFileError(fileName.trimmed() + QStringLiteral(": ") + file.errorString());
    const TqzSqlWaitCursor wait;
    m_userList.clear();
    m_tableList.clear();
    if (frmMain)
        frmMain->SetLoopMessage(0, 0);
    bool complete = false;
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
        complete = ScanDump(file, scanner, [] { return IsEscapePressed(); });
    } catch (...) {
        m_userList = scanner.Users();
        m_tableList = scanner.Tables();
        throw;
    }
    m_userList = scanner.Users();
    m_tableList = scanner.Tables();
}

void TfrmImp::btnExecClick()
{
    const int mode = m_rdoMode->ItemIndex();
    if (mode < 0)
        Refuse(QStringLiteral("インポート方法を選択して下さい。"), m_tabSelect, m_rdoMode);
    if (m_txtImpFile->text().trimmed().isEmpty())
        Refuse(QStringLiteral("入力ファイル名を入力して下さい。"), m_tabSelect, m_txtImpFile);
    if ((mode == imUser || mode == imTable) && m_lstUser->count() == 0)
        Refuse(QStringLiteral("対象ユーザーを選択して下さい。"), m_tabSelect, m_lstUser);
    if (mode == imTable && m_lstTable->count() == 0)
        Refuse(QStringLiteral("対象テーブルを選択して下さい。"), m_tabSelect, m_lstTable);
    if (m_chkLog->isChecked() && m_txtLogFile->text().trimmed().isEmpty())
        Refuse(QStringLiteral("ログ出力ファイルを入力して下さい。"), m_tabOption, m_txtLogFile);
    // The tool would otherwise look in, or write into, a folder of its own choosing.
    if (ToolFilePath(m_txtImpFile->text()).isEmpty())
        Refuse(QStringLiteral("入力ファイルのフォルダが存在しません。"), m_tabSelect, m_txtImpFile);
    if (m_chkLog->isChecked() && ToolFilePath(m_txtLogFile->text()).isEmpty())
        Refuse(QStringLiteral("ログ出力ファイルのフォルダが存在しません。"), m_tabOption, m_txtLogFile);
    CheckTool(m_txtImpPgm, QStringLiteral("imp"), m_tabOption);
    if (ConfirmRun(QStringLiteral("インポートを開始します。よろしいですか？")))
        ExecImport();
}

void TfrmImp::ExecImport()
{
    TImpParameters p;
    p.File = ToolFilePath(m_txtImpFile->text());
    if (m_chkLog->isChecked())
        p.Log = ToolFilePath(m_txtLogFile->text());
    p.BufSize = m_txtBufSize->text();
    p.RecSize = m_txtRecSize->text();
    p.Grants = m_chkGrants->isChecked();
    p.Indexes = m_chkIndexes->isChecked();
    p.Rows = m_chkRows->isChecked();
    p.Constraints = m_chkConstraints->isChecked();
    p.IncType = m_rdoIncType->ItemIndex();
    p.IndexFile = m_txtIndexFile->text();
    p.Ignore = m_chkIgnore->isChecked();
    p.Commit = m_chkCommit->isChecked();
    p.Destroy = m_chkDestroy->isChecked();
    p.Mode = m_rdoMode->ItemIndex();
    p.Users = Entries(*m_lstUser);
    p.Tables = Entries(*m_lstTable);

    ToolRun run;
    run.NlsLang = NlsLangValue();
    run.ParameterFile = WriteParameterFile(QStringLiteral("Imp.PRM"), ImpParameterLines(p), run.NlsLang);
    run.Logon = m_rdoUserID->ItemIndex() == 1 ? ToolLogon(m_txtUserID->text().trimmed(),
                                                          m_txtPass->text().trimmed(), OwnerDatabase(), {})
                                              : CurrentLogon();
    run.Program = m_txtImpPgm->text().trimmed();
    run.Background = m_chkBackground->isChecked();
    run.StartedMessage = QStringLiteral("インポートを開始しました。");
    run.DoneMessage = QStringLiteral("インポートを完了しました。");
    run.LogFile = m_txtLogFile->text().trimmed();
    RunTool(run);
}
