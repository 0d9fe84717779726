/*
 * Builds the pane around the visual query builder: the design surface above, the output grid
 * below, and the toolbars, menus and drop handling that act on them. The designer holds the table
 * windows and joins and shares the grid with this pane, so commands change one of these and then
 * have DesignToSQL write the statement to the editor. In the other direction, SQLToDesign reads
 * the editor's text back when the builder is shown or the text is replaced while it is not hidden.
 * A host is expected to pass in the editor and the object window, and to call LoadState before
 * relying on ResetHeights.
 */
#include "sqlexec/qzsqlbldpane.h"

#include "browser/fobject.h"
#include "common/qzobjectdrag.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "shell/eabort.h"
#include "shell/guisettings.h"
#include "shell/objectwindow.h"
#include "shell/qzgrid.h"
#include "shell/qzimages.h"
#include "sqleditor/qzmemo.h"
#include "sqlexec/fsqlbldc.h"
#include "sqlexec/ftablelist.h"
#include "sqlexec/qzsqlbld.h"
#include "sqlexec/qzsqlbldtable.h"

#include <QAction>
#include <QActionGroup>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QMimeData>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kSettingsKey = QStringLiteral("EXECSQL");
const QString kShowBuild = QStringLiteral("ShowBuild");
// These icon numbers double as the test of an object's kind: SQLDesignDragDrop compares a dragged
// object's imageIndex with them.
constexpr int kTableImage = 45;
constexpr int kViewImage = 47;

// An empty name falls back to the application's default family. A size of 0 or less is left out,
// because Qt rejects such point sizes, and the font then keeps its default size.
QFont FixedFont(const QString& name, int size)
{
    QFont font(name.isEmpty() ? QFont().family() : name);
    font.setFixedPitch(true);
    if (size > 0)
        font.setPointSize(size);
    return font;
}

} // namespace

// The order matters: SetUpFonts dereferences the designer and the grid, which exist only once
// CreateControls has run.
TqzSQLBuildPane::TqzSQLBuildPane(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("pnlBuild"));
    CreateControls();
    SetUpFonts();
    resize(width(), kDefaultHeight);
}

TqzSQLBuildPane::~TqzSQLBuildPane()
{
    // The host takes the button onto its option bar; one never placed goes with the pane.
    if (m_btnShowDesign && !m_btnShowDesign->parent())
        delete m_btnShowDesign;
}

void TqzSQLBuildPane::CreateControls()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splDesign = new QSplitter(Qt::Vertical, this);
    m_splDesign->setObjectName(QStringLiteral("splDesign"));
    m_splDesign->setChildrenCollapsible(false);
    m_splDesign->setStyleSheet(QStringLiteral("QSplitter::handle { background: #D2D2D2; }"));
    layout->addWidget(m_splDesign);

    m_actInsTable = new QAction(TqzImageList::instance().Icon(39), QStringLiteral("テーブル追加(&I)"), this);
    m_actInsTable->setObjectName(QStringLiteral("actInsTable"));
    m_actInsTable->setToolTip(QStringLiteral("テーブル追加"));
    m_actDelTable = new QAction(TqzImageList::instance().Icon(40), QStringLiteral("テーブル削除(&D)"), this);
    m_actDelTable->setObjectName(QStringLiteral("actDelTable"));
    m_actDelTable->setToolTip(QStringLiteral("テーブル削除"));
    // The timer below may have last refreshed the action up to 250 ms ago, so the state is worked
    // out again before the command runs. This stops a second table from being added to an INSERT,
    // UPDATE or DELETE in that gap.
    connect(m_actInsTable, &QAction::triggered, this, [this] {
        actInsTableUpdate();
        if (m_actInsTable->isEnabled())
            RunCommand(this, [this] { actInsTableExecute(); });
    });
    connect(m_actDelTable, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actDelTableExecute(); }); });

    m_pnlDesign = new QWidget(m_splDesign);
    m_pnlDesign->setObjectName(QStringLiteral("pnlDesign"));
    auto* designLayout = new QHBoxLayout(m_pnlDesign);
    designLayout->setContentsMargins(0, 0, 0, 0);
    designLayout->setSpacing(0);
    auto* tolDesign = new QToolBar(m_pnlDesign);
    tolDesign->setOrientation(Qt::Vertical);
    tolDesign->setIconSize(QSize(16, 16));
    m_btnSQLType = AddImageToolButton(tolDesign, 10, QStringLiteral("SQLタイプ選択"));
    for (QAction* action : {m_actInsTable, m_actDelTable}) {
        auto* button = new QToolButton(tolDesign);
        button->setDefaultAction(action);
        tolDesign->addWidget(button);
    }
    designLayout->addWidget(tolDesign);
    m_SQLDesign = new TqzSQLDesigner(m_pnlDesign);
    m_SQLDesign->setObjectName(QStringLiteral("SQLDesign"));
    designLayout->addWidget(m_SQLDesign, 1);

    auto* pnlColumn = new QWidget(m_splDesign);
    pnlColumn->setObjectName(QStringLiteral("pnlColumn"));
    auto* columnLayout = new QHBoxLayout(pnlColumn);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(0);
    auto* tolColumn = new QToolBar(pnlColumn);
    tolColumn->setOrientation(Qt::Vertical);
    tolColumn->setIconSize(QSize(16, 16));
    QToolButton* btnInsColumn = AddImageToolButton(tolColumn, 39, QStringLiteral("列の追加"));
    m_btnDelColumn = AddImageToolButton(tolColumn, 40, QStringLiteral("列の削除"));
    m_btnUpColumn = AddImageToolButton(tolColumn, 35, QStringLiteral("上に移動"));
    m_btnDownColumn = AddImageToolButton(tolColumn, 36, QStringLiteral("下に移動"));
    columnLayout->addWidget(tolColumn);
    m_grdColumn = new TqzStringGrid(pnlColumn);
    m_grdColumn->setObjectName(QStringLiteral("grdColumn"));
    columnLayout->addWidget(m_grdColumn, 1);
    // The order of these two calls fixes the splitter indexes, design first and grid second.
    // SetDesignHeight passes its sizes to setSizes in that same order.
    m_splDesign->addWidget(m_pnlDesign);
    m_splDesign->addWidget(pnlColumn);

    m_SQLDesign->SetGrid(m_grdColumn);
    m_grdColumn->SetHeader({QStringLiteral("項目名/式"), QStringLiteral("別名"), QStringLiteral("表示"),
                            QStringLiteral("ソート"), QStringLiteral("ソート順序"),
                            QStringLiteral("グルーピング"), QStringLiteral("抽出条件")});
    // The loop reads SQLBuildCol::Count entries, now 7, so a new grid column needs a width here
    // and a caption in the header above; otherwise the read runs past the end of the array.
    const int widths[] = {191, 161, 34, 60, 74, 92, 114};
    for (int col = 0; col < SQLBuildCol::Count; ++col)
        m_grdColumn->SetColWidths(col, widths[col]);
    m_grdColumn->SetGridMode(TqzGridEditorMode::geAccess);
    m_grdColumn->SetEditStyles(SQLBuildCol::Expr, TqzGridEditStyle::gePickList);
    m_grdColumn->SetEditStyles(SQLBuildCol::Output, TqzGridEditStyle::geCheckBox);
    m_grdColumn->SetEditStyles(SQLBuildCol::Sort, TqzGridEditStyle::geDropList);
    m_grdColumn->SetEditStyles(SQLBuildCol::Group, TqzGridEditStyle::geDropList);
    m_grdColumn->SetOptions(m_grdColumn->Options() | goEditing);
    m_grdColumn->Save();

    auto* popSQLDesign = new QMenu(this);
    popSQLDesign->addAction(m_actInsTable);
    popSQLDesign->addAction(m_actDelTable);
    // With this policy Qt only signals the request, which lets both actions be refreshed just
    // before the menu opens instead of showing the state of the last timer tick.
    m_SQLDesign->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_SQLDesign, &QWidget::customContextMenuRequested, this, [this, popSQLDesign](const QPoint& pos) {
        actInsTableUpdate();
        actDelTableUpdate();
        popSQLDesign->popup(m_SQLDesign->mapToGlobal(pos));
    });

    m_popSQLType = new QMenu(this);
    m_kindGroup = new QActionGroup(this);
    const std::pair<const char*, TqzSQLType> kinds[] = {{"SELECT", sqltSelect},
                                                        {"INSERT", sqltInsert},
                                                        {"UPDATE", sqltUpdate},
                                                        {"DELETE", sqltDelete},
                                                        {"CREATE VIEW", sqltCreateView}};
    for (const auto& [caption, kind] : kinds) {
        QAction* item = m_popSQLType->addAction(QString::fromLatin1(caption));
        item->setCheckable(true);
        // The kind travels with the item as an int; popSQLTypePopup reads it back to find the item
        // to tick.
        item->setData(static_cast<int>(kind));
        m_kindGroup->addAction(item);
        // The init-capture copies kind because C++17 does not let a lambda capture a structured
        // binding directly.
        connect(item, &QAction::triggered, this,
                [this, kind = kind] { RunCommand(this, [this, kind] { mnuSQLSelectClick(kind); }); });
    }
    connect(m_popSQLType, &QMenu::aboutToShow, this, [this] { popSQLTypePopup(); });

    m_btnShowDesign = new QToolButton;
    m_btnShowDesign->setObjectName(QStringLiteral("btnShowDesign"));
    m_btnShowDesign->setIcon(TqzImageList::instance().Icon(110));
    m_btnShowDesign->setToolTip(QStringLiteral("SQLビルダを表示します。"));
    m_btnShowDesign->setCheckable(true);
    // The clicked signal comes from the user only. LoadState's setChecked does not raise it, which
    // is why LoadState calls ShowBuilder itself.
    connect(m_btnShowDesign, &QToolButton::clicked, this,
            [this] { RunCommand(this, [this] { btnShowDesignClick(); }); });

    connect(m_btnSQLType, &QToolButton::clicked, this, [this] { btnSQLTypeClick(); });
    connect(btnInsColumn, &QToolButton::clicked, this,
            [this] { RunCommand(this, [this] { btnInsColumnClick(); }); });
    connect(m_btnDelColumn, &QToolButton::clicked, this,
            [this] { RunCommand(this, [this] { btnDelColumnClick(); }); });
    connect(m_btnUpColumn, &QToolButton::clicked, this,
            [this] { RunCommand(this, [this] { btnUpColumnClick(); }); });
    connect(m_btnDownColumn, &QToolButton::clicked, this,
            [this] { RunCommand(this, [this] { btnDownColumnClick(); }); });

    m_SQLDesign->OnConnectDblClick = [this](TqzSQLDesigner*, TqzSQLBuildConnect* connect) {
        RunCommand(this, [this, connect] { SQLDesignConnectDblClick(connect); });
    };
    m_SQLDesign->OnDragOver = [this](QDragMoveEvent* event, bool& accept) {
        SQLDesignDragOver(event, accept);
    };
    m_SQLDesign->OnDragDrop = [this](QDropEvent* event) {
        RunCommand(this, [this, event] { SQLDesignDragDrop(event); });
    };

    // The actions follow the design as the window's action list would at idle time.
    auto* updates = new QTimer(this);
    updates->setInterval(250);
    connect(updates, &QTimer::timeout, this, [this] {
        actInsTableUpdate();
        actDelTableUpdate();
    });
    updates->start();
    // Sets both actions at once, so that they do not show their default enabled state until the
    // first tick.
    actInsTableUpdate();
    actDelTableUpdate();
}

void TqzSQLBuildPane::SetUpFonts()
{
    m_SQLDesign->setFont(FixedFont(AppOption.DiagramFontName, AppOption.DiagramFontSize));
    m_grdColumn->setFont(FixedFont(AppOption.GridFontName, AppOption.GridFontSize));
    // With a configured size the row height is that number plus 6, so size 9 gives rows of 15.
    // Without one, the font set just above is measured, so a metrics height of 16 gives 22.
    const int rowHeight =
        AppOption.GridFontSize > 0 ? AppOption.GridFontSize + 6 : m_grdColumn->fontMetrics().height() + 6;
    m_grdColumn->verticalHeader()->setDefaultSectionSize(rowHeight);
}

void TqzSQLBuildPane::BindEditor(TqzMemo* editor)
{
    m_editor = editor;
    m_SQLDesign->SetSQLText(editor);
}

// A null window also takes the database away from the designer. The window is kept here as well,
// since the table list dialog and the session test for drops need it.
void TqzSQLBuildPane::SetObjectWindow(IObjectWindow* window)
{
    m_objectWindow = window;
    m_SQLDesign->SetDatabase(window ? window->dbsMain() : nullptr);
}

// The builder stays hidden when no setting has been stored. The two heights are taken after
// ShowBuilder has had its chance to split the pane, and ResetHeights later returns to exactly
// these values.
void TqzSQLBuildPane::LoadState()
{
    m_btnShowDesign->setChecked(GuiSettings::ReadBool(kSettingsKey, kShowBuild, false));
    ShowBuilder(m_btnShowDesign->isChecked());
    L_nDefaultpnlBuildHeight = height();
    L_nDefaultpnlDesignHeight = m_pnlDesign->height();
}

void TqzSQLBuildPane::SaveState()
{
    GuiSettings::WriteBool(kSettingsKey, kShowBuild, m_btnShowDesign->isChecked());
}

// A hidden builder skips the reading because ShowBuilder reads the text anyway when it appears.
// isHidden tests only the pane's own hidden flag, so a pane whose parent is not on screen is still
// kept up to date.
void TqzSQLBuildPane::TextReplaced()
{
    if (!isHidden())
        m_SQLDesign->SQLToDesign();
}

// Tells whether the builder's splitter lies lower than the space above the result area allows.
// With resultTop 400, a minimum of 80 and a splitter height of 4 the limit is 316: a splitter at
// 320 is squeezed, one at exactly 316 is not.
bool TqzSQLBuildPane::BuilderSqueezed(int resultTop, int builderSplitterMin, int builderSplitterHeight,
                                      int builderSplitterTop)
{
    return resultTop - builderSplitterMin - builderSplitterHeight < builderSplitterTop;
}

void TqzSQLBuildPane::ResetHeights()
{
    resize(width(), L_nDefaultpnlBuildHeight);
    setMinimumHeight(0);
    SetDesignHeight(L_nDefaultpnlDesignHeight);
}

// The grid gets what the design part and the handle leave, never less than 0: a total of 400, a
// height of 200 and a handle of 5 leave 195. The larger of the two heights is used because the
// splitter may not have been laid out yet after a resize. The parameter hides the method of the
// same name, hence this->height().
void TqzSQLBuildPane::SetDesignHeight(int height)
{
    const int total = std::max(m_splDesign->height(), this->height());
    m_splDesign->setSizes({height, std::max(0, total - height - m_splDesign->handleWidth())});
}

// Without the activation, a pane shrunk from 600 to 400 could still have a splitter of 600.
// SetDesignHeight would then take 600 as the total and give the design 200 against almost 400 for
// the grid, instead of equal halves.
void TqzSQLBuildPane::FitDesignToHeight()
{
    // The layout takes the new height first, so that the split is made on it.
    layout()->activate();
    SetDesignHeight(height() / 2);
}

// Showing always rereads the editor, since changes to the text are not followed while the pane is
// hidden. Hiding leaves the design as it is.
void TqzSQLBuildPane::ShowBuilder(bool visible)
{
    setVisible(visible);
    if (visible) {
        SetDesignHeight(height() / 2);
        m_SQLDesign->SQLToDesign();
    }
}

void TqzSQLBuildPane::btnShowDesignClick()
{
    ShowBuilder(m_btnShowDesign->isChecked());
    if (m_editor)
        m_editor->CloseCodeAssist();
}

// INSERT, UPDATE and DELETE work on a single table, so for them adding is possible only while the
// surface is empty. SELECT and CREATE VIEW take further tables at any time.
void TqzSQLBuildPane::actInsTableUpdate()
{
    const TqzSQLType kind = m_SQLDesign->SQLType();
    m_actInsTable->setEnabled(m_SQLDesign->Tables().isEmpty() || kind == sqltSelect ||
                              kind == sqltCreateView);
}

void TqzSQLBuildPane::actDelTableUpdate()
{
    m_actDelTable->setEnabled(m_SQLDesign->Selected() != nullptr);
}

// Does nothing unless the object window is a TfrmObject, which the table list dialog needs as its
// owner. The statement is written once after the loop, and not at all when no name was chosen, so
// the editor's text then stays untouched.
void TqzSQLBuildPane::actInsTableExecute()
{
    auto* owner = dynamic_cast<TfrmObject*>(m_objectWindow);
    if (!owner)
        return;
    QStringList names;
    TfrmTableList::ShowWindow(owner, names);
    bool added = false;
    for (const QString& name : names) {
        m_SQLDesign->AddTable(name);
        added = true;
        const TqzSQLType kind = m_SQLDesign->SQLType();
        // Keeps to the same single-table rule as actInsTableUpdate: if three names were picked for
        // an INSERT, only the first is added.
        if (kind == sqltInsert || kind == sqltUpdate || kind == sqltDelete)
            break;
    }
    if (added)
        m_SQLDesign->DesignToSQL();
}

// No DesignToSQL is needed here, because RemoveTable writes the statement itself.
void TqzSQLBuildPane::actDelTableExecute()
{
    m_SQLDesign->RemoveTable(m_SQLDesign->Selected());
}

void TqzSQLBuildPane::btnSQLTypeClick()
{
    m_popSQLType->popup(m_btnSQLType->mapToGlobal(QPoint(0, m_btnSQLType->height())));
}

// The ticks are set from the designer each time the menu opens. Choosing an item ticks it straight
// away, so after a cancelled CREATE VIEW the tick would otherwise stay on a kind the designer
// never took.
void TqzSQLBuildPane::popSQLTypePopup()
{
    for (QAction* item : m_kindGroup->actions())
        item->setChecked(item->data().toInt() == static_cast<int>(m_SQLDesign->SQLType()));
}

void TqzSQLBuildPane::mnuSQLSelectClick(TqzSQLType kind)
{
    TqzSQLDesigner& design = *m_SQLDesign;
    // SELECT and CREATE VIEW write the same design; between them it is kept.
    const auto setKeeping = [&design](TqzSQLType value, bool keep) {
        // The SQLDesign flag is raised around this one SetSQLType call only, so that later type
        // changes are not treated as keeping the design.
        if (keep) {
            design.SetSQLDesign(true);
            design.SetSQLType(value);
            design.SetSQLDesign(false);
        } else {
            design.SetSQLType(value);
        }
    };
    switch (kind) {
    case sqltInsert:
    case sqltUpdate:
    case sqltDelete:
        design.SetSQLType(kind);
        return;
    case sqltSelect:
        // The old type has to be compared before the call changes it. Coming from CREATE VIEW the
        // design is kept; coming from INSERT, for example, it is not.
        setKeeping(sqltSelect, design.SQLType() == sqltCreateView);
        design.DesignToSQL();
        return;
    case sqltCreateView: {
        QString name = design.ViewName();
        // Cancelling leaves before anything is set, so the view name, the type and the statement
        // all stay as they were.
        if (!InputQueryChecks(AppTitle(), QStringLiteral("ビュー名"), name, {}, false))
            return;
        design.SetViewName(name);
        setKeeping(sqltCreateView, design.SQLType() == sqltSelect);
        design.DesignToSQL();
        return;
    }
    case sqltNone:
        return;
    }
}

// When the dialog reports a change, the lines are repainted as well as the statement written,
// because the label on a join line depends on its operator and join type.
void TqzSQLBuildPane::SQLDesignConnectDblClick(TqzSQLBuildConnect* connect)
{
    if (TfrmSQLBldConnect::ShowWindow(connect)) {
        m_SQLDesign->RepaintBackground();
        m_SQLDesign->DesignToSQL();
    }
}

// Used both while dragging and again at the drop. Objects from the workspace pass whatever their
// session, while those from an object list need an object window with the same session number:
// with 12 here, a drag from session 15 is refused, and without a window every object list drag is.
bool TqzSQLBuildPane::AcceptsObjects(const QMimeData* data) const
{
    const TObjectDrag drag = ReadObjectDragData(data);
    // Objects of another connection's list cannot be read on this window's session.
    return !drag.objects.isEmpty() && (drag.source == TObjectDragSource::WorkSpace ||
                                       (drag.source == TObjectDragSource::ObjectList && m_objectWindow &&
                                        drag.sessionId == m_objectWindow->MYSID()));
}

void TqzSQLBuildPane::SQLDesignDragOver(QDragMoveEvent* event, bool& accept)
{
    accept = AcceptsObjects(event->mimeData());
}

void TqzSQLBuildPane::SQLDesignDragDrop(QDropEvent* event)
{
    if (!AcceptsObjects(event->mimeData()))
        return;
    event->acceptProposedAction();
    bool added = false;
    for (const TDraggedObject& object : ReadObjectDragData(event->mimeData()).objects) {
        // AcceptsObjects does not look at the kind of object, so a mixed drag gets this far. Two
        // tables and an object with another icon add two windows; a drag with no table or view
        // adds none and leaves the statement unwritten.
        if (object.imageIndex != kTableImage && object.imageIndex != kViewImage)
            continue;
        m_SQLDesign->AddTable(object.owner + QLatin1Char('.') + object.name);
        added = true;
    }
    if (added)
        m_SQLDesign->DesignToSQL();
}

void TqzSQLBuildPane::btnInsColumnClick()
{
    m_grdColumn->setFocus();
    m_grdColumn->InsertRow(m_grdColumn->Row());
}

// The last row is blanked and not deleted, so the grid keeps a row at its end for new entries.
// With a RowCount of 5, rows up to 3 are deleted and row 4 is only emptied.
void TqzSQLBuildPane::btnDelColumnClick()
{
    TqzStringGrid& grid = *m_grdColumn;
    const int row = grid.Row();
    if (row < grid.RowCount() - 1) {
        grid.DeleteRow(row);
    } else {
        for (int col = 0; col < grid.ColCount(); ++col)
            grid.SetCells(col, row, QString());
    }
    grid.viewport()->update();
    m_SQLDesign->DesignToSQL();
}

// Exchanges the cell texts only and leaves the current row where it is, so callers move it
// themselves. Both row numbers must be valid, as nothing is checked here.
void TqzSQLBuildPane::SwapRows(int row, int other)
{
    TqzStringGrid& grid = *m_grdColumn;
    for (int col = 0; col < grid.ColCount(); ++col) {
        const QString text = grid.Cells(col, row);
        grid.SetCells(col, row, grid.Cells(col, other));
        grid.SetCells(col, other, text);
    }
}

void TqzSQLBuildPane::btnUpColumnClick()
{
    m_SQLDesign->SQLToDesign();
    TqzStringGrid& grid = *m_grdColumn;
    const int row = grid.Row();
    // Row 0 holds the captions and row 1 is the first entry, so a row below 2 has no entry above
    // it to change places with.
    if (row < 2)
        return;
    SwapRows(row, row - 1);
    // The current row follows the moved entry, so repeated clicks carry the same entry further up.
    grid.SetRow(row - 1);
    m_SQLDesign->DesignToSQL();
}

void TqzSQLBuildPane::btnDownColumnClick()
{
    TqzStringGrid& grid = *m_grdColumn;
    const int row = grid.Row();
    // The last row is kept free for new entries, so the lowest entry that can be moved down is the
    // third from the end. With a RowCount of 5, row 2 changes places with row 3, while rows 3 and
    // 4 stay put.
    if (row >= grid.RowCount() - 2)
        return;
    SwapRows(row, row + 1);
    grid.SetRow(row + 1);
    m_SQLDesign->DesignToSQL();
}
