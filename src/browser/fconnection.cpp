/*
 * Lists logons found under other versions and copies the ones the user selects into the caller's
 * list. ShowWindow drives the steps: restore the sizes, fill m_rows and the tree, run the dialog
 * modally, then import. Tree items hold only an index into m_rows, so m_rows must stay unchanged
 * between listing and import. An EAbort from either step makes ShowWindow return false.
 */
#include "browser/fconnection.h"

#include "browser/savedlogons.h"
#include "common/qzcolor.h"
#include "common/qzoption.h"
#include "common/qzreg.h"
#include "common/qzsubdialogs.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/guisettings.h"
#include "shell/qzimages.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kLayoutKey = QStringLiteral("CONNECTION");
constexpr int kDesignWidth = 516;
constexpr int kDesignHeight = 349;
constexpr int kDialogImage = 8;
constexpr int kImportImage = 28;
constexpr int kExitImage = 42;

// The order matters beyond the display: widths are saved under the column's number, and FormResize
// adds up the columns before CommentColumn, which therefore has to stay last.
enum Column { VersionColumn, UserIDColumn, ColourColumn, DatabaseColumn, CommentColumn, ColumnCount };
// The saved widths of the first four columns and their defaults.
constexpr int kSavedColumns = 4;
constexpr int kDefaultWidths[kSavedColumns] = {90, 90, 80, 120};
// The row's place in the dialog's list of old logons, and its identification colour.
constexpr int kRowRole = Qt::UserRole;
// Shares its number with kRowRole without a clash, because tree items keep data per column and the
// two are set on different columns.
constexpr int kColourRole = Qt::UserRole;

// The identification colour as a swatch framed in the text colour.
class SwatchDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Draws the whole cell without the base class, so text in this column would not appear. The
    // frame is 13 pixels high whatever the row height; in a column 80 wide it is 74 wide, leaving
    // 72 by 11 for the colour.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        painter->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        const QRect frame(option.rect.left() + 3, option.rect.top() + 2, option.rect.width() - 6, 13);
        painter->fillRect(frame, selected ? option.palette.highlightedText() : option.palette.text());
        painter->fillRect(frame.adjusted(1, 1, -1, -1), index.data(kColourRole).value<QColor>());
        painter->restore();
    }
};

} // namespace

TfrmConnection::TfrmConnection(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , FGuidList(EarlierVersions())
{
    setObjectName(QStringLiteral("frmConnection"));
    setWindowTitle(QStringLiteral("接続先リスト取込"));
    const TqzImageList& images = TqzImageList::instance();
    setWindowIcon(images.Icon(kDialogImage));
    resize(kDesignWidth, kDesignHeight);

    m_actImport = new QAction(images.Icon(kImportImage), QStringLiteral("取込(&I)"), this);
    m_actImport->setObjectName(QStringLiteral("actImport"));
    m_actExit = new QAction(images.Icon(kExitImage), QStringLiteral("終了(&X)"), this);
    m_actExit->setObjectName(QStringLiteral("actExit"));
    m_tolCmd = new QToolBar(this);
    m_tolCmd->setObjectName(QStringLiteral("tolCmd"));
    m_tolCmd->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_tolCmd->setIconSize(QSize(16, 16));
    m_tolCmd->addAction(m_actImport);
    m_tolCmd->addAction(m_actExit);

    m_lblConnection = new QLabel(
        QStringLiteral(" 異なるバージョンのQuillstoneに登録された接続先リストを取り込みます"), this);
    m_lblConnection->setObjectName(QStringLiteral("lblConnection"));

    m_lstUserID = new QTreeWidget(this);
    m_lstUserID->setObjectName(QStringLiteral("lstUserID"));
    m_lstUserID->setRootIsDecorated(false);
    m_lstUserID->setItemsExpandable(false);
    m_lstUserID->setUniformRowHeights(true);
    m_lstUserID->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lstUserID->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_lstUserID->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstUserID->setAllColumnsShowFocus(true);
    m_lstUserID->setColumnCount(ColumnCount);
    m_lstUserID->setHeaderLabels({QStringLiteral("バージョン"), QStringLiteral("ユーザーID"),
                                  QStringLiteral("識別色"), QStringLiteral("データベース"),
                                  QStringLiteral("コメント")});
    m_lstUserID->header()->setStretchLastSection(false);
    m_lstUserID->header()->setSectionsMovable(false);
    // Starting widths only: LoadWindowSize replaces the first four, and FormResize works out the
    // last whenever the tree is resized.
    const int designWidths[ColumnCount] = {90, 100, 80, 150, 172};
    for (int column = 0; column < ColumnCount; ++column)
        m_lstUserID->setColumnWidth(column, designWidths[column]);
    m_lstUserID->setItemDelegateForColumn(ColourColumn, new SwatchDelegate(m_lstUserID));
    // Brings the tree's key presses and resizes to eventFilter, without a subclass of QTreeWidget.
    m_lstUserID->installEventFilter(this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_tolCmd);
    layout->addWidget(m_lblConnection);
    layout->addWidget(m_lstUserID, 1);

    // Import merely closes the dialog as accepted; the copying is done afterwards by ShowWindow.
    connect(m_actImport, &QAction::triggered, this, &QDialog::accept);
    connect(m_actExit, &QAction::triggered, this, &QDialog::reject);
    connect(m_lstUserID, &QTreeWidget::itemSelectionChanged, this, &TfrmConnection::UpdateActions);
    // No selection signal has come yet, so this call is what disables the import action at the
    // start.
    UpdateActions();
}

// Returns true once the import has run, even if the selected logons were skipped because the list
// had them already.
bool TfrmConnection::ShowWindow(SavedLogonList& list)
{
    TfrmConnection dialog(frmMain);
    dialog.LoadWindowSize();
    try {
        dialog.ListOldLogons();
    } catch (const EAbort&) {
        return false;
    }
    // The dialog is closed after this but still exists, so ImportLogons can read its selection and
    // rows.
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return false;
    try {
        dialog.ImportLogons(list);
    } catch (const EAbort&) {
        return false;
    }
    ShowMessageBox(QStringLiteral("接続情報を取り込みました。"), MB_OK | MB_ICONINFORMATION);
    return true;
}

void TfrmConnection::ListOldLogons()
{
    // Takes the part after the last backslash: a path A\B\C gives C.
    const QString ownRoot = kSettingsRootKey.toString().section(QLatin1Char('\\'), -1);
    m_rows = ReadOldLogons(FGuidList, ownRoot);
    m_lstUserID->clear();
    for (int row = 0; row < m_rows.size(); ++row) {
        const TOldLogon& logon = m_rows.at(row);
        auto* item = new QTreeWidgetItem(m_lstUserID);
        item->setText(VersionColumn, logon.Version);
        item->setData(VersionColumn, kRowRole, row);
        item->setText(UserIDColumn, logon.UserID);
        item->setData(ColourColumn, kColourRole, TColorToQColor(logon.BackgroundColor));
        item->setText(DatabaseColumn, logon.Database);
        item->setText(CommentColumn, logon.Comment);
    }
    // Aborting after the message keeps ShowWindow from opening a dialog with nothing to choose.
    if (m_rows.isEmpty()) {
        ShowMessageBox(QStringLiteral("取込可能な接続情報が見つかりません。"), MB_OK | MB_ICONINFORMATION);
        Abort();
    }
}

void TfrmConnection::ImportLogons(SavedLogonList& list)
{
    // The pointers lead into m_rows and stay valid only while that list isn't changed.
    QList<const TOldLogon*> selected;
    for (int i = 0; i < m_lstUserID->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_lstUserID->topLevelItem(i);
        if (item->isSelected())
            selected << &m_rows.at(item->data(VersionColumn, kRowRole).toInt());
    }
    if (selected.isEmpty())
        Abort();
    // Read once, passed to each AddImported call and written back after the loop; with nothing
    // selected, the abort above comes before any of this.
    QStringList usedNames = SavedLogonList::ReadSortNames();
    for (const TOldLogon* old : selected) {
        // An entry with the same user and database wins: its comment, colours and password are
        // left as they are.
        if (list.ExactMatch(old->UserID, old->Database) >= 0)
            continue;
        SavedLogon logon;
        logon.UserID = old->UserID;
        logon.Database = old->Database;
        logon.Comment = old->Comment;
        logon.Mode = old->Mode;
        logon.OS = old->OS;
        logon.AccessPoint = old->AccessPoint;
        logon.ForegroundColor = old->ForegroundColor;
        logon.BackgroundColor = old->BackgroundColor;
        std::function<void()> moved;
        // Without an old password the function stays empty. The lambda holds its own copy of the
        // logon, so it doesn't depend on m_rows, which goes away with the dialog.
        if (old->HadPassword)
            moved = [from = *old] {
                try {
                    BlankOldPassword(from);
                } catch (const ERegistryException&) {
                    // The store has the password; the old text goes at the next import.
                }
            };
        list.AddImported(logon, old->Password, usedNames, std::move(moved));
    }
    SavedLogonList::WriteSortNames(usedNames);
}

void TfrmConnection::LoadWindowSize()
{
    // With nothing saved, the current size is the fallback, so the dialog keeps the 516 by 349 set
    // in the constructor.
    resize(GuiSettings::ReadInt(kLayoutKey, QStringLiteral("Width"), width()),
           GuiSettings::ReadInt(kLayoutKey, QStringLiteral("Height"), height()));
    for (int column = 0; column < kSavedColumns; ++column)
        m_lstUserID->setColumnWidth(
            column,
            GuiSettings::ReadInt(kLayoutKey, QStringLiteral("Col%1").arg(column), kDefaultWidths[column]));
}

void TfrmConnection::SaveWindowSize() const
{
    GuiSettings::WriteInt(kLayoutKey, QStringLiteral("Width"), width());
    GuiSettings::WriteInt(kLayoutKey, QStringLiteral("Height"), height());
    for (int column = 0; column < kSavedColumns; ++column)
        GuiSettings::WriteInt(kLayoutKey, QStringLiteral("Col%1").arg(column),
                              m_lstUserID->columnWidth(column));
}

// Accepting, rejecting and the close button all end here, so the sizes are kept after a cancel
// too.
void TfrmConnection::done(int result)
{
    SaveWindowSize();
    QDialog::done(result);
}

bool TfrmConnection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lstUserID && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The modifiers must match exactly, so Ctrl+Shift+A goes through to the tree. Returning
        // true keeps the tree from handling Ctrl+A a second time.
        if (key->key() == Qt::Key_A && key->modifiers() == Qt::ControlModifier) {
            m_lstUserID->selectAll();
            m_lstUserID->setFocus();
            return true;
        }
    }
    // The event is passed on afterwards, since the tree still has to lay itself out.
    if (watched == m_lstUserID && event->type() == QEvent::Resize)
        FormResize();
    return QDialog::eventFilter(watched, event);
}

// With columns of 90, 90, 80 and 120, others comes to 384, so a tree 516 wide leaves 132 for
// comments, less the scroll bar if one is visible. A tree narrower than the sum gives 0 instead of
// a negative width. Dragging a column edge doesn't call this; the next resize evens it out.
void TfrmConnection::FormResize()
{
    // The comment column takes the room the others leave.
    int others = 4;
    for (int column = 0; column < CommentColumn; ++column)
        others += m_lstUserID->columnWidth(column);
    if (m_lstUserID->verticalScrollBar()->isVisible())
        others += style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_lstUserID);
    m_lstUserID->setColumnWidth(CommentColumn, std::max(0, m_lstUserID->width() - others));
}

void TfrmConnection::UpdateActions()
{
    // Keeps import out of reach while nothing is selected; ImportLogons still checks for itself.
    m_actImport->setEnabled(!m_lstUserID->selectedItems().isEmpty());
}
