/*
 * Edits one table constraint: a definition page whose stacked body follows the chosen kind, and a
 * storage page for the index behind a primary or unique key. The controls are the working data:
 * LoadDefine fills them from the dictionary and keeps a snapshot in m_loaded, and Edited reads
 * them back into the same structure. IsCreate compares the two, and BuildScript then writes either
 * a plain status switch or a DROP followed by an ADD. For the second case BuildScript first stores
 * the old definition in m_restore, which CompileFailed uses to put the constraint back. The static
 * script functions run the same load and create path on a temporary editor.
 */
#include "editors/table/fconstraint.h"

#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "editors/table/constraintddl.h"
#include "editors/table/rstorage.h"
#include "editors/table/tablecolumns.h"
#include "editors/table/tablecompile.h"
#include "shell/eabort.h"
#include "shell/qzgrid.h"
#include "shell/qzimages.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Enter in a list or an edit runs a handler; Delete too where asked.
class TKeyHandler : public QObject
{
public:
    // The parent owns the filter, so callers can create it inline and forget it. An empty function
    // means that key is not handled and goes on to the watched widget.
    TKeyHandler(QObject* parent, std::function<void()> onEnter, std::function<void()> onDelete = {})
        : QObject(parent)
        , m_onEnter(std::move(onEnter))
        , m_onDelete(std::move(onDelete))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Qt reports the main Enter key as Key_Return and the keypad one as Key_Enter, so both
            // are tested.
            if ((key == Qt::Key_Return || key == Qt::Key_Enter) && m_onEnter) {
                m_onEnter();
                // Returning true consumes the key press, so the list or edit does not act on it a
                // second time.
                return true;
            }
            if (key == Qt::Key_Delete && m_onDelete) {
                m_onDelete();
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEnter;
    std::function<void()> m_onDelete;
};

// Returns the texts from top to bottom. For the index list this order is the column order of the
// key, so it must be kept.
QStringList ListItems(const QListWidget* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->item(i)->text();
    return items;
}

// One active option is enough: the storage clause is then requested as a whole, and
// WritesIndexStorage asks this for text scripts.
bool IsStorageWrittenInScripts()
{
    return ScriptOption.Pct || ScriptOption.Trn || ScriptOption.TBS || ScriptOption.Storage ||
           ScriptOption.CacheLog;
}

} // namespace

const TqzEditorKind& TfrmConst::EditorKind()
{
    // A function-local static is built on the first call and lives until the program ends, so the
    // returned reference stays valid for each editor.
    static const TqzEditorKind kind{QStringLiteral("CONSTRAINT"), otConstraint, QStringLiteral("CONST"),
                                    12100, QSize(720, 406)};
    return kind;
}

TfrmConst* TfrmConst::Create(TfrmObject& owner, const QString& schema, const QString& name,
                             const QString& tableName)
{
    // The table name goes in as given. Typing into the box would upper-case it, which would break
    // a name held in mixed case.
    return Open<TfrmConst>(EditorKind(), owner, schema, name, omDefine,
                           [&](TfrmConst& built) { built.m_cmbTableName->SetCurrentTextAsIs(tableName); });
}

// Writes the CREATE text of an existing constraint to the stream without opening the editor for
// the user. When the constraint can't be loaded, nothing is written.
void TfrmConst::GetScript(TfrmObject& owner, const QString& schema, const QString& name, QIODevice& stream)
{
    TfrmConst editor(owner);
    editor.SetObjType(otConstraint);
    // Must be set before GetSourceCreate runs, because WritesIndexStorage lets the script options
    // count only in text mode.
    editor.SourceMode = smText;
    editor.ShowName(schema, name);
    if (!editor.LoadDefine())
        return;
    QStringList lines;
    editor.GetSourceCreate(lines);
    WriteEditorScript(stream, lines);
}

// Appends just the storage part of a key's statement to s. It builds the full ADD statement first
// and then lets ConstraintStorageLines reduce it, so both outputs come from one builder.
void TfrmConst::GetStorageScript(TfrmObject& owner, TSourceMode mode, const QString& schema,
                                 const QString& name, QStringList& s)
{
    TfrmConst editor(owner);
    editor.SetObjType(otConstraint);
    editor.SourceMode = mode;
    editor.ShowName(schema, name);
    // Foreign keys and checks have no index of their own here, so they add nothing to s, just like
    // a constraint that can't be loaded. IsKey is tested last because the kind is known only after
    // the load.
    if (!editor.LoadDefine() || !editor.IsKey())
        return;
    QStringList lines;
    editor.GetSourceCreate(lines);
    RemoveEmptyLines(lines);
    s += ConstraintStorageLines(lines);
}

TfrmConst::TfrmConst(TfrmObject& owner)
    : TqzObjEditor(owner, EditorKind())
{
    setObjectName(QStringLiteral("frmConst"));
    // No source page: the statements are built from the definition alone.
    pagObject()->removeTab(pagObject()->indexOf(tabSource()));
    BuildDefinePage();
    BuildStoragePage();
}

void TfrmConst::Handle(const std::function<void()>& handler)
{
    // The combo box handlers that load lists or columns go through this wrapper. The buttons that
    // merely move texts between the two column lists are connected directly.
    RunCommand(this, handler);
}

void TfrmConst::BuildDefinePage()
{
    m_chkEnabled = new TqzCheckBox(QStringLiteral("有効"), tabDefine());
    m_chkEnabled->setObjectName(QStringLiteral("chkEnabled"));
    // Ticked before WatchChanges is called, so that setting the default comes before the box is
    // watched.
    m_chkEnabled->setChecked(true);
    WatchChanges(m_chkEnabled);

    m_pnlObj = new QWidget(tabDefine());
    m_pnlObj->setObjectName(QStringLiteral("pnlObj"));
    auto* objRow = new QHBoxLayout(m_pnlObj);
    objRow->setContentsMargins(0, 0, 0, 0);
    m_cmbTableName = new TqzDropDownComboBox(m_pnlObj);
    m_cmbTableName->setObjectName(QStringLiteral("cmbTableName"));
    m_cmbTableName->SetEditable(true);
    m_cmbTableName->SetCharCase(TEditCharCase::ecUpperCase);
    m_cmbTableName->setMaxVisibleItems(20);
    m_cmbTableName->setMinimumWidth(200);
    // The list is fetched on each opening, so it follows the schema set at that moment instead of
    // the one in force when the page was built.
    m_cmbTableName->OnDropDown = [this] {
        Handle([this] {
            QStringList tables;
            Owner().GetObject(tables, Schema(), QStringLiteral("TABLE"));
            tables.sort();
            FillDropDown(m_cmbTableName, tables);
        });
    };
    WatchChanges(m_cmbTableName);
    // activated fires for a choice made by the user, not for a text set by code, so loading a
    // constraint does not trigger a reload of the columns. Typed names are caught by the focus
    // handling in eventFilter.
    connect(m_cmbTableName, &QComboBox::activated, this, [this] { Handle([this] { cmbTableNameExit(); }); });
    m_cmbTableName->installEventFilter(this);
    // In an editable combo box the focus can sit in the inner line edit, so the filter watches
    // both widgets.
    m_cmbTableName->lineEdit()->installEventFilter(this);
    m_cmbConstType = new TqzComboBox(m_pnlObj);
    m_cmbConstType->setObjectName(QStringLiteral("cmbConstType"));
    // The order must match TConstKind, because Kind and SetKind cast directly between the item
    // index and the enum. A new kind has to be added at the same position in both.
    m_cmbConstType->addItems({QStringLiteral("PRIMARY KEY"), QStringLiteral("UNIQUE KEY"),
                              QStringLiteral("FOREIGN KEY"), QStringLiteral("CHECK")});
    connect(m_cmbConstType, &QComboBox::activated, this,
            [this] { Handle([this] { cmbConstTypeChange(); }); });
    objRow->addWidget(new QLabel(QStringLiteral("テーブル"), m_pnlObj));
    objRow->addWidget(m_cmbTableName, 1);
    objRow->addSpacing(12);
    objRow->addWidget(new QLabel(QStringLiteral("タイプ"), m_pnlObj));
    objRow->addWidget(m_cmbConstType);

    m_pagType = new QStackedWidget(tabDefine());
    m_pagType->setObjectName(QStringLiteral("pagType"));
    const auto page = [this](const char* name) {
        auto* tab = new QWidget;
        tab->setObjectName(QString::fromLatin1(name));
        auto* layout = new QVBoxLayout(tab);
        layout->setContentsMargins(0, 0, 0, 0);
        // The page is created without a parent; the stacked widget takes ownership here.
        m_pagType->addWidget(tab);
        return tab;
    };
    m_tabPrimary = page("tabPrimary");
    m_tabUnique = page("tabUnique");
    m_tabForeign = page("tabForeign");
    m_tabCheck = page("tabCheck");
    // One panel serves both primary and unique keys. It starts on the primary page and SetKind
    // moves it to the page in use, so the chosen columns exist just once.
    m_pnlIndex = BuildIndexPanel();
    m_tabPrimary->layout()->addWidget(m_pnlIndex);
    m_tabForeign->layout()->addWidget(BuildForeignPage());
    m_fraCheck = new TfraMemo(m_tabCheck);
    m_fraCheck->setObjectName(QStringLiteral("fraMemo"));
    m_tabCheck->layout()->addWidget(m_fraCheck);
    m_fraCheck->txtSQL()->OnChange = [this](TEditor*) { OnChange(); };

    auto* head = new QHBoxLayout;
    head->addWidget(m_chkEnabled);
    head->addSpacing(16);
    head->addWidget(m_pnlObj, 1);
    auto* column = new QVBoxLayout(tabDefine());
    column->setContentsMargins(8, 8, 8, 8);
    column->addLayout(head);
    column->addWidget(m_pagType, 1);
}

QWidget* TfrmConst::BuildIndexPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("pnlIndex"));
    // Extended selection lets the user pick several columns, which is why the insert and delete
    // handlers loop over all rows instead of using the current one.
    const auto list = [panel](const char* name) {
        auto* box = new QListWidget(panel);
        box->setObjectName(QString::fromLatin1(name));
        box->setSelectionMode(QAbstractItemView::ExtendedSelection);
        return box;
    };
    m_lstIdxCol = list("lstIdxCol");
    m_lstTabCol = list("lstTabCol");
    // Merely selecting a column counts as a change.
    connect(m_lstIdxCol, &QListWidget::itemClicked, this, &TfrmConst::OnChange);
    connect(m_lstTabCol, &QListWidget::itemClicked, this, &TfrmConst::OnChange);
    connect(m_lstTabCol, &QListWidget::itemDoubleClicked, this, [this] { btnInsClick(); });
    connect(m_lstIdxCol, &QListWidget::itemDoubleClicked, this, [this] { btnDelClick(); });
    // Enter adds from the table list, and Delete removes from the index list. The empty Enter
    // function on the index list leaves Enter to the widget itself.
    m_lstTabCol->installEventFilter(new TKeyHandler(this, [this] { btnInsClick(); }));
    m_lstIdxCol->installEventFilter(new TKeyHandler(this, {}, [this] { btnDelClick(); }));

    auto* tolInsDel = new QToolBar(panel);
    tolInsDel->setObjectName(QStringLiteral("tolInsDel"));
    tolInsDel->setOrientation(Qt::Vertical);
    m_btnInsAll = AddImageToolButton(tolInsDel, 31, QStringLiteral("全て追加"));
    m_btnIns = AddImageToolButton(tolInsDel, 32, QStringLiteral("追加"));
    m_btnDel = AddImageToolButton(tolInsDel, 33, QStringLiteral("削除"));
    m_btnDelAll = AddImageToolButton(tolInsDel, 34, QStringLiteral("全て削除"));
    m_btnInsAll->setObjectName(QStringLiteral("btnInsAll"));
    m_btnIns->setObjectName(QStringLiteral("btnIns"));
    m_btnDel->setObjectName(QStringLiteral("btnDel"));
    m_btnDelAll->setObjectName(QStringLiteral("btnDelAll"));
    connect(m_btnInsAll, &QToolButton::clicked, this, &TfrmConst::btnInsAllClick);
    connect(m_btnIns, &QToolButton::clicked, this, &TfrmConst::btnInsClick);
    connect(m_btnDel, &QToolButton::clicked, this, &TfrmConst::btnDelClick);
    connect(m_btnDelAll, &QToolButton::clicked, this, &TfrmConst::btnDelAllClick);

    m_txtTFind = new TqzStrEdit(panel);
    m_txtTFind->setObjectName(QStringLiteral("txtTFind"));
    m_txtTFind->installEventFilter(new TKeyHandler(this, [this] { btnTFindClick(); }));
    auto* tolFind = new QToolBar(panel);
    QToolButton* btnTFind = AddImageToolButton(tolFind, 23, QStringLiteral("テーブルの列項目を検索"));
    btnTFind->setObjectName(QStringLiteral("btnTFind"));
    connect(btnTFind, &QToolButton::clicked, this, &TfrmConst::btnTFindClick);

    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 4, 0, 0);
    auto* lblIdxCol = new QLabel(QStringLiteral("インデックスの列"), panel);
    lblIdxCol->setObjectName(QStringLiteral("lblIdxCol"));
    auto* lblTabCol = new QLabel(QStringLiteral("テーブルの列"), panel);
    lblTabCol->setObjectName(QStringLiteral("lblTabCol"));
    auto* tableHead = new QHBoxLayout;
    tableHead->addWidget(lblTabCol);
    tableHead->addWidget(m_txtTFind, 1);
    tableHead->addWidget(tolFind);
    grid->addWidget(lblIdxCol, 0, 0);
    grid->addLayout(tableHead, 0, 2);
    grid->addWidget(m_lstIdxCol, 1, 0);
    grid->addWidget(tolInsDel, 1, 1, Qt::AlignCenter);
    grid->addWidget(m_lstTabCol, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    return panel;
}

QWidget* TfrmConst::BuildForeignPage()
{
    auto* panel = new QWidget;
    // The three reference boxes share one exit handler. It needs the schema and the index
    // together, and returns at once while either is empty, so it does not matter which box was
    // left.
    const auto refBox = [this, panel](const char* name) {
        auto* box = new TqzDropDownComboBox(panel);
        box->setObjectName(QString::fromLatin1(name));
        box->SetEditable(true);
        box->SetCharCase(TEditCharCase::ecUpperCase);
        box->setMaxVisibleItems(20);
        WatchChanges(box);
        box->installEventFilter(this);
        box->lineEdit()->installEventFilter(this);
        connect(box, &QComboBox::activated, this, [this] { Handle([this] { cmbRefSchemaExit(); }); });
        return box;
    };
    m_cmbRefSchema = refBox("cmbRefSchema");
    m_cmbRefTable = refBox("cmbRefTable");
    m_cmbRefIndex = refBox("cmbRefIndex");
    m_cmbRefSchema->OnDropDown = [this] {
        Handle([this] {
            QStringList users;
            Owner().GetUser(users, false);
            users.sort();
            FillDropDown(m_cmbRefSchema, users);
        });
    };
    // The table list depends on the schema box and the index list on both boxes before it, so each
    // is read when its list opens.
    m_cmbRefTable->OnDropDown = [this] {
        Handle([this] {
            QStringList tables;
            Owner().GetObject(tables, m_cmbRefSchema->currentText(), QStringLiteral("TABLE"));
            FillDropDown(m_cmbRefTable, tables);
        });
    };
    m_cmbRefIndex->OnDropDown = [this] {
        Handle([this] {
            FillDropDown(m_cmbRefIndex, LoadTableIndexes(Owner().Session(), m_cmbRefSchema->currentText(),
                                                         m_cmbRefTable->currentText()));
        });
    };

    auto* group = new QGroupBox(QStringLiteral("親の削除時のアクション"), panel);
    group->setObjectName(QStringLiteral("rdoDeleteAction"));
    auto* groupLayout = new QVBoxLayout(group);
    m_rdoDeleteAction = new QButtonGroup(this);
    // The position of a caption becomes its button id, and that id is cast to and from
    // TDeleteAction. Reordering the captions without the enum would write a different delete rule
    // than the one shown.
    const QStringList captions{QStringLiteral("連鎖(CASCADE)"), QStringLiteral("NULL(SET NULL)"),
                               QStringLiteral("何もしない(NO ACTION)")};
    for (int i = 0; i < captions.size(); ++i) {
        auto* button = new TqzRadioButton(captions.at(i), group);
        m_rdoDeleteAction->addButton(button, i);
        groupLayout->addWidget(button);
    }
    // A group always needs one choice for Edited to read; a new foreign key starts with CASCADE.
    m_rdoDeleteAction->button(0)->setChecked(true);
    connect(m_rdoDeleteAction, &QButtonGroup::idClicked, this, &TfrmConst::OnChange);

    m_grdForeign = new TqzStringGrid(panel);
    m_grdForeign->setObjectName(QStringLiteral("grdForeign"));
    m_grdForeign->SetColCount(2);
    m_grdForeign->SetFixedCols(0);
    m_grdForeign->SetFixedRows(1);
    // One fixed header row plus one body row is the smallest size used; ShowForeignColumns keeps
    // the same minimum.
    m_grdForeign->SetRowCount(2);
    m_grdForeign->SetHeader({QStringLiteral("参照先項目名"), QStringLiteral("テーブル項目名")});
    m_grdForeign->SetColWidths(0, 200);
    m_grdForeign->SetColWidths(1, 200);
    m_grdForeign->SetGridMode(TqzGridEditorMode::geAccess);
    m_grdForeign->SetEditStyles(1, TqzGridEditStyle::geDropList);
    ConnectForeignGrid();

    auto* form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("スキーマ"), panel), 0, 0);
    form->addWidget(m_cmbRefSchema, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("テーブル"), panel), 1, 0);
    form->addWidget(m_cmbRefTable, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("インデックス"), panel), 2, 0);
    form->addWidget(m_cmbRefIndex, 2, 1);
    form->setColumnStretch(1, 1);
    auto* top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addWidget(group);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 4, 0, 0);
    column->addLayout(top);
    column->addWidget(m_grdForeign, 1);
    return panel;
}

void TfrmConst::ConnectForeignGrid()
{
    // The choices come from the table column list of the index panel, even though that panel is
    // not on the foreign page. ShowTabColumns must therefore fill it for foreign keys too, as
    // LoadDefine does.
    m_grdForeign->OnGetPickListitems = [this](int, int, QStringList& items) {
        items = ListItems(m_lstTabCol);
    };
    // Only a table column beside a referenced column takes input.
    m_grdForeign->OnSelectCell = [](TqzStringGrid* grid, int col, int row, bool&) {
        // With "ID" in column 0 of row 2, cell (1, 2) can be edited. Cell (0, 2) can't, and
        // neither can column 1 of a row whose column 0 is blank.
        const bool editable = col == 1 && row >= 1 && !grid->Cells(0, row).isEmpty();
        if (!editable)
            grid->SetEditorMode(false);
        // The whole option set is replaced on each move, so a cell that takes no input also loses
        // the always-open editor left by the cell before it.
        grid->SetOptions(editable ? (goEditing | goAlwaysShowEditor) : 0);
    };
    m_grdForeign->OnDrawCell = [](TqzStringGrid* grid, int col, int row, const QRect& rect, QStyle::State,
                                  QPainter* painter) {
        if (col != 0 || row < 1)
            return;
        // Referenced names below the header get the button colour, which marks them as not
        // editable. The text is drawn again because the fill covers it.
        painter->fillRect(rect, grid->palette().color(QPalette::Button));
        painter->drawText(rect.adjusted(2, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, grid->Cells(col, row));
    };
    m_grdForeign->OnSetEditText = [this](TqzStringGrid*, int, int, const QString&) { OnChange(); };
}

void TfrmConst::BuildStoragePage()
{
    m_tabStorage = new QWidget;
    m_tabStorage->setObjectName(QStringLiteral("tabStorage"));
    m_fraStorage = new TfraStorage(this);
    m_fraStorage->setObjectName(QStringLiteral("fraStorage"));
    // The frame is built with the editor as its argument and then moved onto the tab page, where
    // the layout places it.
    m_fraStorage->setParent(m_tabStorage);
    // The index belongs to the constrained table: its partitioning decides what LOCAL means.
    m_fraStorage->BaseTable = [this] { return std::make_pair(Schema(), m_cmbTableName->currentText()); };
    auto* layout = new QVBoxLayout(m_tabStorage);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_fraStorage);
    AddPage(m_tabStorage, QStringLiteral("領域情報"));
}

TqzRadioButton* TfrmConst::rdoDeleteAction(TDeleteAction action) const
{
    // The static cast holds because BuildForeignPage puts nothing but TqzRadioButton objects into
    // the group.
    return static_cast<TqzRadioButton*>(m_rdoDeleteAction->button(static_cast<int>(action)));
}

bool TfrmConst::eventFilter(QObject* watched, QEvent* event)
{
    // Handles names that were typed rather than picked. Both exit handlers compare with what is
    // already shown, so leaving a box unchanged does not reload anything.
    if (event->type() == QEvent::FocusOut) {
        const auto is = [watched](QComboBox* box) { return watched == box || watched == box->lineEdit(); };
        if (is(m_cmbTableName))
            Handle([this] { cmbTableNameExit(); });
        else if (is(m_cmbRefSchema) || is(m_cmbRefTable) || is(m_cmbRefIndex))
            Handle([this] { cmbRefSchemaExit(); });
    }
    // The event is passed on in each case, so the box still does its own work on losing the focus.
    return TqzObjEditor::eventFilter(watched, event);
}

void TfrmConst::Preset(const QString& schema)
{
    // An object that already has a name gets its values from the dictionary, so the defaults apply
    // to an unnamed one alone.
    if (!ObjectName().isEmpty())
        return;
    m_cmbRefSchema->SetCurrentTextAsIs(schema);
    SetKind(TConstKind::Primary);
}

QList<QWidget*> TfrmConst::ExistingOnlyPages() const
{
    return {};
}

void TfrmConst::ChangedIsNew()
{
    TqzObjEditor::ChangedIsNew();
    // Table and kind of an existing constraint are fixed, as its name and schema are.
    m_pnlObj->setEnabled(IsNew());
}

TConstKind TfrmConst::Kind() const
{
    // currentIndex is -1 when nothing is selected. Raising it to 0 yields the first kind instead
    // of an invalid enum value.
    return static_cast<TConstKind>(std::max(0, m_cmbConstType->currentIndex()));
}

bool TfrmConst::IsKey() const
{
    return Kind() == TConstKind::Primary || Kind() == TConstKind::Unique;
}

void TfrmConst::SetKind(TConstKind kind)
{
    // The combo box is set first because IsKey, used further down, reads the kind from it. Setting
    // the index by code does not emit activated, so cmbConstTypeChange is not called from here.
    m_cmbConstType->setCurrentIndex(static_cast<int>(kind));
    QWidget* page = kind == TConstKind::Primary   ? m_tabPrimary
                    : kind == TConstKind::Unique  ? m_tabUnique
                    : kind == TConstKind::Foreign ? m_tabForeign
                                                  : m_tabCheck;
    m_pagType->setCurrentWidget(page);
    // Adding the panel to another page's layout takes it out of the old one and gives it the new
    // parent. Without this the unique page would stay empty.
    if (IsKey())
        page->layout()->addWidget(m_pnlIndex);
    if (kind == TConstKind::Check)
        m_fraCheck->ShowData();
    // The storage page describes the index of a key, so it is hidden for foreign keys and checks.
    // The tab is hidden, not removed, and its index stays valid for the next change.
    pagObject()->setTabVisible(pagObject()->indexOf(m_tabStorage), IsKey());
}

void TfrmConst::cmbConstTypeChange()
{
    // The box already holds the new kind at this point; SetKind is called to bring the pages in
    // line with it.
    SetKind(Kind());
    if (IsKey()) {
        ShowTabColumns();
        // Columns picked so far are dropped when switching to a key kind: the list starts again
        // from the dictionary, or empty when the constraint has no name.
        ShowIdxColumns();
    }
    OnChange();
}

void TfrmConst::ShowTabColumns()
{
    m_lstTabCol->clear();
    // Schema and table are recorded even when the table is blank, so cmbTableNameExit can tell
    // whether the list still matches the boxes.
    m_shownSchema = Schema();
    m_shownTable = m_cmbTableName->currentText();
    if (!m_shownTable.isEmpty())
        m_lstTabCol->addItems(LoadTableColumns(Owner().Session(), m_shownSchema, m_shownTable));
}

void TfrmConst::ShowIdxColumns()
{
    m_lstIdxCol->clear();
    // Without a name there is nothing to look up, so the list stays empty and the user picks the
    // columns.
    if (!ObjectName().isEmpty())
        m_lstIdxCol->addItems(LoadConstraintColumns(Owner().Session(), Schema(), ObjectName()).Columns);
}

void TfrmConst::cmbTableNameExit()
{
    // Reloading clears the index columns, so it must not happen when the user just passes through
    // the box. If EMP is shown and the text is still EMP in the same schema, the picked columns
    // stay.
    if (m_cmbTableName->currentText() == m_shownTable && Schema() == m_shownSchema)
        return;
    // While the schema or table is blank, both lists are left as they are.
    if (TrimBlanksAndControls(Schema()).isEmpty() ||
        TrimBlanksAndControls(m_cmbTableName->currentText()).isEmpty())
        return;
    ShowTabColumns();
    ShowIdxColumns();
}

void TfrmConst::cmbRefSchemaExit()
{
    // The key is found by schema and constraint name alone, so the table box is not needed here.
    if (m_cmbRefSchema->currentText().isEmpty() || m_cmbRefIndex->currentText().isEmpty())
        return;
    // Leaving the boxes without choosing another key keeps the columns mapped so far.
    const QString refKey = m_cmbRefSchema->currentText() + QLatin1Char('.') + m_cmbRefIndex->currentText();
    if (refKey == m_shownRefKey)
        return;
    m_shownRefKey = refKey;
    // The referenced columns are those of the key that bears the chosen name; the table's
    // columns beside them are chosen again.
    const TConstraintColumns key =
        LoadConstraintColumns(Owner().Session(), m_cmbRefSchema->currentText(), m_cmbRefIndex->currentText());
    QList<TForeignColumn> rows;
    // The table side of each pair starts blank. CheckCompile refuses the compile until each
    // referenced column has a partner.
    for (const QString& column : key.Columns)
        rows << TForeignColumn{column, QString()};
    ShowForeignColumns(rows);
    m_grdForeign->SetCurrentCell(0, 1);
}

void TfrmConst::ShowForeignColumns(const QList<TForeignColumn>& columns)
{
    // Three columns give four rows, header included. No columns would give one row, which is
    // raised to two so that a blank body row remains.
    m_grdForeign->SetRowCount(std::max<int>(2, static_cast<int>(columns.size()) + 1));
    for (int r = 1; r < m_grdForeign->RowCount(); ++r) {
        // value returns an empty pair past the end of the list, so the spare row is cleared
        // instead of keeping an old text.
        const TForeignColumn column = columns.value(r - 1);
        m_grdForeign->SetCells(0, r, column.Parent);
        m_grdForeign->SetCells(1, r, column.Child);
    }
}

void TfrmConst::btnInsClick()
{
    for (int i = 0; i < m_lstTabCol->count(); ++i) {
        QListWidgetItem* item = m_lstTabCol->item(i);
        // A column already in the key is skipped, since a key can't name it twice. With B in the
        // key and A and B selected, the result is B, A: new columns go to the end in table order.
        if (item->isSelected() && m_lstIdxCol->findItems(item->text(), Qt::MatchExactly).isEmpty()) {
            m_lstIdxCol->addItem(item->text());
            OnChange();
        }
    }
}

void TfrmConst::btnInsAllClick()
{
    // Columns already chosen keep their place; the missing ones follow in table order.
    for (const QString& column : ListItems(m_lstTabCol))
        if (m_lstIdxCol->findItems(column, Qt::MatchExactly).isEmpty()) {
            m_lstIdxCol->addItem(column);
            OnChange();
        }
}

void TfrmConst::btnDelClick()
{
    // Runs from the bottom up because taking an item out shifts the later ones down by one. Going
    // forward would skip the row after each removed one.
    for (int i = m_lstIdxCol->count() - 1; i >= 0; --i)
        if (m_lstIdxCol->item(i)->isSelected()) {
            // takeItem hands the item over to the caller, so it has to be deleted here.
            delete m_lstIdxCol->takeItem(i);
            OnChange();
        }
}

void TfrmConst::btnDelAllClick()
{
    m_lstIdxCol->clear();
    OnChange();
}

void TfrmConst::btnTFindClick()
{
    FindInListBox(m_txtTFind, m_lstTabCol);
}

// ---------------------------------------------------------------------------------------
// Loading

bool TfrmConst::LoadDefine()
{
    // The steps below depend on their order: first the controls are filled, then the baselines are
    // stored. A baseline taken earlier would make an untouched constraint look changed.
    if (IsNew()) {
        m_fraStorage->Init(Schema(), ObjectName(), true);
    } else if (!LoadExisting()) {
        return false;
    }
    // Sets the storage state that later ALTER checks compare against.
    m_fraStorage->Save();
    // Runs for each kind, because the foreign grid takes its pick list from these columns as well.
    ShowTabColumns();
    // The snapshot is read from the controls, not kept from the dictionary record. Both sides of
    // the later comparison have then passed through the same controls, and a difference means a
    // real edit.
    m_loaded = Edited();
    m_chkEnabled->Save();
    return true;
}

bool TfrmConst::LoadExisting()
{
    // When the constraint is not found, the function returns before any control has been touched.
    const std::optional<TqzConstraintDef> def = LoadConstraint(Owner().Session(), Schema(), ObjectName());
    if (!def)
        return false;
    m_lstIdxCol->clear();
    m_lstTabCol->clear();
    // The table first: the storage frame reads it to learn how the table is partitioned. Names
    // go in as the dictionary holds them: the boxes upper-case only what is typed.
    m_cmbTableName->SetCurrentTextAsIs(def->Table);
    m_fraStorage->Init(Schema(), ObjectName(), false);
    SetKind(def->Kind);
    switch (def->Kind) {
    case TConstKind::Check:
        m_fraCheck->txtSQL()->SetLines(def->Condition.split(QLatin1Char('\n')));
        // Without this, undo could step back past the loaded condition to the text that was there
        // before.
        m_fraCheck->txtSQL()->EmptyUndoBuffer();
        break;
    case TConstKind::Primary:
    case TConstKind::Unique:
        // A key may have no index, for instance while it is disabled. The storage fields then keep
        // what Init gave them.
        if (const std::optional<TConstraintIndex> index =
                LoadConstraintIndex(Owner().Session(), Schema(), ObjectName()))
            ShowIndexStorage(*index);
        m_fraStorage->ShowDefine();
        m_lstIdxCol->addItems(def->Columns);
        break;
    case TConstKind::Foreign:
        m_cmbRefSchema->SetCurrentTextAsIs(def->RefOwner);
        m_cmbRefIndex->SetCurrentTextAsIs(def->RefKey);
        m_cmbRefTable->SetCurrentTextAsIs(def->RefTable);
        m_rdoDeleteAction->button(static_cast<int>(def->DeleteAction))->setChecked(true);
        ShowForeignColumns(def->ForeignColumns);
        // Marks this key as already shown. Otherwise the first time a reference box loses the
        // focus, the grid would be rebuilt and the loaded table columns lost.
        m_shownRefKey = def->RefOwner + QLatin1Char('.') + def->RefKey;
        m_grdForeign->SetCurrentCell(1, 1);
        break;
    }
    m_chkEnabled->setChecked(def->Enabled);
    return true;
}

void TfrmConst::ShowIndexStorage(const TConstraintIndex& index)
{
    TfraStorage& f = *m_fraStorage;
    f.txtPctFree->setText(index.PctFree);
    f.txtTrnInit->setText(index.IniTrans);
    f.txtTrnMax->setText(index.MaxTrans);
    f.cmbTBS->setCurrentText(index.Tablespace);
    SetSizeEdit(index.Initial, f.txtInit, f.cmbInit);
    SetSizeEdit(index.Next, f.txtNext, f.cmbNext);
    f.txtMin->setText(index.MinExtents);
    f.txtMax->setText(index.MaxExtents);
    f.txtPctInc->setText(index.PctIncrease);
    f.txtList->setText(index.FreeLists);
    f.txtListG->setText(index.FreeListGroups);
    // findText returns -1 for an unknown pool name, which leaves the box without a selection.
    f.cmbBufPool->setCurrentIndex(f.cmbBufPool->findText(index.BufferPool));
    f.chkLogging->setChecked(index.Logging == QLatin1String("YES"));
    (index.Duration == QLatin1String("SYS$SESSION") ? f.rdoSession : f.rdoTransaction)->setChecked(true);
}

QStringList TfrmConst::KeyColumns() const
{
    // The order in the list is the order of the columns in the key, so adding them in another
    // order defines a different index.
    return ListItems(m_lstIdxCol);
}

TqzConstraintDef TfrmConst::Edited() const
{
    TqzConstraintDef def;
    def.Table = m_cmbTableName->currentText();
    def.Kind = Kind();
    def.Enabled = m_chkEnabled->isChecked();
    // Only the fields of the current kind are filled. Texts left on the other pages after a change
    // of kind therefore reach neither the statement nor the comparison with m_loaded.
    switch (def.Kind) {
    case TConstKind::Check: {
        const TEditorStrings* lines = m_fraCheck->txtSQL()->Lines();
        QStringList text;
        for (int i = 0; i < lines->Count(); ++i)
            text << lines->Get(i);
        def.Condition = text.join(QLatin1Char('\n'));
        break;
    }
    case TConstKind::Primary:
    case TConstKind::Unique:
        def.Columns = KeyColumns();
        break;
    case TConstKind::Foreign:
        def.RefOwner = m_cmbRefSchema->currentText();
        def.RefTable = m_cmbRefTable->currentText();
        def.RefKey = m_cmbRefIndex->currentText();
        // checkedId is -1 when no button is checked; that is raised to 0, the first action.
        def.DeleteAction = static_cast<TDeleteAction>(std::max(0, m_rdoDeleteAction->checkedId()));
        for (int r = 1; r < m_grdForeign->RowCount(); ++r) {
            const TForeignColumn column{m_grdForeign->Cells(0, r), m_grdForeign->Cells(1, r)};
            // Fully blank rows are dropped, so the spare row of an empty grid adds no column pair.
            // Half-filled rows are kept and show up as a difference from the loaded state.
            if (!column.Parent.isEmpty() || !column.Child.isEmpty())
                def.ForeignColumns << column;
        }
        break;
    }
    return def;
}

// ---------------------------------------------------------------------------------------
// Statements

bool TfrmConst::WritesIndexStorage() const
{
    // The application option applies in each mode, while the script options count for text output
    // alone.
    return AppOption.ShowStorageSource || (SourceMode == smText && IsStorageWrittenInScripts());
}

bool TfrmConst::IsCreate() const
{
    // The base class can already demand a create; the comparisons below serve the remaining case,
    // where the constraint exists.
    if (TqzObjEditor::IsCreate())
        return true;
    // Only the enabled state changed: it is switched without dropping the constraint.
    if (!ConstraintStatusOnly(m_loaded, Edited()))
        return true;
    // A foreign key or check has no storage to compare, so the status switch is enough.
    if (!IsKey())
        return false;
    QStringList storageChange;
    // The alter statements are built just to see whether there are any. One changed storage value
    // makes the result true, and the key is then dropped and added again together with its index.
    m_fraStorage->GetSourceAlterN(storageChange);
    m_fraStorage->GetSourceAlterP(storageChange);
    return !storageChange.isEmpty() || StorageNeedsCreate(m_fraStorage->SavedState(), m_fraStorage->State());
}

QStringList TfrmConst::BuildScript()
{
    // Whichever page is shown, the constraint is built from all of them.
    QStringList s;
    if (!IsCreate()) {
        GetSourceAlter(s);
        return s;
    }
    // Emptied first so that a definition saved by an earlier run can't be restored after this one
    // fails.
    m_restore.clear();
    if (!IsNew()) {
        // The constraint as the dictionary holds it, added again when the new ADD fails.
        const TSchemaNamedScripts named;
        // Read before any statement runs, because after the DROP the dictionary no longer has it.
        // If no script can be obtained the list stays empty, and CompileFailed then does nothing.
        m_restore = RegisteredScript(Owner(), TTableDependent{otConstraint, Schema(), ObjectName()})
                        .value_or(QStringList());
        // The DROP comes first because the new constraint bears the same name as the old one.
        GetSourceDrop(s);
    }
    GetSourceCreate(s);
    return s;
}

// Acts only when there is a saved definition and the constraint is gone. If it is still found,
// either the DROP did not take effect or a constraint of that name exists again, and adding the
// old one would clash.
void TfrmConst::CompileFailed()
{
    // The DROP may have run before the ADD failed: the old constraint is added again.
    if (m_restore.isEmpty() || LoadConstraint(Owner().Session(), Schema(), ObjectName()))
        return;
    // The runner gets a copy, so m_restore keeps its text whatever happens to the list. The user
    // is told the outcome either way, since a failed restore means the constraint is lost.
    QStringList restore = m_restore;
    if (DDLRunner().Execute(restore).Succeeded())
        ShowMessageBox(QStringLiteral("制約の変更に失敗したため、元の制約を作成し直しました。"),
                       MB_OK | MB_ICONWARNING);
    else
        ShowMessageBox(QStringLiteral("制約の変更に失敗し、元の制約も作成し直せませんでした。\r\n制約 ") +
                           Schema() + QLatin1Char('.') + ObjectName() + QStringLiteral(" は失われています。"),
                       MB_OK | MB_ICONWARNING);
}

void TfrmConst::CheckCompile()
{
    // The names that the statement can't do without are checked first, then the base class rules,
    // and the columns last. Each refusal passes the control concerned.
    if (m_cmbTableName->currentText().isEmpty())
        Refuse(QStringLiteral("テーブルを設定して下さい。"), m_cmbTableName);
    if (Kind() == TConstKind::Foreign) {
        if (m_cmbRefSchema->currentText().isEmpty())
            Refuse(QStringLiteral("スキーマを設定して下さい。"), m_cmbRefSchema);
        if (m_cmbRefTable->currentText().isEmpty())
            Refuse(QStringLiteral("親テーブルを設定して下さい。"), m_cmbRefTable);
        if (m_cmbRefIndex->currentText().isEmpty())
            Refuse(QStringLiteral("インデックスを設定して下さい。"), m_cmbRefIndex);
    }
    TqzObjEditor::CheckCompile();
    if (IsKey() && m_lstIdxCol->count() == 0)
        Refuse(QStringLiteral("列を指定して下さい。"), m_lstIdxCol);
    if (Kind() == TConstKind::Foreign) {
        // A referenced column without its table column would send an empty name.
        for (int r = 1; r < m_grdForeign->RowCount(); ++r)
            if (!m_grdForeign->Cells(0, r).isEmpty() && m_grdForeign->Cells(1, r).trimmed().isEmpty()) {
                // Moves to the cell that lacks its table column, so the user sees which pair is
                // incomplete.
                m_grdForeign->SetCurrentCell(1, r);
                Refuse(QStringLiteral("列を指定して下さい。"), m_grdForeign);
            }
    }
    // Storage values matter for keys alone; for other kinds the page is hidden and the user could
    // not correct them there.
    if (IsKey())
        m_fraStorage->Check();
}

void TfrmConst::GetSourceCreate(QStringList& s)
{
    const TqzConstraintDef def = Edited();
    // The referenced table's prefix is worked out from both schemas, while the constrained table's
    // prefix needs just its own.
    const TConstraintTarget target{
        GetSchemaPrefix(Schema()) + QuoteIdentifier(def.Table), QuoteIdentifier(ObjectName()),
        GetRefSchemaPrefix(def.RefOwner, Schema()) + QuoteIdentifier(def.RefTable)};
    // An unset value means that no storage clause is wanted, which differs from an empty list,
    // where the clause was asked for but produced no lines.
    std::optional<QStringList> storage;
    if (IsKey() && WritesIndexStorage()) {
        storage = QStringList();
        m_fraStorage->GetSourceCreate(*storage);
    }
    s += ConstraintAddLines(def, target, storage);
}

void TfrmConst::GetSourceAlter(QStringList& s)
{
    // The table box can be read here because ChangedIsNew locks it for an existing constraint, so
    // it still names the loaded table.
    s += ConstraintStatusLines(Schema(), m_cmbTableName->currentText(), ObjectName(),
                               m_chkEnabled->isChecked());
}

void TfrmConst::GetSourceDrop(QStringList& s)
{
    // The loaded table is preferred, since the DROP must name the table that holds the constraint
    // now. The box serves when nothing has been loaded.
    s += ConstraintDropLines(
        Schema(), m_loaded.Table.isEmpty() ? m_cmbTableName->currentText() : m_loaded.Table, ObjectName());
}
