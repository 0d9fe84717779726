/*
 * Builds the window that edits one materialized view log and turns its controls into DDL. Preset()
 * fits the definition controls to the server version, LoadDefine() fills them from the dictionary
 * and then saves their state as a baseline, and IsCreate() compares against that baseline to tell
 * a re-creation from a storage change that can be altered in place. Edited() gathers the controls
 * into one definition for the CREATE text, to which the storage frame adds its own lines.
 * ShowLog() takes the log table's name from the storage frame, where LoadDefine() puts it, so
 * loading has to come first.
 */
#include "editors/schema/fmvlog.h"

#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "editors/schema/mvlogcell.h"
#include "editors/schema/mvlogddl.h"
#include "editors/table/rstorage.h"
#include "grid/qzdbgrid.h"
#include "grid/qzdbgridcolumns.h"
#include "platform/db/qzdatalink.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "sqleditor/fsourceframe.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The two thresholds belong to different scales: On122() compares this one with DBVerEx(), and
// Preset() compares the next with DBVer(). They are not interchangeable, one having eight digits
// and the other five.
constexpr int kOn122 = 12020001;
constexpr int kOn80 = 80000;

} // namespace

const TqzEditorKind& TfrmMViewlog::EditorKind()
{
    static const TqzEditorKind kind{QStringLiteral("MATERIALIZED VIEW LOG"), otMaterializedViewLog,
                                    QStringLiteral("MVIEWLOG"), 11700, QSize(918, 592)};
    return kind;
}

TfrmMViewlog* TfrmMViewlog::Create(TfrmObject& owner, const QString& schema, const QString& name,
                                   TOpenMode mode)
{
    return Open<TfrmMViewlog>(EditorKind(), owner, schema, name, mode);
}

void TfrmMViewlog::GetScript(TfrmObject& owner, const QString& schema, const QString& name, QIODevice& stream)
{
    // The script comes from a complete editor object, so the constructor has to work before a
    // schema or name is known.
    WriteScript(new TfrmMViewlog(owner), schema, name, stream);
}

TfrmMViewlog::TfrmMViewlog(TfrmObject& owner)
    : TqzObjEditor(owner, EditorKind())
{
    setObjectName(QStringLiteral("frmMViewlog"));
    // The log is named by its table: the owner and table boxes stand for the name panel.
    pnlName()->hide();
    BuildDefinePage();
    BuildPages();
}

TfrmMViewlog::~TfrmMViewlog()
{
    // The grid and the data source hang under different parents and are destroyed later by
    // QObject. Detaching here means the grid no longer refers to the source, whichever of them
    // goes first.
    m_grdLog->setDataSource(nullptr);
}

void TfrmMViewlog::BuildDefinePage()
{
    auto* pnlTable = new QWidget(tabDefine());
    pnlTable->setObjectName(QStringLiteral("pnlTable"));
    const auto label = [pnlTable](const char* name, const QString& caption) {
        auto* lbl = new QLabel(caption, pnlTable);
        lbl->setObjectName(QString::fromLatin1(name));
        return lbl;
    };
    // Makes an editable box whose typed text is upper-cased. Text set by the program goes through
    // SetCurrentTextAsIs() instead, so mixed-case dictionary names keep their spelling.
    const auto tableBox = [this, pnlTable](const char* name) {
        auto* box = new TqzDropDownComboBox(pnlTable);
        box->setObjectName(QString::fromLatin1(name));
        box->SetEditable(true);
        box->SetCharCase(TEditCharCase::ecUpperCase);
        box->setMinimumWidth(220);
        WatchChanges(box);
        return box;
    };
    m_cmbTableOwner = tableBox("cmbTableOwner");
    m_cmbTableOwner->OnDropDown = [this] { RunCommand(this, [this] { cmbTableOwnerDropDown(); }); };
    m_cmbTableName = tableBox("cmbTableName");
    m_cmbTableName->OnDropDown = [this] { RunCommand(this, [this] { cmbTableNameDropDown(); }); };

    m_cmbKey = new TqzComboBox(pnlTable);
    m_cmbKey->setObjectName(QStringLiteral("cmbKey"));
    m_cmbKey->addItems(MViewLogKeyChoices());
    // No choice is shown until Preset() picks one for a new log or ShowDef() sets the loaded one.
    m_cmbKey->setCurrentIndex(-1);
    WatchChanges(m_cmbKey);
    m_lblKey = label("lblKey", QStringLiteral("キー記録"));

    m_chkKey = new QListWidget(pnlTable);
    m_chkKey->setObjectName(QStringLiteral("chkKey"));
    // Rows are addressed by number later: ShowDef() and Edited() walk 0 to lkCount - 1, and
    // Preset() uses lkPrimaryKey. The captions must therefore come in that order and number at
    // least lkCount.
    for (const QString& caption : MViewLogKeyMarks()) {
        auto* item = new QListWidgetItem(caption, m_chkKey);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // Sized so that the marks fit without scrolling; a 20-pixel row and a 1-pixel frame give 20 *
    // lkCount + 6. The items must already exist, because an empty list has no row 0 to measure.
    m_chkKey->setFixedHeight(m_chkKey->sizeHintForRow(0) * lkCount + 2 * m_chkKey->frameWidth() + 4);
    // The test is on the editor's own blocked state, not the list's. A QSignalBlocker on the
    // editor, as in Preset() and ShowDef(), therefore keeps marks set by the program from counting
    // as a user's change.
    connect(m_chkKey, &QListWidget::itemChanged, this, [this] {
        if (!signalsBlocked())
            OnChange();
    });
    m_lblMarks = label("lblMarks", QStringLiteral("キー記録"));
    m_txtKeyColumn = new TqzStrEdit(pnlTable);
    m_txtKeyColumn->setObjectName(QStringLiteral("txtKeyColumn"));
    WatchChanges(m_txtKeyColumn);
    m_lblKeyColumn = label("lblKeyColumn", QStringLiteral("記録列"));
    m_chkNewValues = new TqzCheckBox(QStringLiteral("新しい値を保存する"), pnlTable);
    m_chkNewValues->setObjectName(QStringLiteral("chkNewValues"));
    WatchChanges(m_chkNewValues);

    auto* grid = new QGridLayout(pnlTable);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    grid->addWidget(label("lblTableOwner", QStringLiteral("スキーマ")), 0, 0);
    grid->addWidget(m_cmbTableOwner, 0, 1);
    grid->addWidget(label("lblTableName", QStringLiteral("テーブル")), 1, 0);
    grid->addWidget(m_cmbTableName, 1, 1);
    grid->addWidget(m_lblKey, 2, 0);
    grid->addWidget(m_cmbKey, 2, 1);
    grid->addWidget(m_lblMarks, 3, 0, Qt::AlignTop);
    grid->addWidget(m_chkKey, 3, 1);
    grid->addWidget(m_lblKeyColumn, 4, 0);
    grid->addWidget(m_txtKeyColumn, 4, 1, 1, 2);
    grid->addWidget(m_chkNewValues, 5, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(6, 1);

    auto* column = new QVBoxLayout(tabDefine());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(pnlTable);
}

void TfrmMViewlog::BuildPages()
{
    m_tabLog = new QWidget;
    m_tabLog->setObjectName(QStringLiteral("tabLog"));
    m_qryLog = CreateQuery();
    m_qryLog->setObjectName(QStringLiteral("qryLog"));
    m_qryLog->setReadOnly(true);
    m_dsrLog = new TqzDataSource(this);
    // Rows flow from query to data source to grid, so ShowLog() only has to give the query new SQL
    // and open it.
    m_dsrLog->setDataSet(m_qryLog);
    m_grdLog = new TqzDBGridV(m_tabLog);
    m_grdLog->setObjectName(QStringLiteral("grdLog"));
    m_grdLog->setDataSource(m_dsrLog);
    m_grdLog->OnDrawColumnCell = [this](QPainter& painter, const QRect& rect, int dataCol, TColumn& column,
                                        TGridDrawState state) {
        grdLogDrawColumnCell(painter, rect, dataCol, column, state);
    };
    auto* logLayout = new QVBoxLayout(m_tabLog);
    logLayout->setContentsMargins(0, 0, 0, 0);
    logLayout->addWidget(m_grdLog);
    AddPage(m_tabLog, QStringLiteral("ログ"));

    m_fraStorage = new TfraStorage(this);
    m_fraStorage->setObjectName(QStringLiteral("fraStorage"));
    m_tabStorage = new QWidget;
    m_tabStorage->setObjectName(QStringLiteral("tabStorage"));
    auto* storageLayout = new QVBoxLayout(m_tabStorage);
    storageLayout->setContentsMargins(0, 0, 0, 0);
    m_fraStorage->setParent(m_tabStorage);
    storageLayout->addWidget(m_fraStorage);
    AddPage(m_tabStorage, QStringLiteral("領域情報"));
}

// MViewLogCell() decides the text and the way of painting. Cells it leaves to the grid are drawn
// by the default routine; the others are painted here in full, background included.
void TfrmMViewlog::grdLogDrawColumnCell(QPainter& painter, const QRect& rect, int dataCol, TColumn& column,
                                        TGridDrawState state)
{
    TqzField* field = column.Field();
    const TMViewLogCell cell = field ? MViewLogCell(*field, AppOption.ShowNull) : TMViewLogCell{};
    if (cell.Paint == TMViewLogCellPaint::Grid) {
        m_grdLog->DefaultDrawColumnCell(painter, rect, dataCol, column, state);
        return;
    }
    painter.fillRect(rect, painter.brush());
    const QFontMetrics metrics = painter.fontMetrics();
    int left = rect.left() + 2;
    // QRect::right() is the last pixel inside, hence the + 1. With left 10, width 100 and text 30
    // wide, the text starts at 109 + 1 - 30 - 2 = 78 and leaves two pixels free at the right edge.
    if (cell.Paint == TMViewLogCellPaint::Right)
        left = rect.right() + 1 - metrics.horizontalAdvance(cell.Text) - 2;
    // The pen and the clip are changed below; saving the painter keeps both from carrying over
    // into the next cell.
    painter.save();
    if (cell.Paint == TMViewLogCellPaint::Null)
        painter.setPen(Qt::blue);
    painter.setClipRect(rect, Qt::IntersectClip);
    // This form of drawText() takes the baseline, not the top edge: a cell at top 40 with an
    // ascent of 12 is written at 40 + 2 + 12 = 54.
    painter.drawText(left, rect.top() + 2 + metrics.ascent(), cell.Text);
    painter.restore();
}

bool TfrmMViewlog::On122() const
{
    return Owner().DBVerEx() >= kOn122;
}

QWidget* TfrmMViewlog::OpeningPage(TOpenMode mode) const
{
    if (mode == omData)
        return m_tabLog;
    return TqzObjEditor::OpeningPage(mode);
}

QList<QWidget*> TfrmMViewlog::ExistingOnlyPages() const
{
    return TqzObjEditor::ExistingOnlyPages() << m_tabLog;
}

void TfrmMViewlog::Preset(const QString& schema)
{
    m_cmbTableOwner->SetCurrentTextAsIs(schema);
    m_cmbTableName->SetCurrentTextAsIs(ObjectName());
    // Three cases follow: below kOn80 neither way of choosing keys is shown, from there up to
    // On122() the single choice appears, and from On122() on the marks, the column list and the
    // new-values box replace it.
    const bool on80 = Owner().DBVer() >= kOn80;
    const bool on122 = On122();
    m_lblKey->setVisible(on80 && !on122);
    m_cmbKey->setVisible(on80 && !on122);
    for (QWidget* control : {static_cast<QWidget*>(m_lblMarks), static_cast<QWidget*>(m_chkKey),
                             static_cast<QWidget*>(m_lblKeyColumn), static_cast<QWidget*>(m_txtKeyColumn),
                             static_cast<QWidget*>(m_chkNewValues)})
        control->setVisible(on122);
    // A new log records the primary key unless told otherwise.
    if (ObjectName().isEmpty()) {
        m_cmbKey->setCurrentIndex(0);
        if (on122) {
            // Blocks the itemChanged handler, so the proposed mark does not reach OnChange().
            const QSignalBlocker block(this);
            m_chkKey->item(lkPrimaryKey)->setCheckState(Qt::Checked);
        }
    }
}

void TfrmMViewlog::ChangedIsNew()
{
    TqzObjEditor::ChangedIsNew();
    // The table boxes take the focus, not the hidden name.
    pnlName()->hide();
}

void TfrmMViewlog::ShowDef(const TqzMViewLogDef& def)
{
    // Both forms of the key setting are filled whatever the server version; Preset() has already
    // decided which of them is visible. Keys.value(i) yields false past the end, so a shorter list
    // leaves the remaining marks clear.
    m_cmbKey->setCurrentIndex(def.Key);
    const QSignalBlocker block(this);
    for (int i = 0; i < lkCount; ++i)
        m_chkKey->item(i)->setCheckState(def.Keys.value(i) ? Qt::Checked : Qt::Unchecked);
    m_txtKeyColumn->setText(def.KeyColumns);
    m_chkNewValues->setChecked(def.NewValues);
}

TqzMViewLogDef TfrmMViewlog::Edited() const
{
    TqzMViewLogDef def;
    // The log table's name has no control of its own, so it is carried over from the last load.
    def.LogTable = m_loaded.LogTable;
    def.Key = m_cmbKey->currentIndex();
    // Assigning by index does not extend the list: a new TqzMViewLogDef has to come with lkCount
    // entries.
    for (int i = 0; i < lkCount; ++i)
        def.Keys[i] = m_chkKey->item(i)->checkState() == Qt::Checked;
    def.KeyColumns = m_txtKeyColumn->text();
    def.NewValues = m_chkNewValues->isChecked();
    return def;
}

void TfrmMViewlog::SaveCheckKey()
{
    // QListWidget has no Save() and IsChanged() like the other controls, so the marks are kept as
    // a list and compared by IsCheckKeyChanged().
    m_saveCheckKey = Edited().Keys;
}

bool TfrmMViewlog::IsCheckKeyChanged() const
{
    return Edited().Keys != m_saveCheckKey;
}

// Fills the page and the storage frame, then saves every baseline that IsCreate() consults.
// Returns false, with the baselines untouched, when the table has no log.
bool TfrmMViewlog::LoadDefine()
{
    if (!IsNew()) {
        // A reload undoes a change of the table.
        // As the dictionary holds them: the boxes upper-case only what is typed.
        m_cmbTableOwner->SetCurrentTextAsIs(Schema());
        m_cmbTableName->SetCurrentTextAsIs(ObjectName());
    }
    m_fraStorage->Init(m_cmbTableOwner->currentText(), m_cmbTableName->currentText(), IsNew());
    if (!IsNew()) {
        const std::optional<TqzMViewLogLoad> load = LoadMViewLog(Owner(), Schema(), ObjectName());
        if (!load)
            return false;
        m_loaded = load->Def;
        ShowDef(load->Def);
        ShowSegmentAttrs(*m_fraStorage, load->Storage);
        // The segment belongs to the log's own table, not to the master table named in the boxes.
        // ShowLog() reads the rows through this same name.
        m_fraStorage->TableName = load->Def.LogTable;
        m_fraStorage->ShowDefine();
        if (On122()) {
            m_txtKeyColumn->Save();
            SaveCheckKey();
            m_chkNewValues->Save();
        }
    } else {
        // A new log starts from what Preset() proposed: those defaults become both the loaded
        // definition and the baseline.
        m_loaded = Edited();
        SaveCheckKey();
        m_txtKeyColumn->Save();
        m_chkNewValues->Save();
    }
    // Saving comes after all the filling above; done earlier, the loaded values themselves would
    // look like changes and IsCreate() would ask for a re-creation.
    m_cmbTableOwner->Save();
    m_cmbTableName->Save();
    m_cmbKey->Save();
    m_fraStorage->Save();
    return true;
}

void TfrmMViewlog::ShowPageData()
{
    // The rows are queried when their page is the active one, so opening the definition alone does
    // not read the log.
    if (IsActive(m_tabLog))
        ShowLog();
}

void TfrmMViewlog::ShowLog()
{
    SetModified(false);
    // The log's rows are only shown: no cell editor.
    m_grdLog->setOptions(m_grdLog->options() & ~(dgEditing | dgAlwaysShowEditor));
    m_qryLog->close();
    const QString owner = Schema();
    m_qryLog->setSQL(MViewLogRowsQuery(owner, m_fraStorage->TableName, ObjectName()));
    try {
        m_qryLog->open();
    } catch (const std::exception&) {
        // Without the master row (or the right to read it) the log table alone is shown.
        m_qryLog->close();
        m_qryLog->setSQL(MViewLogPlainQuery(owner, m_fraStorage->TableName));
        // A failure of this second attempt is not caught here and goes to the caller.
        m_qryLog->open();
    }
}

// True when the edit needs a new log rather than an ALTER: another table, another key choice or a
// storage change the frame itself reports as such. The marks, columns and new-values box count
// from On122() on, which matches where they are visible.
bool TfrmMViewlog::IsCreate() const
{
    if (TqzObjEditor::IsCreate() || m_fraStorage->IsCreate() || m_cmbTableOwner->IsChanged() ||
        m_cmbTableName->IsChanged() || m_cmbKey->IsChanged())
        return true;
    return On122() && (m_txtKeyColumn->IsChanged() || IsCheckKeyChanged() || m_chkNewValues->IsChanged());
}

QList<QWidget*> TfrmMViewlog::DefinitionPages() const
{
    return {tabDefine(), m_tabStorage};
}

void TfrmMViewlog::CheckCompile()
{
    // Trimming first makes a box holding just blanks count as empty; the refusal names the box at
    // fault.
    if (TrimBlanksAndControls(m_cmbTableOwner->currentText()).isEmpty())
        Refuse(QStringLiteral("スキーマ名を入力して下さい。"), m_cmbTableOwner);
    if (TrimBlanksAndControls(m_cmbTableName->currentText()).isEmpty())
        Refuse(QStringLiteral("テーブル名を入力して下さい。"), m_cmbTableName);
    // The frame's own check runs just when its page is the active one.
    if (IsActive(m_tabStorage))
        m_fraStorage->Check();
    // A new log is named by the table it is made on (the preview and the backups).
    if (IsNew()) {
        ShowName(m_cmbTableOwner->currentText(), m_cmbTableName->currentText());
    }
}

// The frame's storage lines are collected separately and handed over, so that
// MViewLogCreateLines() can place them within the statement. It gets both version numbers, since
// the two scales are not interchangeable.
void TfrmMViewlog::GetSourceCreate(QStringList& s)
{
    const QString owner = m_cmbTableOwner->currentText();
    QStringList storage;
    m_fraStorage->GetSourceCreate(storage);
    s += MViewLogCreateLines(
        Edited(), GetRefSchemaPrefix(owner, owner) + QuoteIdentifier(m_cmbTableName->currentText()), storage,
        {Owner().DBVer(), Owner().DBVerEx()});
}

// The frame delivers two parts: the first is worked into the ALTER by MViewLogAlterLines(), the
// second is appended after it as it stands. The order of the calls is the order in the script.
void TfrmMViewlog::GetSourceAlter(QStringList& s)
{
    QStringList storage;
    m_fraStorage->GetSourceAlterN(storage);
    s += MViewLogAlterLines(m_cmbTableOwner->currentText(), m_cmbTableName->currentText(), storage);
    m_fraStorage->GetSourceAlterP(s);
}

void TfrmMViewlog::GetSourceDrop(QStringList& s)
{
    // The log of the table the window was opened for, whatever the boxes name now.
    s += MViewLogDropLines(Schema(), ObjectName());
}

void TfrmMViewlog::AfterCompile()
{
    // A log moved to another table is from now on the log of that table.
    ShowName(m_cmbTableOwner->currentText(), m_cmbTableName->currentText());
}

void TfrmMViewlog::cmbTableOwnerDropDown()
{
    QStringList users;
    Owner().GetUser(users, false);
    users.sort();
    FillDropDown(m_cmbTableOwner, users);
}

// The list depends on the owner box as it reads now, and is fetched again at each drop-down, so a
// changed owner brings its own tables.
void TfrmMViewlog::cmbTableNameDropDown()
{
    QStringList tables;
    Owner().GetObject(tables, m_cmbTableOwner->currentText(), QStringLiteral("TABLE"));
    tables.sort();
    FillDropDown(m_cmbTableName, tables);
}

void TfrmMViewlog::UpdateActions()
{
    TqzObjEditor::UpdateActions();
    // m_tabLog is null until BuildPages() has run, and the test covers a call before that. Delete
    // is off on the rows page and for a log that does not exist yet.
    if (m_tabLog)
        actDelete()->setEnabled(!IsNew() && !IsActive(m_tabLog));
}
