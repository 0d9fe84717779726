/*
 * Edits one index of the database: it fills the controls from the dictionary, gathers them into a
 * definition and turns that into create, alter or drop statements. LoadDefine sets the table,
 * column, expression and storage controls, marks them as saved and keeps the result in m_loaded,
 * which IsCreate later compares with the controls to see whether the index has to be created
 * again. The statement text comes from free functions that receive the definition, the storage
 * frame's lines and the server version. Script, print and file output share GetSourceCreate, so
 * they show what the controls hold.
 */
#include "editors/table/findex.h"

#include "browser/fobject.h"
#include "common/qzconst.h"
#include "common/qzencoding.h"
#include "common/qzfiledialog.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "editors/table/indexddl.h"
#include "editors/table/rstorage.h"
#include "editors/table/tablecolumns.h"
#include "shell/eabort.h"
#include "shell/fprint.h"
#include "shell/qzimages.h"
#include "shell/qzstdctl.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kVisibilityVersion = 110000;
constexpr int kListRowHeight = 24; // the labels and the search panel above the lists

} // namespace

const TqzEditorKind& TfrmIndex::EditorKind()
{
    // A function-local static is built on the first call and lives until the program ends, so the
    // returned reference stays valid for the editors that receive it.
    static const TqzEditorKind kind{QStringLiteral("INDEX"), otIndex, QStringLiteral("INDEX"), 10300,
                                    QSize(720, 480)};
    return kind;
}

TfrmIndex* TfrmIndex::Create(TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode,
                             const QString& tableName)
{
    // The constructor has already run ResetControls with an empty table name when this callback
    // sets it. The name reaches the combo box with the next ResetControls, which Preset runs.
    return Open<TfrmIndex>(EditorKind(), owner, schema, name, mode,
                           [&](TfrmIndex& built) { built.m_tableName = tableName; });
}

void TfrmIndex::GetScript(TfrmObject& owner, const QString& schema, const QString& name, QIODevice& stream)
{
    // The window's own loader and statement, on a form never shown, in script mode: the
    // storage clauses follow the script options and the prefixes the script-output option.
    TfrmIndex editor(owner);
    editor.SourceMode = smText;
    // LoadDefine looks the index up by Schema() and ObjectName(), so the name has to be set before
    // it. When the index is not found, nothing is written to the stream.
    editor.ShowName(schema, name);
    if (!editor.LoadDefine())
        return;
    QStringList lines;
    editor.GetSourceCreate(lines);
    WriteEditorScript(stream, lines);
}

TfrmIndex::TfrmIndex(TfrmObject& owner)
    : TqzObjEditor(owner, EditorKind())
{
    setObjectName(QStringLiteral("frmIndex"));
    SetObjType(otIndex);
    BuildDefinePage();
    m_tabStorage = new QWidget;
    m_tabStorage->setObjectName(QStringLiteral("tabStorage"));
    m_fraStorage = new TfraStorage(this);
    m_fraStorage->setObjectName(QStringLiteral("fraStorage"));
    m_fraStorage->setParent(m_tabStorage);
    // The frame asks for the table through this callback each time, so it gets what the boxes hold
    // at that moment and not the table that was loaded.
    m_fraStorage->BaseTable = [this] {
        return std::make_pair(m_cmbTableOwner->currentText(), m_cmbTableName->currentText());
    };
    auto* storageLayout = new QVBoxLayout(m_tabStorage);
    storageLayout->setContentsMargins(0, 0, 0, 0);
    storageLayout->addWidget(m_fraStorage);
    AddPage(m_tabStorage, QStringLiteral("領域情報"));
    BuildOutputActions();
    // Comes last because it writes to controls that BuildDefinePage creates.
    ResetControls();
}

// ---------------------------------------------------------------------------------------
// Controls

void TfrmIndex::BuildDefinePage()
{
    QWidget* page = tabDefine();
    const auto checkBox = [this, page](const char* name, const QString& caption) {
        auto* box = new TqzCheckBox(caption, page);
        box->setObjectName(QString::fromLatin1(name));
        WatchChanges(box);
        return box;
    };
    const auto nameBox = [this, page](const char* name) {
        auto* box = new TqzDropDownComboBox(page);
        box->setObjectName(QString::fromLatin1(name));
        box->SetEditable(true);
        box->SetCharCase(TEditCharCase::ecUpperCase);
        box->setMaxVisibleItems(20);
        box->setMinimumWidth(180);
        WatchChanges(box);
        // Leaving the box is how a typed name gets noticed: the filter turns FocusOut into the
        // exit handlers, since a typed name need not raise activated.
        box->installEventFilter(this);
        return box;
    };

    m_cmbIndexType = new TqzComboBox(page);
    m_cmbIndexType->setObjectName(QStringLiteral("cmbIndexType"));
    // The kind travels as item data, which GetIndexKind reads back, while SelectKind finds the
    // entry by its caption. The captions therefore have to differ from one another.
    for (TIndexKind kind : {ikTable, ikCluster, ikFunction})
        m_cmbIndexType->addItem(IndexKindCaption(kind), static_cast<int>(kind));
    WatchChanges(m_cmbIndexType);
    // activated is raised by the user's choice and not by setCurrentIndex. SelectKind can thus set
    // the kind during loading without this handler emptying the table name.
    connect(m_cmbIndexType, &QComboBox::activated, this,
            [this] { RunCommand(this, [this] { cmbIndexTypeSelect(true); }); });

    m_chkUnique = checkBox("chkUnique", QStringLiteral("重複不可"));
    m_chkBitmap = checkBox("chkBitmap", QStringLiteral("ビットマップ"));
    m_chkReverse = checkBox("chkReverse", QStringLiteral("逆キー"));
    m_chkVisibility = checkBox("chkVisibility", QStringLiteral("可視"));
    // Hidden until LoadDefine has compared the server version.
    m_chkVisibility->hide();
    // clicked is not raised by setChecked, so loading a definition does not start the exclusion of
    // the two boxes, and one handler unticking the other box does not call the other handler.
    connect(m_chkUnique, &QAbstractButton::clicked, this, &TfrmIndex::chkUniqueClick);
    connect(m_chkBitmap, &QAbstractButton::clicked, this, &TfrmIndex::chkBitmapClick);

    m_cmbTableOwner = nameBox("cmbTableOwner");
    m_cmbTableOwner->OnDropDown = [this] { RunCommand(this, [this] { cmbTableOwnerDropDown(); }); };
    // A pick from the list and the later loss of focus both lead to the same exit handler. The
    // second call changes nothing, because ShowTableColumns has recorded the owner by then.
    connect(m_cmbTableOwner, &QComboBox::activated, this,
            [this] { RunCommand(this, [this] { cmbTableOwnerExit(); }); });
    m_cmbTableName = nameBox("cmbTableName");
    m_cmbTableName->OnDropDown = [this] { RunCommand(this, [this] { cmbTableNameDropDown(); }); };
    connect(m_cmbTableName, &QComboBox::activated, this,
            [this] { RunCommand(this, [this] { cmbTableNameExit(); }); });
    m_lblTableName = new QLabel(QStringLiteral("テーブル"), page);
    m_lblTableName->setObjectName(QStringLiteral("lblTableName"));

    m_pagIndexType = new QStackedWidget(page);
    m_pagIndexType->setObjectName(QStringLiteral("pagIndexType"));
    m_tabNormal = BuildColumnPanel();
    // This page stays empty: a cluster index has no column list or expression to edit, only the
    // name of its cluster.
    m_tabCluster = new QWidget;
    m_tabCluster->setObjectName(QStringLiteral("tabCluster"));
    m_tabFunc = new QWidget;
    m_tabFunc->setObjectName(QStringLiteral("tabFunc"));
    m_fraFuncMemo = new TfraMemo(m_tabFunc);
    m_fraFuncMemo->setObjectName(QStringLiteral("fraFuncMemo"));
    auto* funcLayout = new QVBoxLayout(m_tabFunc);
    funcLayout->setContentsMargins(0, 0, 0, 0);
    funcLayout->addWidget(m_fraFuncMemo);
    // Edits in the memo are reported by its own callback, not by WatchChanges, so they have to be
    // passed on to OnChange here.
    m_fraFuncMemo->txtSQL()->OnChange = [this](TEditor*) { OnChange(); };
    for (QWidget* tab : {m_tabNormal, m_tabCluster, m_tabFunc})
        m_pagIndexType->addWidget(tab);

    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(8);
    auto* typeLabel = new QLabel(QStringLiteral("タイプ"), page);
    auto* ownerLabel = new QLabel(QStringLiteral("オーナー"), page);
    grid->addWidget(typeLabel, 0, 0);
    auto* flags = new QHBoxLayout;
    flags->addWidget(m_cmbIndexType);
    flags->addSpacing(16);
    for (QWidget* box : {m_chkUnique, m_chkBitmap, m_chkReverse, m_chkVisibility})
        flags->addWidget(box);
    flags->addStretch(1);
    grid->addLayout(flags, 0, 1, 1, 3);
    grid->addWidget(ownerLabel, 1, 0);
    auto* table = new QHBoxLayout;
    table->addWidget(m_cmbTableOwner);
    table->addSpacing(16);
    table->addWidget(m_lblTableName);
    table->addWidget(m_cmbTableName);
    table->addStretch(1);
    grid->addLayout(table, 1, 1, 1, 3);
    grid->addWidget(m_pagIndexType, 2, 0, 1, 4);
    // The stacked pages take all the extra height, and the two rows above them keep their natural
    // size.
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(3, 1);
}

QWidget* TfrmIndex::BuildColumnPanel()
{
    auto* tab = new QWidget;
    tab->setObjectName(QStringLiteral("tabNormal"));
    m_pnlNormalBody = new QWidget(tab);
    m_pnlNormalBody->setObjectName(QStringLiteral("pnlNormalBody"));
    // The lists, labels and bars in this panel have no layout. LayoutColumnPanel places them
    // whenever the filter sees the panel resized.
    m_pnlNormalBody->installEventFilter(this);
    auto* tabLayout = new QVBoxLayout(tab);
    tabLayout->setContentsMargins(0, 4, 0, 0);
    tabLayout->addWidget(m_pnlNormalBody);

    const auto list = [this](const char* name) {
        auto* box = new QListWidget(m_pnlNormalBody);
        box->setObjectName(QString::fromLatin1(name));
        box->setSelectionMode(QAbstractItemView::ExtendedSelection);
        box->installEventFilter(this);
        return box;
    };
    m_lblTabCol = new QLabel(QStringLiteral("テーブルの列"), m_pnlNormalBody);
    m_lblIdxCol = new QLabel(QStringLiteral("インデックスの列"), m_pnlNormalBody);
    m_lstTabCol = list("lstTabCol");
    m_lstIdxCol = list("lstIdxCol");
    connect(m_lstTabCol, &QListWidget::itemDoubleClicked, this, &TfrmIndex::btnInsClick);
    connect(m_lstIdxCol, &QListWidget::itemDoubleClicked, this, &TfrmIndex::btnDelClick);

    m_pnlFind = new QWidget(m_pnlNormalBody);
    m_pnlFind->setObjectName(QStringLiteral("pnlFind"));
    auto* findRow = new QHBoxLayout(m_pnlFind);
    findRow->setContentsMargins(0, 0, 0, 0);
    findRow->setSpacing(2);
    m_txtTFind = new QLineEdit(m_pnlFind);
    m_txtTFind->setObjectName(QStringLiteral("txtTFind"));
    m_txtTFind->installEventFilter(this);
    auto* findBar = new QToolBar(m_pnlFind);
    findBar->setIconSize(QSize(16, 16));
    QToolButton* btnTFind = AddImageToolButton(findBar, 23, QStringLiteral("テーブルの列項目を検索"));
    btnTFind->setObjectName(QStringLiteral("btnTFind"));
    connect(btnTFind, &QToolButton::clicked, this, &TfrmIndex::btnTFindClick);
    findRow->addWidget(m_txtTFind, 1);
    findRow->addWidget(findBar);

    auto* moveBar = new QToolBar(m_pnlNormalBody);
    moveBar->setObjectName(QStringLiteral("tolMove"));
    moveBar->setOrientation(Qt::Vertical);
    moveBar->setIconSize(QSize(16, 16));
    m_tolMove = moveBar;
    m_btnIns = AddImageToolButton(moveBar, 32, QStringLiteral("追加"));
    m_btnIns->setObjectName(QStringLiteral("btnIns"));
    m_btnDel = AddImageToolButton(moveBar, 33, QStringLiteral("削除"));
    m_btnDel->setObjectName(QStringLiteral("btnDel"));
    connect(m_btnIns, &QToolButton::clicked, this, &TfrmIndex::btnInsClick);
    connect(m_btnDel, &QToolButton::clicked, this, &TfrmIndex::btnDelClick);
    return tab;
}

// Puts the table's columns on the left and the index columns on the right, with 40 pixels between
// them for the move bar. In a panel 640 wide each list gets (640 - 40) / 2 = 300, the right one
// starts at 340 and the bar at 308. The search panel takes what the left label leaves of the left
// list's width.
void TfrmIndex::LayoutColumnPanel()
{
    const int width = m_pnlNormalBody->width();
    const int height = m_pnlNormalBody->height();
    const int listWidth = std::max(0, (width - 40) / 2);
    const int labelWidth = m_lblTabCol->sizeHint().width();
    m_lblTabCol->setGeometry(0, 0, labelWidth, kListRowHeight);
    m_pnlFind->setGeometry(labelWidth + 4, 0, std::max(0, listWidth - labelWidth - 4), kListRowHeight);
    m_lstTabCol->setGeometry(0, kListRowHeight + 2, listWidth, std::max(0, height - kListRowHeight - 2));
    m_lblIdxCol->setGeometry(width - listWidth, 0, listWidth, kListRowHeight);
    m_lstIdxCol->setGeometry(width - listWidth, kListRowHeight + 2, listWidth,
                             std::max(0, height - kListRowHeight - 2));
    const QSize bar = m_tolMove->sizeHint();
    m_tolMove->setGeometry(width / 2 - 12, height / 2 - 24, bar.width(), bar.height());
}

void TfrmIndex::BuildOutputActions()
{
    m_actPrint = NewAction(QStringLiteral("actPrint"), QStringLiteral("印刷(&P)"),
                           QStringLiteral("インデックスの定義を印刷します。"), 98);
    connect(m_actPrint, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actPrintExecute(); }); });
    m_actSave = NewAction(QStringLiteral("actSave"), QStringLiteral("ファイル保存(&S)"),
                          QStringLiteral("インデックスの定義をファイルに保存します。"), 18);
    connect(m_actSave, &QAction::triggered, this, [this] { RunCommand(this, [this] { actSaveExecute(); }); });
    m_actOutput = NewAction(QStringLiteral("actOutput"), QStringLiteral("出力(&P)"),
                            QStringLiteral("インデックスの定義を出力します。"), 36);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnuOutput"));
    menu->addAction(m_actPrint);
    menu->addAction(m_actSave);
    m_actOutput->setMenu(menu);
    AddToolAction(m_actOutput);
    // The tool button exists only after the action has been added to the bar, so the look-up
    // follows AddToolAction. The output action has no handler of its own; instant popup makes a
    // click open its menu.
    if (auto* button = qobject_cast<QToolButton*>(tolCmd()->widgetForAction(m_actOutput)))
        button->setPopupMode(QToolButton::InstantPopup);
    mnuObject()->addSeparator();
    mnuObject()->addAction(m_actPrint);
    mnuObject()->addAction(m_actSave);
}

bool TfrmIndex::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pnlNormalBody && event->type() == QEvent::Resize) {
        LayoutColumnPanel();
    } else if (event->type() == QEvent::FocusOut) {
        // Focus events are only observed: they go on to the base class below, so the box still
        // does its own work on losing focus.
        if (watched == m_cmbTableOwner)
            RunCommand(this, [this] { cmbTableOwnerExit(); });
        else if (watched == m_cmbTableName)
            RunCommand(this, [this] { cmbTableNameExit(); });
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        // Enter adds from the table's list, Delete removes from the index list, and Enter in the
        // search box searches. These keys are consumed; the same keys elsewhere pass through.
        if (watched == m_lstTabCol && enter) {
            btnInsClick();
            return true;
        }
        if (watched == m_lstIdxCol && key == Qt::Key_Delete) {
            btnDelClick();
            return true;
        }
        if (watched == m_txtTFind && enter) {
            btnTFindClick();
            return true;
        }
    }
    return TqzObjEditor::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// Loading

TIndexKind TfrmIndex::GetIndexKind() const
{
    const QVariant kind = m_cmbIndexType->currentData();
    // With no current entry the data is invalid and the kind falls back to ikTable. This also
    // covers SelectKind with a caption that is not in the list, which leaves the box without a
    // selection.
    return kind.isValid() ? static_cast<TIndexKind>(kind.toInt()) : ikTable;
}

void TfrmIndex::SelectKind(TIndexKind kind)
{
    m_cmbIndexType->setCurrentIndex(m_cmbIndexType->findText(IndexKindCaption(kind)));
}

void TfrmIndex::Preset(const QString& /*schema*/)
{
    // The schema argument is not needed, since ResetControls takes Schema() itself.
    ResetControls();
}

// Sets the definition controls to those of an empty table index. The list of table columns and the
// storage frame are left alone, so a caller has to refresh them itself.
void TfrmIndex::ResetControls()
{
    SelectKind(ikTable);
    m_chkUnique->setChecked(false);
    m_chkBitmap->setChecked(false);
    m_chkReverse->setChecked(false);
    m_chkVisibility->setChecked(true);
    m_cmbTableOwner->SetCurrentTextAsIs(Schema());
    m_cmbTableName->SetCurrentTextAsIs(m_tableName);
    m_lstIdxCol->clear();
    m_fraFuncMemo->txtSQL()->Lines()->Clear();
}

QStringList TfrmIndex::FuncLines() const
{
    QStringList lines;
    const TEditorStrings* text = m_fraFuncMemo->txtSQL()->Lines();
    for (int i = 0; i < text->Count(); ++i)
        lines << text->Get(i);
    return lines;
}

TqzIndexDef TfrmIndex::Edited() const
{
    TqzIndexDef def;
    def.Kind = GetIndexKind();
    def.Unique = m_chkUnique->isChecked();
    def.Bitmap = m_chkBitmap->isChecked();
    def.Reverse = m_chkReverse->isChecked();
    def.Visible = m_chkVisibility->isChecked();
    def.TableOwner = m_cmbTableOwner->currentText();
    def.TableName = m_cmbTableName->currentText();
    // Row order is kept, as it is the column order of the index. Columns and expressions are both
    // gathered whatever the kind, so what a hidden page holds is part of the definition too.
    for (int i = 0; i < m_lstIdxCol->count(); ++i)
        def.Columns << m_lstIdxCol->item(i)->text();
    def.Expressions = FuncLines();
    return def;
}

void TfrmIndex::LoadStorageRow(const TqzIndexRow& row)
{
    TfraStorage* f = m_fraStorage;
    f->txtPctFree->setText(row.PctFree);
    f->txtTrnInit->setText(row.IniTrans);
    f->txtTrnMax->setText(row.MaxTrans);
    f->cmbTBS->setCurrentText(row.TablespaceName);
    SetSizeEdit(row.InitialExtent, f->txtInit, f->cmbInit);
    SetSizeEdit(row.NextExtent, f->txtNext, f->cmbNext);
    f->txtMin->setText(row.MinExtents);
    f->txtMax->setText(row.MaxExtents);
    f->txtPctInc->setText(row.PctIncrease);
    f->txtList->setText(row.FreeLists);
    f->txtListG->setText(row.FreeListGroups);
    // A pool name that is not in the list gives index -1 and leaves the box without a selection.
    f->cmbBufPool->setCurrentIndex(f->cmbBufPool->findText(row.BufferPool));
    // Only the exact text YES ticks the box; an empty value counts as no logging.
    f->chkLogging->setChecked(row.Logging == QLatin1String("YES"));
    // The two radio buttons know no third state, so any other duration, an empty one included,
    // shows as transaction.
    if (row.Duration == QLatin1String("SYS$SESSION"))
        f->rdoSession->setChecked(true);
    else
        f->rdoTransaction->setChecked(true);
}

bool TfrmIndex::LoadDefine()
{
    if (IsNew()) {
        // A preselected table shows its columns at once.
        cmbTableNameExit();
    } else {
        // The row is read before any control is touched, so an index that is not found returns
        // false with the controls as they were.
        const std::optional<TqzIndexRow> row = LoadIndexRow(Owner().Session(), Schema(), ObjectName());
        if (!row)
            return false;
        ResetControls();
        const TqzIndexDef def = IndexDefFromRow(*row);
        SelectKind(def.Kind);
        m_chkUnique->setChecked(def.Unique);
        m_chkBitmap->setChecked(def.Bitmap);
        m_chkReverse->setChecked(def.Reverse);
        // As the dictionary holds them: the boxes upper-case only what is typed.
        m_cmbTableOwner->SetCurrentTextAsIs(def.TableOwner);
        m_cmbTableName->SetCurrentTextAsIs(def.TableName);
        LoadStorageRow(*row);
        m_fraStorage->Init(Schema(), ObjectName(), IsNew());
        m_fraStorage->ShowDefine();
        m_chkVisibility->setChecked(def.Visible);
        // Needs the owner and table boxes filled, and has to come before the index columns are
        // added, because it clears their list. It also records both names, so leaving a box
        // unchanged later does not reload and lose those columns.
        ShowTableColumns();
        // A cluster index matches neither branch; its cluster name already stands in the table
        // box.
        if (def.Kind == ikTable) {
            m_lstIdxCol->addItems(LoadIndexColumns(Owner().Session(), Schema(), ObjectName()));
        } else if (def.Kind == ikFunction) {
            TqzMemo* memo = m_fraFuncMemo->txtSQL();
            memo->SetLines(LoadIndexExpressions(Owner().Session(), Schema(), ObjectName()));
        }
    }
    m_fraStorage->Init(Schema(), ObjectName(), IsNew());
    m_chkVisibility->setVisible(Owner().DBVer() >= kVisibilityVersion);
    // Passing false shows the page for the loaded kind and keeps the table name. It runs before
    // the Save calls below, so that these see the controls in their final state.
    cmbIndexTypeSelect(false);

    for (TqzCheckBox* box : {m_chkUnique, m_chkBitmap, m_chkReverse, m_chkVisibility})
        box->Save();
    // The casts give the braced list a single element type, which a range-based for needs to
    // deduce it.
    for (TqzComboBox* box : {m_cmbIndexType, static_cast<TqzComboBox*>(m_cmbTableOwner),
                             static_cast<TqzComboBox*>(m_cmbTableName)})
        box->Save();
    m_fraStorage->Save();
    // Taken from the controls and not from the dictionary row, so IsCreate compares two
    // definitions that were gathered in the same way. A new index gets its starting state here as
    // well.
    m_loaded = Edited();
    return true;
}

void TfrmIndex::ShowTableColumns()
{
    const QString owner = m_cmbTableOwner->currentText();
    const QString table = m_cmbTableName->currentText();
    m_lstTabCol->setUpdatesEnabled(false);
    m_lstTabCol->clear();
    // The guard switches painting back on also when reading the columns throws; otherwise the list
    // would stay frozen.
    struct Unfreeze
    {
        QWidget* w;
        ~Unfreeze() { w->setUpdatesEnabled(true); }
    } unfreeze{m_lstTabCol};
    // Recorded before the query, so a failed read is not repeated each time the focus leaves a box
    // that still holds the same name.
    m_loadedOwner = owner;
    m_loadedTable = table;
    m_lstTabCol->addItems(LoadTableColumns(Owner().Session(), owner, table));
    // The chosen columns belonged to the table shown before, so they are dropped with it.
    m_lstIdxCol->clear();
}

void TfrmIndex::TableChanged(bool ownerChanged)
{
    const QString owner = m_cmbTableOwner->currentText();
    const QString table = m_cmbTableName->currentText();
    // Only the name whose box was left is compared. After HR.EMP was loaded, leaving the table box
    // with DEPT reloads the columns, and leaving it again with DEPT does nothing. If either name
    // is blank, nothing is reloaded and the lists stay as they are.
    const bool differs = ownerChanged ? owner != m_loadedOwner : table != m_loadedTable;
    if (!differs || owner.trimmed().isEmpty() || table.trimmed().isEmpty())
        return;
    ShowTableColumns();
    m_fraStorage->ShowLocalPartInit();
}

void TfrmIndex::cmbTableOwnerExit()
{
    TableChanged(true);
}

void TfrmIndex::cmbTableNameExit()
{
    TableChanged(false);
}

void TfrmIndex::cmbTableOwnerDropDown()
{
    // The names are fetched each time the list opens, so it is not a copy kept from the window's
    // start.
    QStringList users;
    Owner().GetUser(users, false);
    users.sort();
    FillDropDown(m_cmbTableOwner, users);
}

void TfrmIndex::cmbTableNameDropDown()
{
    QStringList objects;
    // Offers clusters for a cluster index and tables for the other two kinds, always for the owner
    // that stands in the box now.
    Owner().GetObject(objects, m_cmbTableOwner->currentText(),
                      GetIndexKind() == ikCluster ? QStringLiteral("CLUSTER") : QStringLiteral("TABLE"));
    objects.sort();
    FillDropDown(m_cmbTableName, objects);
}

// ---------------------------------------------------------------------------------------
// Editing

void TfrmIndex::cmbIndexTypeSelect(bool byUser)
{
    setUpdatesEnabled(false);
    // Repainting is held back while label, page and boxes change together; the guard releases it
    // on every way out.
    struct Unfreeze
    {
        QWidget* w;
        ~Unfreeze() { w->setUpdatesEnabled(true); }
    } unfreeze{this};
    // A name chosen for one kind need not fit another, for instance a table's name once a cluster
    // is wanted, so the user has to pick again. Loading passes false, or it would wipe the name it
    // has just set.
    if (byUser)
        m_cmbTableName->setCurrentText(QString());
    const TIndexKind kind = GetIndexKind();
    switch (kind) {
    case ikTable:
        // CheckCompile builds its message for a missing name from this label, so the label has to
        // match the kind.
        m_lblTableName->setText(QStringLiteral("テーブル"));
        m_pagIndexType->setCurrentWidget(m_tabNormal);
        break;
    case ikCluster:
        m_lblTableName->setText(QStringLiteral("クラスタ"));
        m_pagIndexType->setCurrentWidget(m_tabCluster);
        break;
    case ikFunction:
        m_lblTableName->setText(QStringLiteral("テーブル"));
        m_pagIndexType->setCurrentWidget(m_tabFunc);
        m_fraFuncMemo->ShowData();
        break;
    }
    // Disabling a box does not untick it, so Edited still reports its state. Visibility is left
    // out, as it can be set for any kind.
    for (TqzCheckBox* box : {m_chkUnique, m_chkBitmap, m_chkReverse})
        box->setEnabled(kind != ikCluster);
    OnChange();
}

// Oracle does not allow an index to be both UNIQUE and BITMAP, so ticking one box clears the
// other. Both may be unticked, which is an ordinary index.
void TfrmIndex::chkUniqueClick()
{
    if (m_chkUnique->isChecked())
        m_chkBitmap->setChecked(false);
}

void TfrmIndex::chkBitmapClick()
{
    if (m_chkBitmap->isChecked())
        m_chkUnique->setChecked(false);
}

void TfrmIndex::btnInsClick()
{
    for (int i = 0; i < m_lstTabCol->count(); ++i) {
        QListWidgetItem* item = m_lstTabCol->item(i);
        if (!item->isSelected())
            continue;
        // A column can be in the index only once. Entries are copied and stay in the table's list,
        // so this test is what stops a second copy. With NAME in the index and ID and NAME
        // selected, only ID is added, which gives NAME, ID.
        if (!m_lstIdxCol->findItems(item->text(), Qt::MatchExactly | Qt::MatchCaseSensitive).isEmpty())
            continue;
        m_lstIdxCol->addItem(item->text());
        // Called only for a column really added, so a click that adds nothing does not report a
        // change.
        OnChange();
    }
}

void TfrmIndex::btnDelClick()
{
    // Runs from the end so that taking out a row does not shift the ones still to be looked at.
    // takeItem hands over ownership, so the item is deleted here.
    for (int i = m_lstIdxCol->count() - 1; i >= 0; --i) {
        if (!m_lstIdxCol->item(i)->isSelected())
            continue;
        delete m_lstIdxCol->takeItem(i);
        OnChange();
    }
}

void TfrmIndex::btnTFindClick()
{
    FindInListBox(m_txtTFind, m_lstTabCol);
}

// ---------------------------------------------------------------------------------------
// Statements

bool TfrmIndex::IsCreate() const
{
    // One reason is enough: the base class asks for it, the storage frame does, or the definition
    // differs from the loaded one in a way that needs it. This relies on m_loaded holding the
    // state of the last load.
    return TqzObjEditor::IsCreate() || m_fraStorage->IsCreate() || IndexNeedsCreate(m_loaded, Edited());
}

bool TfrmIndex::DropsBeforeCreate() const
{
    // An emptied source text runs nothing at all: the index is never dropped without the
    // statement that creates it again.
    return !SourceEmptied();
}

QList<QWidget*> TfrmIndex::DefinitionPages() const
{
    return {tabDefine(), m_tabStorage};
}

void TfrmIndex::CheckCompile()
{
    TqzObjEditor::CheckCompile();
    // The checks of a page run only while IsActive holds for it, so the two blocks are independent
    // of each other.
    if (IsActive(tabDefine())) {
        if (m_cmbTableName->IsNull())
            Refuse(m_lblTableName->text() + QStringLiteral("名を入力して下さい。"), m_cmbTableName);
        // A cluster index passes with just its name, since this test and the next are limited to
        // the kinds that have columns or expressions.
        if (GetIndexKind() == ikTable && m_lstIdxCol->count() == 0)
            Refuse(QStringLiteral("インデックス列を指定して下さい。"), m_lstIdxCol);
        // The lines are joined before trimming, so text on any one of them is enough and a memo of
        // blank lines is refused.
        if (GetIndexKind() == ikFunction &&
            TrimWhiteSpace(FuncLines().join(QStringLiteral("\r\n"))).isEmpty())
            Refuse(QStringLiteral("式列を指定して下さい。"), m_fraFuncMemo->txtSQL());
    }
    if (IsActive(m_tabStorage))
        m_fraStorage->Check();
}

// Appends the complete statement as the controls describe it. Nothing is read from m_loaded here,
// so GetScript has to run LoadDefine before calling this.
void TfrmIndex::GetSourceCreate(QStringList& s)
{
    const TqzSqlWaitCursor wait;
    QStringList storage;
    m_fraStorage->GetSourceCreate(storage);
    // Two prefixes are needed because the index and its table may lie in different schemas: the
    // first belongs to the index itself, the second to the table's owner as seen from the index's
    // schema.
    const TqzIndexNames names{GetSchemaPrefix(Schema()) + QuoteIdentifier(ObjectName()),
                              GetRefSchemaPrefix(m_cmbTableOwner->currentText(), Schema())};
    s += IndexCreateLines(Edited(), names, storage, Owner().DBVer());
}

// Passes on only storage attributes, partition changes and visibility. A changed table, column
// list or expression would be missing from this text, so IsCreate has to send such a change to the
// create statement instead.
void TfrmIndex::GetSourceAlter(QStringList& s)
{
    QStringList attributes;
    m_fraStorage->GetSourceAlterN(attributes);
    QStringList partitions;
    m_fraStorage->GetSourceAlterP(partitions);
    s += IndexAlterLines(attributes, partitions, m_chkVisibility->isChecked(), Owner().DBVer(), Schema(),
                         ObjectName());
}

void TfrmIndex::GetSourceDrop(QStringList& s)
{
    s += IndexDropLines(Schema(), ObjectName());
}

// ---------------------------------------------------------------------------------------
// Output

void TfrmIndex::actPrintExecute()
{
    const QString title = Schema() + QLatin1Char('.') + ObjectName();
    // The title is captured by value, so the callback holds its own copy and does not depend on
    // this method's local variable.
    TfrmPrint::ShowWindow(title, [this, title] {
        TfrmPrint::BeginPrint();
        // Ends the print job also when building or printing the source throws, so that BeginPrint
        // is never left without its EndPrint.
        struct End
        {
            ~End() { TfrmPrint::EndPrint(); }
        } end;
        QStringList lines;
        GetSourceCreate(lines);
        TfrmPrint::PrintSource(title, lines, true);
    });
}

void TfrmIndex::actSaveExecute()
{
    // The file is meant to hold the definition as stored, but the text is built from the controls.
    // A changed or new index is therefore turned away here, by the same condition that disables
    // the actions in UpdateActions.
    if (Modified() || IsNew())
        return;
    const QString fileName = AskSaveFileName(
        this, {.Filter = SFilterSQLFiles + QLatin1Char('|') + SFilterAllFiles,
               .Folder = AppOption.FileDir,
               .FileName = Schema() + QLatin1Char('.') + ObjectName() + QStringLiteral(".sql")});
    // An empty name means that no file was chosen, and nothing is written.
    if (!fileName.isEmpty())
        SaveToFile(fileName);
}

void TfrmIndex::SaveToFile(const QString& fileName)
{
    QString path = fileName;
    // A name without a known extension gets .sql appended rather than having its ending replaced,
    // so a dot between schema and index name does no harm: HR.IDX_A becomes HR.IDX_A.sql.
    if (!HasKnownFileExt(path))
        path += QStringLiteral(".sql");
    QStringList lines;
    GetSourceCreate(lines);
    SaveLinesToFile(lines, path, GetFileEncoding(), false);
    ShowMessageBox(QStringLiteral("スクリプトが出力されました。"), MB_OK | MB_ICONINFORMATION);
    // The folder is remembered only after the file has been written, and the next save dialog
    // opens there.
    AppOption.FileDir = QFileInfo(path).absolutePath();
}

void TfrmIndex::UpdateActions()
{
    TqzObjEditor::UpdateActions();
    if (!m_actOutput)
        return; // still being built
    // Print and save write what the controls hold, so they are offered only while that matches an
    // index that exists.
    const bool output = !Modified() && !IsNew();
    for (QAction* action : {m_actOutput, m_actPrint, m_actSave})
        action->setEnabled(output);
}
