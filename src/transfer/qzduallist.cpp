#include "transfer/qzduallist.h"

#include "common/qzsubwidgets.h"
#include "shell/qzcomctrls.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>

namespace {

constexpr int kFirstColumnWidth = 120;
constexpr int kMargin = 25;

TqzListView* NewList(QWidget* parent, const char* name)
{
    auto* list = new TqzListView(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->SetRowSelect(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setRootIsDecorated(false);
    list->setHeaderLabels({QStringLiteral("所有者"), QStringLiteral("オブジェクト名")});
    list->header()->setStretchLastSection(false);
    return list;
}

} // namespace

TqzDualListPicker::TqzDualListPicker(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlSelect2"));
    m_lstSelect = NewList(this, "lstSelect");
    m_lstAll = NewList(this, "lstAll");
    for (TqzListView* list : {m_lstSelect, m_lstAll})
        list->installEventFilter(this);
    connect(m_lstAll, &QTreeWidget::itemDoubleClicked, this, [this] { btnInsClick(); });
    connect(m_lstSelect, &QTreeWidget::itemDoubleClicked, this, [this] { btnDelClick(); });

    m_tolInsDel = new QToolBar(this);
    m_tolInsDel->setObjectName(QStringLiteral("tolInsDel"));
    m_tolInsDel->setOrientation(Qt::Vertical);
    m_tolInsDel->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const std::tuple<const char*, const char*, void (TqzDualListPicker::*)()> buttons[] = {
        {"btnInsAll", "全て追加", &TqzDualListPicker::btnInsAllClick},
        {"btnIns", "追加", &TqzDualListPicker::btnInsClick},
        {"btnDel", "削除", &TqzDualListPicker::btnDelClick},
        {"btnDelAll", "全て削除", &TqzDualListPicker::btnDelAllClick}};
    for (const auto& [name, caption, handler] : buttons) {
        QAction* action = m_tolInsDel->addAction(QString::fromUtf8(caption));
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, handler);
        if (QWidget* button = m_tolInsDel->widgetForAction(action)) {
            button->setObjectName(QString::fromLatin1(name));
            button->setMinimumWidth(64);
        }
    }

    m_txtFind = new TqzStrEdit(this);
    m_txtFind->setObjectName(QStringLiteral("txtFind"));
    m_txtFind->setToolTip(QStringLiteral("選択可能オブジェクトを検索"));
    m_txtFind->installEventFilter(this);
    m_btnFind = new QToolButton(this);
    m_btnFind->setObjectName(QStringLiteral("btnFind"));
    m_btnFind->setIcon(TqzImageList::instance().Icon(23));
    m_btnFind->setToolTip(QStringLiteral("選択可能オブジェクトを検索"));
    connect(m_btnFind, &QToolButton::clicked, this, &TqzDualListPicker::btnFindClick);

    auto* findRow = new QHBoxLayout;
    findRow->addWidget(new QLabel(QStringLiteral("選択可能オブジェクト"), this));
    findRow->addWidget(m_txtFind, 1);
    findRow->addWidget(m_btnFind);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 4, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("対象オブジェクト"), this), 0, 0);
    layout->addLayout(findRow, 0, 2);
    layout->addWidget(m_lstSelect, 1, 0);
    layout->addWidget(m_tolInsDel, 1, 1, Qt::AlignCenter);
    layout->addWidget(m_lstAll, 1, 2);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(2, 1);
    layout->setRowStretch(1, 1);
    SetTwoColumns(false);
}

void TqzDualListPicker::SetTwoColumns(bool on)
{
    m_twoColumns = on;
    for (TqzListView* list : {m_lstSelect, m_lstAll})
        FitColumns(*list);
}

void TqzDualListPicker::FitColumns(TqzListView& list)
{
    const int width = list.width();
    if (m_twoColumns) {
        list.setColumnHidden(1, false);
        list.setColumnWidth(0, kFirstColumnWidth);
        list.setColumnWidth(1, qMax(40, width - kFirstColumnWidth - kMargin));
    } else {
        list.setColumnWidth(0, qMax(40, width - kMargin));
        list.setColumnHidden(1, true);
    }
}

void TqzDualListPicker::Clear()
{
    m_lstSelect->clear();
    m_lstAll->clear();
}

void TqzDualListPicker::AddAvailable(const QString& name, const QString& second)
{
    auto* item = new QTreeWidgetItem(m_lstAll);
    item->setText(0, name);
    item->setText(1, second);
}

void TqzDualListPicker::AddSelected(const QString& name, const QString& second)
{
    auto* item = new QTreeWidgetItem(m_lstSelect);
    item->setText(0, name);
    item->setText(1, second);
}

bool TqzDualListPicker::RemoveAvailable(const QString& name, const QString& second)
{
    for (int i = 0; i < m_lstAll->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_lstAll->topLevelItem(i);
        if (item->text(0) == name && item->text(1) == second) {
            delete m_lstAll->takeTopLevelItem(i);
            return true;
        }
    }
    return false;
}

void TqzDualListPicker::SortAvailable()
{
    m_lstAll->Sort();
}

QList<QPair<QString, QString>> TqzDualListPicker::Selected() const
{
    QList<QPair<QString, QString>> entries;
    for (int i = 0; i < m_lstSelect->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_lstSelect->topLevelItem(i);
        entries.append({item->text(0), item->text(1)});
    }
    return entries;
}

// The entries go to the end of the other list in their order; neither list is sorted again, so
// that what stays in a list stays where the user saw it.
void TqzDualListPicker::Move(TqzListView& from, TqzListView& to, bool all)
{
    // Taken from the last to the first, so that the indexes of those still to take stay valid.
    QList<QTreeWidgetItem*> taken;
    for (int i = from.topLevelItemCount() - 1; i >= 0; --i)
        if (all || from.topLevelItem(i)->isSelected())
            taken.prepend(from.takeTopLevelItem(i));
    for (QTreeWidgetItem* item : taken) {
        auto* moved = new QTreeWidgetItem(&to);
        moved->setText(0, item->text(0));
        if (m_twoColumns)
            moved->setText(1, item->text(1));
        delete item;
    }
}

void TqzDualListPicker::btnInsClick()
{
    Move(*m_lstAll, *m_lstSelect, false);
}

void TqzDualListPicker::btnInsAllClick()
{
    Move(*m_lstAll, *m_lstSelect, true);
}

void TqzDualListPicker::btnDelClick()
{
    Move(*m_lstSelect, *m_lstAll, false);
}

void TqzDualListPicker::btnDelAllClick()
{
    Move(*m_lstSelect, *m_lstAll, true);
}

void TqzDualListPicker::btnFindClick()
{
    FindInListView(m_txtFind, m_lstAll);
}

bool TqzDualListPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && (watched == m_lstSelect || watched == m_lstAll)) {
        FitColumns(*static_cast<TqzListView*>(watched));
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == m_lstAll && enter) {
            btnInsClick();
            return true;
        }
        if (watched == m_lstSelect && key == Qt::Key_Delete) {
            btnDelClick();
            return true;
        }
        if (watched == m_txtFind && enter) {
            btnFindClick();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
