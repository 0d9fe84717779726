#include "scheduler/windows/steppicker.h"

#include "common/qzsubwidgets.h"
#include "shell/eabort.h"
#include "shell/qzcomctrls.h"
#include "shell/qzimages.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TqzStepPicker::TqzStepPicker(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlSpecify"));
    m_lstSelect = NewList("lstSelect", this);
    m_lstAll = NewList("lstAll", this);
    for (TqzListView* list : {m_lstSelect, m_lstAll})
        list->installEventFilter(this);
    connect(m_lstAll, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunCommand(this, [this] { btnInsClick(); }); });
    connect(m_lstSelect, &QTreeWidget::itemDoubleClicked, this,
            [this] { RunCommand(this, [this] { btnDelClick(); }); });

    // The move buttons stand in a column of their own, each always shown.
    auto* moves = new QVBoxLayout;
    moves->addStretch(1);
    const auto button = [this, moves](int image, const char* hint, const char* name,
                                      void (TqzStepPicker::*slot)()) {
        auto* b = new QToolButton(this);
        b->setIcon(TqzImageList::instance().Icon(image));
        b->setToolTip(QString::fromUtf8(hint));
        b->setObjectName(QString::fromLatin1(name));
        moves->addWidget(b);
        connect(b, &QToolButton::clicked, this,
                [this, slot] { RunCommand(this, [this, slot] { (this->*slot)(); }); });
    };
    button(34, "全て追加", "btnInsAll", &TqzStepPicker::btnInsAllClick);
    button(33, "追加", "btnIns", &TqzStepPicker::btnInsClick);
    button(32, "削除", "btnDel", &TqzStepPicker::btnDelClick);
    button(31, "全て削除", "btnDelAll", &TqzStepPicker::btnDelAllClick);
    moves->addStretch(1);

    m_txtFind = new QLineEdit(this);
    m_txtFind->setObjectName(QStringLiteral("txtFind"));
    m_txtFind->installEventFilter(this);
    auto* findBar = new QToolBar(this);
    findBar->setIconSize(QSize(16, 16));
    QToolButton* find = AddImageToolButton(findBar, 23, QStringLiteral("選択可能オブジェクトを検索"));
    find->setObjectName(QStringLiteral("btnFind"));
    connect(find, &QToolButton::clicked, this, [this] { RunCommand(this, [this] { btnFindClick(); }); });

    auto* findRow = new QHBoxLayout;
    findRow->addWidget(new QLabel(QStringLiteral("選択可能ステップ"), this));
    findRow->addWidget(m_txtFind, 1);
    findRow->addWidget(findBar);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("対象ステップ"), this), 0, 0);
    grid->addLayout(findRow, 0, 2);
    grid->addWidget(m_lstSelect, 1, 0);
    grid->addLayout(moves, 1, 1);
    grid->addWidget(m_lstAll, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
}

TqzListView* TqzStepPicker::NewList(const char* name, QWidget* parent)
{
    auto* list = new TqzListView(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->SetRowSelect(true);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setRootIsDecorated(false);
    list->setColumnCount(1);
    list->setHeaderLabels({QStringLiteral("ステップ名")});
    list->setColumnWidth(0, 200);
    return list;
}

void TqzStepPicker::Clear()
{
    m_lstSelect->clear();
    m_lstAll->clear();
}

void TqzStepPicker::AddAvailable(const QString& step)
{
    (new QTreeWidgetItem(m_lstAll))->setText(0, step);
}

void TqzStepPicker::AddSelected(const QString& step)
{
    (new QTreeWidgetItem(m_lstSelect))->setText(0, step);
}

bool TqzStepPicker::TakeAvailable(const QString& step)
{
    for (int i = 0; i < m_lstAll->topLevelItemCount(); ++i) {
        if (m_lstAll->topLevelItem(i)->text(0) == step) {
            delete m_lstAll->takeTopLevelItem(i);
            return true;
        }
    }
    return false;
}

QStringList TqzStepPicker::Selected() const
{
    QStringList steps;
    for (int i = 0; i < m_lstSelect->topLevelItemCount(); ++i)
        steps << m_lstSelect->topLevelItem(i)->text(0);
    return steps;
}

void TqzStepPicker::Move(TqzListView& from, TqzListView& to, bool all)
{
    // From the last item to the first, so that taking one leaves the indexes before it.
    for (int i = from.topLevelItemCount() - 1; i >= 0; --i) {
        if (!all && !from.topLevelItem(i)->isSelected())
            continue;
        QTreeWidgetItem* item = from.takeTopLevelItem(i);
        item->setSelected(false);
        to.addTopLevelItem(item);
    }
    to.Sort();
}

void TqzStepPicker::btnInsClick()
{
    Move(*m_lstAll, *m_lstSelect, false);
}

void TqzStepPicker::btnInsAllClick()
{
    Move(*m_lstAll, *m_lstSelect, true);
}

void TqzStepPicker::btnDelClick()
{
    Move(*m_lstSelect, *m_lstAll, false);
}

void TqzStepPicker::btnDelAllClick()
{
    Move(*m_lstSelect, *m_lstAll, true);
}

void TqzStepPicker::btnFindClick()
{
    FindInListView(m_txtFind, m_lstAll);
}

bool TqzStepPicker::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (enter && watched == m_txtFind) {
            RunCommand(this, [this] { btnFindClick(); });
            return true;
        }
        if (enter && watched == m_lstAll) {
            RunCommand(this, [this] { btnInsClick(); });
            return true;
        }
        if (key == Qt::Key_Delete && watched == m_lstSelect) {
            RunCommand(this, [this] { btnDelClick(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
