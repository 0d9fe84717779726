/*
 * Runs the editor window of a database view: its columns and comments, its data, execution plan,
 * privileges, dependencies and source text. LoadDefine reads the definition into the comment box
 * and the column grid, and the grid then serves as the store from which the column facts and the
 * DDL are read back. One filter frame is shared by the data and plan pages and moves to whichever
 * is being shown. DDL is built from the controls plus the view text read from the database, and
 * scripts of the view's triggers are appended where a replacement would lose them. SourceMode and
 * the active page decide between full script and changed comments.
 */
#include "editors/schema/fview.h"

#include "browser/fobject.h"
#include "browser/objecteditors.h"
#include "common/qzdbquery.h"
#include "common/qzfiledialog.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "editors/schema/viewreport.h"
#include "editors/table/ffieldlist.h"
#include "editors/table/rcross.h"
#include "editors/table/rgrant.h"
#include "editors/table/rwhere.h"
#include "grid/rdata.h"
#include "platform/folders/wholefilesave.h"
#include "shell/eabort.h"
#include "shell/fmemo.h"
#include "shell/fprint.h"
#include "shell/qzcomctrls.h"
#include "shell/qzdocfile.h"
#include "shell/qzgrid.h"
#include "shell/qzimages.h"
#include "shell/qztoolparts.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"
#include "sqlexec/rexplan.h"

#include "transfer/fdatagen.h"
#include <QAction>
#include <QBuffer>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>

#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The 0 of the comment column is never applied: the loop in BuildDefinePage stops before
// vcComment, and ResizeColumns works that width out from the space left. The others start at 180 +
// 100 + 100 + 60 + 100 = 540 pixels.
constexpr int kColumnWidths[vcCount] = {180, 100, 100, 60, 100, 0};
// Columns 0 to 4 and the grid's frame and scroll bar take this much of the width.
constexpr int kFixedColumnsWidth = 545;
constexpr int kReportImage = 44;

const QStringList kColumnHeader{QStringLiteral("項目名"),   QStringLiteral("型"),
                                QStringLiteral("長さ"),     QStringLiteral("必須"),
                                QStringLiteral("省略時値"), QStringLiteral("コメント")};

// Wraps content in a new page widget without margins. The page becomes the parent of content and
// so owns it, while the page itself has no parent until AddPage takes it. The name is set as the
// page's object name.
QWidget* PageOf(QWidget* content, const char* name)
{
    auto* tab = new QWidget;
    tab->setObjectName(QString::fromLatin1(name));
    content->setParent(tab);
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
    return tab;
}

} // namespace

const TqzEditorKind& TfrmView::EditorKind()
{
    // A function-local static is built once, on the first call, and lives until the program ends,
    // so callers may keep the reference.
    static const TqzEditorKind kind{QStringLiteral("VIEW"), otView, QStringLiteral("VIEW"), 10400,
                                    QSize(760, 520)};
    return kind;
}

TfrmView* TfrmView::Create(TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode,
                           int defTopRecord)
{
    // The record limit is stored through the callback because Preset passes m_defTopRecord on to
    // the filter frame. Set after Open returned, it would come too late for that.
    auto* editor = Open<TfrmView>(EditorKind(), owner, schema, name, mode,
                                  [&](TfrmView& built) { built.m_defTopRecord = defTopRecord; });
    editor->SetReportList();
    return editor;
}

void TfrmView::GetScript(TfrmObject& owner, const QString& schema, const QString& name, QIODevice& stream,
                         const QString& newSchema, const QString& newName)
{
    // An empty list means that there is no script to give, and then the stream is left untouched.
    const QStringList lines = ViewScriptLines(owner, schema, name, newSchema, newName);
    if (!lines.isEmpty())
        WriteEditorScript(stream, lines);
}

TfrmView::TfrmView(TfrmObject& owner)
    : TqzObjEditor(owner, EditorKind())
{
    setObjectName(QStringLiteral("frmView"));
    m_qryLenSem = CreateQuery();
    BuildDefinePage();
    BuildDataPages();
    BuildFramePages();
    BuildOutputActions();
    BuildDataGenerateAction();
    // Leaving the schema or name box of a new view has to update the source text. eventFilter
    // catches the focus change and calls txtNameExit, which compares with the saved values of
    // these two controls.
    for (QWidget* control : {static_cast<QWidget*>(cmbSchema()), static_cast<QWidget*>(txtName())})
        control->installEventFilter(this);
    cmbSchema()->SetAutoSave(true);
    txtName()->SetAutoSave(true);
}

TfrmView::~TfrmView()
{
    // The data frame asks its host while it goes.
    delete m_fraData;
    // Deleting a QObject also takes it out of its parent, so the splitter does not delete the
    // frame a second time. Left to the splitter, it would go after this class's part of the object
    // had already been destroyed, while the frame still holds this editor as its host.
    m_fraData = nullptr;
}

void TfrmView::BuildDefinePage()
{
    m_pnlFieldTop = new QWidget(tabDefine());
    m_pnlFieldTop->setObjectName(QStringLiteral("pnlFieldTop"));
    auto* top = new QHBoxLayout(m_pnlFieldTop);
    top->setContentsMargins(4, 4, 4, 4);
    auto* lblComment = new QLabel(QStringLiteral("コメント"), m_pnlFieldTop);
    lblComment->setObjectName(QStringLiteral("lblComment"));
    m_txtComment = new TqzStrEdit(m_pnlFieldTop);
    m_txtComment->setObjectName(QStringLiteral("txtComment"));
    WatchChanges(m_txtComment);
    auto* pnlFind = new QWidget(m_pnlFieldTop);
    pnlFind->setObjectName(QStringLiteral("pnlFind"));
    auto* find = new QHBoxLayout(pnlFind);
    find->setContentsMargins(0, 0, 0, 0);
    find->setSpacing(0);
    m_txtFind = new TqzStrEdit(pnlFind);
    m_txtFind->setObjectName(QStringLiteral("txtFind"));
    // Enter in the search box is handled by eventFilter, which starts the same search as the
    // button.
    m_txtFind->SetWantReturns(true);
    m_txtFind->installEventFilter(this);
    auto* tolFind = new QToolBar(pnlFind);
    tolFind->setObjectName(QStringLiteral("tolFind"));
    tolFind->setIconSize(QSize(16, 16));
    m_btnFind = AddImageToolButton(tolFind, 23, QStringLiteral("項目名を検索"));
    m_btnFind->setObjectName(QStringLiteral("btnFind"));
    connect(m_btnFind, &QToolButton::clicked, this, [this] { RunCommand(this, [this] { btnFindClick(); }); });
    find->addWidget(m_txtFind, 1);
    find->addWidget(tolFind);
    top->addWidget(lblComment);
    top->addWidget(m_txtComment, 1);
    top->addSpacing(10);
    top->addWidget(pnlFind);
    pnlFind->setFixedWidth(280);

    m_grdColumn = new TqzStringGrid(tabDefine());
    m_grdColumn->setObjectName(QStringLiteral("grdColumn"));
    m_grdColumn->SetColCount(vcCount);
    // The header and one empty row are the smallest grid used here. ShowColumns keeps the same
    // minimum when a view has no columns.
    m_grdColumn->SetRowCount(2);
    m_grdColumn->SetFixedRows(1);
    m_grdColumn->SetFixedCols(0);
    m_grdColumn->SetHeader(kColumnHeader);
    m_grdColumn->SetGridMode(TqzGridEditorMode::geAccess);
    m_grdColumn->SetEditStyles(vcNotNull, TqzGridEditStyle::geViewCheckBox);
    m_grdColumn->SetEditStyles(vcComment, TqzGridEditStyle::geEllipsis);
    for (int c = 0; c < vcComment; ++c)
        m_grdColumn->SetColWidths(c, kColumnWidths[c]);
    // Only the comments take input.
    m_grdColumn->OnSelectCell = [](TqzStringGrid* g, int col, int, bool&) {
        // goEditing is an option of the whole grid, not of a cell, so it is switched at each
        // selection. On the other columns the open cell editor is closed before the option is
        // taken away.
        if (col == vcComment) {
            g->SetOptions(g->Options() | goEditing);
        } else {
            g->SetEditorMode(false);
            g->SetOptions(g->Options() & ~goEditing);
        }
    };
    m_grdColumn->OnSetEditText = [this](TqzStringGrid* g, int, int, const QString&) {
        // The old flag is kept in the OR, so undoing an edit in the grid does not hide a change
        // made elsewhere, such as in the comment box.
        SetModified(Modified() || g->IsChanged());
    };
    m_grdColumn->OnEditButtonClick = [this](TqzStringGrid*) {
        RunCommand(this, [this] { grdColumnEditButtonClick(); });
    };

    // The comment column takes the width the others leave, also after one of them was
    // dragged wider or narrower.
    m_grdColumn->installEventFilter(this);
    // ResizeColumns itself sets the width of the comment column, which raises this signal again.
    // Without the test for vcComment the handler would keep calling itself.
    connect(m_grdColumn->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section) {
        if (section != vcComment)
            ResizeColumns();
    });

    auto* layout = new QVBoxLayout(tabDefine());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_pnlFieldTop);
    layout->addWidget(m_grdColumn, 1);
}

// Builds the data and plan pages. The filter frame starts in the splitter of the data page, and
// ShowPlan and ShowData later move it back and forth, so conditions entered on one page also hold
// on the other.
void TfrmView::BuildDataPages()
{
    m_splWhere = new QSplitter(Qt::Vertical);
    m_splWhere->setObjectName(QStringLiteral("splWhere"));
    m_fraWhere = new TfraWhere(TDataHostKind::ViewEditor, m_splWhere);
    m_fraWhere->setObjectName(QStringLiteral("pnlWhere"));
    m_fraData = new TfraData(this, m_splWhere);
    m_fraData->setObjectName(QStringLiteral("fraData"));
    m_splWhere->addWidget(m_fraWhere);
    m_splWhere->addWidget(m_fraData);
    m_tabData = PageOf(m_splWhere, "tabData");

    m_splExplan = new QSplitter(Qt::Vertical);
    m_splExplan->setObjectName(QStringLiteral("splExplan"));
    m_fraExplan = new TfraExplan(m_splExplan);
    m_fraExplan->setObjectName(QStringLiteral("fraExplan"));
    m_splExplan->addWidget(m_fraExplan);
    m_tabExplan = PageOf(m_splExplan, "tabExplan");
    // The plan page shows the plan only, without the statistics of a run.
    m_fraExplan->btnStat()->setChecked(false);
    m_fraExplan->lstStat()->hide();
    if (QSplitterHandle* handle = m_fraExplan->spl1())
        handle->hide();

    m_fraWhere->OnExec = [this] { Reload(this); };
    // The field list works on the frame's own list of shown fields, so the reload that follows
    // already uses the new choice.
    m_fraWhere->OnFieldList = [this] {
        TfrmFieldList::ShowWindow(&Owner(), Schema(), ObjectName(), m_fraWhere->FShowFld());
        Reload(this);
    };
    m_fraWhere->OnRun = [this] { RunCommand(this, [this] { pagObjectChange(); }); };

    AddPage(m_tabData, QStringLiteral("データ"));
    AddPage(m_tabExplan, QStringLiteral("実行計画"));
}

void TfrmView::BuildFramePages()
{
    m_fraGrant = new TfraGrant;
    m_fraGrant->setObjectName(QStringLiteral("fraGrant"));
    m_tabGrant = PageOf(m_fraGrant, "tabGrant");
    AddPage(m_tabGrant, QStringLiteral("権限"));
    SetPrivilegesPage(m_tabGrant);
    m_fraCross = new TfraCross;
    m_fraCross->setObjectName(QStringLiteral("fraCross"));
    m_tabCross = PageOf(m_fraCross, "tabCross");
    AddPage(m_tabCross, QStringLiteral("相関"));
}

void TfrmView::BuildOutputActions()
{
    const QString outputHint = QStringLiteral("オブジェクトの情報を外部に出力します。");
    m_actOutput = NewAction(QStringLiteral("actOutput"), QStringLiteral("出力(&P)"), outputHint, 36);
    m_actPrint = NewAction(QStringLiteral("actPrint"), QStringLiteral("印刷(&P)"),
                           QStringLiteral("オブジェクトの情報を印刷します。"), 98);
    m_actPrint->setToolTip(QStringLiteral("印刷"));
    m_actPrint->setProperty("hint", QStringLiteral("印刷|オブジェクトの情報を印刷します。"));
    m_actSave = NewAction(QStringLiteral("actSave"), QStringLiteral("ファイル保存(&S)"),
                          QStringLiteral("オブジェクトの情報をファイルに保存します。"), 18);
    m_actSave->setToolTip(QStringLiteral("ファイル保存"));
    m_actSave->setProperty("hint", QStringLiteral("ファイル保存|オブジェクトの情報をファイルに保存します。"));
    connect(m_actPrint, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actPrintExecute(); }); });
    connect(m_actSave, &QAction::triggered, this, [this] { RunCommand(this, [this] { actSaveExecute(); }); });

    // The menu attached here is the one popOutput returns, and SetReportList adds the report
    // entries to it. This therefore has to run in the constructor, before Create calls
    // SetReportList.
    DropDownMenu(*this, *m_actOutput, "popOutput", {m_actPrint, m_actSave});
    AddToolAction(m_actOutput);
    SetDropDownMode(*tolCmd(), m_actOutput);

    mnuObject()->addSeparator()->setObjectName(QStringLiteral("mnuB1"));
    mnuObject()->addAction(m_actPrint);
    mnuObject()->addAction(m_actSave);
}

void TfrmView::BuildDataGenerateAction()
{
    m_actDataGenerate = NewAction(QStringLiteral("actDataGenerate"), QStringLiteral("生成(&W)"),
                                  QStringLiteral("テーブルデータを自動生成します。"), 103);
    connect(m_actDataGenerate, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actDataGenerateExecute(); }); });
    AddToolAction(m_actDataGenerate);
    // In the menu after the delete item.
    const QList<QAction*> items = mnuObject()->actions();
    // insertAction puts the entry before the given one, so the item following delete is passed.
    // With delete at index 2 of 5 that is item 3. If delete is last or is not in the menu, nullptr
    // makes Qt append the entry at the end.
    const qsizetype del = items.indexOf(actDelete());
    mnuObject()->insertAction(del >= 0 && del + 1 < items.size() ? items.at(del + 1) : nullptr,
                              m_actDataGenerate);
}

void TfrmView::actDataGenerateExecute()
{
    if (IsNew())
        return;
    TfrmDataGenerate::ShowWindow(Owner(), Schema(), ObjectName());
}

QWidget* TfrmView::OpeningPage(TOpenMode mode) const
{
    // A new view has only its source page.
    if (ObjectName().isEmpty())
        return tabSource();
    switch (mode) {
    case omData:
        return m_tabData;
    case omGrant:
        return m_tabGrant;
    case omCross:
        return m_tabCross;
    default:
        return TqzObjEditor::OpeningPage(mode);
    }
}

// These pages query an object that must exist in the database. The definition page is not in the
// list, as ChangedIsNew hides and shows it itself.
QList<QWidget*> TfrmView::ExistingOnlyPages() const
{
    return {m_tabData, m_tabExplan, m_tabGrant, m_tabCross};
}

void TfrmView::ChangedIsNew()
{
    // A new view has only its source page.
    const int define = pagObject()->indexOf(tabDefine());
    // The tab is hidden before the switch to the source page, and the base class runs last, when
    // the visible pages already match the new state.
    pagObject()->setTabVisible(define, !IsNew());
    if (IsNew() && pagObject()->currentWidget() != tabSource())
        pagObject()->setCurrentWidget(tabSource());
    TqzObjEditor::ChangedIsNew();
}

void TfrmView::Preset(const QString& schema)
{
    // The object and the record limit go into the filter frame before its grid is shown or hidden.
    // setChecked changes the state without a click, so btnWhereClick is called to put the saved
    // option into effect.
    m_fraWhere->SetObject(schema, ObjectName());
    m_fraWhere->SetDefTopRecord(m_defTopRecord);
    m_fraWhere->btnWhere()->setChecked(AppOption.ShowWhereGrid);
    m_fraWhere->btnWhereClick();
}

bool TfrmView::LoadDefine()
{
    // A condition still being typed is finished first, before the object or the columns of the
    // filter frame can change under its cell editor.
    if (IsActive(m_tabData))
        m_fraWhere->EndConditionEdit();
    if (!IsNew()) {
        // The frame is given its object again only when schema or name differ from what it holds.
        if (m_fraWhere->Schema() != Schema() || m_fraWhere->ObjectName() != ObjectName())
            m_fraWhere->SetObject(Schema(), ObjectName());
        const QString semantics = GetNLSLengthSemantics(m_qryLenSem);
        const TqzViewDefinition def =
            LoadViewDefinition(Owner().Session(), Schema(), ObjectName(), semantics,
                               [this](const QString& owner) { return GetRefSchemaPrefix(owner, Schema()); });
        // The grid must be filled before SetColumns, because ColumnFacts reads the columns back
        // from the grid and not from def.
        ShowColumns(def.Columns);
        m_fraWhere->SetColumns(ColumnFacts());
        m_txtComment->setText(def.Comment);
    }
    // Save makes the present contents the baseline for IsChanged and GetIsChangedCell. It has to
    // follow the filling of the controls, or the loaded comments themselves would count as changes
    // and end up in the generated DDL. A new view gets a baseline as well.
    m_txtComment->Save();
    m_grdColumn->Save();
    return true;
}

void TfrmView::ShowColumns(const QList<TqzViewColumn>& columns)
{
    // An open cell editor is closed before the rows are cleared beneath it.
    m_grdColumn->SetEditorMode(false);
    m_grdColumn->Clear();
    // One row per column plus the header, but at least 2: twelve columns give 13 rows, and no
    // columns give the header and one blank row. GridColumns and DDLFromControls both allow for
    // that blank row.
    m_grdColumn->SetRowCount(std::max<int>(2, int(columns.size()) + 1));
    m_grdColumn->SetHeader(kColumnHeader);
    for (int i = 0; i < columns.size(); ++i) {
        const TqzViewColumn& column = columns.at(i);
        const int row = i + 1;
        m_grdColumn->SetCells(vcName, row, column.Name);
        m_grdColumn->SetCells(vcType, row, column.DataType);
        m_grdColumn->SetCells(vcSize, row, column.Size);
        // The check box column holds "1" for checked and an empty text for unchecked. GridColumns
        // tests for the same "1".
        m_grdColumn->SetCells(vcNotNull, row, column.NotNull ? QStringLiteral("1") : QString());
        m_grdColumn->SetCells(vcDefault, row, column.Default);
        m_grdColumn->SetCells(vcComment, row, column.Comment);
    }
    m_grdColumn->SetCurrentCell(vcComment, 1);
}

// Reads the columns back from the grid, including comments edited since the last load. Rows
// without a name are left out, which drops the blank row of a view without columns.
QList<TqzViewColumn> TfrmView::GridColumns() const
{
    QList<TqzViewColumn> columns;
    for (int row = 1; row < m_grdColumn->RowCount(); ++row) {
        TqzViewColumn column;
        column.Name = m_grdColumn->Cells(vcName, row);
        if (column.Name.isEmpty())
            continue;
        column.DataType = m_grdColumn->Cells(vcType, row);
        column.Size = m_grdColumn->Cells(vcSize, row);
        column.NotNull = m_grdColumn->Cells(vcNotNull, row) == QLatin1String("1");
        column.Default = m_grdColumn->Cells(vcDefault, row);
        column.Comment = m_grdColumn->Cells(vcComment, row);
        columns << column;
    }
    return columns;
}

QList<TDataHostColumn> TfrmView::ColumnFacts() const
{
    QList<TDataHostColumn> facts;
    for (const TqzViewColumn& column : GridColumns())
        facts << TDataHostColumn{column.Name, column.DataType, column.Comment};
    return facts;
}

QString TfrmView::RecordLimitText() const
{
    return m_fraWhere->RecordLimitText();
}

void TfrmView::ReloadData()
{
    // Runs the page change again for the current page, so whichever page is in front loads its
    // contents anew.
    RunCommand(this, [this] { pagObjectChange(); });
}

// Fills the page in front. On the source and definition pages none of the branches applies and
// nothing is loaded here.
void TfrmView::ShowPageData()
{
    if (IsActive(m_tabData))
        ShowData();
    else if (IsActive(m_tabExplan))
        ShowPlan();
    else if (IsActive(m_tabGrant))
        m_fraGrant->ShowData(Schema(), ObjectName());
    else if (IsActive(m_tabCross))
        m_fraCross->ShowData(Schema(), ObjectName());
}

void TfrmView::ShowData()
{
    SetModified(false);
    // insertWidget takes the filter frame out of the plan page's splitter if it is there and puts
    // it above the data. Qt hides a widget when its parent changes, so show has to follow.
    m_splWhere->insertWidget(0, m_fraWhere);
    m_fraWhere->show();
    m_fraData->qryData().setConnection(Owner().dbsMain());
    m_fraData->qryLob().setConnection(Owner().dbsMain());
    m_fraWhere->ShowData(*m_fraData);
}

void TfrmView::ShowPlan()
{
    SetModified(false);
    m_splExplan->insertWidget(0, m_fraWhere);
    m_fraWhere->show();
    // The plan is made for the statement with the current filter, not for the bare view. When the
    // frame yields no statement, no plan is requested.
    m_fraExplan->SetSQL(m_fraWhere->GetSelectSQL());
    if (!m_fraExplan->SQL().isEmpty())
        m_fraExplan->ShowData();
    m_fraWhere->grdWhere()->SetCurrentCell(1, 1);
}

// Collects what the DDL builders need from the controls. With scriptOutput the user's script
// options decide on FORCE and the column list. Without it FORCE is never set and the column list
// follows the display option of the editor.
TqzViewDDL TfrmView::DDLFromControls(bool scriptOutput) const
{
    TqzViewDDL ddl;
    ddl.Prefix = GetSchemaPrefix(Schema());
    ddl.Name = ObjectName();
    ddl.Force = scriptOutput && ScriptOption.ViewForce;
    ddl.ColumnList = scriptOutput ? ScriptOption.ViewCol : AppOption.ShowColumnSource;
    ddl.Comment = m_txtComment->text();
    ddl.CommentChanged = m_txtComment->IsChanged();
    for (int row = 1; row < m_grdColumn->RowCount(); ++row) {
        // Rows below SaveRowCount are compared with their saved value. A row beyond it has no
        // baseline and counts as changed when it has a comment: with a SaveRowCount of 4, rows 1
        // to 3 are compared and row 4 is tested for being non-empty.
        const bool changed = row < m_grdColumn->SaveRowCount()
                                 ? m_grdColumn->GetIsChangedCell(vcComment, row)
                                 : !m_grdColumn->Cells(vcComment, row).isEmpty();
        ddl.Columns << TqzViewDDLColumn{m_grdColumn->Cells(vcName, row), m_grdColumn->Cells(vcComment, row),
                                        changed};
    }
    // A view without columns leaves one empty row.
    if (ddl.Columns.size() == 1 && ddl.Columns.first().Name.isEmpty())
        ddl.Columns.clear();
    return ddl;
}

void TfrmView::BuildViewDDL(QStringList& s)
{
    // The complete statement is needed for text output and whenever the source page is in front.
    // From the other pages only the comments that changed are written, so the view itself is not
    // replaced.
    const bool fullText = SourceMode == smText || IsActive(tabSource());
    if (!fullText) {
        s += ViewChangedCommentLines(DDLFromControls(false));
        return;
    }
    const TqzSqlWaitCursor wait;
    const TqzViewDDL ddl = DDLFromControls(SourceMode == smText);
    const std::optional<QString> text = LoadViewText(Owner().Session(), Schema(), ObjectName());
    if (!text) {
        // The head is added to s before Abort, so the caller can still show how the statement
        // begins. The message box is limited to smShow, so printing and script output stop without
        // it.
        s += ViewCreateHead(ddl);
        if (SourceMode == smShow)
            ShowMessageBox(QStringLiteral("定義情報を読み込めませんでした。"), MB_OK | MB_ICONERROR);
        Abort();
    }
    s += ViewCreateLines(ddl, *text);
}

void TfrmView::GetSourceCreate(QStringList& s)
{
    // The source page of an existing view shows its script; a new view's text is the user's.
    if (IsNew())
        return;
    // The lines are gathered apart from s, so a failed read leaves the caller's list as it was.
    // The exception is passed on after the partial text has gone into the editor, and the command
    // still ends.
    QStringList lines;
    try {
        BuildViewDDL(lines);
    } catch (const EAbort&) {
        // The lines written before the text was missed stay in the editor.
        fraMemo()->txtSQL()->SetLines(lines);
        throw;
    }
    s += lines;
}

void TfrmView::GetSourceAlter(QStringList& s)
{
    // When no comment changed, BuildViewDDL can leave s blank, and AppendTriggerScripts then adds
    // nothing, so an empty change stays empty.
    BuildViewDDL(s);
    AppendTriggerScripts(s);
}

void TfrmView::GetSourceDrop(QStringList& s)
{
    s << QStringLiteral("DROP VIEW ") + QuoteIdentifier(Schema()) + QLatin1Char('.') +
             QuoteIdentifier(ObjectName())
      << QStringLiteral("/");
}

void TfrmView::GetSourcePrivileges(QStringList& s)
{
    m_fraGrant->GetSource(s);
    AppendTriggerScripts(s);
}

void TfrmView::GetSourceGrant(QStringList& s)
{
    // Only the source page gets here (a new view has no other): its text is in s. CREATE OR
    // REPLACE keeps the privileges, but the triggers go with the replaced view.
    AppendTriggerScripts(s);
}

void TfrmView::AppendTriggerScripts(QStringList& s)
{
    // Without a statement there is nothing that could remove a trigger, so a blank s stays blank.
    // A new view has no triggers yet.
    if (IsNew() || s.join(QString()).trimmed().isEmpty())
        return;
    const QList<QStringList> triggers = LoadViewTriggers(Owner().Session(), Schema(), ObjectName());
    for (const QStringList& trigger : triggers) {
        // Each entry holds the trigger's schema at 0 and its name at 1. The script is made by the
        // editor registered for the dispatched type. A negative type or an editor without a Script
        // function leaves built false.
        const TqzScriptDispatch dispatch =
            ScriptDispatch(otTrigger, TqzScriptRequest{trigger.at(0), trigger.at(1), {}, {}, false});
        const TqzObjectEditor* editor =
            dispatch.EditorType >= 0 ? TqzObjectEditors::Find(dispatch.EditorType) : nullptr;
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        bool built = editor && editor->Script;
        if (built) {
            // Both kinds of exception only clear built, so that every failure ends in the one
            // refusal below, which names the trigger concerned. Going on without its script would
            // lose the trigger once the view is replaced.
            try {
                editor->Script(Owner(), dispatch.Request, buffer);
            } catch (const EAbort&) {
                built = false;
            } catch (const std::exception&) {
                built = false;
            }
        }
        const QByteArray bytes = buffer.data();
        // The script arrives in the buffer as UTF-16, two bytes to a code unit, so the length is
        // halved: 6 bytes are 3 units.
        const QString text =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
        if (!built || text.trimmed().isEmpty())
            Refuse(QStringLiteral("トリガー ") + trigger.at(0) + QLatin1Char('.') + trigger.at(1) +
                       QStringLiteral(" のスクリプトを作成できないため、中止しました。"),
                   nullptr);
        // A closing line break yields an empty last element: "A\r\n/\r\n" splits into "A", "/" and
        // "". Such empty ends are removed, so that the scripts follow each other without blank
        // lines, while blank lines inside a trigger stay.
        QStringList lines = text.split(QStringLiteral("\r\n"));
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        s += lines;
    }
}

void TfrmView::ResetShownColumns()
{
    m_fraWhere->FShowFld().clear();
}

// Keeps the source of a new view in step with its schema and name. A blank source gets the
// template, except when the name box is left while still empty. Otherwise the saved schema or name
// is looked up in the text and replaced by the current one.
void TfrmView::txtNameExit(QWidget* control)
{
    TqzMemo* memo = fraMemo()->txtSQL();
    QStringList lines = SourceLines();
    if (lines.join(QString()).trimmed().isEmpty()) {
        if (ObjectName().trimmed().isEmpty() && control == txtName())
            return;
        memo->SetLines(NewViewTemplate(GetSchemaPrefix(Schema()), ObjectName()));
        return;
    }
    bool replaced = false;
    if (control == cmbSchema()) {
        const QString saved = cmbSchema()->SaveValue();
        // Only the first match is replaced, and the dot ties it to a qualifier. With APP saved and
        // HR entered, the first APP. becomes HR. and later mentions in the query stay. The name is
        // searched with the dot in front for the same reason.
        replaced = ReplaceFirstOccurrence(lines, QuoteIdentifier(saved) + QLatin1Char('.'),
                                          QuoteIdentifier(Schema()) + QLatin1Char('.'));
    } else {
        const QString saved = txtName()->SaveValue();
        replaced = ReplaceFirstOccurrence(lines, QLatin1Char('.') + QuoteIdentifier(saved),
                                          QLatin1Char('.') + QuoteIdentifier(ObjectName()));
    }
    // When nothing matched, for instance because the user rewrote the head, the memo is not
    // touched.
    if (replaced)
        memo->SetLines(lines);
}

void TfrmView::btnFindClick()
{
    FindInStringGrid(m_txtFind, m_grdColumn, vcName, m_grdColumn->Row());
}

void TfrmView::grdColumnEditButtonClick()
{
    const int col = m_grdColumn->Col();
    const int row = m_grdColumn->Row();
    QString text = m_grdColumn->Cells(col, row);
    // The dialog edits a copy, so cancelling leaves the cell alone, and accepting the same text
    // does not mark the view as modified. SetModified follows the same rule as for typed text.
    if (TfrmMemo::ShowWindow(text, false) == QDialog::Accepted && text != m_grdColumn->Cells(col, row)) {
        m_grdColumn->SetCells(col, row, text);
        SetModified(Modified() || m_grdColumn->IsChanged());
    }
}

bool TfrmView::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport takes its new size after the grid's own handler ran.
    if (watched == m_grdColumn && event->type() == QEvent::Resize)
        QMetaObject::invokeMethod(
            this, [this] { ResizeColumns(); }, Qt::QueuedConnection);
    // Applies to new views only, as the source of an existing one comes from the database. The
    // event is not consumed and still reaches the control.
    if (event->type() == QEvent::FocusOut && (watched == txtName() || watched == cmbSchema()) && IsNew()) {
        auto* control = static_cast<QWidget*>(watched);
        RunCommand(this, [this, control] { txtNameExit(control); });
    }
    if (watched == m_txtFind && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunCommand(this, [this] { btnFindClick(); });
            // Returning true ends the handling of the key here, so Enter does not go on to the
            // edit box.
            return true;
        }
    }
    return TqzObjEditor::eventFilter(watched, event);
}

void TfrmView::ResizeColumns()
{
    int used = 0;
    for (int c = 0; c < vcComment; ++c)
        used += m_grdColumn->columnWidth(c);
    // Takes what the other columns leave, less 25 pixels. With a viewport of 800 and 540 in use
    // the comments get 235. With a viewport of 500 the result would be -65, so 120 is used and the
    // columns extend beyond the visible width.
    const int width = m_grdColumn->viewport()->width() - used - 25;
    m_grdColumn->SetColWidths(vcComment, width < 0 ? 120 : width);
}

void TfrmView::resizeEvent(QResizeEvent* event)
{
    TqzObjEditor::resizeEvent(event);
    ResizeColumns();
}

void TfrmView::UpdateActions()
{
    // The base class sets its states first, because the delete action is then narrowed further: it
    // is off on the data page.
    TqzObjEditor::UpdateActions();
    actDelete()->setEnabled(!IsNew() && !IsActive(m_tabData));
    // Output is off while changes are pending, since scripts take the view text from the database
    // and would not show the edits.
    const bool output = !IsNew() && !Modified();
    m_actOutput->setEnabled(output);
    m_actDataGenerate->setEnabled(!IsNew());
    m_actPrint->setEnabled(output);
    m_actSave->setEnabled(output);
    for (QAction* entry : m_reportEntries)
        entry->setEnabled(output);
}

void TfrmView::actPrintExecute()
{
    if (IsNew() || Modified())
        return;
    const QString title = Schema() + QLatin1Char('.') + ObjectName();
    TfrmPrint::ShowWindow(title, [this, title] {
        // BuildViewDDL looks at SourceMode, so it is set to smText for the time of printing to get
        // the full script whichever page is in front. The destructor of restore puts the old mode
        // back even when the build ends in Abort.
        const TSourceMode mode = SourceMode;
        SourceMode = smText;
        struct Restore
        {
            TfrmView& view;
            TSourceMode mode;
            ~Restore() { view.SourceMode = mode; }
        } restore{*this, mode};
        TfrmPrint::BeginPrint();
        QStringList lines;
        BuildViewDDL(lines);
        TfrmPrint::PrintSource(title, lines, true);
        TfrmPrint::EndPrint();
    });
}

void TfrmView::actSaveExecute()
{
    if (IsNew() || Modified())
        return;
    const QString fileName = AskSaveFileName(
        this, SqlScriptSaveAs(Schema() + QLatin1Char('.') + ObjectName() + QStringLiteral(".sql")));
    if (fileName.isEmpty())
        return;
    // The script is read anew from the database rather than from the controls. An empty result
    // ends the command before any file is written.
    const QStringList lines = ViewScriptLines(Owner(), Schema(), ObjectName());
    if (lines.isEmpty())
        Abort();
    TqzFileBytes file;
    // Lines are joined with CR LF and the last one is closed the same way. The whole content is
    // ready in memory before the target file is written.
    WriteFileText(file, lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    QString error;
    if (!SaveWholeFile(fileName, file.Bytes(), SavedFileAccess::OwnerOnly, &error)) {
        ShowMessageBox(QStringLiteral("ファイル %1 に書き込めません: %2").arg(fileName, error),
                       MB_OK | MB_ICONERROR);
        return;
    }
    ShowMessageBox(QStringLiteral("スクリプトが出力されました。"), MB_OK | MB_ICONINFORMATION);
    // The folder is remembered only after a successful save. absolutePath gives no trailing slash,
    // so one is added.
    AppOption.FileDir = QFileInfo(fileName).absolutePath() + QLatin1Char('/');
}

void TfrmView::SetReportList()
{
    // Deleting a QAction removes it from its menus, so calling this again replaces the report
    // entries instead of doubling them.
    qDeleteAll(m_reportEntries);
    m_reportEntries.clear();
    QStringList names = ViewReportNames();
    std::reverse(names.begin(), names.end());
    for (const QString& name : names) {
        for (QMenu* menu : {mnuObject(), popOutput()}) {
            // Each menu gets an action of its own, and both go into m_reportEntries, where
            // UpdateActions enables them together. Three reports make six entries. The names are
            // appended in reverse, so the last one from ViewReportNames stands first.
            auto* entry = new QAction(name, menu);
            entry->setIcon(TqzImageList::instance().Icon(kReportImage));
            entry->setEnabled(!IsNew());
            connect(entry, &QAction::triggered, this,
                    [this, entry] { RunCommand(this, [this, entry] { ReportClick(*entry); }); });
            menu->addAction(entry);
            m_reportEntries << entry;
        }
    }
}

void TfrmView::ReportClick(QAction& entry)
{
    // The text of the entry is the report's name and the key by which the report is found, so the
    // caption must not be decorated or translated.
    const QString repName = entry.text();
    if (repName.isEmpty())
        return;
    const QString fileName = AskExcelSaveFile(this, AppOption.ExcelDir, CleanFileName(ObjectName()));
    if (fileName.isEmpty())
        return;
    if (WriteExcelFile(repName, fileName)) {
        ShowMessageBox(QStringLiteral("ファイルが出力されました。"), MB_OK | MB_ICONINFORMATION);
        AppOption.ExcelDir = QFileInfo(fileName).absolutePath() + QLatin1Char('/');
    }
}

// Returns false after showing the message of a document error, so ReportClick neither reports
// success nor remembers the folder. Other exceptions are passed on to the caller.
bool TfrmView::WriteExcelFile(const QString& repName, const QString& fileName)
{
    const TqzSqlWaitCursor wait;
    try {
        WriteViewExcelFile(Owner(), repName, Schema(), ObjectName(), fileName);
    } catch (const EQzDocError& e) {
        ShowMessageBox(e.Message(), MB_OK | MB_ICONERROR);
        return false;
    }
    return true;
}

QLineEdit* TfrmView::txtComment() const
{
    return m_txtComment;
}

QLineEdit* TfrmView::txtFind() const
{
    return m_txtFind;
}

QMenu* TfrmView::popOutput() const
{
    return m_actOutput->menu();
}
