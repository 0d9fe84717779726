/*
 * Asks how a scheduler chain is to be started and, in the helpers at the end, builds the statement
 * from the answer and executes it. The constructor creates both input panels; ShowData then fills
 * them from one query, so owner and chain name must be set before it. The run type decides which
 * panel is visible, whether rows are checked on Yes and which steps Option returns. Callers act on
 * the dialog's result code: the option is copied out only for IDYES, while No and Cancel differ
 * only when several chains are walked.
 */
#include "scheduler/windows/fjobrunchain.h"

#include "browser/fobject.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "scheduler/windows/chainsql.h"
#include "scheduler/windows/steppicker.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzcomctrls.h"
#include "shell/qzgrid.h"
#include "shell/qzstdctl.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

constexpr int kRunChainHelpContext = 51800;
// Column numbers shared by the grid setup, the bulk fill and GridRows. CheckRunChainRows returns a
// fault column that goes straight to SetCurrentCell, so its numbering has to agree with these.
constexpr int kStepColumn = 0;
constexpr int kStateColumn = 1;
constexpr int kErrNoColumn = 2;

const QString kStepQuery = QStringLiteral("SELECT STEP_NAME FROM ALL_SCHEDULER_CHAIN_STEPS "
                                          "WHERE OWNER = :OWNER AND CHAIN_NAME = :NAME ORDER BY STEP_NAME");

} // namespace

// The empty first entry of m_stateList lets a state be blanked again, in the pick list as well as
// by the bulk change. The list has to be filled before BuildMiddle runs, which copies it into the
// combo box.
TfrmJobRunMsg::TfrmJobRunMsg(TfrmObject& connection, QWidget* parent)
    : QDialog(parent)
    , m_connection(connection)
    , m_stateList({QString(), QStringLiteral("SUCCEEDED"), QStringLiteral("FAILED")})
{
    setObjectName(QStringLiteral("frmJobRunMsg"));
    setWindowTitle(AppTitle());
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowStaysOnTopHint);
    setProperty("helpContext", kRunChainHelpContext);
    setModal(true);

    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    m_lblMsg = new QLabel(QStringLiteral("チェーン「@CHAINNAME」を実行しますか？"), this);
    m_lblMsg->setObjectName(QStringLiteral("lblMsg"));
    auto* message = new QHBoxLayout;
    message->addWidget(icon);
    message->addWidget(m_lblMsg, 1);

    auto* runType = new QGroupBox(QStringLiteral("実行タイプ"), this);
    runType->setObjectName(QStringLiteral("rdoRunType"));
    auto* runTypeColumn = new QVBoxLayout(runType);
    m_rdoRunType = new QButtonGroup(this);
    const QStringList items{QStringLiteral("指定したチェーン・ステップを実行する"),
                            QStringLiteral("チェーンを途中から開始する")};
    // The button ids are the item positions, 0 for chosen steps and 1 for mid-way. RunType and
    // SetRunType depend on them, so the order of the items matters.
    for (int i = 0; i < items.size(); ++i) {
        auto* radio = new QRadioButton(items.at(i), runType);
        radio->setObjectName(QStringLiteral("rdoRunType%1").arg(i));
        m_rdoRunType->addButton(radio, i);
        runTypeColumn->addWidget(radio);
    }
    // idClicked is emitted for user clicks only, not for setChecked, which is why SetRunType calls
    // the handler itself.
    connect(m_rdoRunType, &QButtonGroup::idClicked, this, [this] { rdoRunTypeClick(); });
    auto* jobName = new QGroupBox(QStringLiteral("作成するジョブ名"), this);
    auto* txtJobName = new TqzStrEdit(jobName);
    txtJobName->setObjectName(QStringLiteral("txtJobName"));
    // A name as the other name boxes take it: upper case unless lower-case names are allowed.
    txtJobName->SetCharCase(AppOption.UseLowerName ? TEditCharCase::ecNormal : TEditCharCase::ecUpperCase);
    m_txtJobName = txtJobName;
    (new QVBoxLayout(jobName))->addWidget(m_txtJobName);
    auto* choices = new QHBoxLayout;
    choices->addWidget(runType, 1);
    choices->addWidget(jobName, 1);

    m_pnlSpecify = new TqzStepPicker(this);
    m_pnlMiddle = BuildMiddle();

    // Yes goes through btnYesClick so that the rows can be refused while the dialog is still open.
    m_answers = new TqzAnswerButtons(this, [this] { btnYesClick(); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(message);
    layout->addLayout(choices);
    layout->addWidget(m_pnlSpecify, 1);
    layout->addWidget(m_pnlMiddle, 1);
    layout->addWidget(m_answers);
    resize(640, 460);
    // Comes last because it shows one panel and hides the other, so both must exist by now.
    SetRunType(0);
}

QWidget* TfrmJobRunMsg::BuildMiddle()
{
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlMiddle"));
    auto* state = new QGroupBox(QStringLiteral("状態"), panel);
    auto* cmbState = new QComboBox(state);
    cmbState->setObjectName(QStringLiteral("cmbState"));
    cmbState->addItems(m_stateList);
    auto* allState = new QPushButton(QStringLiteral("一括"), state);
    allState->setObjectName(QStringLiteral("btnAllState"));
    // The local combo box pointer is captured by value, as it goes out of scope here; the text is
    // read at the click, not now.
    connect(allState, &QPushButton::clicked, this, [this, cmbState] {
        RunCommand(this, [this, cmbState] {
            FillColumn(kStateColumn, QStringLiteral("状態の一括変更を行いますか？"), cmbState->currentText());
        });
    });
    auto* stateRow = new QHBoxLayout(state);
    stateRow->addWidget(cmbState, 1);
    stateRow->addWidget(allState);

    auto* errNo = new QGroupBox(QStringLiteral("エラー番号"), panel);
    auto* txtErrNo = new TqzNumEdit(errNo);
    txtErrNo->setObjectName(QStringLiteral("txtErrNo"));
    txtErrNo->SetAllowMinus(true);
    auto* allErrNo = new QPushButton(QStringLiteral("一括"), errNo);
    allErrNo->setObjectName(QStringLiteral("btnAllErrNo"));
    connect(allErrNo, &QPushButton::clicked, this, [this, txtErrNo] {
        RunCommand(this, [this, txtErrNo] {
            FillColumn(kErrNoColumn, QStringLiteral("エラー番号の一括変更を行いますか？"), txtErrNo->text());
        });
    });
    auto* errNoRow = new QHBoxLayout(errNo);
    errNoRow->addWidget(txtErrNo, 1);
    errNoRow->addWidget(allErrNo);
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in an input box
    // could trigger a bulk change.
    for (QPushButton* button : {allState, allErrNo})
        button->setAutoDefault(false);

    m_grdSelect = new TqzStringGrid(panel);
    m_grdSelect->setObjectName(QStringLiteral("grdSelect"));
    m_grdSelect->SetColCount(3);
    m_grdSelect->SetFixedRows(1);
    m_grdSelect->SetFixedCols(0);
    // Header plus one step row; ShowData adjusts the count to the chain.
    m_grdSelect->SetRowCount(2);
    m_grdSelect->SetHeader(
        {QStringLiteral("ステップ名"), QStringLiteral("状態"), QStringLiteral("エラー番号")});
    m_grdSelect->SetColWidths(kStepColumn, 200);
    m_grdSelect->SetColWidths(kStateColumn, 150);
    m_grdSelect->SetColWidths(kErrNoColumn, 120);
    m_grdSelect->SetGridMode(TqzGridEditorMode::geAccess);
    m_grdSelect->SetEditStyles(kStateColumn, TqzGridEditStyle::gePickList);
    m_grdSelect->SetOptions(goEditing | goAlwaysShowEditor);
    m_grdSelect->OnGetPickListitems = [this](int col, int, QStringList& items) {
        if (col == kStateColumn)
            items = m_stateList;
    };
    // The step names are not edited.
    m_grdSelect->OnSelectCell = [](TqzStringGrid* grid, int col, int, bool&) {
        // Options belong to the whole grid, so they are switched at each cell selection: goEditing
        // is dropped on the step column and restored on the other two.
        grid->SetOptions(col == kStepColumn ? goAlwaysShowEditor : goEditing | goAlwaysShowEditor);
    };
    m_grdSelect->OnShowEditor = [](TqzStringGrid*, int col, int, TqzInplaceEditor* editor) {
        // The property marks an editor that is already connected, so showing the same one again
        // does not add a second handler.
        if (!editor || col != kStateColumn || editor->property("upperCase").toBool())
            return;
        // A state is typed in upper case.
        editor->setProperty("upperCase", true);
        // setText does not emit textEdited, so the handler does not call itself. It does move the
        // cursor to the end, hence the saved position: a letter typed into the middle of a word
        // leaves the cursor behind that letter.
        QObject::connect(editor, &QLineEdit::textEdited, editor, [editor](const QString& text) {
            const QString upper = text.toUpper();
            if (upper != text) {
                const int cursor = editor->cursorPosition();
                editor->setText(upper);
                editor->setCursorPosition(cursor);
            }
        });
    };

    auto* bar = new QHBoxLayout;
    bar->addWidget(state, 1);
    bar->addWidget(errNo, 1);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(m_grdSelect, 1);
    return panel;
}

// Returns null for an index that has no button.
QRadioButton* TfrmJobRunMsg::rdoRunType(int index) const
{
    return qobject_cast<QRadioButton*>(m_rdoRunType->button(index));
}

// Anything but id 1 counts as chosen steps, including -1, which Qt returns when no button is
// checked.
int TfrmJobRunMsg::RunType() const
{
    return m_rdoRunType->checkedId() == 1 ? 1 : 0;
}

// An unknown index leaves the choice as it was; the panels are still brought in line with it.
void TfrmJobRunMsg::SetRunType(int index)
{
    if (QAbstractButton* button = m_rdoRunType->button(index))
        button->setChecked(true);
    rdoRunTypeClick();
}

// Changes visibility only. Entries in the hidden panel survive switching back and forth, and
// Option ignores them because it reads just the panel of the current type.
void TfrmJobRunMsg::rdoRunTypeClick()
{
    const bool middle = RunType() == 1;
    m_pnlSpecify->setVisible(!middle);
    m_pnlMiddle->setVisible(middle);
}

void TfrmJobRunMsg::ShowData()
{
    // Starts from the full template each time, since the label's own text loses the placeholder
    // once a name has been put in.
    m_lblMsg->setText(QStringLiteral("チェーン「@CHAINNAME」を実行しますか？")
                          .replace(QStringLiteral("@CHAINNAME"), m_chainName));
    SetRunType(0);
    const TqzSqlWaitCursor wait;
    m_pnlSpecify->Clear();
    m_grdSelect->Clear();
    m_grdSelect->SetCurrentCell(kStepColumn, 1);
    TqzQuery* query = m_connection.OpenSQLWithParams(kStepQuery, {m_ownerName, m_chainName});
    // Closes the query on leaving the function, also when reading a row or filling the grid
    // throws.
    struct Close
    {
        TqzQuery* q;
        ~Close() { q->close(); }
    } close{query};
    // Grid row 0 is the header, so steps start at 1, and row ends one past the last step. Three
    // steps leave row at 4, which is exactly the row count needed; a chain without steps leaves 1,
    // the header alone.
    int row = 1;
    for (; !query->eof(); query->next(), ++row) {
        const QString step = query->fields(0).asString();
        m_pnlSpecify->AddAvailable(step);
        if (row >= m_grdSelect->RowCount())
            m_grdSelect->SetRowCount(row + 1);
        m_grdSelect->SetCells(kStepColumn, row, step);
        m_grdSelect->SetCells(kStateColumn, row, QString());
        m_grdSelect->SetCells(kErrNoColumn, row, QString());
    }
    m_grdSelect->SetRowCount(row);
}

// Completes the input of an open cell editor. Needed before the cells are read or overwritten in
// bulk, because the editor holds its own text beside the grid's.
void TfrmJobRunMsg::EndCellEdit()
{
    if (TqzInplaceEditor* editor = m_grdSelect->InplaceEditor())
        editor->InputComplite();
}

void TfrmJobRunMsg::FillColumn(int column, const QString& question, const QString& value)
{
    // No is the default button, so a hasty Enter does not overwrite the column.
    if (ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    EndCellEdit();
    for (int row = 1; row < m_grdSelect->RowCount(); ++row)
        m_grdSelect->SetCells(column, row, value);
    // The fill changed the cells, not the editor lying over one of them. It is reloaded from its
    // own cell, which may be in another column and then simply gets its unchanged value back.
    if (TqzInplaceEditor* editor = m_grdSelect->InplaceEditor())
        editor->setText(m_grdSelect->Cells(editor->Col(), editor->Row()));
}

namespace {

// Leaves out the header, so list index 0 is grid row 1. Code that maps a list index back to the
// grid has to add 1.
QList<TqzRunChainRow> GridRows(const TqzStringGrid& grid)
{
    QList<TqzRunChainRow> rows;
    for (int row = 1; row < grid.RowCount(); ++row)
        rows << TqzRunChainRow{grid.Cells(kStepColumn, row), grid.Cells(kStateColumn, row),
                               grid.Cells(kErrNoColumn, row)};
    return rows;
}

} // namespace

// Closes with IDYES unless a mid-way row is refused. Chosen steps are accepted unchecked, even
// when none is selected.
void TfrmJobRunMsg::btnYesClick()
{
    if (RunType() == 1) {
        EndCellEdit();
        const TqzRunChainFault fault = CheckRunChainRows(GridRows(*m_grdSelect));
        // A negative row means no fault. Otherwise it is an index into GridRows, so a fault in
        // entry 0 puts the cursor on grid row 1.
        if (fault.Row >= 0) {
            ShowMessageBox(fault.Message, MB_OK | MB_ICONWARNING);
            m_grdSelect->setFocus();
            m_grdSelect->SetCurrentCell(fault.Column, fault.Row + 1);
            return;
        }
    }
    done(IDYES);
}

// QDialog sends Escape here, and its own version would end with QDialog::Rejected; the callers
// compare against IDCANCEL.
void TfrmJobRunMsg::reject()
{
    done(IDCANCEL);
}

// Reads the cells as they stand and does not complete an open edit; btnYesClick has done that by
// the time AskRunChain calls this.
TRunChainOption TfrmJobRunMsg::Option(const QString& schema, const QString& chain) const
{
    TRunChainOption option;
    option.sChainSchema = schema;
    option.sChainName = chain;
    option.bSpecify = RunType() == 0;
    option.bMiddle = RunType() == 1;
    option.sJobName = m_txtJobName->text();
    if (option.bSpecify) {
        // Chosen steps carry no state or error number; those belong to the mid-way rows.
        for (const QString& step : m_pnlSpecify->Selected())
            option.wStepInf << TStepInf{step, QString(), 0};
    } else {
        option.wStepInf = RunChainMiddleSteps(GridRows(*m_grdSelect));
    }
    return option;
}

int AskRunChain(QWidget* parent, TfrmObject& connection, const QString& schema, const QString& chain,
                TRunChainOption& option)
{
    // A new dialog for each question, so nothing entered for one chain carries over to the next.
    TfrmJobRunMsg dialog(connection, parent);
    dialog.SetOwnerName(schema);
    dialog.SetChainName(chain);
    dialog.ShowData();
    const int answer = RunModalDialog(dialog);
    if (answer == IDYES)
        option = dialog.Option(schema, chain);
    // Any result other than Yes or No is folded into IDCANCEL, so callers need to tell only three
    // values apart.
    return answer == IDYES || answer == IDNO ? answer : IDCANCEL;
}

void RunChainFromEditor(QWidget* parent, TfrmObject& connection, const QString& schema, const QString& chain)
{
    TRunChainOption option;
    if (AskRunChain(parent, connection, schema, chain, option) != IDYES)
        return;
    // Covers the statement only: an error while the dialog reads the steps goes on to the caller.
    // The wait cursor lives inside the block and is gone before either message appears.
    try {
        const TqzSqlWaitCursor wait;
        connection.ExecuteSQL(RunChainStatement(option, connection.DBVerEx()));
    } catch (const EDatabaseError& e) {
        ShowMessageBox(QStringLiteral("ジョブチェーンの実行に失敗しました。\r\n") + e.message(),
                       MB_OK | MB_ICONINFORMATION);
        return;
    }
    ShowMessageBox(
        QStringLiteral("ジョブチェーンを実行しました。\r\n実行状況はジョブ実行履歴画面でご確認ください。"),
        MB_OK | MB_ICONINFORMATION);
}

void RunSelectedChains(QWidget* parent, TfrmObject& connection, const QString& schema, TqzListView& list,
                       const std::function<void()>& reload)
{
    // The names are copied first, because events are processed during the walk and the list's
    // selection could change meanwhile.
    QStringList chains;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        if (list.topLevelItem(i)->isSelected())
            chains << list.topLevelItem(i)->text(0);
    try {
        for (int i = 0; i < chains.size(); ++i) {
            ProcessLoopEvents();
            if (IsEscapePressed())
                break;
            if (frmMain)
                frmMain->SetLoopMessage(i + 1, int(chains.size()));
            TRunChainOption option;
            const int answer = AskRunChain(parent, connection, schema, chains.at(i), option);
            if (answer == IDCANCEL)
                break;
            if (answer != IDYES)
                continue;
            // Scoped to one pass, so the wait cursor is released before the next chain's question
            // opens.
            const TqzSqlWaitCursor wait;
            connection.ExecuteSQL(RunChainStatement(option, connection.DBVerEx()));
        }
    } catch (...) {
        // Chains run before the failure have taken effect, so the list is reloaded here too. The
        // bare throw then passes on the original exception with its type intact.
        if (frmMain)
            frmMain->SetDefMessage();
        reload();
        throw;
    }
    if (frmMain)
        frmMain->SetDefMessage();
    reload();
}
