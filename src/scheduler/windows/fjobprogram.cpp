/*
 * Edits one scheduler program on two pages: a definition page with type, action, enabled flag and
 * comment, and an argument grid. LoadRow fills the controls from a query row, then ShowPageData
 * keeps the state that later edits are compared with and fills the grid. A changed type or action
 * sets m_typeChange, and the grid is rebuilt only when the argument page is shown or CheckCompile
 * runs. Current and Saved turn the controls and their saved values into two records, from which
 * AlterText derives the change flags and the statements.
 */
#include "scheduler/windows/fjobprogram.h"

#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzquery.h"
#include "scheduler/windows/qzjobactionview.h"
#include "scheduler/windows/qzjobshared.h"
#include "shell/qzgrid.h"
#include "shell/qzstdctl.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

struct ProgramType
{
    const char* Name;
    TJobType Code;
};
// The names serve both as the combo box texts and as the values matched against the loaded row, so
// they must stay exactly as the database spells them. Their order is the combo order, and
// InitControls selects entry 0, PLSQL_BLOCK, for an empty form.
constexpr ProgramType kTypes[] = {{"PLSQL_BLOCK", typPLSQL_BLOCK}, {"STORED_PROCEDURE", typSTORED_PROCEDURE},
                                  {"EXECUTABLE", typEXECUTABLE},   {"EXTERNAL_SCRIPT", typEXTERNAL_SCRIPT},
                                  {"SQL_SCRIPT", typSQL_SCRIPT},   {"BACKUP_SCRIPT", typBACKUP_SCRIPT}};
// Grid columns in the order of the header set in BuildArgumentPage. AlterText and InitControls
// loop over columns 0 to 2, so a further column needs changes there too.
constexpr int kColName = 0;
constexpr int kColType = 1;
constexpr int kColDefault = 2;

// A name outside the table yields typPLSQL_BLOCK rather than an error. LoadRow falls back
// differently: it selects the stored procedure entry for an unknown type.
TJobType TypeCode(const QString& name)
{
    for (const ProgramType& type : kTypes)
        if (name == QLatin1String(type.Name))
            return type.Code;
    return typPLSQL_BLOCK;
}

QString Trimmed(const QString& text)
{
    return TrimWhiteSpace(text);
}

} // namespace

// The record is built on the first call and lives until the program ends, so the reference handed
// to the base class stays valid for every editor.
const TqzJobEditorKind& TfrmJobProgram::Kind()
{
    static const TqzJobEditorKind kind{
        {QStringLiteral("PROGRAM"), otJobProgram, QStringLiteral("PROGRAM"), 52100, QSize(560, 420), true},
        QStringLiteral("PROGRAM"),
        QStringLiteral("プログラム"),
        sqlSelProgram};
    return kind;
}

TfrmJobProgram* TfrmJobProgram::Create(TfrmObject& owner, const QString& schema, const QString& name,
                                       TOpenMode mode)
{
    return Open<TfrmJobProgram>(Kind().Editor, owner, schema, name, mode);
}

TfrmJobProgram::TfrmJobProgram(TfrmObject& owner)
    : TqzJobRecordEditor<TProgramInf>(owner, Kind())
{
    setObjectName(QStringLiteral("frmJobProgram"));
    BuildDefinePage();
    BuildArgumentPage();
    // A page change shows the argument page from the controls as they stand: the program is
    // read again only by a reload or after an apply.
    disconnect(pagObject(), &QTabWidget::currentChanged, this, nullptr);
    // This must come after the disconnect, which drops every connection from this signal to this
    // object and would take this one with it.
    connect(pagObject(), &QTabWidget::currentChanged, this, &TfrmJobProgram::PageChanged);
}

void TfrmJobProgram::BuildDefinePage()
{
    auto* page = new QVBoxLayout(tabDefine());
    auto* head = new QGridLayout;
    m_cmbType = Track(new TqzComboBox(tabDefine()));
    m_cmbType->setObjectName(QStringLiteral("cmbType"));
    for (const ProgramType& type : kTypes)
        m_cmbType->addItem(QString::fromLatin1(type.Name));
    head->addWidget(new QLabel(QStringLiteral("タイプ"), tabDefine()), 0, 0);
    head->addWidget(m_cmbType, 0, 1);
    m_chkEnabled = Track(new TqzCheckBox(QStringLiteral("使用可能"), tabDefine()));
    m_chkEnabled->setObjectName(QStringLiteral("chkEnabled"));
    head->addWidget(m_chkEnabled, 0, 2);
    m_txtComment = Track(new TqzStrEdit(tabDefine()));
    m_txtComment->setObjectName(QStringLiteral("txtComment"));
    head->addWidget(new QLabel(QStringLiteral("コメント"), tabDefine()), 1, 0);
    head->addWidget(m_txtComment, 1, 1, 1, 2);
    head->setColumnStretch(1, 1);
    page->addLayout(head);

    // The panel reaches the editor only through these callbacks: it registers its controls, asks
    // whether a load is running, reports an edit, and reports a change of the action. The last one
    // ends in TypeChanged, which marks the argument grid as out of date.
    m_action =
        new TqzJobActionPanel(tabDefine(), page, false,
                              {[this](QWidget* control) { Track(control); }, [this] { return m_loading; },
                               [this] { OnChange(); }, [this] { TypeChanged(); }});
    // The three lists are filled when they are dropped down, not beforehand, so each uses the
    // schema and package texts as they stand at that moment.
    m_action->cmbObjSchema()->OnDropDown = [this] {
        FillDropDown(m_action->cmbObjSchema(), SchedulerUserNames(Owner()));
    };
    m_action->cmbObjPackage()->OnDropDown = [this] {
        QStringList packages;
        Owner().GetObjectSchemaRequired(packages, m_action->cmbObjSchema()->currentText(),
                                        QStringLiteral("PACKAGE"));
        FillDropDown(m_action->cmbObjPackage(), packages);
    };
    // The radio buttons decide the source: standalone procedures of the schema, or the procedures
    // inside the chosen package. With the remote button checked, neither branch runs and the list
    // stays as it is.
    m_action->cmbObjObject()->OnDropDown = [this] {
        if (m_action->rdoProcedure()->isChecked()) {
            FillDropDown(m_action->cmbObjObject(),
                         SchedulerObjectNames(Owner(), m_action->cmbObjSchema()->currentText(),
                                              QStringLiteral("PROCEDURE")));
        } else if (m_action->rdoPackage()->isChecked()) {
            FillDropDown(m_action->cmbObjObject(),
                         GetPackageProcedures(Owner(), m_action->cmbObjSchema()->currentText(),
                                              m_action->cmbObjPackage()->currentText()));
        }
    };

    // Connected only after the items are added and the panel exists. Adding the first item already
    // makes it current, and ShowPanels would then use m_action before it was created.
    connect(m_cmbType, &QComboBox::currentTextChanged, this, [this] {
        ShowPanels();
        // A type set by LoadRow or InitControls is no user change and must not mark the grid for a
        // rebuild.
        if (!m_loading)
            TypeChanged();
    });
}

void TfrmJobProgram::BuildArgumentPage()
{
    m_tabArgument =
        new TqzJobArgumentPage(*this, [this](const QString& name, const QString& caption, const QString& hint,
                                             int image) { return NewAction(name, caption, hint, image); });
    m_tabArgument->OnSelectCell = [this] { SelectCell(); };
    m_tabArgument->BlankedColumns = [] { return QList<int>{kColName, kColType, kColDefault}; };
    m_argTarget = new TqzJobActionView(*m_tabArgument);

    m_grdArgument = m_tabArgument->grdArgument();
    m_grdArgument->SetColCount(3);
    m_grdArgument->SetRowCount(2);
    m_grdArgument->SetHeader(
        {QStringLiteral("名前"), QStringLiteral("データ型"), QStringLiteral("デフォルト値")});
    m_grdArgument->SetGridMode(TqzGridEditorMode::geNormal);
    AddPage(m_tabArgument, QStringLiteral("引数"));
}

QString TfrmJobProgram::TypeText() const
{
    return m_cmbType->currentText();
}

// Every type but STORED_PROCEDURE and EXECUTABLE counts as a script, so a type added to kTypes
// gets the SQL editor unless it is excluded here.
bool TfrmJobProgram::IsScriptType(const QString& type) const
{
    return type != kStoredProcedure && type != kExecutable;
}

void TfrmJobProgram::ShowPanels()
{
    const QString type = TypeText();
    m_action->ShowParts(IsScriptType(type), type == kStoredProcedure, false, type == kExecutable);
}

// Only marks the grid, because rebuilding it may query the database. PageChanged or CheckCompile
// does the rebuild, and RebuildGrid clears the mark.
void TfrmJobProgram::TypeChanged()
{
    ShowPanels();
    m_typeChange = true;
}

// The header is refreshed on every visit, but the grid only when m_typeChange is set. Rebuilding
// it each time would discard arguments typed before the user switched to the other page and back.
void TfrmJobProgram::PageChanged(int /*index*/)
{
    if (pagObject()->currentWidget() != m_tabArgument)
        return;
    const TqzSqlWaitCursor wait;
    ShowArgumentHeader();
    if (m_typeChange)
        RebuildGrid();
}

// Puts the controls in the state of an empty program: a PL/SQL block, not enabled, with the
// procedure button preselected for a later switch to STORED_PROCEDURE.
void TfrmJobProgram::InitControls()
{
    m_loading = true;
    m_cmbType->setCurrentIndex(0);
    m_action->fraPLSQL()->txtSQL()->Lines()->Clear();
    m_action->fraPLSQL()->txtSQL()->SetText(QString());
    m_action->rdoProcedure()->setChecked(true);
    for (TqzDropDownComboBox* box :
         {m_action->cmbObjSchema(), m_action->cmbObjPackage(), m_action->cmbObjObject()}) {
        box->clear();
        box->setCurrentText(QString());
    }
    m_action->txtRemote()->clear();
    m_action->txtFile()->clear();
    m_txtComment->clear();
    m_chkEnabled->setChecked(false);
    for (int col = 0; col < 3; ++col)
        m_grdArgument->SetColWidths(col, 100);
    // Called directly because the combo sends no signal when entry 0 was already selected, and the
    // panels would then keep their previous layout.
    ShowPanels();
    m_loading = false;
}

void TfrmJobProgram::LoadRow(TqzQuery& row)
{
    m_loading = true;
    // Clears the flag on every way out, including an exception from the queries run while
    // splitting the action. A flag left set would suppress the type change handling from then on.
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_loading};
    // The action's split runs queries of its own: every field is read first.
    const QString type = row.fields(2).asString();
    const QString action = row.fields(3).asString();
    const bool enabled = row.fields(5).asString() == QLatin1String("TRUE");
    const QString comment = row.fields(6).asString();
    const int index = m_cmbType->findText(type);
    // A type missing from the combo is shown as a stored procedure. The code below therefore works
    // with the text shown, not with the one loaded.
    m_cmbType->setCurrentIndex(index >= 0 ? index : m_cmbType->findText(kStoredProcedure));
    const QString shown = TypeText();
    if (IsScriptType(shown)) {
        m_action->fraPLSQL()->txtSQL()->SetText(action);
        // Without this, undo could step back past the loaded text to the contents from before the
        // load.
        m_action->fraPLSQL()->txtSQL()->EmptyUndoBuffer();
    } else if (shown == kStoredProcedure) {
        const TqzProcedureAction parts = SplitProcedureAction(Owner(), action, Schema(), false);
        // An action that cannot be resolved to a procedure is kept word for word as a remote
        // procedure name, so its text is not lost. When it is resolved, an empty package part
        // selects the plain procedure button.
        if (parts.Found) {
            (parts.Package.isEmpty() ? m_action->rdoProcedure() : m_action->rdoPackage())->setChecked(true);
            m_action->cmbObjSchema()->SetCurrentTextAsIs(parts.Schema);
            m_action->cmbObjPackage()->SetCurrentTextAsIs(parts.Package);
            m_action->cmbObjObject()->SetCurrentTextAsIs(parts.Object);
        } else {
            m_action->rdoRemote()->setChecked(true);
            m_action->txtRemote()->setText(action);
        }
    } else {
        m_action->txtFile()->setText(action);
    }
    m_chkEnabled->setChecked(enabled);
    m_txtComment->setText(comment);
    ShowPanels();
}

// The SQL editor and the argument grid are not in this list. Their saved states are m_savedSQL,
// set in ShowPageData, and the grid's own copy, taken in RebuildGrid.
QList<QWidget*> TfrmJobProgram::TrackedControls() const
{
    return {m_cmbType,
            m_action->cmbObjSchema(),
            m_action->cmbObjPackage(),
            m_action->cmbObjObject(),
            m_action->txtRemote(),
            m_action->txtFile(),
            m_chkEnabled,
            m_txtComment,
            m_action->rdoProcedure(),
            m_action->rdoPackage(),
            m_action->rdoRemote()};
}

QList<QWidget*> TfrmJobProgram::DefinitionPages() const
{
    return {tabDefine(), m_tabArgument};
}

// Must run after the controls are filled, since what they hold now becomes the saved state. The
// radio buttons have to be saved before RebuildGrid, which compares them with their saved values
// to choose the source of the rows.
void TfrmJobProgram::ShowPageData()
{
    // Every load: the saved state of what the base does not track, then the argument page.
    for (TqzRadioButton* r : {m_action->rdoProcedure(), m_action->rdoPackage(), m_action->rdoRemote()})
        r->Save();
    m_savedSQL = SQLText();
    ShowArgumentHeader();
    RebuildGrid();
}

QString TfrmJobProgram::SQLText() const
{
    return m_action->fraPLSQL()->txtSQL()->Text();
}

// Rows can be inserted and deleted only for remote procedures and executables, whose arguments are
// typed by hand. A local procedure dictates its own list, and script types take none from the
// grid.
void TfrmJobProgram::ShowArgumentHeader()
{
    const QString type = TypeText();
    m_argTarget->Show(*m_action, type == kStoredProcedure, type == kExecutable);
    const bool remote = type == kStoredProcedure && m_action->rdoRemote()->isChecked();
    m_tabArgument->tolInsDel()->setVisible(remote || type == kExecutable);
}

// Chooses the source for a local procedure: true reads the parameters of the procedure itself,
// false the arguments stored with the program. The stored ones are used only if the program
// exists, has at least one, and still points to the same procedure. A new program returns before
// any query is run.
bool TfrmJobProgram::ReadsProcedureParameters()
{
    if (IsNew())
        return true;
    if (GetStoredArgumentCount() == 0)
        return true;
    return m_action->cmbObjSchema()->IsChanged() || m_action->cmbObjPackage()->IsChanged() ||
           m_action->cmbObjObject()->IsChanged() ||
           m_action->rdoProcedure()->isChecked() != m_action->rdoProcedure()->SaveValue() ||
           m_action->rdoPackage()->isChecked() != m_action->rdoPackage()->SaveValue();
}

// Fills the grid from the stored arguments and returns how many there were. Row 0 is the header,
// so data starts at row 1: with three arguments the row count grows to 2, 3 and 4, and the result
// is 3. With none, the grid keeps its size and the result is 0.
int TfrmJobProgram::ReadProgramArguments()
{
    TqzQuery* query = Owner().OpenSQLWithParams(GetJobSQL(sqlSelProgramArg, TJobStructure(), DBVerEx()),
                                                {Schema(), ObjectName()});
    struct Close
    {
        TqzQuery* q;
        ~Close() { q->close(); }
    } close{query};
    int row = 1;
    for (; !query->eof(); query->next(), ++row) {
        m_grdArgument->SetRowCount(row + 1);
        const QString value = query->fields(5).asString();
        m_grdArgument->SetCells(kColName, row, query->fields(2).asString());
        m_grdArgument->SetCells(kColType, row, query->fields(4).asString());
        // The marker for a missing default becomes an empty cell, so Arguments cannot tell it from
        // a default that is really empty.
        m_grdArgument->SetCells(kColDefault, row, value == QLatin1String("<NO VALUE>") ? QString() : value);
    }
    return row - 1;
}

// Counts rows as ReadProgramArguments does, but leaves the default column blank for the user to
// fill in.
int TfrmJobProgram::ReadProcedureParameters()
{
    TqzQuery* query = m_tabArgument->OpenProcedureParameters(*m_action, DBVerEx());
    struct Close
    {
        TqzQuery* q;
        ~Close() { q->close(); }
    } close{query};
    int row = 1;
    for (; !query->eof(); query->next(), ++row) {
        m_grdArgument->SetRowCount(row + 1);
        m_grdArgument->SetCells(kColName, row, query->fields(3).asString());
        m_grdArgument->SetCells(kColType, row, query->fields(5).asString());
    }
    return row - 1;
}

// Empties the grid and fills it again from the source that fits the type and action. Script types
// read nothing and end with no argument rows.
void TfrmJobProgram::RebuildGrid()
{
    m_tabArgument->BeginGrid();
    m_grdArgument->SetRowCount(2);
    int rows = 0;
    // Runs on every exit, also when a query throws, so that BeginGrid is always matched by
    // FinishGrid and the change mark is cleared. It holds a reference to rows and so sees the
    // count assigned further down.
    struct Finish
    {
        TfrmJobProgram& w;
        int& rows;
        ~Finish()
        {
            w.m_tabArgument->FinishGrid(rows);
            w.m_typeChange = false;
        }
    } finish{*this, rows};
    const QString type = TypeText();
    if (type == kStoredProcedure && !m_action->rdoRemote()->isChecked()) {
        rows = ReadsProcedureParameters() ? ReadProcedureParameters() : ReadProgramArguments();
    } else if ((type == kStoredProcedure && m_action->rdoRemote()->isChecked()) || type == kExecutable) {
        // Stored arguments belong to the action as it was loaded. For a new program, or once the
        // type, remote name or file differs, the grid starts empty instead.
        if (!IsNew() && !m_cmbType->IsChanged() &&
            m_action->rdoRemote()->isChecked() == m_action->rdoRemote()->SaveValue() &&
            !m_action->txtRemote()->IsChanged() && !m_action->txtFile()->IsChanged())
            rows = ReadProgramArguments();
    }
    // Makes the rebuilt contents the state that AlterText compares cells and row count with. It
    // runs before the Finish destructor calls FinishGrid.
    m_grdArgument->Save();
}

// For a local procedure the data type is fixed by the procedure, so only name and default can be
// edited. Remote procedures and executables allow all three columns, script types none.
void TfrmJobProgram::SelectCell()
{
    const QString type = TypeText();
    const int col = m_grdArgument->Col();
    bool edit = false;
    if (type == kStoredProcedure && !m_action->rdoRemote()->isChecked())
        edit = col == kColName || col == kColDefault;
    else if (type == kStoredProcedure || type == kExecutable)
        edit = true;
    // An editor already open has to be closed here, before the cell loses its editing option.
    if (!edit)
        m_grdArgument->SetEditorMode(false);
    m_grdArgument->SetOptions(edit ? goEditing : 0);
}

// The page pointer is tested because an update can arrive before BuildArgumentPage has created the
// page.
void TfrmJobProgram::UpdateActions()
{
    TqzJobEditor::UpdateActions();
    if (m_tabArgument)
        m_tabArgument->UpdateMoveActions();
}

// Checks the fields that the chosen type needs, then brings the grid up to date. The rebuild is
// needed only with the definition page in front, since opening the argument page has already done
// it in PageChanged.
void TfrmJobProgram::CheckCompile()
{
    TqzJobEditor::CheckCompile();
    const QString type = TypeText();
    // The faulty field is on the definition page, so that page is brought forward before the
    // message and the focus. Signals are blocked so that this switch does not count as a page
    // change by the user.
    const auto refuse = [this](const QString& message, QWidget* focus) {
        pagObject()->blockSignals(true);
        pagObject()->setCurrentWidget(tabDefine());
        pagObject()->blockSignals(false);
        Refuse(message, focus);
    };
    const auto blank = [](const QString& text) { return Trimmed(text).isEmpty(); };
    if (IsScriptType(type)) {
        if (blank(SQLText()))
            refuse(QStringLiteral("PL/SQLブロックを入力して下さい。"), m_action->fraPLSQL()->txtSQL());
    } else if (type == kStoredProcedure && !m_action->rdoRemote()->isChecked()) {
        if (blank(m_action->cmbObjSchema()->currentText()))
            refuse(QStringLiteral("プロシージャのスキーマ名を入力して下さい。"), m_action->cmbObjSchema());
        if (m_action->rdoPackage()->isChecked() && blank(m_action->cmbObjPackage()->currentText()))
            refuse(QStringLiteral("パッケージ名を入力して下さい。"), m_action->cmbObjPackage());
        if (blank(m_action->cmbObjObject()->currentText()))
            refuse(QStringLiteral("プロシージャ名を入力して下さい。"), m_action->cmbObjObject());
    } else if (type == kStoredProcedure) {
        if (blank(m_action->txtRemote()->text()))
            refuse(QStringLiteral("リモート・ストアド・プロシージャ名を入力して下さい。"),
                   m_action->txtRemote());
    } else if (blank(m_action->txtFile()->text())) {
        refuse(QStringLiteral("ファイル名を入力して下さい。"), m_action->txtFile());
    }
    // The grid follows a changed type or action before the statements are built.
    if (m_typeChange && pagObject()->currentWidget() == tabDefine()) {
        const TqzSqlWaitCursor wait;
        ShowArgumentHeader();
        RebuildGrid();
    }
}

// Builds the action from the current controls or, with saved set, from the values at the last
// load. One routine serves both, so the two records follow the same rules. Only the fields of the
// type in question are filled; the others keep their defaults.
TActionInf TfrmJobProgram::Action(bool saved) const
{
    TActionInf action;
    const QString type = saved ? m_cmbType->SaveValue() : TypeText();
    // The cast relies on TJobType and TActionType giving the same number to the same kind. A
    // change to one enumeration has to be made in the other.
    action.wActionType = static_cast<TActionType>(TypeCode(type));
    if (IsScriptType(type)) {
        // Line ends are unified before splitting, so "BEGIN\r\nEND;\r\n" gives "BEGIN", "END;" and
        // an empty last entry, which the loop below removes.
        action.sSQL = QString(saved ? m_savedSQL : SQLText())
                          .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                          .split(QLatin1Char('\n'));
        // The editor's last line break is no line of the action.
        while (!action.sSQL.isEmpty() && action.sSQL.last().isEmpty())
            action.sSQL.removeLast();
    } else if (type == kStoredProcedure) {
        const bool remote = saved ? m_action->rdoRemote()->SaveValue() : m_action->rdoRemote()->isChecked();
        const bool package =
            saved ? m_action->rdoPackage()->SaveValue() : m_action->rdoPackage()->isChecked();
        if (remote) {
            action.sRemote = saved ? m_action->txtRemote()->SaveValue() : m_action->txtRemote()->text();
        } else {
            action.sSchema =
                saved ? m_action->cmbObjSchema()->SaveValue() : m_action->cmbObjSchema()->currentText();
            action.sObject =
                saved ? m_action->cmbObjObject()->SaveValue() : m_action->cmbObjObject()->currentText();
            // The package box may still hold text from an earlier choice, so it is used only when
            // the package button is checked.
            if (package)
                action.sPackage =
                    saved ? m_action->cmbObjPackage()->SaveValue() : m_action->cmbObjPackage()->currentText();
        }
    } else {
        action.sFile = saved ? m_action->txtFile()->SaveValue() : m_action->txtFile()->text();
    }
    return action;
}

// Collects the visible rows that have text in at least one column. Positions are numbered by what
// is kept, not by grid row: with rows 1 and 3 filled and row 2 blank, the arguments get positions
// 1 and 2.
TArgumentInf TfrmJobProgram::Arguments() const
{
    TArgumentInf arguments;
    for (int row = 1; row < m_grdArgument->RowCount(); ++row) {
        // Grid rows count the header as row 0, while isRowHidden counts data rows from 0, hence
        // the offset of one.
        if (m_grdArgument->isRowHidden(row - 1))
            continue;
        const QString name = m_grdArgument->Cells(kColName, row);
        const QString type = m_grdArgument->Cells(kColType, row);
        const QString value = m_grdArgument->Cells(kColDefault, row);
        if (name.isEmpty() && type.isEmpty() && value.isEmpty())
            continue;
        TArgumentDetails detail;
        detail.iPos = static_cast<int>(arguments.wDetails.size()) + 1;
        detail.sName = name;
        detail.sType = type;
        detail.sDefault = value;
        arguments.wDetails << detail;
    }
    arguments.iArgumentNum = static_cast<int>(arguments.wDetails.size());
    return arguments;
}

// Asks the database each time rather than counting grid rows, because the grid may show procedure
// parameters that are not stored with the program.
int TfrmJobProgram::GetStoredArgumentCount()
{
    TqzQuery* query = Owner().OpenSQLWithParams(GetJobSQL(sqlSelProgramArg, TJobStructure(), DBVerEx()),
                                                {Schema(), ObjectName()});
    int count = 0;
    for (; !query->eof(); query->next())
        ++count;
    query->close();
    return count;
}

TProgramInf TfrmJobProgram::Current() const
{
    auto inf = NamedRecord<TProgramInf>();
    inf.wJobType = TypeCode(TypeText());
    inf.wAction = Action(false);
    inf.wArgument = Arguments();
    inf.bEnabled = Checked(m_chkEnabled);
    inf.sComment = m_txtComment->text();
    return inf;
}

// The arguments are left out here. AlterText adds their stored number, which takes a query that
// this const method does not make.
TProgramInf TfrmJobProgram::Saved() const
{
    auto old = NamedRecord<TProgramInf>();
    old.wJobType = TypeCode(m_cmbType->SaveValue());
    old.wAction = Action(true);
    old.bEnabled = SavedChecked(m_chkEnabled);
    old.sComment = m_txtComment->SaveValue();
    return old;
}

// Compares the controls with their saved state and sets the flags from which Alter builds the
// statements. It expects a grid that matches the chosen action, which CheckCompile sees to.
QString TfrmJobProgram::AlterText()
{
    TProgramInf inf = Current();
    const QString type = TypeText();
    TProgramInf old = Saved();
    old.wArgument.iArgumentNum = GetStoredArgumentCount();

    inf.bTypeChange = m_cmbType->IsChanged();
    const bool procedure = type == kStoredProcedure && !m_action->rdoRemote()->isChecked();
    const bool remote = type == kStoredProcedure && m_action->rdoRemote()->isChecked();
    // Text boxes alone are not enough: switching between procedure and package changes the target
    // even if no name was edited.
    const bool procedureChanged =
        m_action->rdoProcedure()->isChecked() != m_action->rdoProcedure()->SaveValue() ||
        m_action->rdoPackage()->isChecked() != m_action->rdoPackage()->SaveValue() ||
        m_action->cmbObjSchema()->IsChanged() || m_action->cmbObjPackage()->IsChanged() ||
        m_action->cmbObjObject()->IsChanged();
    if (IsScriptType(type))
        inf.bActionChange = inf.bTypeChange || SQLText() != m_savedSQL;
    else if (procedure)
        inf.bActionChange = inf.bTypeChange || procedureChanged;
    else if (remote)
        inf.bActionChange = inf.bTypeChange ||
                            m_action->rdoRemote()->isChecked() != m_action->rdoRemote()->SaveValue() ||
                            m_action->txtRemote()->IsChanged();
    else
        inf.bActionChange = inf.bTypeChange || m_action->txtFile()->IsChanged();

    const bool schemaObjectChanged =
        m_action->cmbObjSchema()->IsChanged() || m_action->cmbObjObject()->IsChanged();
    // The stored arguments are to be dropped when they can no longer fit: another type, another
    // number of grid rows, or another target. The package name counts only while the package
    // button is checked.
    inf.bArgInit = inf.bTypeChange || m_grdArgument->RowCount() != m_grdArgument->SaveRowCount() ||
                   (procedure && m_action->rdoProcedure()->isChecked() && schemaObjectChanged) ||
                   (procedure && m_action->rdoPackage()->isChecked() &&
                    (schemaObjectChanged || m_action->cmbObjPackage()->IsChanged())) ||
                   (remote && m_action->txtRemote()->IsChanged()) ||
                   (type == kExecutable && m_action->txtFile()->IsChanged());
    // A differing count settles the matter without looking at cells: with two arguments stored and
    // three in the grid, argUpd is true and the loop does not run. With equal counts, each visible
    // row that is not blank is compared cell by cell with the saved grid.
    bool argUpd = old.wArgument.iArgumentNum != inf.wArgument.iArgumentNum;
    for (int row = 1; row < m_grdArgument->RowCount() && !argUpd; ++row) {
        if (m_grdArgument->isRowHidden(row - 1))
            continue;
        bool blank = true;
        for (int col = 0; col < 3; ++col)
            blank = blank && m_grdArgument->Cells(col, row).isEmpty();
        if (blank)
            continue;
        if (m_grdArgument->SaveRowCount() != m_grdArgument->RowCount())
            argUpd = true;
        for (int col = 0; col < 3; ++col)
            if (m_grdArgument->Cells(col, row) != m_grdArgument->GetSaveCells(col, row))
                argUpd = true;
    }
    inf.bArgUpd = argUpd;
    // Arguments defined again over stored ones of other names would clash: the stored ones
    // are dropped first.
    inf.bArgInit = inf.bArgInit || argUpd;
    return TJobRecord<TProgramInf>::Alter(inf, old, DBVerEx());
}
