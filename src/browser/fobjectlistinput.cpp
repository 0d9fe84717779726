// The object list under the keyboard and the mouse: the keys that rename, open and drop,
// renaming a table, view, sequence or synonym in place, the drags the list starts, and the
// copy and paste keys that work on objects in the list but on text in the find box.

#include "browser/fobject.h"

#include "browser/objectlistview.h"
#include "browser/objectstatements.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzstdctl.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

namespace {

constexpr int kNameColumn = 0;
constexpr int kOwnerColumn = 1;

// Runs `onFocus` whenever the watched widget gets the focus.
class TqzFocusInHook : public QObject
{
public:
    TqzFocusInHook(QObject* parent, std::function<void()> onFocus)
        : QObject(parent)
        , m_onFocus(std::move(onFocus))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            m_onFocus();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onFocus;
};

// The list's selected item: the current item when it is selected, else the first selected.
QTreeWidgetItem* SelectedListItem(const QTreeWidget& list)
{
    QTreeWidgetItem* item = list.currentItem();
    if (item && item->isSelected())
        return item;
    const QList<QTreeWidgetItem*> selected = list.selectedItems();
    return selected.isEmpty() ? nullptr : selected.first();
}

} // namespace

void TfrmObject::AttachListInput()
{
    auto* list = qobject_cast<TqzObjectListView*>(m_lstObject);
    if (!list)
        return;
    list->SessionId = [this] { return MYSID(); };
    list->OnEditing = [this](QTreeWidgetItem& item) { return lstObjectEditing(item); };
    list->OnEdited = [this](QTreeWidgetItem& item, const QString& text) {
        RunCommand(this, [&] { lstObjectEdited(item, text); });
    };
    list->OnKeyDown = [this](QKeyEvent& event) { return lstObjectKeyDown(event); };
    list->OnEnter = [this] { lstObjectEnter(); };
    // A click refreshes the menu like a change of the selection does.
    connect(list, &QTreeWidget::itemClicked, this, [this] { mnuObjectClick(); });

    auto* findHook = new TqzFocusInHook(m_cmbFind, [this] { cmbFindEnter(); });
    m_cmbFind->installEventFilter(findHook);
    if (m_cmbFind->lineEdit())
        m_cmbFind->lineEdit()->installEventFilter(findHook);
}

bool TfrmObject::lstObjectKeyDown(const QKeyEvent& event)
{
    if (event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (event.key()) {
    case Qt::Key_F2:
        if (QTreeWidgetItem* item = SelectedListItem(*m_lstObject)) {
            if (auto* list = qobject_cast<TqzObjectListView*>(m_lstObject))
                list->EditCaption(item);
            return true;
        }
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        RunCommand(this, [this] { actOpenExecute(); });
        return true;
    case Qt::Key_Delete:
        RunCommand(this, [this] { actDeleteExecute(); });
        return true;
    default:
        return false;
    }
}

bool TfrmObject::lstObjectEditing(const QTreeWidgetItem& item) const
{
    // RENAME works in the user's own schema only; a public synonym never qualifies.
    const int type = item.data(kNameColumn, Qt::UserRole).toInt();
    const bool renamable = type == otTable || type == otView || type == otSequence || type == otSynonym;
    return renamable && item.text(kOwnerColumn) == UserName();
}

void TfrmObject::lstObjectEdited(QTreeWidgetItem& item, const QString& text)
{
    const QString oldName = item.text(kNameColumn);
    // Blanks at the ends are never meant as part of a name; a caption left as it was, say a
    // lower-case one, is no rename.
    const QString typed = TrimBlanksAndControls(text);
    if (typed.isEmpty() || typed == oldName)
        return;
    const QString newName = AppOption.UseLowerName ? typed : QLocale().toUpper(typed);
    if (newName == oldName)
        return;
    // On failure the item keeps its old caption and the error reaches the user.
    ExecuteSQL(RenameStatement(oldName, newName));
    item.setText(kNameColumn, newName);
}

void TfrmObject::actRenameExecute()
{
    QTreeWidgetItem* item = SelectedListItem(*m_lstObject);
    if (auto* list = qobject_cast<TqzObjectListView*>(m_lstObject); list && item)
        list->EditCaption(item);
    Abort();
}

void TfrmObject::lstObjectEnter()
{
    QAction* copy = Action(QStringLiteral("actCopy"));
    QAction* paste = Action(QStringLiteral("actPaste"));
    if (!frmMain || !copy->shortcuts().isEmpty() || !paste->shortcuts().isEmpty())
        return;
    if (const QAction* source = frmMain->Action(QStringLiteral("actEditCopy")))
        copy->setShortcuts(source->shortcuts());
    if (const QAction* source = frmMain->Action(QStringLiteral("actEditPaste")))
        paste->setShortcuts(source->shortcuts());
}

void TfrmObject::cmbFindEnter()
{
    m_cmbFind->SetCharCase(AppOption.UseLowerName ? TEditCharCase::ecNormal : TEditCharCase::ecUpperCase);
    // The edit keys then work on the box's text.
    Action(QStringLiteral("actCopy"))->setShortcuts({});
    Action(QStringLiteral("actPaste"))->setShortcuts({});
}

QString TfrmObject::GetConstraintType(const QString& owner, const QString& constraintName)
{
    TqzQuery* query = OpenSQLWithParams(
        QStringLiteral(
            "SELECT CONSTRAINT_TYPE FROM ALL_CONSTRAINTS WHERE OWNER = :OWNER AND CONSTRAINT_NAME = :NAME"),
        {owner, constraintName});
    const QString type = query->eof() ? QString() : query->fields(0).asString();
    query->close();
    return type;
}
