/*
 * Shows the SQL history and the favourites in a dialog with a preview, and hands back the chosen
 * page and row as a short string. ShowWindow fills the list, runs the dialog and then reads the
 * choice from the rows still selected, which is why closing without a choice empties the list. One
 * list widget serves both tabs and moves to the active one each time it is filled. A row's
 * position is also its position in the stored index, so deleting, moving and renaming have to
 * change the list and the index alike.
 */
#include "sqlexec/fsqllog.h"

#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "editor/heditor.h"
#include "editor/heundo.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/guisettings.h"
#include "shell/qzcomctrls.h"
#include "shell/qzstdctl.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kSizeKey = QStringLiteral("SQLLOG");
const QString kHistoryColumnsKey = QStringLiteral("SQLLOGHIS");
const QString kFavoriteColumnsKey = QStringLiteral("SQLLOGFAV");
constexpr int kToolButtonWidth = 78;
constexpr int kDefaultNameWidth = 160;

// The first column's caption of a history entry: when its file was last written, in the
// process's date and time formats.
QString IssuedAt(const QString& path)
{
    // The file's write time is the only source of this caption, so rewriting an entry's file
    // changes the time shown for it.
    const QDateTime written = QFileInfo(path).lastModified().toLocalTime();
    return written.toString(FormatSettings.ShortDateFormat + QLatin1Char(' ') +
                            FormatSettings.LongTimeFormat);
}

} // namespace

TfrmSQLLog::TfrmSQLLog(QWidget* owner)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("frmSQLLog"));
    setWindowTitle(QStringLiteral("SQL 一覧"));
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint | Qt::WindowMaximizeButtonHint);
    if (owner)
        setWindowIcon(owner->windowIcon());
    CreateControls();
    resize(780, 540);
}

// The signals are connected at the end, when every widget their handlers touch exists.
void TfrmSQLLog::CreateControls()
{
    m_tolMain = new QToolBar(this);
    m_tolMain->setObjectName(QStringLiteral("tolMain"));
    QStyle* s = style();
    m_btnSelect = AddToolButton(QStringLiteral("btnSelect"), QStringLiteral("選択(&S)"),
                                s->standardIcon(QStyle::SP_DialogOkButton), {}, &TfrmSQLLog::btnSelectClick);
    m_btnRegist =
        AddToolButton(QStringLiteral("btnRegist"), QStringLiteral("登録(&R)"),
                      s->standardIcon(QStyle::SP_DialogSaveButton), {}, &TfrmSQLLog::btnRegistClick);
    m_btnDel = AddToolButton(QStringLiteral("btnDel"), QStringLiteral("削除(&D)"),
                             s->standardIcon(QStyle::SP_TrashIcon), {}, &TfrmSQLLog::btnDelClick);
    m_btnExit = AddToolButton(QStringLiteral("btnExit"), QStringLiteral("終了(&X)"),
                              s->standardIcon(QStyle::SP_DialogCloseButton), {}, &TfrmSQLLog::btnExitClick);
    m_tolMain->addSeparator();
    m_btnUp = AddToolButton(QStringLiteral("btnUp"), {}, s->standardIcon(QStyle::SP_ArrowUp),
                            QStringLiteral("上に移動"), &TfrmSQLLog::btnUpClick);
    m_btnDown = AddToolButton(QStringLiteral("btnDown"), {}, s->standardIcon(QStyle::SP_ArrowDown),
                              QStringLiteral("下に移動"), &TfrmSQLLog::btnDownClick);

    // The search box takes what the buttons leave of the row.
    m_pnlFind = new QWidget(this);
    m_pnlFind->setObjectName(QStringLiteral("pnlFind"));
    auto* findRow = new QHBoxLayout(m_pnlFind);
    findRow->setContentsMargins(8, 0, 4, 0);
    m_txtFind = new TqzStrEdit(m_pnlFind);
    m_txtFind->setObjectName(QStringLiteral("txtFind"));
    m_txtFind->SetCharCase(TEditCharCase::ecUpperCase);
    findRow->addWidget(m_txtFind, 1);
    // Lets eventFilter turn Enter in the box into a search.
    m_txtFind->installEventFilter(this);
    m_btnFind = new QToolButton(m_pnlFind);
    m_btnFind->setObjectName(QStringLiteral("btnFind"));
    m_btnFind->setIcon(s->standardIcon(QStyle::SP_FileDialogContentsView));
    m_btnFind->setToolTip(QStringLiteral("検索"));
    connect(m_btnFind, &QToolButton::clicked, this, [this] { RunCommand(this, [this] { btnFindClick(); }); });
    findRow->addWidget(m_btnFind);

    m_pagSQLList = new QTabWidget(this);
    m_pagSQLList->setObjectName(QStringLiteral("pagSQLList"));
    m_tabSQLHistory = new QWidget;
    m_tabSQLHistory->setObjectName(QStringLiteral("tabSQLHistory"));
    m_tabFavoriteSQL = new QWidget;
    m_tabFavoriteSQL->setObjectName(QStringLiteral("tabFavoriteSQL"));
    // Both tabs need a layout of their own, because FillSQLList adds the shared list to that of
    // the active tab.
    for (QWidget* tab : {m_tabSQLHistory, m_tabFavoriteSQL}) {
        auto* layout = new QVBoxLayout(tab);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    m_pagSQLList->addTab(m_tabSQLHistory, QStringLiteral("SQL履歴"));
    m_pagSQLList->addTab(m_tabFavoriteSQL, QStringLiteral("お気に入りSQL"));

    m_lstSQL = new TqzListView(m_tabSQLHistory);
    m_lstSQL->setObjectName(QStringLiteral("lstSQL"));
    m_tabSQLHistory->layout()->addWidget(m_lstSQL);
    m_lstSQL->SetViewStyle(TListViewStyle::Report);
    m_lstSQL->SetRowSelect(true);
    // Registering and deleting take several rows at once; MoveSelected turns more than one away.
    m_lstSQL->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Sorting by a header would part the list from the index its positions address.
    m_lstSQL->header()->setSectionsClickable(false);
    // The list itself gets the key presses, its viewport the resizes that FitSQLColumn follows.
    m_lstSQL->installEventFilter(this);
    m_lstSQL->viewport()->installEventFilter(this);
    m_lstSQL->setContextMenuPolicy(Qt::CustomContextMenu);

    m_popSqlLogMenu = new QMenu(this);
    m_popSqlLogMenu->setObjectName(QStringLiteral("popSqlLogMenu"));
    m_mnuRename = m_popSqlLogMenu->addAction(QStringLiteral("名前の変更(&M)"));
    m_mnuRename->setObjectName(QStringLiteral("mnuRename"));
    connect(m_mnuRename, &QAction::triggered, this, [this] { mnuRenameClick(); });
    connect(m_lstSQL, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        // Only favourites have a name to change; history rows are captioned with a time.
        const bool favorites = ActivePage() == slpFavorite;
        m_mnuRename->setVisible(favorites);
        m_mnuRename->setEnabled(favorites && !m_lstSQL->selectedItems().isEmpty());
        m_popSqlLogMenu->popup(m_lstSQL->viewport()->mapToGlobal(pos));
    });

    m_txtSQL = new TEditor(this);
    m_txtSQL->setObjectName(QStringLiteral("txtSQL"));
    m_txtSQL->SetReadOnly(true);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(m_pagSQLList);
    splitter->addWidget(m_txtSQL);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->addWidget(m_tolMain);
    top->addWidget(m_pnlFind, 1);
    column->addLayout(top);
    column->addWidget(splitter, 1);

    // Connected after both tabs were added, since a QTabWidget signals a page change for the first
    // tab already. ShowWindow therefore fills the first page itself.
    connect(m_pagSQLList, &QTabWidget::currentChanged, this,
            [this] { RunCommand(this, [this] { FillSQLList(); }); });
    connect(m_lstSQL, &QTreeWidget::itemSelectionChanged, this, [this] {
        UpdateSQLListButtons();
        // While the list is being filled, selection changes do not load an entry into the preview.
        if (!m_filling)
            ShowPreview(m_lstSQL->currentItem());
    });
    // A click on a row that is already selected changes no selection, so the preview is also
    // brought up from here.
    connect(m_lstSQL, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { ShowPreview(item); });
    connect(m_lstSQL, &QTreeWidget::itemDoubleClicked, this, [this] { btnSelectClick(); });
    // This signal comes for changes made by code as well as for the user's edits; lstSQLEdited
    // sorts them out.
    connect(m_lstSQL, &QTreeWidget::itemChanged, this,
            [this](QTreeWidgetItem* item, int column) { lstSQLEdited(item, column); });
}

// A button with a caption gets a fixed width and its text under the icon; one without, such as the
// move buttons, shows the icon alone. The handler is a member function called on this dialog,
// wrapped in RunCommand.
QToolButton* TfrmSQLLog::AddToolButton(const QString& name, const QString& caption, const QIcon& icon,
                                       const QString& hint, void (TfrmSQLLog::*handler)())
{
    auto* button = new QToolButton(m_tolMain);
    button->setObjectName(name);
    button->setIcon(icon);
    if (!caption.isEmpty()) {
        button->setText(caption);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setFixedWidth(kToolButtonWidth);
    }
    if (!hint.isEmpty())
        button->setToolTip(hint);
    m_tolMain->addWidget(button);
    connect(button, &QToolButton::clicked, this,
            [this, handler] { RunCommand(this, [this, handler] { (this->*handler)(); }); });
    return button;
}

// The dialog lives on the stack for the length of the call, and its result is read after it has
// closed. So done() must leave the selection in place when a row was chosen.
QString TfrmSQLLog::ShowWindow(QWidget* owner)
{
    TfrmSQLLog dialog(owner);
    if (owner) {
        // Over the owner's client area, one caption height in from its left edge.
        const QPoint origin = owner->mapToGlobal(QPoint(0, 0));
        dialog.move(origin.x() + dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight), origin.y());
    }
    // Without a stored size, the one set by the constructor stays.
    dialog.resize(GuiSettings::ReadInt(kSizeKey, QStringLiteral("Width"), dialog.width()),
                  GuiSettings::ReadInt(kSizeKey, QStringLiteral("Height"), dialog.height()));
    ApplyDisplayOptions(dialog.m_txtSQL);
    RunCommand(&dialog, [&dialog] { dialog.FillSQLList(); });
    RunModalDialog(dialog);
    // A maximized or minimized size is not stored, so the next dialog opens with the last normal
    // one.
    if (!dialog.isMaximized() && !dialog.isMinimized()) {
        GuiSettings::WriteInt(kSizeKey, QStringLiteral("Width"), dialog.width());
        GuiSettings::WriteInt(kSizeKey, QStringLiteral("Height"), dialog.height());
    }
    return dialog.Result();
}

TSQLLogPage TfrmSQLLog::ActivePage() const
{
    return m_pagSQLList->currentWidget() == m_tabFavoriteSQL ? slpFavorite : slpHistory;
}

// Gives the page letter and the topmost selected row, counted from zero: F2 is the third
// favourite, H0 the first history entry. With nothing selected the number is -1, as in H-1.
QString TfrmSQLLog::Result() const
{
    const QList<int> rows = SelectedRows();
    return QLatin1String(ActivePage() == slpFavorite ? "F" : "H") +
           QString::number(rows.isEmpty() ? -1 : rows.first());
}

// Rows come in ascending order. Deleting and registering walk them backwards and rely on that.
QList<int> TfrmSQLLog::SelectedRows() const
{
    QList<int> rows;
    for (int i = 0; i < m_lstSQL->topLevelItemCount(); ++i)
        if (m_lstSQL->topLevelItem(i)->isSelected())
            rows << i;
    return rows;
}

// Rebuilds the list for the active tab from the index and the entry files. Any earlier selection
// and preview are lost.
void TfrmSQLLog::FillSQLList()
{
    const TSQLLogPage page = ActivePage();
    QWidget* tab = page == slpFavorite ? m_tabFavoriteSQL : m_tabSQLHistory;
    m_filling = true;
    // The destructor does the closing work on every way out, also when an entry file cannot be
    // read. The rows added up to then stay in the list and the buttons match them.
    struct FillEnd
    {
        TfrmSQLLog* self;
        ~FillEnd()
        {
            self->m_filling = false;
            self->FitSQLColumn();
            self->UpdateSQLListButtons();
        }
    } fillEnd{this};

    m_lstSQL->clear();
    // Takes the old columns away; setHeaderLabels below brings back two. FitSQLColumn does nothing
    // in between.
    m_lstSQL->setColumnCount(0);
    ClearPreview();
    if (m_lstSQL->parentWidget() != tab) {
        m_lstSQL->setParent(tab);
        tab->layout()->addWidget(m_lstSQL);
        // Qt hides a widget when its parent changes, so it has to be shown again.
        m_lstSQL->show();
    }
    const bool favorites = page == slpFavorite;
    m_lstSQL->setHeaderLabels(
        {favorites ? QStringLiteral("SQL名") : QStringLiteral("発行日時"), QStringLiteral("SQL文")});
    m_lstSQL->setEditTriggers(favorites
                                  ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                                  : QAbstractItemView::NoEditTriggers);
    m_lstSQL->setColumnWidth(0, GuiSettings::ReadInt(favorites ? kFavoriteColumnsKey : kHistoryColumnsKey,
                                                     QStringLiteral("INDEX1"), kDefaultNameWidth));

    const QStringList& index = SQLLogIndex(page);
    for (int i = 0; i < index.size(); ++i) {
        // The file is addressed by the position in the index, so row, index entry and file share
        // the number i.
        const QString file = AppOption.TempDir + SQLLogEntryFile(page, i);
        // An entry whose file cannot be read ends the list with the reason.
        const QStringList lines = LoadLinesFromFile(file, GetFileEncoding());
        auto* item = new QTreeWidgetItem;
        item->setText(0, favorites ? FavoriteDisplayName(index.at(i)) : IssuedAt(file));
        // The lines are joined by blanks to fit one row: "SELECT 1" and "FROM DUAL" become "SELECT
        // 1 FROM DUAL". The preview loads the entry again to get its line breaks.
        item->setText(1, lines.join(QLatin1Char(' ')));
        if (favorites)
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        m_lstSQL->addTopLevelItem(item);
    }
}

// Gives the second column what the first leaves of the width. A list 780 wide with a first column
// of 160 gives 780 - 160 - 21 = 599; the width never falls below 40.
void TfrmSQLLog::FitSQLColumn()
{
    if (m_lstSQL->columnCount() > 1)
        m_lstSQL->setColumnWidth(1, std::max(40, m_lstSQL->width() - m_lstSQL->columnWidth(0) - 21));
}

void TfrmSQLLog::UpdateSQLListButtons()
{
    const bool selected = !m_lstSQL->selectedItems().isEmpty();
    for (QToolButton* button : {m_btnSelect, m_btnDel, m_btnUp, m_btnDown})
        button->setEnabled(selected);
    // A favourite cannot be registered again, so this button also needs the history page.
    m_btnRegist->setEnabled(selected && ActivePage() == slpHistory);
}

// Loads the entry by its row. Without an item the row is -1 and the preview is emptied.
void TfrmSQLLog::ShowPreview(QTreeWidgetItem* item)
{
    const int row = item ? m_lstSQL->indexOfTopLevelItem(item) : -1;
    QStringList lines;
    if (row >= 0) {
        try {
            lines = LoadSQLLogEntry(ActivePage(), row);
        } catch (const ETextFileError&) {
            // An entry that cannot be read shows nothing.
        }
    }
    m_txtSQL->SetLines(lines);
    // Without this, undo could still hold the change from the entry shown before.
    m_txtSQL->EditorUndoObj()->Clear();
    m_txtSQL->SetRowCol(0, 0);
}

void TfrmSQLLog::ClearPreview()
{
    m_txtSQL->SetLines({});
    m_txtSQL->EditorUndoObj()->Clear();
}

void TfrmSQLLog::btnSelectClick()
{
    // accept() ends in done(), which keeps the selected rows only if this flag is set by then.
    FIsSelect = true;
    if (!m_lstSQL->selectedItems().isEmpty())
        accept();
}

void TfrmSQLLog::btnExitClick()
{
    // With no row left selected, Result gives -1.
    m_lstSQL->clearSelection();
    reject();
}

// Accepting and rejecting both end here, Escape included. Unless a row was chosen, the list is
// emptied so that ShowWindow reads -1 even if rows were selected when the dialog was closed.
void TfrmSQLLog::done(int result)
{
    if (!FIsSelect) {
        m_lstSQL->clearSelection();
        m_lstSQL->clear();
    }
    FIsSelect = false;
    QDialog::done(result);
}

void TfrmSQLLog::btnRegistClick()
{
    if (ActivePage() != slpHistory)
        return;
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    // With rows 2 and 5, row 5 is registered first and row 2 then goes above it. A failure ends
    // the loop, and the entries registered before it stay.
    try {
        // From the last to the first, each on top: they keep the history's order.
        for (auto it = rows.crbegin(); it != rows.crend(); ++it)
            RegisterFavorite(*it);
    } catch (const std::exception&) {
        ShowMessageBox(QStringLiteral("ファイルの書き込みに失敗しました。"), MB_OK | MB_ICONERROR);
        return;
    }
    ShowMessageBox(QStringLiteral("お気に入りSQLに登録しました。"), MB_OK | MB_ICONINFORMATION);
}

void TfrmSQLLog::btnDelClick()
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    const TSQLLogPage page = ActivePage();
    // Going backwards keeps the remaining positions valid: with rows 1 and 3, taking 1 first would
    // move 3 to 2. A taken item no longer belongs to the list, so it is deleted here.
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        delete m_lstSQL->takeTopLevelItem(*it);
    // Taking rows out can make another row current and load it into the preview, so it is emptied
    // afterwards.
    ClearPreview();
    DeleteSQLLogEntries(page, rows);
}

void TfrmSQLLog::btnUpClick()
{
    MoveSelected(-1);
}

void TfrmSQLLog::btnDownClick()
{
    MoveSelected(1);
}

// Moves the one selected row by step, -1 for up and 1 for down, first in the list and then in the
// index.
void TfrmSQLLog::MoveSelected(int step)
{
    const QList<int> rows = SelectedRows();
    if (rows.size() > 1) {
        ShowMessageBox(QStringLiteral("同時に複数行を移動する事は出来ません。１行だけ選択して下さい。"),
                       MB_OK | MB_ICONWARNING);
        return;
    }
    if (rows.isEmpty())
        return;
    const int row = rows.first();
    const int target = row + step;
    // The first row cannot go up nor the last one down: row 0 with step -1 gives target -1.
    if (target < 0 || target >= m_lstSQL->topLevelItemCount())
        return;
    {
        // Until MoveSQLLogEntry has run, list and index disagree about this row. Blocking the
        // signals keeps the preview from loading an entry by its new position, and is why the
        // buttons are updated by hand below.
        const QSignalBlocker block(m_lstSQL);
        QTreeWidgetItem* item = m_lstSQL->takeTopLevelItem(row);
        // The target counts after the removal: row 2 moved down is put back at 3, behind the row
        // that was at 3 and has slipped to 2.
        m_lstSQL->insertTopLevelItem(target, item);
        m_lstSQL->setCurrentItem(item);
        item->setSelected(true);
    }
    UpdateSQLListButtons();
    MoveSQLLogEntry(ActivePage(), row, step);
}

void TfrmSQLLog::btnFindClick()
{
    // Blank search text starts no search.
    if (TrimWhiteSpace(m_txtFind->text()).isEmpty())
        return;
    FindInSQLLogList(m_txtFind, m_lstSQL, ActivePage());
}

// Only opens the editor on the caption of the first selected row; the new name arrives in
// lstSQLEdited when the edit ends.
void TfrmSQLLog::mnuRenameClick()
{
    if (ActivePage() != slpFavorite)
        return;
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    QTreeWidgetItem* item = m_lstSQL->topLevelItem(rows.first());
    m_lstSQL->setCurrentItem(item);
    m_lstSQL->editItem(item, 0);
}

void TfrmSQLLog::lstSQLEdited(QTreeWidgetItem* item, int column)
{
    // Lets through only edits of a favourite's name, not the changes made while filling or in the
    // SQL column.
    if (m_filling || column != 0 || ActivePage() != slpFavorite)
        return;
    const int row = m_lstSQL->indexOfTopLevelItem(item);
    if (row < 0)
        return;
    RunCommand(this, [&] { RenameFavorite(row, item->text(0)); });
    const QSignalBlocker block(m_lstSQL);
    // The caption is read back from the index, so the row shows the name that is stored. Signals
    // are blocked because setText would otherwise call this method again.
    item->setText(0, FavoriteDisplayName(SQLLogIndex(slpFavorite).value(row)));
}

// Returning true uses a key up, so the dialog does not act on Enter as well. Other keys and events
// go on to QDialog.
bool TfrmSQLLog::eventFilter(QObject* watched, QEvent* event)
{
    // Not used up: the viewport still gets its resize after the column was fitted.
    if (watched == m_lstSQL->viewport() && event->type() == QEvent::Resize)
        FitSQLColumn();
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == m_txtFind && enter) {
        RunCommand(this, [this] { btnFindClick(); });
        return true;
    }
    // While a caption is edited, the keys go to its editor, not to the list.
    if (watched == m_lstSQL) {
        if (enter) {
            btnSelectClick();
            return true;
        }
        if (key == Qt::Key_Delete) {
            RunCommand(this, [this] { btnDelClick(); });
            return true;
        }
        // On the history page mnuRenameClick does nothing, but the key is used up all the same.
        if (key == Qt::Key_F2) {
            mnuRenameClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
