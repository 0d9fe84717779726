#include "browser/qztoolform.h"

#include "browser/fobject.h"
#include "common/qzlocalwait.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzdberror.h"
#include "shell/fmain.h"
#include "shell/objectwindow.h"
#include "shell/qzcomctrls.h"
#include "shell/qzimages.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLayout>
#include <QMdiSubWindow>
#include <QToolBar>

QWidget* FindOpenWindow(const QMetaObject& meta, const QString& caption)
{
    return frmMain ? frmMain->FindWindow(meta, caption, true) : nullptr;
}

QString TqzToolForm::ToolCaption(const QString& title, const IObjectWindow* owner)
{
    return owner ? title + QStringLiteral(" - ") + owner->ConnectionText() : title;
}

TqzToolForm::TqzToolForm(const QString& title, IObjectWindow* owner, const QString& sizeKey)
    : TqzForm(owner ? owner->Window() : static_cast<QWidget*>(frmMain), sizeKey)
    , m_title(title)
{
    m_cmbDBName = new QComboBox(this);
    m_cmbDBName->setObjectName(QStringLiteral("cmbDBName"));
    m_cmbDBName->setMinimumWidth(200);
    m_cmbDBName->setItemDelegate(new TqzConnectionItemDelegate(m_cmbDBName));
    connect(m_cmbDBName, &QComboBox::activated, this, [this] { cmbDBNameChange(); });
    UpdateCaption();
}

TfrmObject* TqzToolForm::Owner() const
{
    return dynamic_cast<TfrmObject*>(OwnerForm());
}

QAction* TqzToolForm::Action(const QString& name) const
{
    return findChild<QAction*>(name);
}

QAction* TqzToolForm::NewAction(const char* name, const char* caption, const char* hint, int image)
{
    auto* action = new QAction(QString::fromUtf8(caption), this);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(QString::fromUtf8(hint));
    action->setStatusTip(QString::fromUtf8(hint));
    if (image >= 0)
        action->setIcon(TqzImageList::instance().Icon(image));
    return action;
}

QToolBar* TqzToolForm::CommandBar(const QList<QAction*>& actions)
{
    auto* tolCmd = new QToolBar(this);
    tolCmd->setObjectName(QStringLiteral("tolCmd"));
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tolCmd->addActions(actions);
    for (QAction* action : actions)
        if (QWidget* button = tolCmd->widgetForAction(action))
            button->setMinimumWidth(78);
    return tolCmd;
}

QWidget* TqzToolForm::ConnectionPanel()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlName"));
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(4, 0, 4, 0);
    layout->addWidget(new QLabel(QStringLiteral("データベース"), panel));
    m_cmbDBName->setParent(panel);
    layout->addWidget(m_cmbDBName, 1);
    return panel;
}

void TqzToolForm::UpdateCaption()
{
    IObjectWindow* owner = OwnerForm();
    setWindowTitle(ToolCaption(m_title, owner));
    if (owner)
        SetTaskCaption(owner->ConnectionText());
}

void TqzToolForm::Open(int icon)
{
    CreateTaskButton();
    SetIconIndex(icon);
    FillConnectionBox(*m_cmbDBName, OwnerForm());
    ShowChild();
    cmbDBNameChange();
}

void TqzToolForm::cmbDBNameChange()
{
    if (auto* window = dynamic_cast<IObjectWindow*>(m_cmbDBName->currentData().value<QObject*>()))
        SetOwnerForm(window);
    SelectOwnerConnection();
    UpdateCaption();
    Reload(this);
}

void TqzToolForm::DBChange(QObject* /*sender*/)
{
    if (FillConnectionBox(*m_cmbDBName, OwnerForm()))
        return;
    // A walk in progress stops first: its wait holds the close until it has ended.
    CloseWindow();
}

TqzToolForm::LoopCounts TqzToolForm::SelectionLoop(TqzListView& list, bool scroll,
                                                   const std::function<LoopStep(QTreeWidgetItem& item)>& step)
{
    LoopCounts counts;
    // One walk at a time: a second action started meanwhile would change the list under it.
    if (m_inLoop)
        return counts;
    int total = 0;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        total += list.topLevelItem(i)->isSelected() ? 1 : 0;
    if (total == 0)
        return counts;

    struct Guard
    {
        TqzToolForm* form;
        explicit Guard(TqzToolForm* f)
            : form(f)
        {
            form->m_inLoop = true;
        }
        ~Guard()
        {
            form->m_inLoop = false;
            if (frmMain)
                frmMain->SetDefMessage();
        }
    } guard(this);
    // A close asked for during the walk stops it at its next step and runs once it has ended.
    const TqzLocalWait walk;
    const TqzSqlWaitCursor wait;

    int n = 0;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list.topLevelItem(i);
        if (!item->isSelected())
            continue;
        ProcessLoopEvents();
        // The connection may have gone while the screen followed.
        if (!OwnerForm() || IsEscapePressed())
            break;
        ++n;
        if (scroll)
            list.scrollToItem(item);
        if (frmMain)
            frmMain->SetLoopMessage(n, total);
        switch (step(*item)) {
        case LoopStep::Done:
            item->setSelected(false);
            ++counts.Done;
            break;
        case LoopStep::Removed:
            delete list.takeTopLevelItem(i--);
            ++counts.Done;
            break;
        case LoopStep::Failed:
            ++counts.Failed;
            break;
        case LoopStep::Pending:
            ++counts.Pending;
            break;
        }
    }
    counts.Unprocessed = total - n;
    return counts;
}

bool TqzToolForm::DeleteLoop(TqzListView& list, const std::vector<TqzCheckItem>& extraChecks,
                             const std::function<QString(const QTreeWidgetItem& item)>& statement)
{
    IObjectWindow* owner = OwnerForm();
    if (!owner || list.selectedItems().isEmpty() || m_inLoop)
        return false;
    TqzCheckList checks{{QStringLiteral("削除時のエラーを無視する"), &AppOption.DelErr}};
    checks.insert(checks.end(), extraChecks.begin(), extraChecks.end());
    if (ShowCheckMessageBox(QStringLiteral("オブジェクトを削除しますか？"),
                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, checks) != IDYES)
        return false;

    // The items whose last attempt failed, with its error.
    QHash<const QTreeWidgetItem*, QString> failed;
    int dropped = 0;
    const auto drop = [&](QTreeWidgetItem& item) {
        IObjectWindow* current = OwnerForm();
        if (!current)
            return LoopStep::Pending;
        try {
            current->ExecuteSQL(statement(item));
        } catch (const EDatabaseError& e) {
            // The last selected item's error, or any with errors not ignored, ends the action.
            if (!AppOption.DelErr || list.selectedItems().size() <= 1)
                throw;
            failed.insert(&item, item.text(0) + QStringLiteral(": ") + e.message());
            return LoopStep::Failed;
        }
        failed.remove(&item);
        ++dropped;
        return LoopStep::Removed;
    };

    int total = static_cast<int>(list.selectedItems().size());
    bool escaped = false;
    for (;;) {
        const LoopCounts counts = SelectionLoop(list, true, drop);
        if (counts.Unprocessed > 0) {
            escaped = true;
            break;
        }
        const int left = static_cast<int>(list.selectedItems().size());
        if (left == 0 || left == total)
            break;
        total = left;
    }

    const int stillFailed = static_cast<int>(failed.size());
    const int left = static_cast<int>(list.selectedItems().size());
    const QString done = QStringLiteral("オブジェクトが削除されました。");
    if (stillFailed == 0 && left == 0 && !escaped) {
        ShowMessageBox(done, MB_OK | MB_ICONINFORMATION);
    } else {
        QString text = LoopOutcomeText(done, dropped, stillFailed, left - stillFailed);
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            if (auto it = failed.constFind(list.topLevelItem(i)); it != failed.constEnd())
                text += QStringLiteral("\r\n") + it.value();
        ShowMessageBox(text, MB_OK | MB_ICONWARNING);
    }
    if (TfrmObject* window = Owner(); window && dropped > 0)
        window->ShowTree();
    return dropped > 0;
}
