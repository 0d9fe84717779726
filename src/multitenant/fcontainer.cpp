#include "multitenant/fcontainer.h"

#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "editors/table/qzobjeditorrun.h"
#include "multitenant/containersql.h"
#include "multitenant/fpdb.h"
#include "multitenant/inmemorysql.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/objectwindow.h"
#include "shell/qzcomctrls.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"
#include "shell/qztoolparts.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace {

const QString kContainerTitle = QStringLiteral("コンテナDB情報");
constexpr int kContainerHelpContext = 41700;
constexpr int kContainerVer12201 = 12020001;
constexpr int kContainerTreeDelayMs = 50;

// Data of a row of the list of all PDBs: its image (the info rows have none).
constexpr int kContainerImageRole = Qt::UserRole;

TqzListView* NewContainerList(QWidget* parent, const char* name)
{
    auto* list = new TqzListView(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->SetRowSelect(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setRootIsDecorated(false);
    return list;
}

struct ContainerColumn
{
    const char* Caption;
    int Width;
    bool Right = false;
};

void SetContainerColumns(TqzListView& list, const std::vector<ContainerColumn>& columns)
{
    QStringList headers;
    for (const ContainerColumn& c : columns)
        headers << QString::fromUtf8(c.Caption);
    list.setColumnCount(headers.size());
    list.setHeaderLabels(headers);
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
        list.setColumnWidth(i, columns[i].Width);
        list.SetColumnAlignment(i, columns[i].Right ? Qt::AlignRight | Qt::AlignVCenter
                                                    : Qt::AlignLeft | Qt::AlignVCenter);
    }
}

// The list is rebuilt with painting held; it is painted once at the end.
class ContainerHeldPainting
{
public:
    explicit ContainerHeldPainting(QWidget* widget)
        : m_widget(widget)
    {
        m_widget->setUpdatesEnabled(false);
    }
    ~ContainerHeldPainting() { m_widget->setUpdatesEnabled(true); }
    ContainerHeldPainting(const ContainerHeldPainting&) = delete;
    ContainerHeldPainting& operator=(const ContainerHeldPainting&) = delete;

private:
    QWidget* m_widget;
};

QString ContainerDateText(TqzField& field)
{
    return field.isNull() ? QString() : field.asDateTime().toString(QStringLiteral("yyyy/MM/dd HH:mm:ss"));
}

// The OK and Cancel buttons of the open and unplug dialogs, at the bottom of the client area.
void AddContainerDialogButtons(QDialog& dialog)
{
    const int width = (dialog.width() - 50) / 2;
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    ok->setGeometry(20, dialog.height() - 8 - 25, width, 25);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    auto* cancel = new QPushButton(QStringLiteral("キャンセル"), &dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    cancel->setGeometry(ok->geometry().right() + 1 + 8, ok->y(), width, 25);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
}

void PrepareContainerDialog(QDialog& dialog, const QString& caption, int width, int height)
{
    dialog.setWindowTitle(caption);
    QFont font = dialog.font();
    font.setFamily(QStringLiteral("ＭＳ ゴシック"));
    font.setPointSize(10);
    dialog.setFont(font);
    // Wide enough for the whole caption with the object's name.
    dialog.setFixedSize(std::max(width, CaptionWidth(dialog)), height);
}

} // namespace

TfrmContainer* TfrmContainer::ShowWindow(IObjectWindow* owner)
{
    if (!owner)
        return nullptr;
    if (auto* open = FindOpen<TfrmContainer>(kContainerTitle, owner))
        return open;
    auto* window = new TfrmContainer(owner);
    try {
        window->Open(ciRoot);
    } catch (...) {
        // A list that cannot be read at the opening leaves no window behind.
        window->CloseWindow();
        window->deleteLater();
        throw;
    }
    window->SizeFirstOpening(QSize(924, 600));
    return window;
}

TfrmContainer::TfrmContainer(IObjectWindow* owner)
    : TqzToolForm(kContainerTitle, owner, QStringLiteral("CONTAINER"))
{
    setObjectName(QStringLiteral("frmContainer"));
    setProperty("helpContext", kContainerHelpContext);
    BuildControls();
    m_qryContainer = CreateQuery();
    m_qryContainer->setObjectName(QStringLiteral("qryContainer"));
    m_qrySub = CreateQuery();
    m_qrySub->setObjectName(QStringLiteral("qrySub"));
}

void TfrmContainer::BuildControls()
{
    m_actChangePdbMode = NewAction("actChangePdbMode", "モード変更(&M)", "", -1);
    m_actOpenPdb = NewAction("actOpenPdb", "オープン(&O)", "", ciPdbOpen);
    m_actClosePdb = NewAction("actClosePdb", "クローズ(&C)", "", ciPdbClosed);
    QAction* actPlugInPdb = NewAction("actPlugInPdb", "プラグイン(&I)", "", -1);
    m_actUnPlugPdb = NewAction("actUnPlugPdb", "アンプラグ(&U)", "", -1);
    QAction* actCreatePdb = NewAction("actCreatePdb", "新規(&N)", "", ciPdbOpen);
    m_actDeletePdb = NewAction("actDeletePdb", "削除(&D)", "", 41);
    QAction* actClonePdb = NewAction("actClonePdb", "クローン作成(&L)", "", -1);
    m_actCreateProxyPdb = NewAction("actCreateProxyPdb", "プロキシ作成(&P)", "", -1);
    QAction* actRefresh = NewAction("actRefresh", "最新(&R)", "リストの内容を最新の状態に変更します。", 16);
    QAction* actExit = NewAction("actExit", "終了(&X)", "画面を閉じます。", 42);
    const auto command = [this](QAction* action, void (TfrmContainer::*run)()) {
        connect(action, &QAction::triggered, this,
                [this, run] { RunCommand(this, [this, run] { (this->*run)(); }); });
    };
    command(m_actOpenPdb, &TfrmContainer::actOpenPdbExecute);
    command(m_actChangePdbMode, &TfrmContainer::actChangePdbModeExecute);
    command(m_actClosePdb, &TfrmContainer::actClosePdbExecute);
    command(m_actDeletePdb, &TfrmContainer::actDeletePdbExecute);
    command(m_actUnPlugPdb, &TfrmContainer::actUnPlugPdbExecute);
    const auto editor = [this](QAction* action, TPdbProcMode mode) {
        connect(action, &QAction::triggered, this,
                [this, mode] { RunCommand(this, [this, mode] { OpenPdbEditor(mode); }); });
    };
    editor(actCreatePdb, TPdbProcMode::ppNomal);
    editor(actClonePdb, TPdbProcMode::ppClone);
    editor(actPlugInPdb, TPdbProcMode::ppPlugin);
    editor(m_actCreateProxyPdb, TPdbProcMode::ppProxy);
    connect(actRefresh, &QAction::triggered, this, [this] { RunCommand(this, [this] { Reload(this); }); });
    connect(actExit, &QAction::triggered, this, [this] { CloseWindow(); });

    // The connection box is never shown: the window keeps its connection for its whole life.
    cmbDBName()->hide();
    QToolBar* tolCmd = CommandBar({actCreatePdb, actRefresh, actExit});
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("pnlToolbarPersonalizeHeader"));
    header->setFixedHeight(28);
    auto* bar = new QHBoxLayout(header);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);
    QWidget* personal = NewPersonalColorPanel(header, OwnerForm());
    personal->setFixedWidth(12);
    bar->addWidget(personal);
    bar->addWidget(tolCmd, 1);

    m_popDbTree = new QMenu(this);
    m_popDbTree->setObjectName(QStringLiteral("popDbTree"));
    m_popDbTree->addAction(m_actChangePdbMode);
    m_popDbTree->addSeparator();
    m_popDbTree->addActions({m_actOpenPdb, m_actClosePdb});
    m_popDbTree->addSeparator();
    m_popDbTree->addActions({actPlugInPdb, m_actUnPlugPdb});
    m_popDbTree->addSeparator();
    m_popDbTree->addActions({actCreatePdb, m_actDeletePdb, actClonePdb, m_actCreateProxyPdb});

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    m_lstDbTree = new QTreeWidget(splitter);
    m_lstDbTree->setObjectName(QStringLiteral("lstDbTree"));
    m_lstDbTree->setHeaderHidden(true);
    m_lstDbTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstDbTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_lstDbTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu(m_lstDbTree->viewport(), at); });
    // The page follows the selection after a short delay, so that moving through the tree
    // with the keys reads only where it stops.
    m_treeChange = new QTimer(this);
    m_treeChange->setSingleShot(true);
    m_treeChange->setInterval(kContainerTreeDelayMs);
    connect(m_treeChange, &QTimer::timeout, this, [this] { RunCommand(this, [this] { ShowDetail(); }); });
    connect(m_lstDbTree, &QTreeWidget::currentItemChanged, this, [this] {
        UpdateActions();
        m_treeChange->start();
    });

    m_pagContainer = new QTabWidget(splitter);
    m_pagContainer->setObjectName(QStringLiteral("pagContainer"));
    auto* tabDB = new QWidget(m_pagContainer);
    tabDB->setObjectName(QStringLiteral("tabDB"));
    m_lstDbInfo = NewContainerList(tabDB, "lstDbInfo");
    connect(m_lstDbInfo, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu(m_lstDbInfo->viewport(), at); });
    connect(m_lstDbInfo, &QTreeWidget::itemSelectionChanged, this, &TfrmContainer::UpdateActions);
    auto* dbLayout = new QVBoxLayout(tabDB);
    dbLayout->setContentsMargins(0, 0, 0, 0);
    dbLayout->addWidget(m_lstDbInfo);
    m_pagContainer->addTab(tabDB, QStringLiteral("データベース情報"));

    auto* tabDataFile = new QWidget(m_pagContainer);
    tabDataFile->setObjectName(QStringLiteral("tabDataFile"));
    auto* pnlFind = new QWidget(tabDataFile);
    pnlFind->setObjectName(QStringLiteral("pnlFind"));
    pnlFind->setFixedHeight(24);
    auto* findLayout = new QHBoxLayout(pnlFind);
    findLayout->setContentsMargins(0, 0, 8, 0);
    findLayout->addStretch(1);
    auto* lblSize = new QLabel(QStringLiteral("サイズ"), pnlFind);
    lblSize->setObjectName(QStringLiteral("lblSize"));
    findLayout->addWidget(lblSize);
    findLayout->addSpacing(8);
    m_cmbSize = new TqzComboBox(pnlFind);
    m_cmbSize->setObjectName(QStringLiteral("cmbSize"));
    m_cmbSize->addItems({"TB", "GB", "MB", "KB", "B"});
    m_cmbSize->setCurrentText(QStringLiteral("KB"));
    connect(m_cmbSize, &QComboBox::activated, this, [this] { RunCommand(this, [this] { ShowDetail(); }); });
    findLayout->addWidget(m_cmbSize);
    m_lstDataFile = NewContainerList(tabDataFile, "lstDataFile");
    auto* fileLayout = new QVBoxLayout(tabDataFile);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    fileLayout->setSpacing(0);
    fileLayout->addWidget(pnlFind);
    fileLayout->addWidget(m_lstDataFile, 1);
    m_pagContainer->addTab(tabDataFile, QStringLiteral("データファイル"));
    connect(m_pagContainer, &QTabWidget::currentChanged, this,
            [this] { RunCommand(this, [this] { ShowDetail(); }); });

    splitter->addWidget(m_lstDbTree);
    splitter->addWidget(m_pagContainer);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({209, 715});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(splitter, 1);

    UpdateActions();
}

QString TfrmContainer::NodeText(const QTreeWidgetItem* node) const
{
    return node ? node->text(0) : QString();
}

int TfrmContainer::SelImageIndex() const
{
    const QTreeWidgetItem* node = m_lstDbTree->currentItem();
    if (!node)
        return -1;
    const QList<QTreeWidgetItem*> rows = m_lstDbInfo->selectedItems();
    if (!rows.isEmpty()) {
        const QVariant image = rows.first()->data(0, kContainerImageRole);
        if (image.isValid() && image.toInt() >= 0)
            return image.toInt();
    }
    return node->data(0, kContainerImageRole).toInt();
}

QString TfrmContainer::SelPdbName() const
{
    const QTreeWidgetItem* node = m_lstDbTree->currentItem();
    if (!node)
        return QString();
    const QList<QTreeWidgetItem*> rows = m_lstDbInfo->selectedItems();
    if (!rows.isEmpty()) {
        const QVariant image = rows.first()->data(0, kContainerImageRole);
        if (image.isValid() && image.toInt() >= 0)
            return rows.first()->text(1);
    }
    return node->text(0);
}

void TfrmContainer::UpdateActions()
{
    const int selection = SelImageIndex();
    m_actOpenPdb->setEnabled(selection == ciPdbClosed);
    m_actClosePdb->setEnabled(selection == ciPdbOpen || selection == ciPdbMigrate);
    m_actChangePdbMode->setEnabled(selection == ciPdbOpen || selection == ciPdbClosed);
    m_actUnPlugPdb->setEnabled(selection == ciPdbClosed);
    m_actDeletePdb->setEnabled(selection == ciPdbClosed);
    IObjectWindow* owner = OwnerForm();
    m_actCreateProxyPdb->setEnabled(owner && owner->DBVerEx() >= kContainerVer12201);
}

void TfrmContainer::Reload(QObject* /*sender*/)
{
    const TqzSqlWaitCursor wait;
    ShowDbTree();
    ShowDetail();
}

void TfrmContainer::ShowDbTree()
{
    IObjectWindow* owner = OwnerForm();
    m_treeChange->stop();
    const TqzSqlWaitCursor wait;
    const QSignalBlocker block(m_lstDbTree);
    const ContainerHeldPainting held(m_lstDbTree);
    m_lstDbTree->clear();
    if (!owner)
        return;
    auto* root = new QTreeWidgetItem(m_lstDbTree);
    root->setText(0, owner->dbsMain()->param(QStringLiteral("Database")));
    root->setIcon(0, TqzImageList::instance().Icon(ciRoot));
    root->setData(0, kContainerImageRole, static_cast<int>(ciRoot));
    struct Close
    {
        TqzQuery* q;
        ~Close() { q->close(); }
    } close{m_qryContainer};
    m_qryContainer->setSQL(PdbTreeSQL());
    for (m_qryContainer->open(); !m_qryContainer->eof(); m_qryContainer->next()) {
        auto* node = new QTreeWidgetItem(root);
        node->setText(0, m_qryContainer->fields(0).asString());
        const int image = PdbImage(m_qryContainer->fields(1).asString().toUpper());
        node->setIcon(0, TqzImageList::instance().Icon(image));
        node->setData(0, kContainerImageRole, image);
    }
    root->setExpanded(true);
    QTreeWidgetItem* selected = root;
    if (!L_sLastSelPdb.isEmpty()) {
        for (QTreeWidgetItemIterator it(m_lstDbTree); *it; ++it)
            if ((*it)->text(0) == L_sLastSelPdb) {
                selected = *it;
                break;
            }
    }
    m_lstDbTree->setCurrentItem(selected);
}

void TfrmContainer::ShowDetail()
{
    m_treeChange->stop();
    QTreeWidgetItem* node = m_lstDbTree->currentItem();
    const bool root = node && node->data(0, kContainerImageRole).toInt() == ciRoot;
    if (m_pagContainer->currentIndex() == 0) {
        if (root)
            ShowPdbList();
        else
            ShowPdbInfo();
    } else {
        ShowDataFile(root);
    }
    L_sLastSelPdb = NodeText(node);
    UpdateActions();
}

void TfrmContainer::ShowPdbList()
{
    IObjectWindow* owner = OwnerForm();
    const TqzSqlWaitCursor wait;
    const ContainerHeldPainting held(m_lstDbInfo);
    m_lstDbInfo->setContextMenuPolicy(Qt::CustomContextMenu);
    m_lstDbInfo->clear();
    const bool wide = owner && owner->DBVerEx() >= kContainerVer12201;
    std::vector<ContainerColumn> columns = {
        {"ｺﾝﾃﾅID", 60},    {"PDB名", 200},          {"Openﾓｰﾄﾞ", 90}, {"RESTRICTED権限", 120},
        {"開始日時", 160}, {"合計ｻｲｽﾞ", 140, true}, {"ﾛｸﾞ出力", 140}};
    if (wide)
        columns.insert(columns.end(), {{"強制ﾛｸﾞ出力", 140},
                                       {"強制ﾛｸﾞ出力なし", 140},
                                       {"ｱﾌﾟﾘｹｰｼｮﾝﾙｰﾄ", 140},
                                       {"ｱﾌﾟﾘｹｰｼｮﾝPDB", 140},
                                       {"ｱﾌﾟﾘｹｰｼｮﾝSEED", 140},
                                       {"ﾌﾟﾛｷｼPDB", 140}});
    SetContainerColumns(*m_lstDbInfo, columns);
    if (!owner)
        return;
    struct Close
    {
        TqzQuery* q;
        ~Close() { q->close(); }
    } close{m_qryContainer};
    m_qryContainer->setSQL(PdbListSQL(owner->DBVerEx()));
    TqzQuery& q = *m_qryContainer;
    for (q.open(); !q.eof(); q.next()) {
        auto* item = new QTreeWidgetItem(m_lstDbInfo);
        const QString mode = q.fieldByName(QStringLiteral("OPEN_MODE")).asString();
        const int image = PdbImage(mode);
        item->setIcon(0, TqzImageList::instance().Icon(image));
        item->setData(0, kContainerImageRole, image);
        item->setText(0, q.fieldByName(QStringLiteral("CON_ID")).asString());
        item->setText(1, q.fieldByName(QStringLiteral("NAME")).asString());
        item->setText(2, mode);
        item->setText(3, q.fieldByName(QStringLiteral("RESTRICTED")).asString() == QLatin1String("YES")
                             ? QStringLiteral("RESTRICTED")
                             : QString());
        item->setText(4, q.fieldByName(QStringLiteral("OPEN_TIME")).asString());
        QString size = PdbSizeText(q.fieldByName(QStringLiteral("TOTAL_SIZE")).asString());
        if (image == ciPdbClosed && PdbSizeIsZero(size))
            size = QStringLiteral("-------");
        item->setText(5, size);
        item->setText(6, q.fieldByName(QStringLiteral("LOGGING")).asString());
        if (wide) {
            int column = 7;
            for (const char* field : {"FORCE_LOGGING", "FORCE_NOLOGGING", "APPLICATION_ROOT",
                                      "APPLICATION_PDB", "APPLICATION_SEED", "IS_PROXY_PDB"})
                item->setText(column++, q.fieldByName(QString::fromLatin1(field)).asString());
        }
    }
}

void TfrmContainer::ShowPdbInfo()
{
    IObjectWindow* owner = OwnerForm();
    const TqzSqlWaitCursor wait;
    const ContainerHeldPainting held(m_lstDbInfo);
    m_lstDbInfo->setContextMenuPolicy(Qt::NoContextMenu);
    m_lstDbInfo->clear();
    SetContainerColumns(*m_lstDbInfo, {{"No.", 60}, {"名称", 200}, {"値", 300}});
    QTreeWidgetItem* node = m_lstDbTree->currentItem();
    if (!owner || !node)
        return;
    struct Close
    {
        TqzQuery* q;
        ~Close() { q->close(); }
    } close{m_qryContainer};
    TqzQuery& q = *m_qryContainer;
    const bool blocks = owner->DBVerEx() >= 12010002;
    q.setSQL(PdbInfoSQL(owner->DBVerEx()));
    q.paramByName(QStringLiteral("DB_NAME")).setAsWideString(node->text(0));
    q.open();
    if (q.eof())
        return;
    const QString mode = q.fieldByName(QStringLiteral("OPEN_MODE")).asString();
    QString size = PdbSizeText(q.fieldByName(QStringLiteral("TOTAL_SIZE")).asString());
    if (mode != QLatin1String("READ WRITE") && mode != QLatin1String("READ ONLY") && PdbSizeIsZero(size))
        size = QStringLiteral("-------");
    // RAW as hexadecimal digits; a server that hands it over as text has them already.
    const QVariant guid = q.fieldByName(QStringLiteral("GUID")).value();
    const QString guidText = guid.isNull()                            ? QString()
                             : guid.typeId() == QMetaType::QByteArray ? PdbGuidText(guid.toByteArray())
                                                                      : guid.toString().toUpper();
    QList<QPair<const char*, QString>> rows = {
        {"コンテナID", q.fieldByName(QStringLiteral("CON_ID")).asString()},
        {"PDB識別子", q.fieldByName(QStringLiteral("DBID")).asString()},
        {"PDB関連識別子", q.fieldByName(QStringLiteral("CON_UID")).asString()},
        {"PDBグローバル識別子", guidText},
        {"PDB名", q.fieldByName(QStringLiteral("NAME")).asString()},
        {"Openモード", mode},
        {"RESTRICTED権限", q.fieldByName(QStringLiteral("RESTRICTED")).asString()},
        {"開始日時", q.fieldByName(QStringLiteral("OPEN_TIME")).asString()},
        {"システム変更番号", q.fieldByName(QStringLiteral("CREATE_SCN")).asString()},
        {"合計サイズ", size}};
    if (blocks) {
        rows << QPair<const char*, QString>{"ブロック・サイズ",
                                            q.fieldByName(QStringLiteral("BLOCK_SIZE")).asString() +
                                                QStringLiteral(" Byte")}
             << QPair<const char*, QString>{"リカバリー状態",
                                            q.fieldByName(QStringLiteral("RECOVERY_STATUS")).asString()}
             << QPair<const char*, QString>{
                    "スナップショット・クローン",
                    q.fieldByName(QStringLiteral("SNAPSHOT_PARENT_CON_ID")).asString()};
    }
    int number = 0;
    for (const auto& row : rows) {
        auto* item = new QTreeWidgetItem(m_lstDbInfo);
        item->setText(0, QStringLiteral("%1").arg(++number, 2));
        item->setText(1, QString::fromUtf8(row.first));
        item->setText(2, row.second);
    }
}

void TfrmContainer::ShowDataFile(bool root)
{
    const TqzSqlWaitCursor wait;
    const ContainerHeldPainting held(m_lstDataFile);
    m_lstDataFile->clear();
    SetContainerColumns(*m_lstDataFile, {{"ﾌｧｲﾙ名", 680},
                                         {"PDB名", 120},
                                         {"表領域名", 120},
                                         {"ﾌｧｲﾙｻｲｽﾞ", 140, true},
                                         {"状態", 100},
                                         {"ｱｸｾｽ方法", 100},
                                         {"作成日時", 160}});
    QTreeWidgetItem* node = m_lstDbTree->currentItem();
    if (!OwnerForm() || !node)
        return;
    const QString unit = m_cmbSize->currentText();
    const TImSizeUnit size = unit == QLatin1String("B") ? TImSizeUnit{1, 0} : GetSizeUnit(unit);
    struct Close
    {
        TqzQuery* q;
        ~Close() { q->close(); }
    } close{m_qryContainer};
    TqzQuery& q = *m_qryContainer;
    q.setSQL(PdbDataFileSQL(root));
    if (!root)
        q.paramByName(QStringLiteral("DB_NAME")).setAsWideString(node->text(0));
    for (q.open(); !q.eof(); q.next()) {
        auto* item = new QTreeWidgetItem(m_lstDataFile);
        item->setIcon(0, TqzImageList::instance().Icon(ciDataFile));
        item->setText(0, q.fieldByName(QStringLiteral("F_FILE_NAME")).asString());
        item->setText(1, q.fieldByName(QStringLiteral("F_PDB_NAME")).asString());
        item->setText(2, q.fieldByName(QStringLiteral("F_TBS_NAME")).asString());
        const QString bytes = q.fieldByName(QStringLiteral("F_FILE_SIZE")).asString();
        item->setText(3, FormatImSize(bytes.isEmpty() ? QStringLiteral("0") : bytes, size));
        item->setText(4, q.fieldByName(QStringLiteral("STATUS")).asString());
        item->setText(5, q.fieldByName(QStringLiteral("ENABLED")).asString());
        item->setText(6, ContainerDateText(q.fieldByName(QStringLiteral("CREATION_TIME"))));
    }
}

void TfrmContainer::PopupMenu(QWidget* from, const QPoint& at)
{
    // A right click may just have selected another node: the page and the actions follow it
    // before the menu opens.
    if (NodeText(m_lstDbTree->currentItem()) != L_sLastSelPdb)
        RunCommand(this, [this] { ShowDetail(); });
    UpdateActions();
    m_popDbTree->popup(from->mapToGlobal(at));
}

void TfrmContainer::RunStatements(const QStringList& statements, const QString& message)
{
    QStringList ran;
    try {
        const TqzSqlWaitCursor wait;
        for (const QString& sql : statements) {
            m_qrySub->setSQL(sql);
            m_qrySub->execSQL();
            ran << sql;
        }
    } catch (const std::exception& e) {
        // Nothing changed yet: the error is shown as any other.
        if (ran.isEmpty())
            throw;
        // What ran stands (an unplugged PDB whose drop failed): that is said, and the tree
        // shows the PDB as it now is.
        ShowMessageBox((PartialRunLines(ran) << QString::fromUtf8(e.what())).join(QStringLiteral("\r\n")),
                       MB_OK | MB_ICONWARNING);
        Reload(this);
        return;
    }
    ShowMessageBox(message, MB_OK | MB_ICONINFORMATION);
    Reload(this);
}

bool TfrmContainer::ListsObjects(int objType) const
{
    return objType == otPdb;
}

void TfrmContainer::actOpenPdbExecute()
{
    UpdateActions();
    if (!m_actOpenPdb->isEnabled())
        return;
    const QString name = SelPdbName();
    TPdbOpenOption option;
    if (ShowOpenDialog(name, option) != 1)
        return;
    RunStatements({PdbOpenSQL(name, option.sOpenMode, option.bRestricted, false)},
                  QStringLiteral("プラガブルDBをオープンしました。"));
}

void TfrmContainer::actChangePdbModeExecute()
{
    UpdateActions();
    if (!m_actChangePdbMode->isEnabled())
        return;
    const QString name = SelPdbName();
    const bool open = SelImageIndex() == ciPdbOpen;
    TPdbOpenOption option;
    {
        const TqzSqlWaitCursor wait;
        struct Close
        {
            TqzQuery* q;
            ~Close() { q->close(); }
        } close{m_qrySub};
        m_qrySub->setSQL(PdbOpenModeSQL());
        m_qrySub->paramByName(QStringLiteral("DB_NAME")).setAsString(name);
        m_qrySub->open();
        if (!m_qrySub->eof()) {
            option.sOpenMode = m_qrySub->fieldByName(QStringLiteral("OPEN_MODE")).asString();
            option.bRestricted =
                m_qrySub->fieldByName(QStringLiteral("RESTRICTED")).asString() == QLatin1String("YES");
        }
    }
    if (ShowOpenDialog(name, option) != 1)
        return;
    RunStatements({PdbOpenSQL(name, option.sOpenMode, option.bRestricted, open)},
                  QStringLiteral("プラガブルDBのモードを変更しました。"));
}

void TfrmContainer::actClosePdbExecute()
{
    UpdateActions();
    if (!m_actClosePdb->isEnabled())
        return;
    const QString name = SelPdbName();
    bool immediate = false;
    if (ShowCheckMessageBox(name + QStringLiteral(" をクローズしますか？"),
                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
                            {{QStringLiteral("即時終了 オプション"), &immediate}}) != IDYES)
        return;
    RunStatements({PdbCloseSQL(name, immediate)}, QStringLiteral("プラガブルDBをクローズしました。"));
}

void TfrmContainer::actDeletePdbExecute()
{
    UpdateActions();
    if (!m_actDeletePdb->isEnabled())
        return;
    const QString name = SelPdbName();
    bool files = false;
    if (ShowCheckMessageBox(name + QStringLiteral(" を削除しますか？"),
                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
                            {{QStringLiteral("データファイルも破棄"), &files}}) != IDYES)
        return;
    RunStatements({PdbDropSQL(name, files)}, QStringLiteral("プラガブルDBが削除されました。"));
}

void TfrmContainer::actUnPlugPdbExecute()
{
    UpdateActions();
    if (!m_actUnPlugPdb->isEnabled())
        return;
    const QString name = SelPdbName();
    TUnPlugOption option;
    if (ShowUnPlugDialog(name, option) != 1)
        return;
    RunStatements(PdbUnplugSQL(name, option.sOutPutXML, option.bDropPdb),
                  QStringLiteral("プラガブルDBをアンプラグしました。"));
}

void TfrmContainer::OpenPdbEditor(TPdbProcMode mode)
{
    if (mode == TPdbProcMode::ppProxy && !m_actCreateProxyPdb->isEnabled())
        return;
    // The editor tells this window when it has made the PDB.
    TfrmPdb::Create(OwnerForm(), mode == TPdbProcMode::ppClone ? SelPdbName() : QString(), mode);
}

int TfrmContainer::ShowOpenDialog(const QString& name, TPdbOpenOption& option)
{
    QDialog dialog(window());
    dialog.setObjectName(QStringLiteral("dlgPdbOpen"));
    PrepareContainerDialog(dialog,
                           (option.sOpenMode.isEmpty() ? QStringLiteral("PDBのオープン - ")
                                                       : QStringLiteral("PDBのモード変更 - ")) +
                               name,
                           300, 140);
    auto* label = new QLabel(QStringLiteral("Openモード"), &dialog);
    label->setWordWrap(true);
    label->setGeometry(8, 10, dialog.width() - 16, label->sizeHint().height());
    auto* mode = new TqzComboBox(&dialog);
    mode->setObjectName(QStringLiteral("cmbOpenMode"));
    mode->addItems({QStringLiteral("READ WRITE"), QStringLiteral("READ ONLY")});
    if (SelImageIndex() == ciPdbClosed)
        mode->addItem(QStringLiteral("UPGRADE"));
    mode->setGeometry(8, label->geometry().bottom() + 1 + 4, dialog.width() - 16, 24);
    mode->setCurrentIndex(std::max(0, mode->findText(option.sOpenMode)));
    auto* restricted = new TqzCheckBox(QStringLiteral("RESTRICTEDオプション"), &dialog);
    restricted->setObjectName(QStringLiteral("chkRestricted"));
    restricted->setGeometry(8, mode->geometry().bottom() + 1 + 12, dialog.width() - 16, 20);
    restricted->setChecked(!option.sOpenMode.isEmpty() && option.bRestricted);
    AddContainerDialogButtons(dialog);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return 2;
    option.sOpenMode = mode->currentText();
    option.bRestricted = restricted->isChecked();
    return 1;
}

int TfrmContainer::ShowUnPlugDialog(const QString& name, TUnPlugOption& option)
{
    QDialog dialog(window());
    dialog.setObjectName(QStringLiteral("dlgPdbUnPlug"));
    PrepareContainerDialog(dialog, QStringLiteral("PDBのアンプラグ - ") + name, 400, 140);
    auto* label = new QLabel(QStringLiteral("ファイルの出力先"), &dialog);
    label->setGeometry(8, 10, dialog.width() - 16, label->sizeHint().height());
    auto* file = new TqzStrEdit(&dialog);
    file->setObjectName(QStringLiteral("txtOutPutXML"));
    file->setGeometry(8, label->geometry().bottom() + 1 + 4, dialog.width() - 16, 24);
    file->setText(QStringLiteral("UNPLUG_") + name + QStringLiteral(".xml"));
    auto* drop = new TqzCheckBox(QStringLiteral("データベースを破棄"), &dialog);
    drop->setObjectName(QStringLiteral("chkDropPdb"));
    drop->setGeometry(8, file->geometry().bottom() + 1 + 8, dialog.width() - 16, 20);
    drop->setChecked(true);
    AddContainerDialogButtons(dialog);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return 2;
    option.sOutPutXML = file->text();
    option.bDropPdb = drop->isChecked();
    return 1;
}
