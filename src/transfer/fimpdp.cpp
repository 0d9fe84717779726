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
#include "transfer/toolparams.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringDecoder>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kImpdpTitle = QStringLiteral("インポート DataPump");
constexpr int kImpdpHelpContext = 42500;
constexpr int kImpdpIcon = 125;
// The dump contents list finds impdp through the search path.
const QString kListTool = QStringLiteral("impdp");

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

QString JoinedLines(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

} // namespace

TfrmImpdp* TfrmImpdp::ShowWindow(TfrmObject* owner)
{
    if (!owner)
        return nullptr;
    return ShowTool<TfrmImpdp>(kImpdpTitle, owner, kImpdpIcon);
}

TfrmImpdp::TfrmImpdp(IObjectWindow* owner)
    : TqzTransferForm(kImpdpTitle, owner, QStringLiteral("IMP_DP"))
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
    QAction* actExec = NewAction("actExec", "実行(&E)", "インポートを実行します。", 28);
    QAction* actExit = NewAction("actExit", "終了(&X)", "画面を閉じます。", 42);
    connect(actExec, &QAction::triggered, this, [this] { RunCommand(this, [this] { btnExecClick(); }); });
    connect(actExit, &QAction::triggered, this, &TqzForm::CloseWindow);
    auto* bar = new QHBoxLayout;
    bar->addWidget(CommandBar({actExec, actExit}));
    bar->addWidget(ConnectionPanel(), 1);

    m_pagImpdp = Named(new QTabWidget(this), "pagImpdp");
    m_pagImpdp->addTab(BuildSelectPage(), QStringLiteral("選択"));
    m_pagImpdp->addTab(Scrolled(BuildOptionPage()), QStringLiteral("オプション"));
    m_pagImpdp->addTab(NewLogPage(m_pagImpdp, m_txtLogFile), QStringLiteral("結果ログ"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(m_pagImpdp, 1);
}

QWidget* TfrmImpdp::BuildSelectPage()
{
    m_tabSelect = Named(new QWidget(this), "tabSelect");
    QWidget* page = m_tabSelect;
    m_txtImpdpFile = Named(new TqzStrEdit(page), "txtImpdpFile");
    connect(m_txtImpdpFile, &QLineEdit::textChanged, this, [this] {
        m_lstUser->clear();
        m_lstTable->clear();
    });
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
    m_btnList = NewButton(page, "btnList", "一覧");
    connect(m_btnList, &QPushButton::clicked, this, [this] { RunCommand(this, [this] { btnListClick(); }); });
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

    m_rdoMode = new TqzRadioGroup(
        QStringLiteral(" インポート方法 "),
        {QStringLiteral("全データベース"), QStringLiteral("ユーザー指定"), QStringLiteral("テーブル指定")},
        true, page);
    m_rdoMode->setObjectName(QStringLiteral("rdoMode"));
    connect(m_rdoMode, &TqzRadioGroup::Clicked, this, &TfrmImpdp::rdoModeClick);

    m_grpUser = Named(new QGroupBox(QStringLiteral(" 対象ユーザー指定 "), page), "grpUser");
    m_txtFromUser = Named(new TqzStrEdit(m_grpUser), "txtFromUser");
    m_txtFromUser->SetCharCase(TEditCharCase::ecUpperCase);
    m_cmbToUser = Named(new QComboBox(m_grpUser), "cmbToUser");
    m_cmbToUser->setMaxVisibleItems(20);
    m_cmbToUser->setMinimumWidth(100);
    connect(m_cmbToUser, &QComboBox::activated, this, &TfrmImpdp::cmbToUserChange);
    QPushButton* btnAddUser = NewButton(m_grpUser, "btnAddUser", "追加");
    QPushButton* btnDelUser = NewButton(m_grpUser, "btnDelUser", "取消");
    connect(btnAddUser, &QPushButton::clicked, this,
            [this] { RunCommand(this, [this] { btnAddUserClick(); }); });
    m_lstUser = NewSortedList(m_grpUser, "lstUser");
    // The entries line up by padding.
    m_lstUser->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    connect(btnDelUser, &QPushButton::clicked, this, [this] { qDeleteAll(m_lstUser->selectedItems()); });
    connect(m_lstUser, &QListWidget::itemClicked, this, &TfrmImpdp::lstUserClick);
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
    layout->addLayout(fileRow);
    layout->addWidget(m_rdoMode);
    layout->addLayout(groups, 1);
    return page;
}

QWidget* TfrmImpdp::BuildOptionPage()
{
    m_tabOption = Named(new QWidget(this), "tabOption");
    QWidget* page = m_tabOption;

    auto* grpObjects = new QGroupBox(QStringLiteral(" 同時にインポートするオブジェクト "), page);
    grpObjects->setObjectName(QStringLiteral("grpObjects"));
    m_chkGrants = NewCheck(grpObjects, "chkGrants", "権限");
    m_chkIndexes = NewCheck(grpObjects, "chkIndexes", "索引");
    m_chkRows = NewCheck(grpObjects, "chkRows", "データ行");
    m_chkConstraints = NewCheck(grpObjects, "chkConstraints", "制約");
    auto* objects = new QHBoxLayout(grpObjects);
    for (QCheckBox* box : {m_chkGrants, m_chkIndexes, m_chkRows, m_chkConstraints})
        objects->addWidget(box);

    m_rdoUserID = new TqzRadioGroup(
        QStringLiteral(" 接続ユーザーID "),
        {QStringLiteral("現行ユーザーIDを使用"), QStringLiteral("ユーザーIDを指定")}, false, page);
    m_rdoUserID->setObjectName(QStringLiteral("rdoUserID"));
    connect(m_rdoUserID, &TqzRadioGroup::Clicked, this, &TfrmImpdp::rdoUserIDClick);
    m_txtUserID = Named(new QLineEdit(page), "txtUserID");
    m_txtPass = Named(new QLineEdit(page), "txtPass");
    m_txtPass->setEchoMode(QLineEdit::Password);
    m_lblUserID = new QLabel(QStringLiteral("(ユーザーID)"), page);
    m_lblPass = new QLabel(QStringLiteral("(パスワード)"), page);
    auto* userGrid = new QGridLayout;
    userGrid->addWidget(m_rdoUserID, 0, 0, 2, 1);
    userGrid->addWidget(m_lblUserID, 0, 1);
    userGrid->addWidget(m_txtUserID, 0, 2);
    userGrid->addWidget(m_lblPass, 1, 1);
    userGrid->addWidget(m_txtPass, 1, 2);
    userGrid->setColumnStretch(3, 1);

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
    m_txtImpdpPgm = Named(new QLineEdit(page), "txtImpdpPgm");
    QToolButton* btnImpdpPgm = BrowseButton(page, "btnImpdpPgm");
    connect(btnImpdpPgm, &QToolButton::clicked, this, [this] {
        BrowseFile(m_txtImpdpPgm, QStringLiteral("使用ツールの選択"),
                   QStringLiteral("実行ファイル(*.exe)|*.exe"), false);
    });
    m_txtNLSLANG = Named(new QLineEdit(page), "txtNLSLANG");
    m_chkLog = NewCheck(page, "chkLog", "ログ出力");
    connect(m_chkLog, &QCheckBox::clicked, this, &TfrmImpdp::chkLogClick);
    m_txtLogFile = Named(new QLineEdit(page), "txtLogFile");
    m_cmbLogDirObj = NewDirectoryBox(page, "cmbLogDirObj");

    auto* files = new QGridLayout;
    int row = 0;
    files->addWidget(m_chkInfo, row++, 0, 1, 3);
    files->addWidget(new QLabel(QStringLiteral("ディレクトリオブジェクト"), page), row, 0);
    files->addWidget(m_cmbInfoDirObj, row++, 1);
    files->addWidget(new QLabel(QStringLiteral("ファイル名"), page), row, 0);
    files->addWidget(m_txtIndexFile, row++, 1);
    files->addWidget(new QLabel(QStringLiteral("使用ツール"), page), row, 0);
    files->addWidget(m_txtImpdpPgm, row, 1);
    files->addWidget(btnImpdpPgm, row++, 2);
    files->addWidget(new QLabel(QStringLiteral("NLS_LANG"), page), row, 0);
    files->addWidget(m_txtNLSLANG, row++, 1);
    files->addWidget(m_chkLog, row++, 0, 1, 3);
    files->addWidget(new QLabel(QStringLiteral("ログファイル名"), page), row, 0);
    files->addWidget(m_txtLogFile, row++, 1);
    files->addWidget(new QLabel(QStringLiteral("ディレクトリオブジェクト"), page), row, 0);
    files->addWidget(m_cmbLogDirObj, row++, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addWidget(grpObjects);
    layout->addLayout(userGrid);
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
    const bool user = !o.UserID.trimmed().isEmpty();
    m_rdoUserID->SetItemIndex(user ? 1 : 0);
    if (user) {
        m_txtUserID->setText(o.UserID);
        ImpdpOption.Pass.Request(this, [this](const QString& password) { m_txtPass->setText(password); });
    }
    m_chkGrants->setChecked(o.Grants);
    m_chkIndexes->setChecked(o.Indexes);
    m_chkRows->setChecked(o.Rows);
    m_chkConstraints->setChecked(o.Constraints);
    m_chkInfo->setChecked(!o.IndexFile.isEmpty());
    m_txtIndexFile->setText(o.IndexFile);
    chkInfoClick();
    m_chkIgnore->setChecked(o.Ignore);
    m_rdoIgnore->SetItemIndex(o.IgnoreItem);
    m_chkDestroy->setChecked(o.Destroy);
    EnableTableOptions();
    m_txtImpdpPgm->setText(DefaultTool(o.ImpPgm, ImpdpToolNames()));
    m_chkBackground->setChecked(o.Background);
    m_chkLog->setChecked(!o.LogFile.isEmpty());
    m_txtLogFile->setText(o.LogFile);
    chkLogClick();
    m_txtNLSLANG->setText(AppOption.NLS_LANG);
    m_lstUser->addItems(SavedLines(o.UserList));
    m_lstTable->addItems(SavedLines(o.TableList));
    if (TfrmObject* owner = Owner()) {
        m_directoriesOf = owner;
        const QStringList directories = DirectoryObjects(*owner);
        FillDirectoryBox(*m_cmbDirObj, directories, o.ImpdpDirObj);
        FillDirectoryBox(*m_cmbInfoDirObj, directories, o.ImpdpInfoDirObj);
        FillDirectoryBox(*m_cmbLogDirObj, directories, o.ImpdpLogDirObj);
    }
}

QStringList TfrmImpdp::Entries(const QListWidget& list)
{
    QStringList entries;
    for (int i = 0; i < list.count(); ++i)
        entries << list.item(i)->text();
    return entries;
}

void TfrmImpdp::ControlsToOptions()
{
    TImpdpOption& o = ImpdpOption;
    o.ImpdpDirObj = m_cmbDirObj->currentText();
    o.ImpFile = m_txtImpdpFile->text();
    o.UserID = m_txtUserID->text();
    o.Pass.Set(m_txtPass->text());
    o.Grants = m_chkGrants->isChecked();
    o.Indexes = m_chkIndexes->isChecked();
    o.Rows = m_chkRows->isChecked();
    o.Constraints = m_chkConstraints->isChecked();
    o.ImpdpInfoDirObj = m_cmbInfoDirObj->currentText().trimmed();
    o.IndexFile = m_txtIndexFile->text();
    o.Ignore = m_chkIgnore->isChecked();
    o.IgnoreItem = m_rdoIgnore->ItemIndex();
    o.Destroy = m_chkDestroy->isChecked();
    o.ImpPgm = m_txtImpdpPgm->text();
    o.Background = m_chkBackground->isChecked();
    o.ImpdpLogDirObj = m_cmbLogDirObj->currentText().trimmed();
    o.LogFile = m_txtLogFile->text().trimmed();
    o.UserList = JoinedLines(Entries(*m_lstUser));
    o.TableList = JoinedLines(Entries(*m_lstTable));
    AppOption.NLS_LANG = m_txtNLSLANG->text().trimmed();
}

QString TfrmImpdp::NlsLangValue() const
{
    return m_txtNLSLANG->text().trimmed();
}

void TfrmImpdp::Reload(QObject* /*sender*/)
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
    // Another connection: its own dump directories, the first chosen.
    if (owner != m_directoriesOf) {
        m_directoriesOf = owner;
        FillDirectoryBox(*m_cmbDirObj, DirectoryObjects(*owner), QString());
    }
}

void TfrmImpdp::rdoModeClick()
{
    const int mode = m_rdoMode->ItemIndex();
    m_lstUser->clear();
    m_lstTable->clear();
    m_grpUser->setVisible(mode == imUser || mode == imTable);
    m_grpTable->setVisible(mode == imTable);
    m_btnList->setEnabled(mode == imUser || mode == imTable);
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

void TfrmImpdp::rdoUserIDClick()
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
    const bool on = m_chkLog->isChecked();
    m_txtLogFile->setEnabled(on);
    m_cmbLogDirObj->setEnabled(on);
    if (!on)
        m_txtLogFile->clear();
}

void TfrmImpdp::btnAddUserClick()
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

void TfrmImpdp::lstUserClick()
{
    QListWidgetItem* item = m_lstUser->currentItem();
    if (!item)
        return;
    m_txtFromUser->SetTextAsIs(ImpFromUser(item->text()));
    m_cmbToUser->setCurrentIndex(m_cmbToUser->findText(ImpToUser(item->text())));
}

void TfrmImpdp::cmbToUserChange()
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

void TfrmImpdp::btnAddTableClick()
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

QString TfrmImpdp::ListKey() const
{
    // The connection and the directory object too: the same file name elsewhere is another dump.
    return OwnerDatabase() + QLatin1Char('\n') + m_cmbDirObj->currentText() + QLatin1Char('\n') +
           m_txtImpdpFile->text();
}

void TfrmImpdp::btnListClick()
{
    if (ListKey() != m_impdpBack) {
        if (ShowMessageBox(QStringLiteral("全DBを出力した場合など、Dumpファイルのサイズにより、\r\n"
                                          "一覧表示まで数分～数十分かかる場合があります。よろしいですか？"),
                           MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return;
        if (!ReadData())
            return;
    }
    TfrmImpdpList::ShowWindow(*this);
    // The run that read the dump showed the log page; the picks are on the first page.
    m_pagImpdp->setCurrentWidget(m_tabSelect);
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
    const int mode = m_rdoMode->ItemIndex();
    if (mode < 0)
        Refuse(QStringLiteral("インポート方法を選択して下さい。"), m_tabSelect, m_rdoMode);
    if (m_txtImpdpFile->text().trimmed().isEmpty())
        Refuse(QStringLiteral("入力ファイル名を入力して下さい。"), m_tabSelect, m_txtImpdpFile);
    if ((mode == imUser || mode == imTable) && m_lstUser->count() == 0)
        Refuse(QStringLiteral("対象ユーザーを選択して下さい。"), m_tabSelect, m_lstUser);
    if (mode == imTable && m_lstTable->count() == 0)
        Refuse(QStringLiteral("対象テーブルを選択して下さい。"), m_tabSelect, m_lstTable);
    if (m_chkLog->isChecked() && m_txtLogFile->text().isEmpty())
        Refuse(QStringLiteral("ログ出力ファイルを入力して下さい。"), m_tabOption, m_txtLogFile);
    // A quote or a line break would end the parameter file's value early.
    if (!IsParameterFileName(m_txtImpdpFile->text()))
        Refuse(QStringLiteral("ファイル名に「\"」や改行は使用できません。"), m_tabSelect, m_txtImpdpFile);
    for (QLineEdit* box : {m_txtLogFile, m_txtIndexFile})
        if (!IsParameterFileName(box->text()))
            Refuse(QStringLiteral("ファイル名に「\"」や改行は使用できません。"), m_tabOption, box);
    CheckTool(m_txtImpdpPgm, QStringLiteral("impdp"), m_tabOption);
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
    p.Grants = m_chkGrants->isChecked();
    p.Indexes = m_chkIndexes->isChecked();
    p.Rows = m_chkRows->isChecked();
    p.Constraints = m_chkConstraints->isChecked();
    p.SqlDirectory = m_cmbInfoDirObj->currentText();
    p.SqlFile = m_txtIndexFile->text();
    p.TableExists = m_chkIgnore->isEnabled() && m_chkIgnore->isChecked();
    p.TableExistsAction = m_rdoIgnore->ItemIndex();
    p.ReuseDatafiles = m_chkDestroy->isChecked();
    p.Mode = m_rdoMode->ItemIndex();
    p.Users = Entries(*m_lstUser);
    p.Tables = Entries(*m_lstTable);

    ToolRun run;
    run.NlsLang = NlsLangValue();
    run.ParameterFile = WriteParameterFile(QStringLiteral("IMPDP.PRM"), ImpdpParameterLines(p), run.NlsLang);
    run.Logon = m_rdoUserID->ItemIndex() == 1 ? ToolLogon(m_txtUserID->text().trimmed(),
                                                          m_txtPass->text().trimmed(), OwnerDatabase(), {})
                                              : CurrentLogon();
    run.Program = m_txtImpdpPgm->text().trimmed();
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
