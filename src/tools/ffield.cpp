/*
 * Builds a window that browses an owner's tables, views and synonyms, shows the columns of the
 * selected ones, and puts names or generated statements on the clipboard. ShowWindow fills the
 * owner box, then ListTables fills the left list; selecting entries there leads to ListColumns,
 * which fills the right list. The copy commands read nothing from the database: they work from the
 * selected list items and the data stored on them, and pass these to text helpers. The flag
 * m_listing is set while code changes the lists, so that their selection signals do not start
 * another query. Code that changes a selection under that flag must therefore call the column
 * listing itself.
 */
#include "tools/ffield.h"

#include "browser/fobject.h"
#include "common/qzdbquery.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "editor/heditor.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/editorsettings.h"
#include "shell/fmain.h"
#include "shell/guisettings.h"
#include "shell/qzcomctrls.h"
#include "shell/qzimages.h"
#include "shell/qzmessages.h"
#include "shell/qzstdctl.h"
#include "shell/qztoolparts.h"
#include "shell/qzwinreg.h"
#include "sqltext/qzformat.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScopeGuard>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kFieldWindowKey = QStringLiteral("FIELD");
constexpr int kFieldHelpContext = 30300;
constexpr int kFieldWindowImage = 12;
constexpr int kCopyImage = 21;
constexpr int kExitImage = 42;
constexpr int kKeyImage = 46;
// Type codes double as image indexes: ListTables passes the same code to the icon list, and the
// synonym toggle button uses this value as its picture. ListColumns compares an entry's stored
// code with it to decide whether to look up the synonym's target.
constexpr int kSynonymType = 60;
// Has the same value as kTableRole below. They do not clash because this one is set on items of
// the table list and the other on items of the column list.
constexpr int kTypeRole = Qt::UserRole;
constexpr int kTableWidth = 170;
// Lower limit for both splitter panes when the stored width is applied, so neither starts out too
// narrow to grab.
constexpr int kMinimumTableWidth = 30;
// The column item's entry, column name and comment.
constexpr int kTableRole = Qt::UserRole;
constexpr int kColumnRole = Qt::UserRole + 1;
constexpr int kCommentRole = Qt::UserRole + 2;

// Field 0 is the target's owner and field 1 its name; ListColumns reads them by position.
const QString kSynonymSql = QStringLiteral(
    "SELECT TABLE_OWNER, TABLE_NAME FROM ALL_SYNONYMS WHERE OWNER = :OWNER AND SYNONYM_NAME = :NAME");
// The primary key's columns by the constraint's own columns: a key enforced by an index of
// other columns, or of another name, still marks its columns.
const QString kPrimaryKeySql = QStringLiteral(
    "SELECT B.COLUMN_NAME FROM ALL_CONSTRAINTS A, ALL_CONS_COLUMNS B WHERE A.OWNER = :OWNER AND "
    "A.TABLE_NAME = :NAME AND A.CONSTRAINT_TYPE = 'P' AND A.OWNER = B.OWNER AND "
    "A.CONSTRAINT_NAME = B.CONSTRAINT_NAME AND A.TABLE_NAME = B.TABLE_NAME");

// Adds a button to the bar, which becomes its parent. An empty hint falls back to the caption as
// tool tip, and an empty caption gives an icon-only button.
QToolButton* ToolButton(QToolBar* bar, const char* name, const QString& caption, const QString& hint,
                        int image)
{
    auto* button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setToolTip(hint.isEmpty() ? caption : hint);
    button->setIcon(TqzImageList::instance().Icon(image));
    button->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    bar->addWidget(button);
    return button;
}

// True for a press of either the main Return key or the keypad's Enter. The event type has to be
// tested first, since the cast to QKeyEvent is valid only for key events.
bool IsEnter(QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void ToClipboard(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

} // namespace

// The object window is the Qt parent, so it deletes this window, and this window in turn deletes
// the queries created here. The Qt::Window flag keeps it a separate top-level window in spite of
// the parent.
TfrmField::TfrmField(TfrmObject* owner)
    : QWidget(owner, Qt::Window | Qt::WindowStaysOnTopHint)
    , FOwner(owner)
    , m_qryTable(new TqzQuery(this))
    , m_qrySynonym(new TqzQuery(this))
    , m_qryColumn(new TqzQuery(this))
    , m_qryIndex(new TqzQuery(this))
    , m_qryLenSem(new TqzQuery(this))
{
    setObjectName(QStringLiteral("frmField"));
    setProperty("helpContext", kFieldHelpContext);
    setWindowIcon(TqzImageList::instance().Icon(kFieldWindowImage));
    // Has to come before the colour panel, the copy shortcut and LoadWindowSize, all of which use
    // controls made here.
    CreateControls();
    // Also supplies the defaults for LoadWindowSize, which falls back to the current width and
    // height: with nothing stored the window starts from 520 by 400.
    resize(520, 400);
    setWindowTitle(QStringLiteral("表・列 - ") + owner->UserName() + QStringLiteral(" @ ") +
                   owner->DatabaseName());
    for (TqzQuery* query : {m_qryTable, m_qrySynonym, m_qryColumn, m_qryIndex, m_qryLenSem})
        query->setConnection(owner->dbsMain());
    PaintPersonalColor(*m_pnlPersonalColor, *owner);
    // The copy action takes over the main window's shortcut as it is at this moment; a later
    // change there is not followed by a window that already exists.
    if (frmMain)
        if (QAction* copy = frmMain->Action(QStringLiteral("actEditCopy")))
            m_mnuCopy->setShortcut(copy->shortcut());
    LoadWindowSize();
    // The column query by the database version.
    m_sqlColumn =
        QStringLiteral("SELECT A.COLUMN_NAME, A.DATA_TYPE, A.DATA_LENGTH, A.DATA_PRECISION, A.DATA_SCALE, ") +
        owner->VerStr(90000, QStringLiteral("A.CHAR_LENGTH, "), QStringLiteral("A.DATA_LENGTH, ")) +
        owner->VerStr(90000, QStringLiteral("A.CHAR_USED, "), QStringLiteral("'B' CHAR_USED, ")) +
        owner->VerStr(110000, QStringLiteral("A.VIRTUAL_COLUMN, "), QStringLiteral("'NO' VIRTUAL_COLUMN, ")) +
        QStringLiteral("B.COMMENTS FROM ") +
        owner->VerStr(110000, QStringLiteral("ALL_TAB_COLS A, "), QStringLiteral("ALL_TAB_COLUMNS A, ")) +
        QStringLiteral("ALL_COL_COMMENTS B WHERE A.OWNER = :OWNER AND A.TABLE_NAME = :NAME ") +
        owner->VerStr(110000, QStringLiteral("AND A.HIDDEN_COLUMN = 'NO' "), QString()) +
        QStringLiteral(
            "AND A.OWNER = B.OWNER AND A.TABLE_NAME = B.TABLE_NAME AND A.COLUMN_NAME = B.COLUMN_NAME "
            "ORDER BY A.COLUMN_ID");
}

// The size is saved here and not on closing, because closing only hides the window. The child
// controls still exist at this point, so the splitter can be read.
TfrmField::~TfrmField()
{
    try {
        SaveWindowSize();
    } catch (const std::exception&) {
        // The window goes whatever the settings say.
    }
    // The child widgets are deleted later, by the QWidget destructor, when the members of this
    // class are already gone. Signals they emit while being torn down must not reach the handlers,
    // so the flag is set and the connections to this window are cut first.
    m_listing = true;
    m_lstTable->disconnect(this);
    m_lstColumn->disconnect(this);
    m_cmbOwner->disconnect(this);
}

// Creates the controls, connects them and lays them out. The lists stay empty here; the queries
// get their connection only after this returns.
void TfrmField::CreateControls()
{
    auto* tolCmd = new QToolBar(this);
    tolCmd->setObjectName(QStringLiteral("tolCmd"));
    m_btnCopy = ToolButton(tolCmd, "btnCopy", QStringLiteral("コピー(&C)"), QString(), kCopyImage);
    m_btnExit = ToolButton(tolCmd, "btnExit", QStringLiteral("終了(&X)"), QString(), kExitImage);
    auto* tolOption = new QToolBar(this);
    tolOption->setObjectName(QStringLiteral("tolOption"));
    m_btnTable = AddToggleButton(*tolOption, "btnTable", "テーブル表示", 45, true);
    m_btnView = AddToggleButton(*tolOption, "btnView", "ビュー表示", 47, true);
    m_btnSynonym = AddToggleButton(*tolOption, "btnSynonym", "シノニム表示", kSynonymType, true);
    for (QToolButton* button : {m_btnTable, m_btnView, m_btnSynonym})
        connect(button, &QToolButton::clicked, this,
                [this, button] { RunCommand(this, [this, button] { chkButtonClick(button); }); });
    m_cmbOwner = new TqzComboBox(this);
    m_cmbOwner->setObjectName(QStringLiteral("cmbOwner"));
    m_cmbOwner->setEditable(false);
    m_cmbOwner->setMaxVisibleItems(20);
    m_cmbOwner->setMinimumWidth(120);
    // The activated signal comes from a choice made by the user, not from setCurrentIndex.
    // ShowWindow can therefore change the owner freely, but has to call ListTables itself
    // afterwards.
    connect(m_cmbOwner, &QComboBox::activated, this,
            [this] { RunCommand(this, [this] { chkButtonClick(nullptr); }); });
    m_pnlPersonalColor = NewPersonalColorPanel(this);
    m_pnlPersonalColor->setFixedHeight(4);

    m_popField = new QMenu(this);
    m_popField->setObjectName(QStringLiteral("popField"));
    m_mnuCopy =
        m_popField->addAction(TqzImageList::instance().Icon(kCopyImage), QStringLiteral("コピー(&C)"));
    m_mnuCopy->setObjectName(QStringLiteral("mnuCopy"));
    m_mnuCopy->setToolTip(QStringLiteral("コピー"));
    m_popField->addSeparator();
    m_mnuCopySelect = m_popField->addAction(QStringLiteral("SELECT文生成"));
    m_mnuCopySelect->setObjectName(QStringLiteral("mnuCopySelect"));
    m_mnuCopyInsert = m_popField->addAction(QStringLiteral("INSERT文生成"));
    m_mnuCopyInsert->setObjectName(QStringLiteral("mnuCopyInsert"));
    m_mnuCopyUpdate = m_popField->addAction(QStringLiteral("UPDATE文生成"));
    m_mnuCopyUpdate->setObjectName(QStringLiteral("mnuCopyUpdate"));
    // The copy key works wherever the focus is in the window.
    m_mnuCopy->setShortcutContext(Qt::WindowShortcut);
    // Adding the action to the window as well as to the pop-up menu gives its shortcut this window
    // as its context.
    addAction(m_mnuCopy);
    connect(m_mnuCopy, &QAction::triggered, this, [this] { RunCommand(this, [this] { mnuCopyClick(); }); });
    connect(m_mnuCopySelect, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { mnuCopySelectClick(); }); });
    connect(m_mnuCopyInsert, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { mnuCopyInsertClick(); }); });
    connect(m_mnuCopyUpdate, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { mnuCopyUpdateClick(); }); });
    // The button's main part copies at once, while its arrow opens the same menu that a right
    // click on either list shows.
    m_btnCopy->setMenu(m_popField);
    m_btnCopy->setPopupMode(QToolButton::MenuButtonPopup);
    connect(m_btnCopy, &QToolButton::clicked, this, [this] { RunCommand(this, [this] { mnuCopyClick(); }); });
    // Goes through closeEvent, so the button hides the window and does not destroy it.
    connect(m_btnExit, &QToolButton::clicked, this, [this] { close(); });

    // The tool bars keep their buttons in view; the owner box takes what is left.
    for (QToolBar* bar : {tolCmd, tolOption})
        bar->setMinimumWidth(bar->sizeHint().width());
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 4, 0);
    header->setSpacing(2);
    header->addWidget(tolCmd);
    header->addWidget(tolOption);
    header->addWidget(m_cmbOwner, 1);

    m_txtFindTable = new TqzStrEdit(this);
    m_txtFindTable->setObjectName(QStringLiteral("txtFindTable"));
    m_txtFindColumn = new TqzStrEdit(this);
    m_txtFindColumn->setObjectName(QStringLiteral("txtFindColumn"));
    for (TqzStrEdit* edit : {m_txtFindTable, m_txtFindColumn}) {
        edit->SetCharCase(TEditCharCase::ecUpperCase);
        edit->SetWantReturns(false);
        // eventFilter watches both find boxes for Enter, which runs the search, and for focus,
        // which sets the letter case.
        edit->installEventFilter(this);
    }

    m_lstTable = new QListWidget(this);
    m_lstTable->setObjectName(QStringLiteral("lstTable"));
    m_lstTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lstTable->setIconSize(QSize(16, 16));
    m_lstTable->setContextMenuPolicy(Qt::CustomContextMenu);
    m_lstColumn = new TqzListView(this);
    m_lstColumn->setObjectName(QStringLiteral("lstColumn"));
    m_lstColumn->setColumnCount(2);
    m_lstColumn->setHeaderLabels({QStringLiteral("名前"), QStringLiteral("型")});
    m_lstColumn->setColumnWidth(0, 111);
    m_lstColumn->setColumnWidth(1, 112);
    // "名前" takes the list's width less the type column's.
    m_lstColumn->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_lstColumn->header()->setSectionResizeMode(1, QHeaderView::Interactive);
    m_lstColumn->header()->setStretchLastSection(false);
    m_lstColumn->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lstColumn->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstColumn->setRootIsDecorated(false);
    m_lstColumn->SetRowSelect(true);
    m_lstColumn->setContextMenuPolicy(Qt::CustomContextMenu);
    for (QWidget* list : std::initializer_list<QWidget*>{m_lstTable, m_lstColumn})
        connect(list, &QWidget::customContextMenuRequested, this,
                [this, list](const QPoint& pos) { m_popField->popup(list->mapToGlobal(pos)); });
    // The flag is tested when the signal arrives, so clearing or selecting entries from code
    // starts no column query, while a selection made by the user does.
    connect(m_lstTable, &QListWidget::itemSelectionChanged, this, [this] {
        if (!m_listing)
            RunCommand(this, [this] { lstTableClick(); });
    });
    connect(m_lstColumn, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_listing)
            lstColumnClick();
    });

    auto* pnlTable = new QWidget(this);
    pnlTable->setObjectName(QStringLiteral("pnlTable"));
    auto* tableFind = new QHBoxLayout;
    tableFind->setSpacing(2);
    tableFind->addWidget(new QLabel(QStringLiteral("検索"), pnlTable));
    tableFind->addWidget(m_txtFindTable, 1);
    auto* tableLayout = new QVBoxLayout(pnlTable);
    tableLayout->setContentsMargins(2, 0, 0, 2);
    tableLayout->setSpacing(2);
    tableLayout->addLayout(tableFind);
    tableLayout->addWidget(m_lstTable, 1);
    auto* pnlColumn = new QWidget(this);
    pnlColumn->setObjectName(QStringLiteral("pnlColumn"));
    auto* columnLayout = new QVBoxLayout(pnlColumn);
    columnLayout->setContentsMargins(0, 0, 2, 2);
    columnLayout->setSpacing(2);
    columnLayout->addWidget(m_txtFindColumn);
    columnLayout->addWidget(m_lstColumn, 1);
    m_spl1 = new QSplitter(Qt::Horizontal, this);
    m_spl1->setObjectName(QStringLiteral("spl1"));
    m_spl1->addWidget(pnlTable);
    m_spl1->addWidget(pnlColumn);
    // Only the column pane has a stretch factor, so extra width from enlarging the window goes to
    // it and the table pane keeps its width.
    m_spl1->setStretchFactor(1, 1);
    m_spl1->setChildrenCollapsible(false);
    m_spl1->setSizes({kTableWidth, 300});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addLayout(header);
    layout->addWidget(m_pnlPersonalColor);
    layout->addWidget(m_spl1, 1);
}

// Reuses the window kept in owner->FieldWindow if there is one, but refreshes the owner list and
// both lists on every call. The find text and the type buttons are kept from the last use, so they
// also limit which names can be found here. Returns null only for a null owner.
TfrmField* TfrmField::ShowWindow(TfrmObject* owner, const QString& tableSchema, const QString& tableName)
{
    if (!owner)
        return nullptr;
    const TqzSqlWaitCursor wait;
    auto* window = qobject_cast<TfrmField*>(owner->FieldWindow.data());
    if (!window) {
        window = new TfrmField(owner);
        owner->FieldWindow = window;
    }
    QStringList users;
    owner->GetUser(users, true);
    users.sort(Qt::CaseInsensitive);
    window->m_listing = true;
    window->m_cmbOwner->clear();
    window->m_cmbOwner->addItems(users);
    const QString user = owner->UserName();
    // The user's own schema is chosen first, so it remains in place when tableSchema is empty or
    // not in the list.
    window->m_cmbOwner->setCurrentIndex(window->m_cmbOwner->findText(user, Qt::MatchExactly));
    // A schema that is not listed leaves the user's own.
    if (!tableSchema.isEmpty() && tableSchema != window->m_cmbOwner->currentText()) {
        const int schema = window->m_cmbOwner->findText(tableSchema, Qt::MatchExactly);
        if (schema >= 0)
            window->m_cmbOwner->setCurrentIndex(schema);
    }
    window->m_listing = false;
    window->ListTables();
    bool found = false;
    // The name is tried under the chosen owner, then under PUBLIC, and if both fail the user's own
    // list is shown again. For example, with user HR, schema SCOTT and name DUAL, a miss in SCOTT
    // leads to PUBLIC; a miss there too ends at HR, not at SCOTT. Each change of owner needs a new
    // ListTables before SelectTable can search.
    if (!tableName.isEmpty()) {
        found = window->SelectTable(tableName);
        if (!found) {
            window->m_cmbOwner->setCurrentIndex(window->m_cmbOwner->findText(QStringLiteral("PUBLIC")));
            window->ListTables();
            found = window->SelectTable(tableName);
            if (!found) {
                window->m_cmbOwner->setCurrentIndex(window->m_cmbOwner->findText(user, Qt::MatchExactly));
                window->ListTables();
            }
        }
    }
    // Never sized by the user: at least as big as its filled controls need with the desktop's
    // fonts.
    if (window->m_firstOpening) {
        window->m_firstOpening = false;
        window->ensurePolished();
        window->resize(window->size().expandedTo(window->sizeHint()));
    }
    window->show();
    window->raise();
    window->activateWindow();
    window->m_lstTable->setFocus();
    // Without a match the first entry is selected, so a filled table list always comes up with a
    // selection. SelectTable suppresses the selection signal, so the columns have to be listed by
    // an explicit call.
    if (window->m_lstTable->count() > 0) {
        if (!found)
            window->SelectTable(window->m_lstTable->item(0)->text());
        window->lstTableClick();
    }
    return window;
}

// Compares the name exactly, including case, and replaces the whole selection on a match; without
// one the selection stays as it was. The guard sets m_listing to false whatever it was before, so
// calling this inside another block that relies on the flag would end that block's protection
// early.
bool TfrmField::SelectTable(const QString& name)
{
    m_listing = true;
    const auto done = qScopeGuard([this] { m_listing = false; });
    for (int i = 0; i < m_lstTable->count(); ++i) {
        if (m_lstTable->item(i)->text() == name) {
            m_lstTable->clearSelection();
            m_lstTable->setCurrentRow(i);
            m_lstTable->item(i)->setSelected(true);
            m_lstTable->scrollToItem(m_lstTable->item(i));
            return true;
        }
    }
    return false;
}

// Refills the table list for the owner in the box, the checked types and the find text. Afterwards
// nothing is selected and the column list is empty, so a caller that wants columns has to select
// an entry and list them.
void TfrmField::ListTables()
{
    const TqzSqlWaitCursor wait;
    // Set before the lists are cleared, because clearing can change the selection and would
    // otherwise start a column listing halfway through.
    m_listing = true;
    m_lstTable->setUpdatesEnabled(false);
    m_lstColumn->setUpdatesEnabled(false);
    // Runs on every way out, including an exception from the query. Without it a failed query
    // would leave both lists frozen and their selection signals ignored.
    const auto done = qScopeGuard([this] {
        m_qryTable->close();
        m_lstTable->setUpdatesEnabled(true);
        m_lstColumn->setUpdatesEnabled(true);
        m_listing = false;
    });
    m_lstTable->clear();
    m_lstColumn->clear();

    QStringList types;
    // The checked types become quoted literals for the IN list: with tables and views both on, the
    // join gives 'TABLE','VIEW'. The owner goes in as a bind value instead.
    if (m_btnTable->isChecked())
        types << QStringLiteral("'TABLE'");
    if (m_btnView->isChecked())
        types << QStringLiteral("'VIEW'");
    QString sql;
    if (!types.isEmpty())
        sql = QStringLiteral(
                  "SELECT A.OBJECT_NAME, A.OBJECT_TYPE, B.COMMENTS FROM ALL_OBJECTS A, ALL_TAB_COMMENTS B "
                  "WHERE A.OBJECT_TYPE IN (") +
              types.join(QLatin1Char(',')) +
              QStringLiteral(") AND A.OWNER = :OWNER AND A.OWNER = B.OWNER AND A.OBJECT_NAME = B.TABLE_NAME");
    // Tables in the recycle bin (from 10g on) are not the owner's tables any more.
    if (!sql.isEmpty() && m_btnTable->isChecked() && FOwner->DBVer() >= 100000)
        sql += QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM ALL_TABLES T WHERE T.OWNER = A.OWNER AND "
                              "T.TABLE_NAME = A.OBJECT_NAME AND T.DROPPED = 'YES')");
    if (m_btnSynonym->isChecked()) {
        // With synonyms as the only type the statement is still empty here, and the synonym query
        // must stand alone without a leading UNION.
        if (!sql.isEmpty())
            sql += QStringLiteral("\r\n UNION \r\n");
        // Synonyms are not joined to the table comments. The empty third column keeps both halves
        // of the UNION at the same number of columns.
        sql += QStringLiteral(
            "SELECT A.OBJECT_NAME, A.OBJECT_TYPE, '' FROM ALL_OBJECTS A WHERE A.OBJECT_TYPE IN "
            "('SYNONYM') AND A.OWNER = :OWNER");
    }
    OpenDictionaryQuery(*m_qryTable, sql, {{"OWNER", m_cmbOwner->currentText()}});
    const QString find = m_txtFindTable->text();
    // A blank find box lists everything. Otherwise the text matches anywhere in the name, with its
    // case and any spaces as typed: EMP keeps both EMP_HIST and TEMP.
    const bool filter = !find.trimmed().isEmpty();
    QList<std::pair<QString, int>> rows;
    for (; !m_qryTable->eof(); m_qryTable->next()) {
        const QString name = m_qryTable->fields(0).asString();
        if (filter && !name.contains(find, Qt::CaseSensitive))
            continue;
        rows.append({name, GetObjectTypeCode(m_qryTable->fields(1).asString())});
    }
    // Sorted here without regard to case, whatever order the query returned. Names that differ
    // only in case compare as equal and keep their order from the query.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        return a.first.compare(b.first, Qt::CaseInsensitive) < 0;
    });
    const TqzImageList& images = TqzImageList::instance();
    for (const auto& [name, type] : rows) {
        auto* item = new QListWidgetItem(images.Icon(type), name);
        // The stored type lets ListColumns recognise a synonym later without asking the database
        // again.
        item->setData(kTypeRole, type);
        m_lstTable->addItem(item);
    }
}

// Lists the columns of every selected entry in one go, in the order of the table list and not the
// order of selection. Each entry takes its own queries: the synonym's target if needed, then the
// primary key, then the columns.
void TfrmField::ListColumns()
{
    QList<QListWidgetItem*> entries;
    for (int i = 0; i < m_lstTable->count(); ++i)
        if (m_lstTable->item(i)->isSelected())
            entries << m_lstTable->item(i);
    // With no entry selected the column list and the menu items are left as they are.
    if (entries.isEmpty())
        return;
    const TqzSqlWaitCursor wait;
    m_listing = true;
    m_lstColumn->setUpdatesEnabled(false);
    // Closes the queries and lifts the flag and the update lock even when one of the queries
    // throws partway through the entries.
    const auto done = qScopeGuard([this] {
        m_qrySynonym->close();
        m_qryIndex->close();
        m_qryColumn->close();
        m_lstColumn->setUpdatesEnabled(true);
        m_listing = false;
    });
    m_lstColumn->clear();
    const bool several = entries.size() > 1;
    const QString owner = m_cmbOwner->currentText();
    const QString find = m_txtFindColumn->text();
    const bool filter = !find.trimmed().isEmpty();
    const QIcon keyIcon = TqzImageList::instance().Icon(kKeyImage);
    for (QListWidgetItem* entry : entries) {
        // For a table or view the names shown are used directly. For a synonym they are replaced
        // by its target, since the key and column queries look for the real owner and table. The
        // lookup goes one step only: a target that is itself a synonym is not followed further.
        QString tableOwner = owner;
        QString tableName = entry->text();
        if (entry->data(kTypeRole).toInt() == kSynonymType) {
            OpenDictionaryQuery(*m_qrySynonym, kSynonymSql, {{"OWNER", owner}, {"NAME", entry->text()}});
            // A synonym without its row lists nothing.
            tableOwner = m_qrySynonym->eof() ? QString() : m_qrySynonym->fields(0).asString();
            tableName = m_qrySynonym->eof() ? QString() : m_qrySynonym->fields(1).asString();
            m_qrySynonym->close();
        }
        // The key columns are collected before the column query runs, so each column can be
        // checked for its mark while its row is read.
        QStringList primaryKey;
        OpenDictionaryQuery(*m_qryIndex, kPrimaryKeySql, {{"OWNER", tableOwner}, {"NAME", tableName}});
        for (; !m_qryIndex->eof(); m_qryIndex->next())
            primaryKey << m_qryIndex->fields(0).asString();
        m_qryIndex->close();
        const QString semantics = GetNLSLengthSemantics(m_qryLenSem);
        OpenDictionaryQuery(*m_qryColumn, m_sqlColumn, {{"OWNER", tableOwner}, {"NAME", tableName}});
        for (; !m_qryColumn->eof(); m_qryColumn->next()) {
            const QString column = m_qryColumn->fields(0).asString();
            if (filter && !column.contains(find, Qt::CaseSensitive))
                continue;
            QString type;
            // Fields are read by position, and both version variants of m_sqlColumn keep the same
            // layout: 0 name, 1 type, 2 to 4 length, precision and scale, 5 character length, 6
            // character use, 7 virtual, 8 comment. A column added to the query must not shift
            // these. A virtual column shows VIRTUAL in place of its data type.
            if (m_qryColumn->fields(7).asString() == QLatin1String("YES")) {
                type = QStringLiteral("VIRTUAL");
            } else {
                type = m_qryColumn->fields(1).asString();
                const QString size =
                    FormatColumnSize(type, m_qryColumn->fields(2).value(), m_qryColumn->fields(3).value(),
                                     m_qryColumn->fields(4).value(), m_qryColumn->fields(5).value(),
                                     m_qryColumn->fields(6).asString(), semantics);
                // If the size comes back as 10, VARCHAR2 becomes VARCHAR2(10); a type with an
                // empty size stays without brackets.
                if (!size.isEmpty())
                    type += QLatin1Char('(') + size + QLatin1Char(')');
            }
            auto* item = new QTreeWidgetItem(m_lstColumn);
            // With several entries selected the column is shown with its table, as in EMP.ENAME;
            // with one it is just ENAME.
            item->setText(0, several ? entry->text() + QLatin1Char('.') + column : column);
            item->setText(1, type);
            if (primaryKey.contains(column))
                item->setIcon(0, keyIcon);
            // The parts are stored separately, so copying does not have to split the displayed
            // text. The table part is the entry's name as listed, so a column reached through a
            // synonym refers to the synonym and matches the names from SelectedTables.
            item->setData(0, kTableRole, entry->text());
            item->setData(0, kColumnRole, column);
            item->setData(0, kCommentRole, m_qryColumn->fields(8).asString());
        }
        m_qryColumn->close();
    }
    // The INSERT and UPDATE commands work on exactly one table, so they are switched off while
    // several are listed.
    m_mnuCopyInsert->setEnabled(!several);
    m_mnuCopyUpdate->setEnabled(!several);
}

void TfrmField::lstTableClick()
{
    ListColumns();
}

void TfrmField::lstColumnClick()
{
    QTreeWidgetItem* item = m_lstColumn->currentItem();
    // The current item can be one that has just been deselected, for example by a Ctrl click; its
    // comment is then not shown.
    if (!item || !item->isSelected())
        return;
    const QString comment = item->data(0, kCommentRole).toString();
    if (!comment.isEmpty())
        m_lstColumn->setToolTip(comment);
}

// Called after a type button has already flipped, or with null when the owner changed. Turning off
// the last checked type turns it back on, since ListTables would otherwise build an empty
// statement. Setting it from code emits no clicked signal, so this does not call itself.
void TfrmField::chkButtonClick(QToolButton* clicked)
{
    // One type always stays chosen.
    if (clicked && !m_btnTable->isChecked() && !m_btnView->isChecked() && !m_btnSynonym->isChecked())
        clicked->setChecked(true);
    ListTables();
}

// The alias starts out equal to the name, which is what remains when AskAliases has nothing to
// ask. The order is that of the list.
QList<TqzFieldTable> TfrmField::SelectedTables() const
{
    QList<TqzFieldTable> tables;
    for (int i = 0; i < m_lstTable->count(); ++i)
        if (m_lstTable->item(i)->isSelected())
            tables.append({m_lstTable->item(i)->text(), m_lstTable->item(i)->text()});
    return tables;
}

QList<TqzFieldColumn> TfrmField::SelectedColumns() const
{
    QList<TqzFieldColumn> columns;
    for (int i = 0; i < m_lstColumn->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_lstColumn->topLevelItem(i);
        if (item->isSelected())
            columns.append({item->data(0, kTableRole).toString(), item->data(0, kColumnRole).toString()});
    }
    return columns;
}

// Asks only from two tables on, offering the table's name as the default. A cancel can leave the
// earlier tables with their new aliases, so callers have to drop the list when this returns false.
bool TfrmField::AskAliases(QList<TqzFieldTable>& tables) const
{
    if (tables.size() < 2)
        return true;
    for (TqzFieldTable& table : tables) {
        QString alias = table.Name;
        if (!InputQueryChecks(QStringLiteral("別名の指定"),
                              table.Name + QStringLiteral(" の別名を指定して下さい。"), alias, {}, false))
            return false;
        table.Alias = TrimWhiteSpace(alias);
    }
    return true;
}

QString TfrmField::SchemaPrefix() const
{
    return FieldSchemaPrefix(m_cmbOwner->currentText(), FOwner->UserName());
}

// The focused list decides what is copied: table names from the left one, column references from
// the right one, and nothing when the focus is elsewhere. A mouse click on the tool button does
// not take the focus, so the button works on the list last used. The focus is read first, before
// the alias prompts can move it.
void TfrmField::mnuCopyClick()
{
    QWidget* focused = QApplication::focusWidget();
    QList<TqzFieldTable> tables = SelectedTables();
    if (focused == m_lstTable) {
        ToClipboard(FieldTableNames(tables));
    } else if (focused == m_lstColumn) {
        if (!AskAliases(tables))
            return;
        ToClipboard(FieldColumnReferences(tables, SelectedColumns()));
    }
}

void TfrmField::mnuCopySelectClick()
{
    QList<TqzFieldTable> tables = SelectedTables();
    // The empty check is needed on its own, because AskAliases returns true for an empty list.
    if (tables.isEmpty() || !AskAliases(tables))
        return;
    ToClipboard(FormatSQL(FieldSelectText(SchemaPrefix(), tables, SelectedColumns()), FormatOption));
}

void TfrmField::mnuCopyInsertClick()
{
    const QList<TqzFieldTable> tables = SelectedTables();
    // The menu item is disabled only for several tables, so this test also covers the case of none
    // selected.
    if (tables.size() != 1)
        return;
    ToClipboard(
        FormatSQL(FieldInsertText(SchemaPrefix(), tables.first().Name, SelectedColumns()), FormatOption));
}

void TfrmField::mnuCopyUpdateClick()
{
    const QList<TqzFieldTable> tables = SelectedTables();
    if (tables.size() != 1)
        return;
    ToClipboard(
        FormatSQL(FieldUpdateText(SchemaPrefix(), tables.first().Name, SelectedColumns()), FormatOption));
}

bool TfrmField::event(QEvent* event)
{
    // A reload request runs the table listing again with the current owner, types and find text;
    // the selection and the listed columns are lost with it.
    if (event->type() == WM_RELOAD) {
        RunCommand(this, [this] { ListTables(); });
        return true;
    }
    return QWidget::event(event);
}

bool TfrmField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_txtFindTable || watched == m_txtFindColumn) {
        // The option is read each time a box gets the focus, so a change to it takes effect
        // without reopening the window. The event is not consumed and still reaches the box.
        if (event->type() == QEvent::FocusIn)
            static_cast<TqzStrEdit*>(watched)->SetCharCase(
                AppOption.UseLowerName ? TEditCharCase::ecNormal : TEditCharCase::ecUpperCase);
        // Enter in the left box lists the tables again, Enter in the right box only the columns of
        // the current selection. Returning true keeps the key from the edit control.
        if (IsEnter(event)) {
            if (watched == m_txtFindTable)
                RunCommand(this, [this] { ListTables(); });
            else
                RunCommand(this, [this] { ListColumns(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmField::closeEvent(QCloseEvent* event)
{
    // Closing only hides: the window stays with its object window.
    hide();
    // Ignoring the event stops Qt from going on with the close, so the window object and its
    // contents remain for the next ShowWindow.
    event->ignore();
}

void TfrmField::LoadWindowSize()
{
    // States are 0 for normal, 1 for minimized and 2 for maximized. A window that was minimized
    // when saved opens as normal.
    int state = GuiSettings::ReadInt(kFieldWindowKey, QStringLiteral("WindowState"), 0);
    if (state == 1)
        state = 0;
    if (state == 2) {
        setWindowState(Qt::WindowMaximized);
    } else {
        const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
        // A normal window opens at the mouse pointer, moved up and left by the height of a title
        // bar so that its corner does not lie directly under the pointer.
        move(QCursor::pos() - QPoint(caption, caption));
        // The default of -1 cannot be a real width, so a negative result means that none was ever
        // stored.
        m_firstOpening = GuiSettings::ReadInt(kFieldWindowKey, QStringLiteral("Width"), -1) < 0;
        resize(GuiSettings::ReadInt(kFieldWindowKey, QStringLiteral("Width"), width()),
               GuiSettings::ReadInt(kFieldWindowKey, QStringLiteral("Height"), height()));
    }
    const int tableWidth = std::max(
        GuiSettings::ReadInt(kFieldWindowKey, QStringLiteral("TableWidth"), kTableWidth), kMinimumTableWidth);
    // The column pane gets the rest, with a floor for narrow windows: at width 520 and table width
    // 170 it gets 350, and at width 100 it gets 30 instead of -70. QSplitter scales the two values
    // to the space it really has.
    m_spl1->setSizes({tableWidth, std::max(kMinimumTableWidth, width() - tableWidth)});
}

void TfrmField::SaveWindowSize()
{
    const int state = isMinimized() ? 1 : isMaximized() ? 2 : 0;
    GuiSettings::WriteInt(kFieldWindowKey, QStringLiteral("WindowState"), state);
    // Only a normal window stores its size, so a maximized or minimized one does not overwrite the
    // last normal size. The table pane's width is stored in every state.
    if (state == 0) {
        GuiSettings::WriteInt(kFieldWindowKey, QStringLiteral("Left"), x());
        GuiSettings::WriteInt(kFieldWindowKey, QStringLiteral("Top"), y());
        GuiSettings::WriteInt(kFieldWindowKey, QStringLiteral("Width"), width());
        GuiSettings::WriteInt(kFieldWindowKey, QStringLiteral("Height"), height());
    }
    GuiSettings::WriteInt(kFieldWindowKey, QStringLiteral("TableWidth"), m_spl1->sizes().value(0));
}

// Both results are empty when nothing usable has the focus; ShowWindow then opens on the user's
// own schema and its first entry. With user HR, a selected scott.emp gives SCOTT and EMP, and emp
// gives HR and EMP. Only the first dot splits, so a.b.c gives A and B.C.
void FieldStartName(QWidget* focused, const QString& userName, QString& schema, QString& name)
{
    schema.clear();
    name.clear();
    if (auto* editor = dynamic_cast<TEditor*>(focused)) {
        const QString text = TrimWhiteSpace(editor->SelText()).toUpper();
        const qsizetype dot = text.indexOf(QLatin1Char('.'));
        if (dot >= 0) {
            schema = text.left(dot);
            name = text.mid(dot + 1);
        } else if (!text.isEmpty()) {
            schema = userName;
            name = text;
        }
        // A focused editor settles the matter even when nothing is selected in it.
        return;
    }
    if (auto* list = qobject_cast<TqzListView*>(focused)) {
        QTreeWidgetItem* item = list->currentItem();
        // When the current item is not part of the selection, the first selected item is used
        // instead.
        if (!item || !item->isSelected()) {
            const QList<QTreeWidgetItem*> selected = list->selectedItems();
            item = selected.isEmpty() ? nullptr : selected.first();
        }
        // The schema is read from the second column, so a list with a single column gives no start
        // name.
        if (item && list->columnCount() > 1) {
            schema = item->text(1);
            name = item->text(0);
        }
    }
}

// The callback does nothing when the current window is not an object window. The key must be the
// same string that UnregisterFieldBrowser uses.
void RegisterFieldBrowser()
{
    TqzWindowRegistry::instance().RegisterCreator(QStringLiteral("TfrmField"), [](IObjectWindow* current) {
        auto* owner = dynamic_cast<TfrmObject*>(current);
        if (!owner)
            return;
        QString schema;
        QString name;
        // The focus has to be read before ShowWindow, which activates the browser and moves the
        // focus to its table list.
        FieldStartName(QApplication::focusWidget(), owner->UserName(), schema, name);
        TfrmField::ShowWindow(owner, schema, name);
    });
}

void UnregisterFieldBrowser()
{
    TqzWindowRegistry::instance().UnregisterCreator(QStringLiteral("TfrmField"));
}
