// The redo log page of the database information window: the groups with their member files,
// and the commands that add, drop and switch them.

#include "browser/fobject.h"
#include "common/qzconst.h"
#include "common/qzlistfill.h"
#include "common/qzoption.h"
#include "common/qzprivilege.h"
#include "common/qzsubdialogs.h"
#include "monitor/dbstatements.h"
#include "monitor/fdb.h"
#include "monitor/fredolog.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/qzcomctrls.h"
#include "shell/qzimages.h"

#include <QApplication>
#include <QMenu>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kGroupStatusIndex = 4; // the group status among a member's sub-items

// The size in KB with one decimal and thousands separators, right-aligned in 12.
QString KBText(qint64 bytes)
{
    // The cast to double keeps the fraction that integer division would drop. The 12 is a minimum
    // width that pads on the left: a text such as 51,200.0 has eight characters and gets four
    // leading spaces, while a longer one is kept whole.
    return QStringLiteral("%1").arg(
        FormatDecimals(static_cast<double>(bytes) / static_cast<double>(SizeKB), 1), 12);
}

} // namespace

// Builds only the empty tree and its popup menu; ReloadLogFiles fills the rows later. The page is
// created without a parent, so the caller has to place it in a widget that takes ownership.
QWidget* TfrmDB::BuildLogFilePage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    m_lstLogFile = new TqzTreeView(page);
    m_lstLogFile->setObjectName(QStringLiteral("lstLogFile"));
    m_lstLogFile->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The order of these captions is tied to ReloadLogFiles: the group or file name goes in column
    // 0, and the six sub-items of a member row follow in this order from column 1. A change here
    // needs the same change there.
    m_lstLogFile->setHeaderLabels({QStringLiteral("グループ／ファイル名"), QStringLiteral("サイズ(KB)"),
                                   QStringLiteral("THREAD"), QStringLiteral("SCN番号"),
                                   QStringLiteral("SCN時刻"), QStringLiteral("LOG状態"),
                                   QStringLiteral("FILE状態")});
    // One width per caption. The first is only a starting value, because each load fits column 0
    // to its contents.
    const int widths[] = {200, 110, 70, 70, 150, 70, 70};
    for (int i = 0; i < 7; ++i)
        m_lstLogFile->setColumnWidth(i, widths[i]);
    for (int i = 1; i <= 4; ++i)
        m_lstLogFile->SetColumnAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
    m_lstLogFile->setContextMenuPolicy(Qt::CustomContextMenu);

    m_popLogFile = new QMenu(this);
    m_popLogFile->setObjectName(QStringLiteral("popLogFile"));
    // Each command goes through RunCommand instead of being connected to its method directly. The
    // inner lambda copies the method pointer, as it is called long after this helper has returned.
    const auto item = [this](const char* name, const char* caption, void (TfrmDB::*slot)()) {
        QAction* action = m_popLogFile->addAction(QString::fromUtf8(caption));
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this,
                [this, slot] { RunCommand(this, [this, slot] { (this->*slot)(); }); });
        return action;
    };
    m_mnuAddGroup = item("mnuAddGroup", "グループの追加", &TfrmDB::mnuAddGroupClick);
    m_mnuAddMember = item("mnuAddMember", "メンバーの追加", &TfrmDB::mnuAddMemberClick);
    m_mnuDropGroup = item("mnuDropGroup", "グループの削除", &TfrmDB::mnuDropGroupClick);
    m_mnuDropMember = item("mnuDropMember", "メンバーの削除", &TfrmDB::mnuDropMemberClick);
    m_popLogFile->addSeparator();
    m_mnuSwitch = item("mnuSwitch", "REDOロググループの切替", &TfrmDB::mnuSwitchClick);
    connect(m_popLogFile, &QMenu::aboutToShow, this, &TfrmDB::popLogFilePopup);
    // The row under the pointer becomes current before the menu opens, since popLogFilePopup and
    // the commands work on the current item. A click on empty space leaves the earlier row
    // current, and the commands then apply to that one.
    connect(m_lstLogFile, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (QTreeWidgetItem* under = m_lstLogFile->itemAt(at))
            m_lstLogFile->setCurrentItem(under);
        m_popLogFile->popup(m_lstLogFile->viewport()->mapToGlobal(at));
    });
    layout->addWidget(m_lstLogFile, 1);
    return page;
}

void TfrmDB::ReloadLogFiles()
{
    const TqzListFill fill(m_lstLogFile, m_qryLogFile);
    m_lstLogFile->clear();
    try {
        // Each record is one member file: group, file name, size in bytes, then the remaining
        // columns in caption order.
        for (m_qryLogFile->open(); !m_qryLogFile->eof(); m_qryLogFile->next()) {
            if (AppOption.Progress)
                repaint();
            const QString group = m_qryLogFile->fields(0).asString();
            // Looking the group up by its text means its records need not be adjacent: groups 1,
            // 2, 1 give two nodes, the first with two members.
            TqzTreeNode* node = TqzTreeNode::FindName(m_lstLogFile->invisibleRootItem(), group, true);
            if (!node) {
                node = m_lstLogFile->AddChild(nullptr, group);
                node->setIcon(0, TqzImageList::instance().Icon(72));
            }
            TqzTreeNode* member = m_lstLogFile->AddChild(node, m_qryLogFile->fields(1).asString());
            member->setIcon(0, TqzImageList::instance().Icon(71));
            const QString groupStatus = m_qryLogFile->fields(6).asString();
            member->SetSubItems({KBText(m_qryLogFile->fields(2).asLargeInt()),
                                 m_qryLogFile->fields(3).asString(), m_qryLogFile->fields(4).asString(),
                                 m_qryLogFile->fields(5).asString(), groupStatus,
                                 m_qryLogFile->fields(7).asString()});
            // Marks the member rows of the current group in red; the group row itself keeps its
            // normal colour.
            if (groupStatus == QLatin1String("CURRENT"))
                for (int c = 0; c < m_lstLogFile->columnCount(); ++c)
                    member->setForeground(c, Qt::red);
            node->setExpanded(true);
        }
    } catch (const EDatabaseError& e) {
        // Records read before the error stay in the tree, so the list can be partial after the
        // warning.
        ShowPrivilegeWarning(e);
    }
    // The member files' whole names: two of one group differ only near their end.
    m_lstLogFile->resizeColumnToContents(0);
}

// Runs each time the menu opens, so the states follow the current row. With a group row selected,
// dropping a member stays disabled because that row has no parent. An access point of 1 disables
// both member commands but leaves the group commands and the switch available.
void TfrmDB::popLogFilePopup()
{
    TfrmObject* owner = Owner();
    const bool allowed = owner && (owner->G_wDBType() == dbtNomal || owner->G_wDBType() == dbtCDB);
    const bool rds = owner && owner->G_nAcsPoint() == 1;
    QTreeWidgetItem* selected = m_lstLogFile->currentItem();
    m_mnuAddGroup->setEnabled(allowed);
    m_mnuDropGroup->setEnabled(allowed && selected);
    m_mnuAddMember->setEnabled(!rds && allowed && selected);
    m_mnuDropMember->setEnabled(!rds && allowed && selected && selected->parent());
    m_mnuSwitch->setEnabled(allowed);
}

// The tree has two levels, so a member row yields its parent's text and a group row its own. The
// result is empty when nothing is selected.
QString TfrmDB::SelectedGroup() const
{
    QTreeWidgetItem* selected = m_lstLogFile->currentItem();
    if (!selected)
        return QString();
    return selected->parent() ? selected->parent()->text(0) : selected->text(0);
}

void TfrmDB::mnuAddGroupClick()
{
    if (TfrmRedoLog::ShowWindow(OwnerForm()))
        Reload(this);
}

void TfrmDB::mnuAddMemberClick()
{
    if (!m_lstLogFile->currentItem())
        return;
    bool ok = false;
    // Text that is not a valid int clears ok, and the dialog then starts from group 1.
    int group = SelectedGroup().toInt(&ok);
    if (!ok)
        group = 1;
    if (TfrmRedoLog::ShowWindow(OwnerForm(), group))
        Reload(this);
}

void TfrmDB::mnuDropGroupClick()
{
    TfrmObject* owner = Owner();
    if (!owner || !m_lstLogFile->currentItem())
        return;
    // The second button, No, is the default, so pressing Enter at once drops nothing.
    if (ShowMessageBox(QStringLiteral("REDOロググループを削除しますか？"),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // The group number comes from the dictionary: a number, never text to quote.
    const QString group = QString::number(SelectedGroup().toLongLong());
    owner->ExecuteSQL(RedoDropGroupStatement(group, owner->G_nAcsPoint() == 1));
    Reload(this);
}

void TfrmDB::mnuDropMemberClick()
{
    TfrmObject* owner = Owner();
    QTreeWidgetItem* selected = m_lstLogFile->currentItem();
    // A group row is turned away because its column 0 holds the group number, while the statement
    // below takes that column as the file name.
    if (!owner || !selected || !selected->parent())
        return;
    if (ShowMessageBox(QStringLiteral("REDOログメンバーを削除しますか？"),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    owner->ExecuteSQL(RedoDropMemberStatement(selected->text(0)));
    Reload(this);
}

// Needs no selected row, only an owner. The reload afterwards reads the statuses again, so the red
// rows follow the group now reported as CURRENT.
void TfrmDB::mnuSwitchClick()
{
    TfrmObject* owner = Owner();
    if (!owner)
        return;
    if (ShowMessageBox(QStringLiteral("REDOロググループを切替ますか？"),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    owner->ExecuteSQL(RedoSwitchStatement(owner->G_nAcsPoint() == 1));
    Reload(this);
}
