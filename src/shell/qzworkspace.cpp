#include "shell/qzworkspace.h"

#include "common/qzreg.h"
#include "common/qzsubdialogs.h"
#include "shell/eabort.h"
#include "shell/objectwindow.h"
#include "shell/qzimages.h"
#include "shell/rowlimitprompt.h"

#include <QAction>
#include <QActionGroup>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>

QList<TqzWorkSpace> WorkSpaces;
std::function<void(IObjectWindow&, const QString&, const QString&, int)> TqzWorkSpaceList::OpenExecWindow;

namespace {

const QString kWorkSpaceKey = kSettingsRootKey.toString() + QStringLiteral("\\WORKSPACE");
constexpr int kTableType = 45;
constexpr int kTypeRole = Qt::UserRole;
constexpr int kTitleRole = Qt::UserRole + 1; // the title before an in-place edit

bool IsDataType(int type)
{
    return type == 45 || type == 47 || type == 61; // table, view, materialized view
}

bool IsProgramType(int type)
{
    return type >= 51 && type <= 54; // procedure, function, package, package body
}

} // namespace

void LoadWorkSpace()
{
    TqzRegistry registry;
    QStringList names;
    if (registry.OpenKey(kWorkSpaceKey, true))
        names = registry.GetKeyNames();
    registry.CloseKey();
    QList<TqzWorkSpace> entries(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        TqzRegistry entry;
        if (!entry.OpenKeyReadOnly(kWorkSpaceKey + QLatin1Char('\\') + names.at(i)))
            continue;
        TqzWorkSpace& w = entries[i];
        w.ObjectType = entry.GetInteger(QStringLiteral("ObjectType"), kTableType);
        w.Title = entry.GetString(QStringLiteral("Title"), QString());
        w.Schema = entry.GetString(QStringLiteral("Schema"), QString());
        w.ObjectName = entry.GetString(QStringLiteral("ObjectName"), QString());
        w.Connect = entry.GetString(QStringLiteral("Connect"), QString());
    }
    WorkSpaces = entries;
}

void SaveWorkSpace()
{
    TqzRegistry registry;
    if (registry.OpenKey(kSettingsRootKey.toString(), true))
        registry.DeleteKey(QStringLiteral("WORKSPACE"));
    registry.CloseKey();
    for (qsizetype i = 0; i < WorkSpaces.size(); ++i) {
        TqzRegistry entry;
        if (!entry.OpenKey(kWorkSpaceKey + QLatin1Char('\\') + QString::number(i), true))
            continue;
        const TqzWorkSpace& w = WorkSpaces.at(i);
        entry.WriteInteger(QStringLiteral("ObjectType"), w.ObjectType);
        entry.WriteString(QStringLiteral("Title"), w.Title);
        entry.WriteString(QStringLiteral("Schema"), w.Schema);
        entry.WriteString(QStringLiteral("ObjectName"), w.ObjectName);
        entry.WriteString(QStringLiteral("Connect"), w.Connect);
    }
}

TqzWorkSpaceList::TqzWorkSpaceList(QWidget* parent)
    : TqzListView(parent)
{
    setObjectName(QStringLiteral("lstWorkSpace"));
    setToolTip(QString());
    setStatusTip(
        QStringLiteral("頻繁に利用するオブジェクトを登録する事で、すばやくオブジェクト情報を参照できます。"));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setRootIsDecorated(false);
    setColumnCount(4);
    setHeaderLabels({QStringLiteral("タイトル"), QStringLiteral("オブジェクト名"), QStringLiteral("スキーマ"),
                     QStringLiteral("データベース")});
    const int widths[4] = {200, 160, 160, 160};
    for (int i = 0; i < 4; ++i)
        setColumnWidth(i, widths[i]);
    SetViewStyleKind(vsSmallIcon);
    CreatePopup();
    connect(this, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunCommand(this, [this] { OpenSelected(TqzWorkSpaceOpen::ByOption); }); });
    connect(this, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item) { lstWorkSpaceEdited(item); });
}

void TqzWorkSpaceList::CreatePopup()
{
    m_popWorkSpace = new QMenu(this);
    m_popWorkSpace->setObjectName(QStringLiteral("popWorkSpace"));
    const auto entry = [this](QMenu* menu, const char* name, const char* caption, std::function<void()> run) {
        QAction* a = menu->addAction(QString::fromUtf8(caption));
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, [this, run] { RunCommand(this, run); });
        return a;
    };
    entry(m_popWorkSpace, "mnuWorkSpaceOpenDefine", "定義情報を開く(&O)",
          [this] { OpenSelected(TqzWorkSpaceOpen::Define); });
    entry(m_popWorkSpace, "mnuWorkSpaceOpenSource", "ソースを開く(&S)",
          [this] { OpenSelected(TqzWorkSpaceOpen::Source); });
    entry(m_popWorkSpace, "mnuWorkSpaceOpenData", "データを開く(&T)",
          [this] { OpenSelected(TqzWorkSpaceOpen::Data); });
    entry(m_popWorkSpace, "mnuWorkSpaceOpenDataTop", "データを開く(件数指定)(&M)",
          [this] { OpenSelected(TqzWorkSpaceOpen::DataTop); });
    entry(m_popWorkSpace, "mnuWorkSpaceExec", "実行(&E)", [this] { ExecSelected(); });
    entry(m_popWorkSpace, "mnuWorkSpaceRename", "名前の変更(&R)", [this] { RenameSelected(); });
    m_popWorkSpace->addSeparator();
    entry(m_popWorkSpace, "mnuWorkSpaceDelete", "ワークスペースからオブジェクトを削除する(&D)",
          [this] { DeleteSelected(); });
    m_popWorkSpace->addSeparator();
    QMenu* align = m_popWorkSpace->addMenu(QStringLiteral("表示位置(&A)"));
    align->menuAction()->setObjectName(QStringLiteral("mnuWorkSpaceAlign"));
    const struct
    {
        const char* Name;
        const char* Caption;
        int Align;
    } sides[] = {{"mnuWorkSpaceTop", "上(&T)", 1},
                 {"mnuWorkSpaceBottom", "下(&B)", 2},
                 {"mnuWorkSpaceLeft", "左(&L)", 3},
                 {"mnuWorkSpaceRight", "右(&R)", 4}};
    for (const auto& side : sides) {
        const int value = side.Align;
        QAction* a = entry(align, side.Name, side.Caption, [this, value] {
            if (OnAlign)
                OnAlign(value);
        });
        a->setCheckable(true);
        a->setData(value);
    }
    const struct
    {
        const char* Name;
        const char* Caption;
        Style Kind;
    } styles[] = {{"mnuWorkSpaceSmallIcon", "表示 - 小アイコン(&U)", vsSmallIcon},
                  {"mnuWorkSpaceIcon", "表示 - アイコン(&I)", vsIcon},
                  {"mnuWorkSpaceReport", "表示 - 一覧(&L)", vsList},
                  {"mnuWorkSpaceList", "表示 - 詳細(&V)", vsReport}};
    for (const auto& style : styles) {
        const Style kind = style.Kind;
        QAction* a =
            entry(m_popWorkSpace, style.Name, style.Caption, [this, kind] { SetViewStyleKind(kind); });
        a->setCheckable(true);
        a->setData(int(kind));
    }
    connect(m_popWorkSpace, &QMenu::aboutToShow, this, [this] { popWorkSpacePopup(); });
}

void TqzWorkSpaceList::popWorkSpacePopup()
{
    QTreeWidgetItem* selected = currentItem() && currentItem()->isSelected() ? currentItem()
                                : selectedItems().isEmpty()                  ? nullptr
                                                                             : selectedItems().first();
    const int type = selected ? selected->data(0, kTypeRole).toInt() : -1;
    const auto set = [this](const char* name, bool enabled) {
        if (auto* a = m_popWorkSpace->findChild<QAction*>(QString::fromLatin1(name)))
            a->setEnabled(enabled);
    };
    for (const char* name :
         {"mnuWorkSpaceOpenDefine", "mnuWorkSpaceOpenSource", "mnuWorkSpaceRename", "mnuWorkSpaceDelete"})
        set(name, selected != nullptr);
    set("mnuWorkSpaceOpenData", selected && IsDataType(type));
    set("mnuWorkSpaceOpenDataTop", selected && IsDataType(type));
    set("mnuWorkSpaceExec", selected && IsProgramType(type) && OpenExecWindow);
    const int align = CurrentAlign ? CurrentAlign() : 2;
    for (QAction* a : m_popWorkSpace->findChildren<QAction*>()) {
        if (a->objectName() == QLatin1String("mnuWorkSpaceAlign"))
            a->setEnabled(isVisible());
        else if (a->objectName().startsWith(QLatin1String("mnuWorkSpace")) && a->isCheckable()) {
            const bool isAlign = a->objectName() == QLatin1String("mnuWorkSpaceTop") ||
                                 a->objectName() == QLatin1String("mnuWorkSpaceBottom") ||
                                 a->objectName() == QLatin1String("mnuWorkSpaceLeft") ||
                                 a->objectName() == QLatin1String("mnuWorkSpaceRight");
            a->setChecked(isAlign ? a->data().toInt() == align : a->data().toInt() == int(m_style));
        }
    }
}

void TqzWorkSpaceList::contextMenuEvent(QContextMenuEvent* event)
{
    m_popWorkSpace->popup(event->globalPos());
    event->accept();
}

void TqzWorkSpaceList::SetViewStyleKind(Style style)
{
    m_style = style;
    SetViewStyle(style == vsReport ? TListViewStyle::Report : TListViewStyle::List);
    setIconSize(style == vsIcon ? QSize(32, 32) : QSize(16, 16));
}

TqzWorkSpace TqzWorkSpaceList::EntryOf(const QTreeWidgetItem* item)
{
    TqzWorkSpace entry;
    entry.ObjectType = item->data(0, kTypeRole).toInt();
    entry.Title = item->text(0);
    entry.ObjectName = item->text(1);
    entry.Schema = item->text(2);
    entry.Connect = item->text(3);
    return entry;
}

void TqzWorkSpaceList::ShowWorkSpace(IObjectWindow* eraseForm)
{
    setUpdatesEnabled(false);
    m_filling = true;
    struct Resume
    {
        TqzWorkSpaceList* List;
        ~Resume()
        {
            List->m_filling = false;
            List->setUpdatesEnabled(true);
        }
    } resume{this};
    clear();
    QStringList open;
    if (ObjectWindows) {
        for (IObjectWindow* w : ObjectWindows()) {
            if (w != eraseForm)
                open << w->ConnectionText();
        }
    }
    LoadWorkSpace();
    const TqzImageList& images = TqzImageList::instance();
    for (const TqzWorkSpace& w : WorkSpaces) {
        if (!open.contains(w.Connect))
            continue;
        auto* item = new QTreeWidgetItem(this, {w.Title, w.ObjectName, w.Schema, w.Connect});
        item->setIcon(0, images.Icon(w.ObjectType));
        item->setData(0, kTypeRole, w.ObjectType);
        item->setData(0, kTitleRole, w.Title);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    Sort();
}

IObjectWindow* TqzWorkSpaceList::SourceWindow(const QObject* source) const
{
    if (!source || !ObjectWindows)
        return nullptr;
    for (IObjectWindow* w : ObjectWindows()) {
        const QObject* list = w->Window()->findChild<QObject*>(QStringLiteral("lstObject"));
        if (list && (source == list || source->parent() == list))
            return w;
    }
    return nullptr;
}

void TqzWorkSpaceList::dragEnterEvent(QDragEnterEvent* event)
{
    if (SourceWindow(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TqzWorkSpaceList::dragMoveEvent(QDragMoveEvent* event)
{
    if (SourceWindow(event->source()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TqzWorkSpaceList::dropEvent(QDropEvent* event)
{
    IObjectWindow* source = SourceWindow(event->source());
    if (!source) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    AddObjects(*source);
}

void TqzWorkSpaceList::AddObjects(IObjectWindow& source)
{
    auto* list = source.Window()->findChild<QTreeWidget*>(QStringLiteral("lstObject"));
    if (!list)
        return;
    const QString connect = source.ConnectionText();
    bool added = false;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = list->topLevelItem(i);
        if (!item->isSelected())
            continue;
        TqzWorkSpace entry;
        // The object list keeps each item's image index, its type code, with the item.
        entry.ObjectType = item->data(0, Qt::UserRole).toInt();
        entry.ObjectName = item->text(0);
        entry.Schema = item->text(1);
        entry.Connect = connect;
        entry.Title = entry.ObjectName + QStringLiteral(" (") + entry.Schema + QLatin1Char(')');
        const bool known = std::any_of(WorkSpaces.cbegin(), WorkSpaces.cend(),
                                       [&](const TqzWorkSpace& w) { return w.SameObject(entry); });
        if (known)
            continue;
        WorkSpaces << entry;
        added = true;
    }
    if (added) {
        SaveWorkSpace();
        ShowWorkSpace(nullptr);
    }
}

void TqzWorkSpaceList::OpenSelected(TqzWorkSpaceOpen how)
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        if (!item->isSelected())
            continue;
        const TqzWorkSpace entry = EntryOf(item);
        IObjectWindow* owner = GetDBForm ? GetDBForm(entry.Connect) : nullptr;
        if (!owner)
            continue;
        TOpenMode mode = AppOption.OpenMode;
        int top = 0;
        switch (how) {
        case TqzWorkSpaceOpen::ByOption:
            break;
        case TqzWorkSpaceOpen::Define:
            mode = omDefine;
            break;
        case TqzWorkSpaceOpen::Source:
            mode = omSource;
            break;
        case TqzWorkSpaceOpen::Data:
            mode = omData;
            break;
        case TqzWorkSpaceOpen::DataTop:
            if (!InputRowLimit(AppTitle(), top))
                return;
            mode = omData;
            break;
        }
        owner->OpenObject(entry.ObjectType, entry.Schema, entry.ObjectName, mode, true, top);
    }
}

void TqzWorkSpaceList::ExecSelected()
{
    if (!OpenExecWindow)
        return;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = topLevelItem(i);
        if (!item->isSelected())
            continue;
        const TqzWorkSpace entry = EntryOf(item);
        if (IObjectWindow* owner = GetDBForm ? GetDBForm(entry.Connect) : nullptr)
            OpenExecWindow(*owner, entry.Schema, entry.ObjectName, entry.ObjectType);
    }
}

void TqzWorkSpaceList::RenameSelected()
{
    QTreeWidgetItem* item = currentItem();
    if (!item || !item->isSelected()) {
        const QList<QTreeWidgetItem*> selected = selectedItems();
        item = selected.isEmpty() ? nullptr : selected.first();
    }
    if (item)
        editItem(item, 0);
}

void TqzWorkSpaceList::lstWorkSpaceEdited(QTreeWidgetItem* item)
{
    if (m_filling || !item)
        return;
    const QString before = item->data(0, kTitleRole).toString();
    const QString after = item->text(0);
    if (after == before)
        return;
    {
        const QSignalBlocker block(this);
        item->setData(0, kTitleRole, after);
    }
    TqzWorkSpace entry = EntryOf(item);
    for (TqzWorkSpace& w : WorkSpaces) {
        if (w.SameObject(entry)) {
            w.Title = after;
            SaveWorkSpace();
            return;
        }
    }
}

void TqzWorkSpaceList::DeleteSelected()
{
    for (const QTreeWidgetItem* item : selectedItems()) {
        const TqzWorkSpace entry = EntryOf(item);
        for (qsizetype i = 0; i < WorkSpaces.size(); ++i) {
            if (WorkSpaces.at(i).SameObject(entry)) {
                WorkSpaces.removeAt(i);
                break;
            }
        }
    }
    SaveWorkSpace();
    ShowWorkSpace(nullptr);
}

bool TqzWorkSpaceList::Editing() const
{
    return state() == QAbstractItemView::EditingState;
}

void TqzWorkSpaceList::keyPressEvent(QKeyEvent* event)
{
    if (!Editing() && event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_Delete) {
            RunCommand(this, [this] { DeleteSelected(); });
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            RunCommand(this, [this] { OpenSelected(TqzWorkSpaceOpen::ByOption); });
            event->accept();
            return;
        }
    }
    TqzListView::keyPressEvent(event);
}
