/*
 * Runs the editor window of one scheduler job, with a definition page and an argument grid. The
 * constructor builds the controls once; InitControls empties them, LoadRow fills them from a row
 * of the job query, and ShowPageData records the loaded state and fills the grid. Job, Call and
 * ArgumentRows read the controls back, and CheckCompile, CreateText and AlterText work on those
 * records rather than on widgets. Two flags tie the parts together: m_loading keeps change
 * handlers quiet while code fills the controls, and m_typeChange marks the grid as older than the
 * action. The grid's column numbers depend on the kind of action, with -1 for a column that is
 * absent.
 */
#include "scheduler/windows/fjob.h"

#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzquery.h"
#include "scheduler/windows/qzjobshared.h"
#include "shell/eabort.h"
#include "shell/qzgrid.h"
#include "shell/qzstdctl.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <type_traits>

namespace {

constexpr int kColumnWidth = 100;
constexpr int kCellMargin = 3;

// Closes a query when the scope ends, also on an error.
struct Closer
{
    // Borrowed: the query is closed here, not deleted. Declare the Closer right after opening the
    // query, so that a throw while reading rows still closes it.
    TqzQuery* q;
    ~Closer() { q->close(); }
};

} // namespace

const TqzJobEditorKind& TfrmJob::Kind()
{
    // Built on the first call and kept for the rest of the program, so the reference handed to the
    // base class stays valid.
    static const TqzJobEditorKind kind{
        {QStringLiteral("JOB"), otJob, QStringLiteral("JOB"), 51900, QSize(1060, 600), true},
        QStringLiteral("JOB"),
        QStringLiteral("ジョブ"),
        sqlSelJob};
    return kind;
}

TfrmJob* TfrmJob::Create(TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode)
{
    return Open<TfrmJob>(Kind().Editor, owner, schema, name, mode);
}

TfrmJob::TfrmJob(TfrmObject& owner)
    : TqzJobEditor(owner, Kind())
{
    setObjectName(QStringLiteral("frmJob"));
    BuildJobActions();
    BuildDefinePage();
    BuildArgumentPage();
    // Must come last of the build steps: it hooks the combo boxes of the action and run time
    // panels, which exist only after BuildDefinePage.
    FillDropDowns();
    // A page change neither asks nor reads the job again: it only brings the argument page up
    // to an edited action.
    disconnect(pagObject(), &QTabWidget::currentChanged, this, nullptr);
    // The disconnect above drops every slot this object had on the signal, so this connection has
    // to follow it. Coming after the pages are added, it also does not fire while they are being
    // built.
    connect(pagObject(), &QTabWidget::currentChanged, this, [this] { PageChanged(); });
}

void TfrmJob::BuildJobActions()
{
    m_actRun = NewAction(QStringLiteral("actRun"), QStringLiteral("実行(&R)"),
                         QStringLiteral("ジョブを実行します。"), 28);
    m_actStop = NewAction(QStringLiteral("actStop"), QStringLiteral("停止(&S)"),
                          QStringLiteral("ジョブを停止します。"), 175);
    // Each goes right after the compile button: stop first, so run stands before it.
    AddToolAction(m_actStop);
    AddToolAction(m_actRun);
    mnuObject()->insertActions(actDelete(), {m_actRun, m_actStop});
    connect(m_actRun, &QAction::triggered, this, [this] { RunCommand(this, [this] { actRunExecute(); }); });
    connect(m_actStop, &QAction::triggered, this, [this] { RunCommand(this, [this] { actStopExecute(); }); });
}

void TfrmJob::BuildDefinePage()
{
    auto* page = new QHBoxLayout(tabDefine());
    page->addWidget(BuildItems(tabDefine()));
    page->addWidget(BuildAction(tabDefine()), 1);
}

QWidget* TfrmJob::BuildItems(QWidget* parent)
{
    auto* pnlItem = new QWidget(parent);
    pnlItem->setObjectName(QStringLiteral("pnlItem"));
    auto* items = new QVBoxLayout(pnlItem);
    items->setContentsMargins(0, 0, 0, 0);
    const auto edit = [this](QWidget* p, const char* name) {
        auto* e = Track(new TqzStrEdit(p));
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };

    m_lblState = new QLabel(QStringLiteral("状態："), pnlItem);
    m_lblState->setObjectName(QStringLiteral("lblState"));
    // This caption is also data: AlterText reads the old argument count back out of it through
    // ArgumentCountOf. Its wording therefore has to stay in step with ArgumentCountCaption.
    m_lblArgNum = new QLabel(QStringLiteral("引数の数："), pnlItem);
    m_lblArgNum->setObjectName(QStringLiteral("lblArgNum"));
    auto* labels = new QHBoxLayout;
    labels->addWidget(m_lblState, 1);
    labels->addWidget(m_lblArgNum, 1);
    items->addLayout(labels);

    auto* head = new QGridLayout;
    m_cmbType = Track(new TqzComboBox(pnlItem));
    m_cmbType->setObjectName(QStringLiteral("cmbType"));
    m_cmbType->addItems(JobTypeItems());
    head->addWidget(new QLabel(QStringLiteral("タイプ"), pnlItem), 0, 0);
    head->addWidget(m_cmbType, 0, 1);
    head->setColumnStretch(1, 1);
    items->addLayout(head);

    m_grpClass = new TqzSchemaObjectGroup(QStringLiteral("クラス"), "grpClass", "cmbClsSchema",
                                          "cmbClsObject", TqzSchemaObjectGroup::Layout::Column, pnlItem);
    // The class schema is not for the user to choose: InitControls and LoadRow both write SYS into
    // it. It is still tracked, because Job reads its current and saved text like that of any other
    // field.
    Track(cmbClsSchema())->setEnabled(false);
    Track(cmbClsObject());
    items->addWidget(m_grpClass);

    // The panel receives the run time types this editor offers and a callback through which it
    // registers its controls with this window's change tracking.
    m_runTime = new TqzJobRunTimePanel(
        pnlItem, {{rttIMMEDIATE, rttONETIME, rttREPEAT, rttQUE, rttFILEWATCHER, rttSCHEDULE}, false, true},
        DBVerEx(), [this](QWidget* control) { Track(control); });
    items->addWidget(m_runTime->grpRunTime());
    connect(m_runTime->cmbRunTimeType(), &QComboBox::currentIndexChanged, this, [this] {
        // InitControls and LoadRow change the index too, but call SetRunTimeControls themselves
        // once the index is set, so the handler has nothing to do during a load.
        if (!m_loading)
            RunCommand(this, [this] { SetRunTimeControls(); });
    });

    auto* tail = new QGridLayout;
    m_lblStyle = new QLabel(QStringLiteral("スタイル"), pnlItem);
    m_cmbStyle = Track(new TqzComboBox(pnlItem));
    m_cmbStyle->setObjectName(QStringLiteral("cmbStyle"));
    m_cmbStyle->addItems({QString(), QStringLiteral("REGULAR"), QStringLiteral("LIGHTWEIGHT")});
    tail->addWidget(m_lblStyle, 0, 0);
    tail->addWidget(m_cmbStyle, 0, 1);
    m_chkEnabled = Track(new TqzCheckBox(QStringLiteral("使用可能"), pnlItem));
    m_chkEnabled->setObjectName(QStringLiteral("chkEnabled"));
    m_chkAutoDrop = Track(new TqzCheckBox(QStringLiteral("自動削除"), pnlItem));
    m_chkAutoDrop->setObjectName(QStringLiteral("chkAutoDrop"));
    auto* checks = new QHBoxLayout;
    checks->addWidget(m_chkEnabled);
    checks->addWidget(m_chkAutoDrop);
    tail->addLayout(checks, 1, 0, 1, 2);
    m_txtComment = edit(pnlItem, "txtComment");
    tail->addWidget(new QLabel(QStringLiteral("コメント"), pnlItem), 2, 0);
    tail->addWidget(m_txtComment, 2, 1);
    tail->setColumnStretch(1, 1);
    items->addLayout(tail);
    items->addStretch(1);
    pnlItem->setFixedWidth(300);
    return pnlItem;
}

QWidget* TfrmJob::BuildAction(QWidget* parent)
{
    auto* grpAction = new QGroupBox(QStringLiteral("アクション"), parent);
    grpAction->setObjectName(QStringLiteral("grpAction"));
    auto* action = new QVBoxLayout(grpAction);

    // The panel reaches this window only through these callbacks: register a control, ask whether
    // a load is running, report a change, and report an edited action that makes the argument grid
    // outdated.
    m_action =
        new TqzJobActionPanel(grpAction, action, true,
                              {[this](QWidget* control) { Track(control); }, [this] { return m_loading; },
                               [this] { OnChange(); }, [this] { ActionEdited(); }});

    connect(m_cmbType, &QComboBox::currentTextChanged, this, [this] {
        // The visible parts have to follow the type during a load as well; only the mark for an
        // outdated grid is reserved for a change made by the user.
        ShowPanels();
        if (!m_loading)
            ActionEdited();
    });
    return grpAction;
}

void TfrmJob::BuildArgumentPage()
{
    m_tabArgument =
        new TqzJobArgumentPage(*this, [this](const QString& name, const QString& caption, const QString& hint,
                                             int image) { return NewAction(name, caption, hint, image); });
    m_tabArgument->OnSelectCell = [this] { SelectCell(); };
    // Evaluated on each call, since the value column moves with the layout: it is column 0 for an
    // executable and column 3 for a named program. A missing column must give an empty list rather
    // than a list holding -1.
    m_tabArgument->BlankedColumns = [this] { return m_colValue < 0 ? QList<int>() : QList<int>{m_colValue}; };
    m_txtFncName = new TqzStrEdit(m_tabArgument);
    m_txtFncName->setObjectName(QStringLiteral("txtFncName"));
    m_txtFncName->setEnabled(false);
    m_tabArgument->AddHead(new QLabel(QStringLiteral("名前"), m_tabArgument), 0);
    m_tabArgument->AddHead(m_txtFncName, 1);
    m_grdArgument = m_tabArgument->grdArgument();
    m_grdArgument->SetGridMode(TqzGridEditorMode::geAccess);
    // An empty value of an argument with a default shows the default, greyed: the job takes it.
    m_grdArgument->OnDrawCell = [this](TqzStringGrid* grid, int col, int row, const QRect& rect,
                                       QStyle::State, QPainter* painter) {
        // An empty result covers other columns, filled values and layouts without defaults;
        // nothing extra is drawn for them.
        const QString shown = DefaultShownAt(col, row);
        if (shown.isEmpty())
            return;
        painter->setPen(grid->palette().color(QPalette::PlaceholderText));
        painter->drawText(rect.adjusted(kCellMargin, 0, -kCellMargin, 0), Qt::AlignLeft | Qt::AlignVCenter,
                          shown);
    };
    m_grdArgument->OnShowEditor = [this](TqzStringGrid*, int col, int row, TqzInplaceEditor* editor) {
        editor->setPlaceholderText(
            col == m_colValue && m_colDefault >= 0 ? m_grdArgument->Cells(m_colDefault, row) : QString());
    };
    AddPage(m_tabArgument, QStringLiteral("引数"));
}

// Hooks up the drop-down lists so that each is read when it is opened, not when the window is
// built. A list therefore follows the schema, type and call kind that are in the fields at that
// moment.
void TfrmJob::FillDropDowns()
{
    for (TqzDropDownComboBox* box : {m_action->cmbObjSchema(), cmbClsSchema(), m_runTime->cmbQueSchema(),
                                     m_runTime->cmbFilSchema(), m_runTime->cmbSchSchema()})
        box->OnDropDown = [this, box] { FillDropDown(box, SchedulerUserNames(Owner())); };
    // The schema box is captured as a pointer and read on opening, so a schema typed later is
    // honoured. The type text is captured as a bare pointer as well, so only string literals may
    // be passed here.
    const auto objects = [this](TqzDropDownComboBox* box, TqzDropDownComboBox* schema, const char* type) {
        box->OnDropDown = [this, box, schema, type] {
            FillDropDown(box,
                         SchedulerObjectNames(Owner(), schema->currentText(), QString::fromLatin1(type)));
        };
    };
    objects(cmbClsObject(), cmbClsSchema(), "JOB CLASS");
    objects(m_action->cmbObjPackage(), m_action->cmbObjSchema(), "PACKAGE");
    objects(m_runTime->cmbFilObject(), m_runTime->cmbFilSchema(), "FILE WATCHER");
    objects(m_runTime->cmbSchObject(), m_runTime->cmbSchSchema(), "SCHEDULE");
    // One box serves four kinds of object: chains for a chain job and, for a stored procedure job,
    // procedures, the procedures of the chosen package, or programs, depending on the radio
    // button. A remote call and the other job types leave the list as it is.
    m_action->cmbObjObject()->OnDropDown = [this] {
        const QString schema = m_action->cmbObjSchema()->currentText();
        const QString type = TypeText();
        if (type == kChain)
            FillDropDown(m_action->cmbObjObject(),
                         SchedulerObjectNames(Owner(), schema, QStringLiteral("CHAIN")));
        else if (type != kStoredProcedure)
            return;
        else if (m_action->rdoProcedure()->isChecked())
            FillDropDown(m_action->cmbObjObject(),
                         SchedulerObjectNames(Owner(), schema, QStringLiteral("PROCEDURE")));
        else if (m_action->rdoPackage()->isChecked())
            FillDropDown(m_action->cmbObjObject(),
                         GetPackageProcedures(Owner(), schema, m_action->cmbObjPackage()->currentText()));
        else if (m_action->rdoName()->isChecked())
            FillDropDown(m_action->cmbObjObject(),
                         SchedulerObjectNames(Owner(), schema, QStringLiteral("PROGRAM")));
    };
    m_runTime->cmbQueObject()->OnDropDown = [this] {
        FillDropDown(m_runTime->cmbQueObject(),
                     SchedulerQueueNames(Owner(), m_runTime->cmbQueSchema()->currentText()));
    };
    m_runTime->cmbAgent()->OnDropDown = [this] {
        FillDropDown(m_runTime->cmbAgent(), SchedulerAgentNames(Owner()));
    };
}

QString TfrmJob::TypeText() const
{
    return m_cmbType->currentText();
}

void TfrmJob::ShowPanels()
{
    const QString type = TypeText();
    m_action->ShowParts(IsScriptJobType(type), type == kStoredProcedure, type == kChain, type == kExecutable);
}

// Only marks the grid as outdated instead of rebuilding it, so that an edit does not cost a query.
// PageChanged or CheckCompile does the rebuild when the grid is next needed.
void TfrmJob::ActionEdited()
{
    ShowPanels();
    m_typeChange = true;
}

// Shows the fields that belong to the chosen run time on the connected database version. During a
// load it stops there, which lets LoadRow show the fields first and fill them afterwards. When the
// user picks a run time it goes on to reset the dates and empty the hidden fields.
void TfrmJob::SetRunTimeControls()
{
    // With nothing selected there is no item data, and a plain toInt would yield 0, which could
    // pass for a real run time. The -1 leads to the default set of fields instead.
    const int data = m_runTime->cmbRunTimeType()->currentIndex() < 0
                         ? -1
                         : m_runTime->cmbRunTimeType()->currentData().toInt();
    const TqzRunTimeFields f =
        data < 0 ? TqzRunTimeFields() : RunTimeFieldsOf(static_cast<TRunTimeType>(data), DBVerEx());
    m_runTime->ShowFields(f);
    if (m_loading)
        return;
    // Another run time starts from now, has no end until the user gives one, and keeps nothing
    // of the fields that disappear.
    m_runTime->txtStDate()->setText(f.StartDate ? CurrentTimeExpression(Owner()) : QString());
    m_runTime->txtEdDate()->clear();
    m_runTime->ClearHidden(f);
}

// Puts every control into the state of an empty job. The guard clears m_loading on every way out;
// until then the change handlers neither mark the action as edited nor reset the dates.
void TfrmJob::InitControls()
{
    m_loading = true;
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_loading};
    // -1 means that the grid has no such column. The grid helpers test for it, so they can be
    // called before RebuildArguments has set a layout.
    m_colName = m_colType = m_colDefault = m_colValue = -1;
    m_lblState->setText(QStringLiteral("状態："));
    m_lblArgNum->setText(QStringLiteral("引数の数："));
    m_cmbType->setCurrentIndex(0);
    cmbClsSchema()->setCurrentText(QStringLiteral("SYS"));
    cmbClsObject()->setCurrentText(QString());
    m_action->fraPLSQL()->ShowData();
    m_action->fraPLSQL()->txtSQL()->Lines()->Clear();
    m_action->fraPLSQL()->txtSQL()->SetText(QString());
    m_action->rdoProcedure()->setChecked(true);
    for (TqzDropDownComboBox* box :
         {m_action->cmbObjSchema(), m_action->cmbObjObject(), m_action->cmbObjPackage()})
        box->setCurrentText(QString());
    for (TqzStrEdit* e : {m_action->txtRemote(), m_action->txtFile(), m_runTime->txtRepeat(),
                          m_runTime->txtStDate(), m_runTime->txtEdDate(), m_runTime->txtCond(), m_txtComment})
        e->clear();
    for (TqzComboBox* box : {m_runTime->cmbSchSchema(), m_runTime->cmbSchObject(), m_runTime->cmbQueSchema(),
                             m_runTime->cmbQueObject(), m_runTime->cmbAgent(), m_runTime->cmbFilSchema(),
                             m_runTime->cmbFilObject()})
        box->setCurrentText(QString());
    m_runTime->cmbRunTimeType()->setCurrentIndex(0);
    m_cmbStyle->setCurrentIndex(0);
    // The style can be picked only for a new job; for an existing one the box just displays it.
    m_cmbStyle->setEnabled(IsNew());
    // For whole version numbers this means "kVer1120 or later": kVer1120 itself passes and
    // kVer1120 - 1 does not.
    const bool v1120 = DBVerEx() > kVer1120 - 1;
    m_lblStyle->setVisible(v1120);
    m_cmbStyle->setVisible(v1120);
    m_chkEnabled->setChecked(false);
    m_chkAutoDrop->setChecked(false);
    ShowPanels();
    // m_loading is still set, so this only shows the fields of the first run time. The start date
    // stays empty until the user picks another run time.
    SetRunTimeControls();
}

// Fills the controls from the current row of the job query. The order matters: the type is set
// before the action, because the type decides which fields the action text goes into, and the run
// time before its fields, because only fields it shows are filled.
void TfrmJob::LoadRow(TqzQuery& row)
{
    m_loading = true;
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_loading};
    // The action's split runs queries of its own: every field is read first.
    const auto text = [&row](int i) { return row.fields(i).asString(); };
    // The numbers are column positions in the result of sqlSelJob; a change to that column list
    // has to be repeated here.
    const QString jobStyle = text(2);
    const QString programOwner = text(3);
    const QString programName = text(4);
    const QString jobType = text(5);
    const QString action = text(6);
    // A null count is kept apart from a count of 0, and the caption is given both. When no number
    // can be read from the caption later, AlterText counts the arguments itself.
    const bool countNull = row.fields(7).isNull();
    const qint64 count = countNull ? 0 : row.fields(7).asInteger();
    const QString scheduleOwner = text(8);
    const QString scheduleName = text(9);
    const QString scheduleType = text(10);
    const QString repeat = text(12);
    const QString queueOwner = text(13);
    const QString queueName = text(14);
    const QString queueAgent = text(15);
    const QString condition = text(16);
    const QString watcherOwner = text(17);
    const QString watcherName = text(18);
    const QString jobClass = text(20);
    const bool enabled = text(21) == QLatin1String("TRUE");
    const bool autoDrop = text(22) == QLatin1String("TRUE");
    const QString state = text(24);
    const QString comment = text(25);
    const QString startDate = text(26);
    const QString endDate = text(27);

    m_lblState->setText(QStringLiteral("状態：") + state);
    m_lblArgNum->setText(ArgumentCountCaption(countNull, count));
    // The program name takes part because a job may run a named program instead of an action of
    // its own. A type that is not in the list gives index -1, which leaves the type text empty.
    m_cmbType->setCurrentIndex(m_cmbType->findText(LoadedJobType(jobType, programName)));
    cmbClsSchema()->setCurrentText(QStringLiteral("SYS"));
    cmbClsObject()->SetCurrentTextAsIs(jobClass);
    const QString type = TypeText();
    if (IsScriptJobType(type)) {
        m_action->fraPLSQL()->txtSQL()->SetText(action);
        // Without this, undo could take the user back past the loaded text to the empty editor.
        m_action->fraPLSQL()->txtSQL()->EmptyUndoBuffer();
    } else if (type == kExecutable) {
        m_action->txtFile()->setText(action);
    } else if (type == kChain) {
        // A chain name goes through the same split as a procedure call, but only its schema and
        // object parts are used.
        const TqzProcedureAction parts = SplitProcedureAction(Owner(), action, Schema(), true);
        m_action->cmbObjSchema()->SetCurrentTextAsIs(parts.Schema);
        m_action->cmbObjObject()->SetCurrentTextAsIs(parts.Object);
    } else if (!programName.isEmpty()) {
        m_action->rdoName()->setChecked(true);
        m_action->cmbObjSchema()->SetCurrentTextAsIs(programOwner);
        m_action->cmbObjObject()->SetCurrentTextAsIs(programName);
    } else {
        const TqzProcedureAction parts = SplitProcedureAction(Owner(), action, Schema(), true);
        // Parts with schema HR, package PKG and object RUN select the package button; the same
        // parts with an empty package select the procedure button. An action that cannot be
        // resolved is kept whole as the text of a remote call, so nothing of it is lost.
        if (parts.Found) {
            (parts.Package.isEmpty() ? m_action->rdoProcedure() : m_action->rdoPackage())->setChecked(true);
            m_action->cmbObjSchema()->SetCurrentTextAsIs(parts.Schema);
            m_action->cmbObjPackage()->SetCurrentTextAsIs(parts.Package);
            m_action->cmbObjObject()->SetCurrentTextAsIs(parts.Object);
        } else {
            m_action->rdoRemote()->setChecked(true);
            m_action->txtRemote()->setText(action);
        }
    }
    ShowPanels();

    const std::optional<TRunTimeType> runTime = LoadedRunTime(scheduleType);
    // A schedule type without a matching run time cannot be edited here. The guard above resets
    // m_loading also when the load is broken off at this point.
    if (!runTime) {
        ShowMessageBox(QStringLiteral("SCHEDULE_TYPE「PLSQL」が含まれている為、画面を表示できません。"),
                       MB_OK | MB_ICONWARNING);
        // The code below dereferences runTime, so it relies on Abort leaving the method.
        Abort();
    }
    // By the item's text: a named schedule is found also where the list lacks file watchers.
    m_runTime->cmbRunTimeType()->setCurrentIndex(
        m_runTime->cmbRunTimeType()->findText(RunTimeTypeText(*runTime)));
    SetRunTimeControls();
    // isVisibleTo asks whether the field would show once this window does. Plain isVisible is
    // false as long as the window is not on screen, and the values would be skipped during the
    // first load.
    if (m_runTime->txtRepeat()->isVisibleTo(this))
        m_runTime->txtRepeat()->setText(repeat);
    if (m_runTime->txtStDate()->isVisibleTo(this))
        m_runTime->txtStDate()->setText(LoadedDateExpression(startDate));
    if (m_runTime->txtEdDate()->isVisibleTo(this))
        m_runTime->txtEdDate()->setText(LoadedDateExpression(endDate));
    if (m_runTime->txtCond()->isVisibleTo(this))
        m_runTime->txtCond()->setText(condition);
    if (*runTime == rttQUE) {
        m_runTime->cmbQueSchema()->SetCurrentTextAsIs(queueOwner);
        m_runTime->cmbQueObject()->SetCurrentTextAsIs(queueName);
        m_runTime->cmbAgent()->SetCurrentTextAsIs(queueAgent);
    } else if (*runTime == rttFILEWATCHER && DBVerEx() > kVer1120 - 1) {
        m_runTime->cmbFilSchema()->SetCurrentTextAsIs(watcherOwner);
        m_runTime->cmbFilObject()->SetCurrentTextAsIs(watcherName);
    } else if (*runTime == rttSCHEDULE) {
        m_runTime->cmbSchSchema()->SetCurrentTextAsIs(scheduleOwner);
        m_runTime->cmbSchObject()->SetCurrentTextAsIs(scheduleName);
    }
    m_cmbStyle->setCurrentIndex(m_cmbStyle->findText(LoadedStyle(jobStyle)));
    m_chkEnabled->setChecked(enabled);
    m_chkAutoDrop->setChecked(autoDrop);
    m_txtComment->setText(comment);
}

QList<QWidget*> TfrmJob::TrackedControls() const
{
    // The call radio buttons and the SQL text are not in this list; ShowPageData saves their state
    // separately.
    return QList<QWidget*>{m_cmbType,
                           cmbClsSchema(),
                           cmbClsObject(),
                           m_action->cmbObjSchema(),
                           m_action->cmbObjPackage(),
                           m_action->cmbObjObject(),
                           m_action->txtRemote(),
                           m_action->txtFile()} +
           m_runTime->TrackedControls() +
           QList<QWidget*>{m_cmbStyle, m_chkEnabled, m_chkAutoDrop, m_txtComment};
}

QList<QWidget*> TfrmJob::DefinitionPages() const
{
    return {tabDefine(), m_tabArgument};
}

void TfrmJob::ShowPageData()
{
    // Every load: the saved state of what the base does not track, then the argument page.
    for (TqzRadioButton* r :
         {m_action->rdoProcedure(), m_action->rdoPackage(), m_action->rdoRemote(), m_action->rdoName()})
        r->Save();
    // Job(true) returns this copy as the saved SQL, so it must be taken after the load and before
    // the user can type.
    m_savedSQL = m_action->fraPLSQL()->txtSQL()->Text();
    RebuildArguments();
}

void TfrmJob::PageChanged()
{
    RunCommand(this, [this] {
        const TqzSqlWaitCursor wait;
        // A rebuild replaces the rows of the grid. Without this test, every change of page would
        // throw away values typed into it but not yet compiled.
        if (m_typeChange)
            RebuildArguments();
        UpdateActions();
    });
}

// Collects the definition page into one record, either as it stands now or, with saved, as it was
// last saved. Both passes go through the same lines, so a field added here is automatically
// available to the comparisons in CheckJob and JobAlterText.
TJobInf TfrmJob::Job(bool saved) const
{
    // Line edits and combo boxes name their text differently. The choice is made at compile time,
    // and the branch that does not fit the control's type is never instantiated.
    const auto text = [saved](const auto* control) {
        if constexpr (std::is_base_of_v<QLineEdit, std::remove_cvref_t<decltype(*control)>>)
            return saved ? control->SaveValue() : control->text();
        else
            return saved ? control->SaveValue() : control->currentText();
    };
    const auto ticked = [saved](const QCheckBox* box) { return saved ? SavedChecked(box) : Checked(box); };
    auto job = NamedRecord<TJobInf>();
    job.wJobType = JobTypeOf(text(m_cmbType));
    job.sClsSchema = text(cmbClsSchema());
    job.sClsObject = text(cmbClsObject());
    TActionInf& action = job.wAction;
    // One list entry per line: "BEGIN\nNULL;\nEND;" gives three entries. An empty text gives one
    // empty entry, not an empty list.
    action.sSQL = (saved ? m_savedSQL : m_action->fraPLSQL()->txtSQL()->Text()).split(QLatin1Char('\n'));
    action.sSchema = text(m_action->cmbObjSchema());
    action.sPackage = text(m_action->cmbObjPackage());
    action.sObject = text(m_action->cmbObjObject());
    action.sRemote = text(m_action->txtRemote());
    action.sFile = text(m_action->txtFile());
    job.wRunTimeType = JobRunTimeOf(text(m_runTime->cmbRunTimeType()));
    job.sRepeat = text(m_runTime->txtRepeat());
    job.sStDate = text(m_runTime->txtStDate());
    job.sEdDate = text(m_runTime->txtEdDate());
    job.sCond = text(m_runTime->txtCond());
    job.sQueSchema = text(m_runTime->cmbQueSchema());
    job.sQueObject = text(m_runTime->cmbQueObject());
    job.sQueAgent = text(m_runTime->cmbAgent());
    job.sFWSchema = text(m_runTime->cmbFilSchema());
    job.sFWObject = text(m_runTime->cmbFilObject());
    job.sSchSchema = text(m_runTime->cmbSchSchema());
    job.sSchObject = text(m_runTime->cmbSchObject());
    job.wJobStyle = JobStyleOf(text(m_cmbStyle));
    job.bEnabled = ticked(m_chkEnabled);
    job.bAutoDrop = ticked(m_chkAutoDrop);
    job.sComment = text(m_txtComment);
    return job;
}

// Tells which kind of call the radio buttons select, now or, with saved, when ShowPageData last
// saved them. Procedure is the answer when none of the other three is on.
TJobCall TfrmJob::Call(bool saved) const
{
    const auto on = [saved](const TqzRadioButton* button) {
        return saved ? button->SaveValue() : button->isChecked();
    };
    if (on(m_action->rdoPackage()))
        return TJobCall::Package;
    if (on(m_action->rdoRemote()))
        return TJobCall::Remote;
    if (on(m_action->rdoName()))
        return TJobCall::Program;
    return TJobCall::Procedure;
}

// Turns the visible grid rows into records, each with the current and the saved value so that a
// change can be seen row by row. Columns missing from the layout give empty texts; an executable,
// for example, has only values.
QList<TqzJobArgumentRow> TfrmJob::ArgumentRows() const
{
    QList<TqzJobArgumentRow> rows;
    const auto cell = [this](int col, int row) {
        return col < 0 ? QString() : m_grdArgument->Cells(col, row);
    };
    for (int row = 1; row < m_grdArgument->RowCount(); ++row) {
        // Cells counts the header as row 0, while isRowHidden counts from the first data row, so
        // grid row 1 is row 0 here.
        if (m_grdArgument->isRowHidden(row - 1))
            continue;
        rows << TqzJobArgumentRow{cell(m_colName, row), cell(m_colType, row), cell(m_colDefault, row),
                                  cell(m_colValue, row),
                                  m_colValue < 0 ? QString() : m_grdArgument->GetSaveCells(m_colValue, row)};
    }
    return rows;
}

void TfrmJob::CheckCompile()
{
    TqzJobEditor::CheckCompile();
    // The saved record goes along with the current one, so the check can also weigh what changed.
    // The result names the control at fault by its object name, which is why those names must
    // match the ones CheckJob uses.
    if (const std::optional<TqzJobRefusal> refusal = CheckJob(Job(false), Call(false), Job(true), IsNew())) {
        QWidget* focus = refusal->Control == QLatin1String("txtSQL")
                             ? static_cast<QWidget*>(m_action->fraPLSQL()->txtSQL())
                             : findChild<QWidget*>(refusal->Control);
        // The signal is held back because the switch would otherwise run PageChanged, which could
        // rebuild the grid from an action that has just been refused.
        pagObject()->blockSignals(true);
        pagObject()->setCurrentWidget(tabDefine());
        pagObject()->blockSignals(false);
        Refuse(refusal->Message, focus);
    }
    // A hidden end date is empty: only a shown one is weighed.
    CheckDateOrder(m_runTime->txtStDate(), m_runTime->txtEdDate());
    // The grid follows an edited action before the statements are built.
    if (m_typeChange && pagObject()->currentWidget() == tabDefine()) {
        // Only the definition page needs this: on the way to another page PageChanged has already
        // brought the grid up to date.
        const TqzSqlWaitCursor wait;
        RebuildArguments();
    }
}

// Counts the arguments of a program by walking the result rows. AlterText uses it for the saved
// action when the caption holds no number; an unknown program gives 0.
int TfrmJob::GetStoredArgumentCount(const QString& schema, const QString& name)
{
    TqzQuery* query =
        Owner().OpenSQLWithParams(GetJobSQL(sqlSelProgramArg, TJobStructure(), DBVerEx()), {schema, name});
    const Closer close{query};
    int count = 0;
    for (; !query->eof(); query->next())
        ++count;
    return count;
}

QString TfrmJob::CreateText()
{
    const TJobInf job = Job(false);
    const TJobCall call = Call(false);
    return JobCreateText(job, call, CollectJobArguments(ArgumentRows(), job, call), DBVerEx());
}

QString TfrmJob::AlterText()
{
    const TJobInf job = Job(false);
    const TJobCall call = Call(false);
    const TJobInf saved = Job(true);
    const QList<TqzJobArgumentRow> rows = ArgumentRows();
    // A row-by-row comparison misses removed rows: after deleting the last of three rows, the
    // other two are unchanged. The differing row count, 2 against 3, still marks the arguments as
    // changed.
    const bool sameRows = m_grdArgument->RowCount() == m_grdArgument->SaveRowCount();
    const std::optional<int> count = ArgumentCountOf(m_lblArgNum->text());
    // The old count belongs to the program as saved, so the saved schema and object are looked up,
    // not those now in the fields.
    const int oldCount =
        count ? *count : GetStoredArgumentCount(saved.wAction.sSchema, saved.wAction.sObject);
    return JobAlterText(job, call, saved, Call(true), CollectJobArguments(rows, job, call),
                        JobArgumentsChanged(rows, job, call, sameRows), oldCount, DBVerEx());
}

QString TfrmJob::DropText(bool force)
{
    // Carries only the FORCE option. DEFER needs the fuller structure that actDeleteExecute fills.
    return TJobRecord<TJobInf>::Drop(NamedRecord<TJobInf>(), force, DBVerEx());
}

void TfrmJob::actDeleteExecute()
{
    if (IsNew())
        return;
    bool force = false;
    bool defer = false;
    // The dialog reports the ticks through these pointers, so both flags must outlive the call.
    // The second button, No, is the default.
    const TqzCheckList checks{{QStringLiteral("FORCE オプション"), &force},
                              {QStringLiteral("DEFER オプション"), &defer}};
    if (ShowCheckMessageBox(QStringLiteral("ジョブを削除しますか？"),
                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, checks) != IDYES)
        return;
    {
        // The block ends the wait cursor before the success message opens.
        const TqzSqlWaitCursor wait;
        TJobStructure job;
        job.JobInf << NamedRecord<TJobInf>();
        job.DropOption.bForce = force;
        job.DropOption.bDefer = defer;
        Owner().ExecuteSQL(QStringLiteral("BEGIN ") + GetJobSQL(sqlDropJob, job, DBVerEx()) +
                           QStringLiteral(" END;"));
    }
    ShowMessageBox(QStringLiteral("ジョブが削除されました。"), MB_OK | MB_ICONINFORMATION);
    // Edits to a job that no longer exists are pointless, so the modified mark is removed before
    // the window is closed.
    SetModified(false);
    actExitExecute();
}

void TfrmJob::actRunExecute()
{
    bool current = false;
    const TqzCheckList checks{{QStringLiteral("USE CURRENT SESSION オプション"), &current}};
    if (ShowCheckMessageBox(QStringLiteral("実行しますか？"), MB_YESNO | MB_ICONQUESTION, checks) != IDYES)
        return;
    const TqzSqlWaitCursor wait;
    TJobStructure job;
    // Only the name record is passed, so the server runs the job as stored. UpdateActions keeps
    // this command disabled while there are uncompiled edits.
    job.JobInf << NamedRecord<TJobInf>();
    job.RunOption.bUseCurrent = current;
    Owner().ExecuteSQL(QStringLiteral("BEGIN ") + GetJobSQL(sqlRunJob, job, DBVerEx()) +
                       QStringLiteral(" END;"));
}

void TfrmJob::actStopExecute()
{
    bool force = false;
    const TqzCheckList checks{{QStringLiteral("FORCE オプション"), &force}};
    if (ShowCheckMessageBox(QStringLiteral("停止しますか？"), MB_YESNO | MB_ICONQUESTION, checks) != IDYES)
        return;
    const TqzSqlWaitCursor wait;
    TJobStructure job;
    job.JobInf << NamedRecord<TJobInf>();
    job.StopOption.bForce = force;
    Owner().ExecuteSQL(QStringLiteral("BEGIN ") + GetJobSQL(sqlStopJob, job, DBVerEx()) +
                       QStringLiteral(" END;"));
}

// --- the argument page ---

void TfrmJob::SetGridLayout(const QStringList& headers)
{
    m_grdArgument->SetColCount(static_cast<int>(headers.size()));
    m_grdArgument->SetHeader(headers);
    for (int col = 0; col < headers.size(); ++col)
        m_grdArgument->SetColWidths(col, kColumnWidth);
    // indexOf gives -1 for a header that is not in the list, which is exactly the mark for an
    // absent column. The three headers of a procedure, without the default, give name 0, type 1,
    // default -1 and value 2.
    const auto index = [&headers](const char* header) {
        return static_cast<int>(headers.indexOf(QString::fromUtf8(header)));
    };
    m_colName = index("名前");
    m_colType = index("データ型");
    m_colDefault = index("デフォルト値");
    m_colValue = index("値");
}

void TfrmJob::AddArgumentRow(const QString& name, const QString& type, const QString& def,
                             const QString& value)
{
    // Row 0 is the header, so the first argument lands in row 1 and the grid grows to two rows.
    // SetGridLayout must have run before, as texts for absent columns are dropped.
    const int row = ++m_gridRows;
    m_grdArgument->SetRowCount(row + 1);
    const auto set = [this, row](int col, const QString& text) {
        if (col >= 0)
            m_grdArgument->SetCells(col, row, text);
    };
    set(m_colName, name);
    set(m_colType, type);
    set(m_colDefault, def);
    set(m_colValue, value);
}

QMap<int, QString> TfrmJob::StoredValues()
{
    // Keyed by the number the argument readers look up for each of their rows, so values meet
    // their arguments by position rather than by name. Rows without a number cannot be matched and
    // are left out.
    QMap<int, QString> values;
    TqzQuery* query = Owner().OpenSQLWithParams(GetJobSQL(sqlSelJobArg, TJobStructure(), DBVerEx()),
                                                {Schema(), ObjectName()});
    const Closer close{query};
    for (; !query->eof(); query->next())
        if (!query->fields(7).isNull())
            values.insert(static_cast<int>(query->fields(7).asInteger()), query->fields(9).asString());
    return values;
}

void TfrmJob::ReadExecutableValues(const QString& action)
{
    // A new job has nothing stored. For an existing one the rows carry a value alone, so the other
    // three texts stay empty.
    if (IsNew())
        return;
    TqzQuery* query = Owner().OpenSQLWithParams(GetJobSQL(sqlSelJobArg, TJobStructure(), DBVerEx()),
                                                {Schema(), ObjectName()});
    const Closer close{query};
    // A stored action that is not the one in the field has no values here.
    for (; !query->eof(); query->next())
        if (query->fields(4).asString() == TypeText() && query->fields(5).asString() == action)
            AddArgumentRow({}, {}, {}, query->fields(9).asString());
}

// Lists the arguments of the chosen program with name, type and default. An argument without a
// stored value gets an empty cell, and the grid then shows its default in grey.
void TfrmJob::ReadProgramArguments(bool withValues)
{
    const QMap<int, QString> values = withValues ? StoredValues() : QMap<int, QString>();
    TqzQuery* query = Owner().OpenSQLWithParams(
        GetJobSQL(sqlSelProgramArg, TJobStructure(), DBVerEx()),
        {m_action->cmbObjSchema()->currentText(), m_action->cmbObjObject()->currentText()});
    const Closer close{query};
    for (; !query->eof(); query->next())
        AddArgumentRow(query->fields(2).asString(), query->fields(4).asString(), query->fields(5).asString(),
                       values.value(static_cast<int>(query->fields(3).asInteger())));
}

void TfrmJob::ReadProcedureArguments(bool withValues)
{
    // The stored values are read completely, and their query closed, before the parameters are
    // opened.
    const QMap<int, QString> values = withValues ? StoredValues() : QMap<int, QString>();
    TqzQuery* query = m_tabArgument->OpenProcedureParameters(*m_action, DBVerEx());
    const Closer close{query};
    for (; !query->eof(); query->next())
        AddArgumentRow(query->fields(3).asString(), query->fields(5).asString(), {},
                       values.value(static_cast<int>(query->fields(4).asInteger())));
}

// Builds the argument grid anew for the action now in the fields: first the layout, then the rows
// from the database. Stored values are filled in only while the fields still name the loaded
// action. If the user changes procedure A to B, the parameters of B appear with empty values.
void TfrmJob::RebuildArguments()
{
    m_tabArgument->BeginGrid();
    m_gridRows = 0;
    struct Finish
    {
        TfrmJob& w;
        ~Finish()
        {
            // Runs also when a query fails halfway. The grid has to be finished before it is
            // saved, so that the saved row count, which AlterText compares against, is the final
            // one. Clearing the flag comes with it, as the grid now matches the action.
            w.m_tabArgument->FinishGrid(w.m_gridRows);
            w.m_grdArgument->Save();
            w.m_typeChange = false;
        }
    } finish{*this};
    const QString type = TypeText();
    const QStringList four{QStringLiteral("名前"), QStringLiteral("データ型"), QStringLiteral("デフォルト値"),
                           QStringLiteral("値")};
    const QStringList value{QStringLiteral("値")};
    const bool procedure = type == kStoredProcedure;
    // The values stored with the job belong to the fields as loaded.
    const bool sameType = !IsNew() && !m_cmbType->IsChanged();
    const bool sameObject = !m_action->cmbObjSchema()->IsChanged() &&
                            !m_action->cmbObjPackage()->IsChanged() && !m_action->cmbObjObject()->IsChanged();
    // Rows can be added or removed only where no parameter list is read from the database: for
    // executables and remote calls.
    m_tabArgument->tolInsDel()->setVisible(type == kExecutable ||
                                           (procedure && m_action->rdoRemote()->isChecked()));
    if (type == kExecutable) {
        m_txtFncName->setText(m_action->txtFile()->text());
        SetGridLayout(value);
        ReadExecutableValues(m_action->txtFile()->text());
    } else if (procedure && m_action->rdoRemote()->isChecked()) {
        m_txtFncName->setText(m_action->txtRemote()->text());
        SetGridLayout(value);
        // The text itself is compared in ReadExecutableValues, so only the switch to a remote call
        // has to be tested here.
        if (!m_action->rdoRemote()->IsChanged())
            ReadExecutableValues(m_action->txtRemote()->text());
    } else if (procedure && m_action->rdoName()->isChecked()) {
        m_txtFncName->setText(m_action->cmbObjObject()->currentText());
        SetGridLayout(four);
        ReadProgramArguments(sameType && sameObject && !m_action->rdoName()->IsChanged());
    } else if (procedure) {
        m_txtFncName->setText(m_action->cmbObjObject()->currentText());
        SetGridLayout({four.at(0), four.at(1), four.at(3)});
        // Both buttons are tested because a switch between procedure and package keeps the same
        // branch but names a different object.
        ReadProcedureArguments(sameType && sameObject && !m_action->rdoProcedure()->IsChanged() &&
                               !m_action->rdoPackage()->IsChanged());
    } else {
        // Scripts and chains take no arguments here: the grid keeps its headers and stays without
        // rows.
        m_txtFncName->clear();
        SetGridLayout(four);
    }
}

QString TfrmJob::DefaultShownAt(int col, int row) const
{
    if (col != m_colValue || m_colDefault < 0 || row < 1 || !m_grdArgument->Cells(col, row).isEmpty())
        return {};
    // Reached only for an empty value cell below the header in a layout with a default column.
    // With default 10 and an empty value this gives "10"; once the user types 20 the result is
    // empty.
    return m_grdArgument->Cells(m_colDefault, row);
}

void TfrmJob::SelectCell()
{
    const bool edit = m_colValue >= 0 && m_grdArgument->Col() == m_colValue && m_grdArgument->Row() > 0 &&
                      m_grdArgument->FixedRows() == 1;
    // The open editor is closed before editing is switched off, so that none stays on a cell that
    // must not be edited. Names, types and defaults come from the database and are read-only.
    if (!edit)
        m_grdArgument->SetEditorMode(false);
    m_grdArgument->SetOptions(edit ? goEditing : 0);
}

void TfrmJob::UpdateActions()
{
    TqzJobEditor::UpdateActions();
    // The base class may ask for an update before the constructor has made these actions, or
    // before the argument page exists; both are tested for that reason.
    if (!m_actRun)
        return;
    // Run and stop act on the stored job, so they are offered only when it exists and the window
    // shows it unedited.
    m_actRun->setEnabled(!Modified() && !IsNew());
    m_actStop->setEnabled(!Modified() && !IsNew());
    if (m_tabArgument)
        m_tabArgument->UpdateMoveActions();
}
