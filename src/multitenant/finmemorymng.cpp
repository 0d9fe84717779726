#include "multitenant/finmemorymng.h"

#include "browser/fobject.h"
#include "common/qzconst.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzprivilege.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "grid/gridexport.h"
#include "multitenant/inmemorysql.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/objectwindow.h"
#include "shell/qzcomctrls.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"
#include "shell/qztoolparts.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kTitle = QStringLiteral("インメモリ情報");
constexpr int kHelpContext = 41900;
constexpr int kWindowIcon = 131;
constexpr int kTotalIcon = 130;
const QString kTotalCaption = QStringLiteral("TOTAL SIZE");

// Data of column 0: the row's object type code; the PDB name or the parameter type that no
// column shows.
constexpr int kTypeRole = Qt::UserRole;
constexpr int kExtraRole = Qt::UserRole + 1;

const QColor kTotalColor(0, 0, 255);

// The usage column with its bar: silver for the whole, blue for the part used, the percentage
// in the 70 pixels at the right.
class UsageBarDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        QRect bar = option.rect.adjusted(0, 2, -70, -2);
        if (bar.width() > 0) {
            painter->fillRect(bar, QColor(192, 192, 192));
            bool ok = false;
            double value = QString(text).replace(QStringLiteral(" %"), QString()).toDouble(&ok);
            if (!ok)
                value = 0;
            const int length = static_cast<int>(bar.width() * value / 100);
            bar.adjust(0, 2, 0, -2);
            bar.setWidth(length);
            if (length > 0)
                painter->fillRect(bar, kTotalColor);
        }
        painter->save();
        painter->setPen(index.data(Qt::ForegroundRole).canConvert<QBrush>()
                            ? index.data(Qt::ForegroundRole).value<QBrush>().color()
                            : option.palette.color(QPalette::Text));
        const QRect area = option.rect.adjusted(5, 0, -5, 0);
        painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter,
                          painter->fontMetrics().elidedText(text, Qt::ElideRight, area.width()));
        painter->restore();
    }
};

TqzListView* NewList(QWidget* parent, const char* name, bool multi,
                     const QList<QPair<const char*, int>>& columns, const QList<int>& rightAligned)
{
    auto* list = new TqzListView(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setSelectionMode(multi ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    list->SetRowSelect(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setRootIsDecorated(false);
    QStringList headers;
    for (const auto& column : columns)
        headers << QString::fromUtf8(column.first);
    list->setHeaderLabels(headers);
    for (int i = 0; i < columns.size(); ++i)
        list->setColumnWidth(i, columns.at(i).second);
    for (int column : rightAligned)
        list->SetColumnAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    return list;
}

const QList<QPair<const char*, int>> kObjectHead = {
    {"オブジェクト名", 160}, {"パーティション名", 160}, {"所有者", 120}, {"タイプ", 160}};

} // namespace

TfrmInMemoryMng* TfrmInMemoryMng::ShowWindow(IObjectWindow* owner)
{
    if (!owner)
        return nullptr;
    if (auto* open = FindOpen<TfrmInMemoryMng>(kTitle, owner))
        return open;
    auto* window = new TfrmInMemoryMng(owner);
    if (!window->CheckInMemoryAccess()) {
        delete window;
        return nullptr;
    }
    try {
        window->Open(kWindowIcon);
    } catch (...) {
        // A list that cannot be read at the opening leaves no window behind.
        window->CloseWindow();
        window->deleteLater();
        throw;
    }
    window->SizeFirstOpening();
    return window;
}

TfrmInMemoryMng::TfrmInMemoryMng(IObjectWindow* owner)
    : TqzToolForm(kTitle, owner, QStringLiteral("INMEMORYMNG"))
{
    setObjectName(QStringLiteral("frmInMemoryMng"));
    setProperty("helpContext", kHelpContext);
    resize(1098, 600);
    BuildControls();
    m_qryInMemoryMng = CreateQuery();
    m_qryInMemoryMng->setObjectName(QStringLiteral("qryInMemoryMng"));
    TqzForm::LoadWindowSize();
}

QWidget* TfrmInMemoryMng::NewObjectPage(const char* name, TqzListView*& list, QWidget*& head,
                                        const QList<QPair<const char*, int>>& columns)
{
    auto* page = new QWidget(m_pages);
    head = new QWidget(page);
    head->setFixedHeight(24);
    auto* headLayout = new QHBoxLayout(head);
    headLayout->setContentsMargins(2, 0, 2, 0);
    QList<int> right;
    for (int i = 0; i < columns.size(); ++i)
        if (QByteArray(columns.at(i).first).contains("サイズ") ||
            QByteArray(columns.at(i).first).contains("数") || QByteArray(columns.at(i).first).contains("率"))
            right << i;
    list = NewList(page, name, true, columns, right);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint& at) {
        UpdateActions();
        m_popObjects->popup(list->viewport()->mapToGlobal(at));
    });
    connect(list, &QTreeWidget::itemSelectionChanged, this, &TfrmInMemoryMng::UpdateActions);
    connect(list, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunCommand(this, [this] { OpenSelectedObjects(); }); });
    list->installEventFilter(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(head);
    layout->addWidget(list, 1);
    return page;
}

void TfrmInMemoryMng::BuildControls()
{
    QAction* actRefresh = NewAction("actRefresh", "最新(&R)", "リストの内容を最新の状態に変更します。", 16);
    QAction* actOutput = NewAction("actOutput", "出力(&O)", "外部出力を行います。", 36);
    m_actOutputExcel = NewAction("actOutputExcel", "Excel出力(&E)", "", 44);
    m_actOutputClipboard = NewAction("actOutputClipboard", "クリップボード出力(&C)", "", 21);
    QAction* actExit = NewAction("actExit", "終了(&X)", "画面を閉じます。", 42);
    m_actChangeParams = NewAction("actChangeParams", "初期化パラメータを変更する", "", -1);
    m_actOpenObjects = NewAction("actOpenObjects", "定義情報を開く", "", 17);
    m_actImCancellation = NewAction("actImCancellation", "IM列ストア設定の解除", "", 41);
    connect(actRefresh, &QAction::triggered, this, [this] { RunCommand(this, [this] { Reload(this); }); });
    connect(m_actOutputExcel, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actOutputExcelExecute(); }); });
    connect(m_actOutputClipboard, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actOutputClipboardExecute(); }); });
    connect(actExit, &QAction::triggered, this, [this] { CloseWindow(); });
    connect(m_actChangeParams, &QAction::triggered, this, [this] {
        if (m_actChangeParams->isEnabled())
            RunCommand(this, [this] { ChangeParam(); });
    });
    connect(m_actOpenObjects, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { OpenSelectedObjects(); }); });
    connect(m_actImCancellation, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { CancelInMemory(); }); });

    QMenu* popOutput = DropDownMenu(*this, *actOutput, "popOutput", {m_actOutputExcel, m_actOutputClipboard});
    connect(popOutput, &QMenu::aboutToShow, this, &TfrmInMemoryMng::UpdateActions);

    QToolBar* tolCmd = CommandBar({actRefresh, actOutput, actExit});
    SetDropDownMode(*tolCmd, actOutput);
    auto* bar = new QHBoxLayout;
    bar->addWidget(tolCmd);
    QWidget* panel = ConnectionPanel();
    m_cmbSize = new TqzComboBox(panel);
    m_cmbSize->setObjectName(QStringLiteral("cmbSize"));
    m_cmbSize->addItems({"TB", "GB", "MB", "KB", "B"});
    m_cmbSize->setMaxVisibleItems(20);
    m_cmbSize->setCurrentText(QStringLiteral("KB"));
    connect(m_cmbSize, &QComboBox::activated, this, [this] {
        if (m_pages->currentIndex() != pgImObjects)
            RunCommand(this, [this] { ShowInMemoryInfo(); });
    });
    panel->layout()->addWidget(new QLabel(QStringLiteral("サイズ"), panel));
    panel->layout()->addWidget(m_cmbSize);
    bar->addWidget(panel, 1);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("pagInMemoryMng"));

    auto* tabDB = new QWidget(m_pages);
    m_lstDbInfo = NewList(tabDB, "lstDbInfo", false,
                          {{"Pool", 100},
                           {"割当領域", 140},
                           {"使用領域", 140},
                           {"空き領域", 140},
                           {"使用率", 210},
                           {"ポピュレート状態", 200}},
                          {1, 2, 3, 4});
    m_lstDbInfo->setFixedHeight(100);
    m_lstDbInfo->setItemDelegateForColumn(4, new UsageBarDelegate(m_lstDbInfo));
    m_lstImParam =
        NewList(tabDB, "lstImParam", false,
                {{"No.", 80}, {"パラメータ名", 320}, {"値", 140}, {"変更", 60}, {"説明文", 360}}, {2});
    auto* popImParam = new QMenu(this);
    popImParam->setObjectName(QStringLiteral("popImParam"));
    popImParam->addAction(m_actChangeParams);
    m_lstImParam->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_lstImParam, &QWidget::customContextMenuRequested, this, [this, popImParam](const QPoint& at) {
        UpdateActions();
        popImParam->popup(m_lstImParam->viewport()->mapToGlobal(at));
    });
    connect(m_lstImParam, &QTreeWidget::itemSelectionChanged, this, &TfrmInMemoryMng::UpdateActions);
    connect(m_lstImParam, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunCommand(this, [this] { ChangeParam(); }); });
    m_lstImParam->installEventFilter(this);
    auto* dbLayout = new QVBoxLayout(tabDB);
    dbLayout->setContentsMargins(2, 2, 2, 2);
    dbLayout->addWidget(new QLabel(QStringLiteral("インメモリ利用状況"), tabDB));
    dbLayout->addWidget(m_lstDbInfo);
    dbLayout->addWidget(new QLabel(QStringLiteral("インメモリ関連の初期化パラメータ"), tabDB));
    dbLayout->addWidget(m_lstImParam, 1);
    m_pages->addTab(tabDB, QStringLiteral("DB内使用状況"));

    m_popObjects = new QMenu(this);
    m_popObjects->setObjectName(QStringLiteral("popObjects"));
    m_popObjects->addActions({m_actOpenObjects, m_actImCancellation});

    QList<QPair<const char*, int>> segment = kObjectHead;
    segment << QPair<const char*, int>{"優先度", 80} << QPair<const char*, int>{"IM列サイズ", 100}
            << QPair<const char*, int>{"IM未割当サイズ", 120} << QPair<const char*, int>{"状態", 100};
    m_pages->addTab(NewObjectPage("lstImSegment", m_lstImSegment, m_heads[pgImSegment], segment),
                    QStringLiteral("ｵﾌﾞｼﾞｪｸﾄ使用状況"));
    QList<QPair<const char*, int>> comp = kObjectHead;
    comp << QPair<const char*, int>{"圧縮前サイズ", 100} << QPair<const char*, int>{"圧縮方法", 140}
         << QPair<const char*, int>{"圧縮率", 90} << QPair<const char*, int>{"IM列サイズ", 100}
         << QPair<const char*, int>{"状態", 100};
    m_pages->addTab(NewObjectPage("lstImObjComp", m_lstImObjComp, m_heads[pgObjComp], comp),
                    QStringLiteral("ｵﾌﾞｼﾞｪｸﾄ圧縮状況"));
    QList<QPair<const char*, int>> imcu = kObjectHead;
    imcu << QPair<const char*, int>{"表領域", 120} << QPair<const char*, int>{"IMCUサイズ", 120}
         << QPair<const char*, int>{"IMCU内行数", 120} << QPair<const char*, int>{"IMCU内列数", 120};
    m_pages->addTab(NewObjectPage("lstImcu", m_lstImcu, m_heads[pgImcu], imcu),
                    QStringLiteral("IMCU使用状況"));
    QList<QPair<const char*, int>> objects = kObjectHead;
    objects << QPair<const char*, int>{"優先度", 80} << QPair<const char*, int>{"圧縮方法", 140}
            << QPair<const char*, int>{"DISTRIBUTE", 120} << QPair<const char*, int>{"DUPLICATE", 120};
    m_pages->addTab(NewObjectPage("lstImObject", m_lstImObject, m_heads[pgImObjects], objects),
                    QStringLiteral("ｵﾌﾞｼﾞｪｸﾄ設定一覧"));

    m_pnlFind = new QWidget(m_heads[pgImcu]);
    m_pnlFind->setObjectName(QStringLiteral("pnlFind"));
    auto* findLayout = new QHBoxLayout(m_pnlFind);
    findLayout->setContentsMargins(0, 0, 0, 0);
    auto* btnFind = new QToolButton(m_pnlFind);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    btnFind->setIcon(TqzImageList::instance().Icon(23));
    btnFind->setToolTip(QStringLiteral("検索"));
    connect(btnFind, &QToolButton::clicked, this, [this] { RunCommand(this, [this] { Reload(this); }); });
    m_txtFind = new TqzStrEdit(m_pnlFind);
    m_txtFind->setObjectName(QStringLiteral("txtFind"));
    m_txtFind->SetCharCase(TEditCharCase::ecUpperCase);
    m_txtFind->installEventFilter(this);
    findLayout->addWidget(btnFind);
    findLayout->addWidget(m_txtFind, 1);
    m_heads[pgImcu]->layout()->addWidget(m_pnlFind);
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        MoveFindPanel(page);
        RunCommand(this, [this] { ShowInMemoryInfo(); });
    });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(m_pages, 1);
    UpdateActions();
}

bool TfrmInMemoryMng::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_txtFind)
                RunCommand(this, [this] { Reload(this); });
            else if (watched == m_lstImParam)
                RunCommand(this, [this] { ChangeParam(); });
            else
                RunCommand(this, [this] { OpenSelectedObjects(); });
            return true;
        }
    }
    return TqzToolForm::eventFilter(watched, event);
}

void TfrmInMemoryMng::closeEvent(QCloseEvent* event)
{
    if (frmMain)
        frmMain->SetDefMessage();
    TqzToolForm::closeEvent(event);
}

TqzListView* TfrmInMemoryMng::ObjectList(int page) const
{
    switch (page) {
    case pgImSegment:
        return m_lstImSegment;
    case pgObjComp:
        return m_lstImObjComp;
    case pgImcu:
        return m_lstImcu;
    case pgImObjects:
        return m_lstImObject;
    default:
        return nullptr;
    }
}

TqzListView* TfrmInMemoryMng::OutputList() const
{
    const int page = m_pages->currentIndex();
    return page == pgDB ? m_lstImParam : ObjectList(page);
}

bool TfrmInMemoryMng::ContainerRoot() const
{
    const IObjectWindow* owner = OwnerForm();
    return owner && owner->G_wDBType() == dbtCDB;
}

void TfrmInMemoryMng::UpdateActions()
{
    const TqzListView* output = OutputList();
    const bool rows = output && output->topLevelItemCount() > 0;
    m_actOutputExcel->setEnabled(rows);
    m_actOutputClipboard->setEnabled(rows);
    const IObjectWindow* owner = OwnerForm();
    const QTreeWidgetItem* param = m_lstImParam->currentItem();
    const bool paramSelected = param && param->isSelected();
    static const QStringList kRootOnly = {"inmemory_size", "inmemory_max_populate_servers",
                                          "inmemory_trickle_repopulate_servers_percent"};
    m_actChangeParams->setEnabled(
        paramSelected && (!owner || owner->G_wDBType() != dbtPDB || !kRootOnly.contains(param->text(1))));
    if (const TqzListView* list = ObjectList(m_pages->currentIndex())) {
        const bool enabled = !list->selectedItems().isEmpty() && !ContainerRoot();
        m_actOpenObjects->setEnabled(enabled);
        m_actImCancellation->setEnabled(enabled);
    }
}

bool TfrmInMemoryMng::CheckInMemoryAccess()
{
    try {
        m_qryInMemoryMng->close();
        m_qryInMemoryMng->setSQL(QStringLiteral("SELECT POOL FROM V$INMEMORY_AREA"));
        m_qryInMemoryMng->open();
        m_qryInMemoryMng->close();
        return true;
    } catch (const EDatabaseError& e) {
        m_qryInMemoryMng->close();
        ShowPrivilegeWarning(e);
        return false;
    }
}

void TfrmInMemoryMng::Reload(QObject* /*sender*/)
{
    ShowInMemoryInfo();
}

void TfrmInMemoryMng::ShowInMemoryInfo()
{
    if (!OwnerForm())
        return;
    UpdateCaption();
    if (!CheckInMemoryAccess()) {
        for (TqzListView* list :
             {m_lstDbInfo, m_lstImParam, m_lstImSegment, m_lstImObjComp, m_lstImcu, m_lstImObject})
            list->clear();
        UpdateActions();
        return;
    }
    switch (m_pages->currentIndex()) {
    case pgDB:
        ShowMemoryArea();
        ShowInMemoryParams();
        break;
    case pgImSegment:
        ShowImSegments(*m_lstImSegment, false);
        break;
    case pgObjComp:
        ShowImSegments(*m_lstImObjComp, true);
        break;
    case pgImcu:
        ShowImcu();
        break;
    case pgImObjects:
        ShowImObjects();
        break;
    }
}

void TfrmInMemoryMng::MoveFindPanel(int page)
{
    if (page == pgDB || !m_heads[page])
        return;
    m_pnlFind->setParent(m_heads[page]);
    m_heads[page]->layout()->addWidget(m_pnlFind);
    m_pnlFind->setToolTip(QStringLiteral("オブジェクト名を検索"));
    m_pnlFind->show();
}

void TfrmInMemoryMng::SetPdbColumn(TqzListView& list)
{
    const int index = &list == m_lstImObjComp ? 9 : 8;
    if (ContainerRoot()) {
        if (list.columnCount() <= index) {
            list.setColumnCount(index + 1);
            list.headerItem()->setText(index, QStringLiteral("PDB名"));
            list.setColumnWidth(index, 120);
        }
    } else if (list.columnCount() > index) {
        list.setColumnCount(index);
    }
}

void TfrmInMemoryMng::Fill(TqzListView& list, const QString& sql, bool search,
                           const std::function<void(TqzQuery& q)>& row)
{
    const TqzSqlWaitCursor wait;
    list.setUpdatesEnabled(false);
    list.clear();
    struct Restore
    {
        TfrmInMemoryMng* w;
        TqzListView& list;
        bool objectPage;
        ~Restore()
        {
            w->m_qryInMemoryMng->close();
            list.setUpdatesEnabled(true);
            w->UpdateActions();
            if (objectPage && w->m_txtFind->isVisible())
                w->m_txtFind->setFocus();
        }
    } restore{this, list, &list != m_lstDbInfo && &list != m_lstImParam};
    m_qryInMemoryMng->close();
    m_qryInMemoryMng->setSQL(sql);
    const QString value = ImSearchValue(m_txtFind->text());
    if (search && !value.isEmpty())
        m_qryInMemoryMng->paramByName(QStringLiteral("S_OBJ_NAME")).setAsWideString(value);
    for (m_qryInMemoryMng->open(); !m_qryInMemoryMng->eof(); m_qryInMemoryMng->next())
        row(*m_qryInMemoryMng);
}

void TfrmInMemoryMng::ShowMemoryArea()
{
    const TImSizeUnit unit = GetSizeUnit(m_cmbSize->currentText());
    Fill(*m_lstDbInfo, InMemoryAreaSQL(ContainerRoot()), false, [&](TqzQuery& q) {
        const QString alloc = q.fieldByName(QStringLiteral("F_ALLOC_SIZE")).asString();
        const QString used = q.fieldByName(QStringLiteral("F_USED_SIZE")).asString();
        const QString free = q.fieldByName(QStringLiteral("F_FREE_SIZE")).asString();
        auto* item = new QTreeWidgetItem(m_lstDbInfo);
        const QString caption = q.fields(0).asString();
        item->setText(0, caption);
        item->setText(1, FormatImSize(alloc, unit));
        item->setText(2, FormatImSize(used, unit));
        item->setText(3, FormatImSize(free, unit));
        item->setText(4, FormatImUsage(used, alloc));
        item->setText(5, q.fields(4).asString());
        if (caption == kTotalCaption) {
            item->setIcon(0, TqzImageList::instance().Icon(kTotalIcon));
            for (int c = 0; c < 6; ++c)
                item->setForeground(c, kTotalColor);
        }
    });
}

void TfrmInMemoryMng::ShowInMemoryParams()
{
    Fill(*m_lstImParam, InMemoryParamsSQL(), false, [&](TqzQuery& q) {
        auto* item = new QTreeWidgetItem(m_lstImParam);
        const QString name = q.fieldByName(QStringLiteral("NAME")).asString();
        item->setText(0, QString::asprintf("%5d", q.fieldByName(QStringLiteral("NUM")).asString().toInt()));
        item->setText(1, name);
        item->setText(2, q.fieldByName(name == QLatin1String("inmemory_size") ? QStringLiteral("SP_VALUE")
                                                                              : QStringLiteral("VALUE"))
                             .asString());
        item->setText(3, ImModifiableText(q.fieldByName(QStringLiteral("ISSYS_MODIFIABLE")).asString()));
        item->setText(4, q.fieldByName(QStringLiteral("DESCRIPTION")).asString());
        item->setData(0, kExtraRole, q.fieldByName(QStringLiteral("TYPE")).asString());
    });
}

namespace {

// An object row: icon and type from OBJECT_TYPE, the caption, the sub-items, and the PDB name
// in its column when the list has one.
void AddObjectRow(TqzListView& list, const QString& caption, const QString& type, const QStringList& subItems,
                  const QString& pdb, int pdbColumn)
{
    auto* item = new QTreeWidgetItem(&list);
    const int code = GetObjectTypeCode(type);
    item->setData(0, kTypeRole, code);
    if (code >= 0)
        item->setIcon(0, TqzImageList::instance().Icon(code));
    item->setText(0, caption);
    for (int i = 0; i < subItems.size(); ++i)
        item->setText(i + 1, subItems.at(i));
    item->setData(0, kExtraRole, pdb);
    if (list.columnCount() > pdbColumn)
        item->setText(pdbColumn, pdb);
}

} // namespace

void TfrmInMemoryMng::ShowImSegments(TqzListView& list, bool compression)
{
    const TImSizeUnit unit = GetSizeUnit(m_cmbSize->currentText());
    SetPdbColumn(list);
    const bool search = !ImSearchValue(m_txtFind->text()).isEmpty();
    Fill(list, ImSegmentSQL(search), search, [&](TqzQuery& q) {
        const auto f = [&q](const char* name) { return q.fieldByName(QString::fromLatin1(name)).asString(); };
        const QString type = f("OBJECT_TYPE");
        QStringList sub{f("SUBOBJECT_NAME"), f("OWNER"), type};
        if (compression)
            sub << FormatImSize(f("BYTES"), unit) << f("INMEMORY_COMPRESSION") << f("COMPRESS_RATE") + " %"
                << FormatImSize(f("INMEMORY_SIZE"), unit) << f("POPULATE_STATUS");
        else
            sub << f("INMEMORY_PRIORITY") << FormatImSize(f("INMEMORY_SIZE"), unit)
                << FormatImSize(f("BYTES_NOT_POPULATED"), unit) << f("POPULATE_STATUS");
        AddObjectRow(list, f("OBJECT_NAME"), type, sub, f("PDB_NAME"), compression ? 9 : 8);
    });
}

void TfrmInMemoryMng::ShowImcu()
{
    const TImSizeUnit unit = GetSizeUnit(m_cmbSize->currentText());
    SetPdbColumn(*m_lstImcu);
    const bool search = !ImSearchValue(m_txtFind->text()).isEmpty();
    Fill(*m_lstImcu, ImcuSQL(search), search, [&](TqzQuery& q) {
        const auto f = [&q](const char* name) { return q.fieldByName(QString::fromLatin1(name)).asString(); };
        const QString type = f("OBJECT_TYPE");
        AddObjectRow(*m_lstImcu, f("OBJECT_NAME"), type,
                     {f("SUBOBJECT_NAME"), f("OWNER"), type, f("TSNAME"),
                      FormatImSize(f("ALLOCATED_LEN"), unit), f("NUM_ROWS"), f("NUM_COLS")},
                     f("PDB_NAME"), 8);
    });
}

void TfrmInMemoryMng::ShowImObjects()
{
    SetPdbColumn(*m_lstImObject);
    const bool search = !ImSearchValue(m_txtFind->text()).isEmpty();
    Fill(*m_lstImObject, ImObjectSQL(search), search, [&](TqzQuery& q) {
        QStringList values;
        for (int i = 0; i < 9; ++i)
            values << q.fields(i).asString();
        AddObjectRow(*m_lstImObject, values.at(0), values.at(3), values.mid(1, 7), values.at(8), 8);
    });
}

bool TfrmInMemoryMng::IsMaterializedView(const QString& owner, const QString& name)
{
    m_qryInMemoryMng->close();
    m_qryInMemoryMng->setSQL(
        QStringLiteral(" SELECT OBJECT_TYPE FROM DBA_OBJECTS OBJ WHERE OBJECT_TYPE = 'MATERIALIZED VIEW' "
                       "AND OWNER = :OWNER AND OBJECT_NAME = :OBJ_NAME"));
    m_qryInMemoryMng->paramByName(QStringLiteral("OWNER")).setAsWideString(owner);
    m_qryInMemoryMng->paramByName(QStringLiteral("OBJ_NAME")).setAsWideString(name);
    struct Close
    {
        TqzQuery* q;
        ~Close() { q->close(); }
    } closer{m_qryInMemoryMng};
    m_qryInMemoryMng->open();
    return !m_qryInMemoryMng->eof();
}

void TfrmInMemoryMng::ChangeParam()
{
    IObjectWindow* owner = OwnerForm();
    QTreeWidgetItem* item = m_lstImParam->currentItem();
    if (!owner || !item || !item->isSelected() || item->text(3) == QStringLiteral("不可"))
        return;
    const QString name = item->text(1);
    QString value = item->text(2);
    if (!InputQueryChecks(AppTitle(), name + QStringLiteral("の値を変更します。"), value, {}, false))
        return;
    const QString sql = ImParamChangeSQL(name, value, item->data(0, kExtraRole).toString(), item->text(3));
    if (ImParamNeedsRestart(name))
        ShowMessageBox(QStringLiteral("再起動後に設定が反映されます。"), MB_OK | MB_ICONINFORMATION);
    owner->ExecuteSQL(sql);
    Reload(this);
}

void TfrmInMemoryMng::OpenSelectedObjects()
{
    IObjectWindow* owner = OwnerForm();
    TqzListView* list = ObjectList(m_pages->currentIndex());
    if (!owner || ContainerRoot() || !list)
        return;
    SelectionLoop(*list, false, [&](QTreeWidgetItem& item) {
        int type = item.data(0, kTypeRole).toInt();
        if (type == otTable || type == otTablePartition || type == otTableSubpartition)
            type = IsMaterializedView(item.text(2), item.text(0)) ? otMaterializedView : otTable;
        owner->OpenObject(type, item.text(2), item.text(0), AppOption.OpenMode, false, 0);
        return LoopStep::Done;
    });
}

void TfrmInMemoryMng::CancelInMemory()
{
    TqzListView* list = ObjectList(m_pages->currentIndex());
    if (!OwnerForm() || ContainerRoot() || !list || list->selectedItems().isEmpty())
        return;
    if (ShowMessageBox(QStringLiteral("IM列ストアの設定を解除しますか？"), MB_YESNO | MB_ICONQUESTION) !=
        IDYES)
        return;
    const LoopCounts counts = SelectionLoop(*list, true, [&](QTreeWidgetItem& item) {
        IObjectWindow* owner = OwnerForm();
        if (!owner)
            return LoopStep::Pending;
        try {
            const int type = item.data(0, kTypeRole).toInt();
            const bool table = type == otTable || type == otTablePartition || type == otTableSubpartition;
            const QString sql = ImCancellationSQL(type, item.text(2), item.text(0), item.text(1),
                                                  table && IsMaterializedView(item.text(2), item.text(0)));
            if (!sql.isEmpty())
                owner->ExecuteSQL(sql);
        } catch (const EDatabaseError&) {
            // With several rows and errors ignored the walk goes on; otherwise the error ends it.
            if (!AppOption.DelErr || list->selectedItems().size() == 1)
                throw;
            return LoopStep::Failed;
        }
        return LoopStep::Done;
    });
    const QString done = QStringLiteral("IM列ストアの設定を解除しました。");
    if (counts.Failed == 0 && counts.Unprocessed == 0 && counts.Pending == 0)
        ShowMessageBox(done, MB_OK | MB_ICONINFORMATION);
    else
        ShowMessageBox(LoopOutcomeText(done, counts.Done, counts.Failed, counts.Unprocessed + counts.Pending),
                       MB_OK | MB_ICONWARNING);
    Reload(this);
}

void TfrmInMemoryMng::actOutputExcelExecute()
{
    TqzListView* list = OutputList();
    if (!list || list->topLevelItemCount() == 0)
        return;
    static const char* const kPrefixes[] = {"IM_PRM_", "IM_SEGM_", "IM_CMPR_", "IM_IMCU_", "IM_OBJ_"};
    GridExcelRule rule;
    rule.rememberFolder = false;
    rule.escapeStops = false;
    GridExport::ToExcel(this, GridExport::ListTexts(*list),
                        QString::fromLatin1(kPrefixes[m_pages->currentIndex()]) +
                            QDate::currentDate().toString(QStringLiteral("yyyyMMdd")),
                        rule);
}

void TfrmInMemoryMng::actOutputClipboardExecute()
{
    TqzListView* list = OutputList();
    if (!list || list->topLevelItemCount() == 0)
        return;
    const TqzSqlWaitCursor wait;
    GridExport::ToClipboard(GridExport::ListTexts(*list), this,
                            {.firstRow = 1, .titleRow = true, .keepLineBreaks = true, .escapeStops = false});
}
