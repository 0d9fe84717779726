/*
 * Runs a modal dialog in which the user moves a table's column names between a chosen and an
 * available list, then hands the chosen names back to the caller. The static entry builds the
 * dialog on the stack, fills both lists from a dictionary query split against the caller's names,
 * and restores the stored size before the modal loop. The two list widgets are the only record of
 * the choice: move buttons, double clicks and keys all end in one row-moving helper, and the
 * result is read from the left list after OK. Geometry is computed by hand on resize events caught
 * by the event filter.
 */
#include "editors/table/ffieldlist.h"

#include "browser/fobject.h"
#include "common/qzdbquery.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "editors/table/fieldchoice.h"
#include "platform/db/qzquery.h"
#include "shell/guisettings.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace {

const QString kLayoutKey = QStringLiteral("FIELDLIST");
// Ordering by COLUMN_ID gives the table's own column order, which both lists start with.
const QString kColumnsSql = QStringLiteral(
    "SELECT COLUMN_NAME FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER AND TABLE_NAME = :NAME ORDER BY COLUMN_ID");

constexpr int kHeaderHeight = 24;
constexpr int kFindButtonWidth = 24;
// Free width between the lists. The 24 pixel button column stands in its middle, which leaves 8
// pixels on either side.
constexpr int kListGap = 40;
constexpr int kChosenSearchLeft = 95;
constexpr int kMoveButtonSize = 24;
constexpr int kBottomHeight = 36;

QToolButton* NewToolButton(QWidget* parent, const QString& hint, int image)
{
    auto* button = new QToolButton(parent);
    button->setToolTip(hint);
    button->setIcon(TqzImageList::instance().Icon(image));
    button->setAutoRaise(true);
    // Without a focus policy a click leaves the keyboard focus in the list or search box, so Enter
    // and Delete go on working there.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Appends the given rows of `from` to the end of `to` in their order, then removes them.
void MoveRows(QListWidget* from, QListWidget* to, const QList<int>& rows)
{
    // Texts are copied first, while the row numbers still fit the source list. Only the text is
    // carried over, so a moved entry arrives as a new, unselected item.
    for (int row : rows)
        to->addItem(from->item(row)->text());
    // Rows must be ascending, because removal runs from the highest down to keep the lower numbers
    // valid. With rows 1 and 3, taking 1 first would shift the other entry to row 2. takeItem
    // gives up ownership, hence the delete.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        delete from->takeItem(*it);
}

// Walks the rows by index so that the result is ascending, as MoveRows needs; the order of
// QListWidget::selectedItems is not something to rely on for that.
QList<int> SelectedRows(const QListWidget* list)
{
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            rows << i;
    return rows;
}

QList<int> AllRows(const QListWidget* list)
{
    QList<int> rows;
    for (int i = 0; i < list->count(); ++i)
        rows << i;
    return rows;
}

// Qt reports the main key as Key_Return and the one on the keypad as Key_Enter, so both are
// tested.
bool IsEnter(const QKeyEvent* key)
{
    return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
}

} // namespace

TfrmFieldList::TfrmFieldList(TfrmObject* owner)
    : QDialog(owner)
    , FOwner(owner)
    , m_qryField(new TqzQuery(this))
{
    setObjectName(QStringLiteral("frmFieldList"));
    // setWindowFlags replaces the flags that QDialog chose, so Qt::Dialog has to be named again
    // here.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("項目一覧"));
    setWindowIcon(TqzImageList::instance().Icon(12));
    CreateControls();
    resize(484, 395);
    // A dialog built without an owner gets no connection here, and LoadColumns needs one.
    if (owner)
        m_qryField->setConnection(owner->dbsMain());
}

TfrmFieldList::~TfrmFieldList() = default;

void TfrmFieldList::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 0);
    layout->setSpacing(0);

    m_pnlList = new QWidget(this);
    m_lblSelect = new QLabel(QStringLiteral(" 表示する項目"), m_pnlList);
    m_lblAll = new QLabel(QStringLiteral("選択可能な項目"), m_pnlList);
    m_pnlSFind = new QWidget(m_pnlList);
    m_txtSFind = new TqzStrEdit(m_pnlSFind);
    m_btnSFind = NewToolButton(m_pnlSFind, QStringLiteral("表示する項目を検索"), 23);
    m_pnlAFind = new QWidget(m_pnlList);
    m_txtAFind = new TqzStrEdit(m_pnlAFind);
    m_btnAFind = NewToolButton(m_pnlAFind, QStringLiteral("選択可能な項目を検索"), 23);
    m_lstSelect = new QListWidget(m_pnlList);
    m_lstAll = new QListWidget(m_pnlList);
    for (QListWidget* list : {m_lstSelect, m_lstAll}) {
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setUniformItemSizes(true);
        list->installEventFilter(this);
    }
    m_tolMove = new QWidget(m_pnlList);
    m_btnInsAll = NewToolButton(m_tolMove, QStringLiteral("全て追加"), 31);
    m_btnIns = NewToolButton(m_tolMove, QStringLiteral("追加"), 32);
    m_btnDel = NewToolButton(m_tolMove, QStringLiteral("削除"), 33);
    m_btnDelAll = NewToolButton(m_tolMove, QStringLiteral("全て削除"), 34);
    // No layout places the children of this panel. They get their geometry from LayoutListPanel,
    // which runs on the Resize events this filter catches and touches all the controls created
    // above.
    m_pnlList->installEventFilter(this);
    layout->addWidget(m_pnlList, 1);

    m_pnlBottom = new QWidget(this);
    m_pnlBottom->setFixedHeight(kBottomHeight);
    m_btnSelect = new QPushButton(QStringLiteral("選択(&S)"), m_pnlBottom);
    m_btnExit = new QPushButton(QStringLiteral("閉じる(&X)"), m_pnlBottom);
    for (QPushButton* button : {m_btnSelect, m_btnExit}) {
        // Enter belongs to the lists and the search boxes, never to a default button.
        button->setAutoDefault(false);
        button->setDefault(false);
        button->resize(90, 25);
    }
    m_pnlBottom->installEventFilter(this);
    layout->addWidget(m_pnlBottom);

    for (TqzStrEdit* edit : {m_txtSFind, m_txtAFind})
        edit->installEventFilter(this);

    connect(m_btnIns, &QToolButton::clicked, this, &TfrmFieldList::btnInsClick);
    connect(m_btnDel, &QToolButton::clicked, this, &TfrmFieldList::btnDelClick);
    connect(m_btnInsAll, &QToolButton::clicked, this, &TfrmFieldList::btnInsAllClick);
    connect(m_btnDelAll, &QToolButton::clicked, this, &TfrmFieldList::btnDelAllClick);
    connect(m_btnSFind, &QToolButton::clicked, this, &TfrmFieldList::btnSFindClick);
    connect(m_btnAFind, &QToolButton::clicked, this, &TfrmFieldList::btnAFindClick);
    // The slot takes no notice of the item that was clicked; it moves whatever is selected at that
    // moment.
    connect(m_lstAll, &QListWidget::itemDoubleClicked, this, &TfrmFieldList::btnInsClick);
    connect(m_lstSelect, &QListWidget::itemDoubleClicked, this, &TfrmFieldList::btnDelClick);
    connect(m_btnSelect, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnExit, &QPushButton::clicked, this, &QDialog::reject);
}

// Splits the panel into two equal lists with the gap between them. At the initial dialog width of
// 484 the panel is 476 wide: each list gets (476 - 40) / 2 = 218 and the right one starts at 258.
// The left search panel is then 218 - 95 = 123 wide, 99 for the edit and 24 for its button.
void TfrmFieldList::LayoutListPanel()
{
    const int w = m_pnlList->width();
    const int h = m_pnlList->height();
    const int listWidth = (w - kListGap) / 2;
    const int rightLeft = w - listWidth;

    m_lblSelect->setGeometry(0, 0, kChosenSearchLeft, kHeaderHeight);
    // Below a panel width of 230 the list is narrower than its label, and the limit keeps the
    // width at zero instead of negative.
    m_pnlSFind->setGeometry(kChosenSearchLeft, 0, std::max(0, listWidth - kChosenSearchLeft), kHeaderHeight);
    const int labelWidth = m_lblAll->sizeHint().width() + 4;
    m_lblAll->setGeometry(rightLeft, 0, labelWidth, kHeaderHeight);
    m_pnlAFind->setGeometry(rightLeft + labelWidth, 0, std::max(0, listWidth - labelWidth), kHeaderHeight);
    for (auto [panel, edit, button] :
         {std::tuple{m_pnlSFind, m_txtSFind, m_btnSFind}, std::tuple{m_pnlAFind, m_txtAFind, m_btnAFind}}) {
        const int editWidth = std::max(0, panel->width() - kFindButtonWidth);
        edit->setGeometry(0, 0, editWidth, kHeaderHeight);
        button->setGeometry(editWidth, 0, kFindButtonWidth, kHeaderHeight);
    }

    m_lstSelect->setGeometry(0, kHeaderHeight, listWidth, std::max(0, h - kHeaderHeight));
    m_lstAll->setGeometry(rightLeft, kHeaderHeight, listWidth, std::max(0, h - kHeaderHeight));

    // The column of four buttons is 24 wide and 96 high, so half of each is subtracted to centre
    // it.
    m_tolMove->setGeometry(w / 2 - 12, h / 2 - 48, kMoveButtonSize, 4 * kMoveButtonSize);
    int top = 0;
    for (QToolButton* button : {m_btnInsAll, m_btnIns, m_btnDel, m_btnDelAll}) {
        button->setGeometry(0, top, kMoveButtonSize, kMoveButtonSize);
        top += kMoveButtonSize;
    }
}

void TfrmFieldList::LayoutBottomPanel()
{
    // The two buttons stand 2 pixels to either side of the middle. In a panel 476 wide the exit
    // button starts at 240 and the 90 wide select button at 146, ending at 236.
    const int exitLeft = m_pnlBottom->width() / 2 + 2;
    const int top = (kBottomHeight - m_btnExit->height()) / 2;
    m_btnExit->move(exitLeft, top);
    m_btnSelect->move(exitLeft - 4 - m_btnSelect->width(), top);
}

bool TfrmFieldList::eventFilter(QObject* watched, QEvent* event)
{
    // Resize is only observed and still goes on to the base class, whereas a key handled below is
    // consumed by returning true and never reaches the list or edit.
    if (event->type() == QEvent::Resize) {
        if (watched == m_pnlList)
            LayoutListPanel();
        else if (watched == m_pnlBottom)
            LayoutBottomPanel();
    } else if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (watched == m_lstAll && IsEnter(key)) {
            btnInsClick();
            return true;
        }
        if (watched == m_lstSelect && key->key() == Qt::Key_Delete) {
            btnDelClick();
            return true;
        }
        if (watched == m_txtSFind && IsEnter(key)) {
            btnSFindClick();
            return true;
        }
        if (watched == m_txtAFind && IsEnter(key)) {
            btnAFindClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmFieldList::btnInsClick()
{
    MoveRows(m_lstAll, m_lstSelect, SelectedRows(m_lstAll));
}

void TfrmFieldList::btnDelClick()
{
    MoveRows(m_lstSelect, m_lstAll, SelectedRows(m_lstSelect));
}

void TfrmFieldList::btnInsAllClick()
{
    MoveRows(m_lstAll, m_lstSelect, AllRows(m_lstAll));
}

void TfrmFieldList::btnDelAllClick()
{
    MoveRows(m_lstSelect, m_lstAll, AllRows(m_lstSelect));
}

void TfrmFieldList::btnSFindClick()
{
    FindInListBox(m_txtSFind, m_lstSelect);
}

void TfrmFieldList::btnAFindClick()
{
    FindInListBox(m_txtAFind, m_lstAll);
}

void TfrmFieldList::LoadColumns(const QString& Schema, const QString& TableName, const QStringList& FieldList)
{
    // Both lists are emptied before the query, so a failed read leaves no columns of an earlier
    // table behind.
    m_lstAll->clear();
    m_lstSelect->clear();
    OpenDictionaryQuery(*m_qryField, kColumnsSql, {Schema, TableName});
    QStringList columns;
    for (; !m_qryField->eof(); m_qryField->next())
        columns << m_qryField->fields(0).asString();
    m_qryField->close();
    const TqzFieldChoice choice = SplitFieldChoice(columns, FieldList);
    m_lstSelect->addItems(choice.Chosen);
    m_lstAll->addItems(choice.Available);
}

QStringList TfrmFieldList::ChosenNames() const
{
    QStringList names;
    for (int i = 0; i < m_lstSelect->count(); ++i)
        names << m_lstSelect->item(i)->text();
    return names;
}

void TfrmFieldList::LoadWindowSize()
{
    const int state = GuiSettings::ReadInt(kLayoutKey, QStringLiteral("WindowState"), 0);
    // Only 2 has its own branch; 0, 1 and other values come back as a normal window. A maximized
    // start does not read the stored width and height.
    if (state == 2) {
        setWindowState(Qt::WindowMaximized);
        return;
    }
    setWindowState(Qt::WindowNoState);
    // The current size is the default, so without stored values the window keeps the size it was
    // built with.
    resize(GuiSettings::ReadInt(kLayoutKey, QStringLiteral("Width"), width()),
           GuiSettings::ReadInt(kLayoutKey, QStringLiteral("Height"), height()));
}

void TfrmFieldList::SaveWindowSize()
{
    const int state = isMaximized() ? 2 : isMinimized() ? 1 : 0;
    GuiSettings::WriteInt(kLayoutKey, QStringLiteral("WindowState"), state);
    // For a maximized or minimized window only the state is written, which keeps the width and
    // height of the last normal one.
    if (state != 0)
        return;
    GuiSettings::WriteInt(kLayoutKey, QStringLiteral("Width"), width());
    GuiSettings::WriteInt(kLayoutKey, QStringLiteral("Height"), height());
}

void TfrmFieldList::PlaceAtOwner()
{
    if (!FOwner)
        return;
    const QPoint origin = FOwner->mapToGlobal(QPoint(0, 0));
    // The title bar height is used as a horizontal offset here: the dialog moves right by that
    // much, while its top stays level with the owner's client area.
    move(origin.x() + style()->pixelMetric(QStyle::PM_TitleBarHeight), origin.y());
}

void TfrmFieldList::ShowWindow(TfrmObject* AOwner, const QString& Schema, const QString& TableName,
                               QStringList& FieldList)
{
    if (!AOwner)
        return;
    TfrmFieldList dialog(AOwner);
    // The size is kept also when reading the columns fails.
    struct TSaveSize
    {
        // saveSize is declared after the dialog and therefore destroyed before it, so this
        // reference is still valid in the destructor.
        TfrmFieldList& dialog;
        ~TSaveSize()
        {
            // A destructor is noexcept by default, so an exception leaving it would end the
            // program; a failed write of the settings is dropped instead.
            try {
                dialog.SaveWindowSize();
            } catch (...) {
            }
        }
    } saveSize{dialog};
    dialog.setWindowTitle(QStringLiteral("項目一覧 - ") + Schema + QLatin1Char('.') + TableName +
                          QStringLiteral(" @ ") + AOwner->DatabaseName());
    dialog.PlaceAtOwner();
    dialog.LoadColumns(Schema, TableName, FieldList);
    dialog.LoadWindowSize();
    // FieldList is assigned nowhere else, so an exception from LoadColumns also leaves the
    // caller's names untouched.
    if (RunModalDialog(dialog) == QDialog::Accepted && dialog.m_lstSelect->count() > 0)
        FieldList = dialog.ChosenNames();
}
