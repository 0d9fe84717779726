/*
 * Edits a schedule record whose fields depend on its run-time type: a repeat interval, a queue
 * event or a file watcher event. InitControls fills the panel for a new schedule and LoadRow from
 * a query row; both set the type first and let SetRunTimeControls show the matching fields before
 * type-specific values go in. CheckCompile then tests what the type requires. Current and Saved
 * describe the edited and the stored state as two records of the same shape. While m_loading is
 * set, the type box's change signal is ignored.
 */
#include "scheduler/windows/fjobschedule.h"

#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "platform/db/qzquery.h"
#include "scheduler/windows/qzjobshared.h"
#include "shell/qzstdctl.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {

} // namespace

// Built on first use and kept for the program's life, so the reference stays valid for the
// constructor, which hands the whole kind to the base class, and for Create, which needs only its
// Editor part.
const TqzJobEditorKind& TfrmJobSchedule::Kind()
{
    static const TqzJobEditorKind kind{
        {QStringLiteral("SCHEDULE"), otJobSchedule, QStringLiteral("SCHEDULE"), 52200, QSize(560, 460), true},
        QStringLiteral("SCHEDULE"),
        QStringLiteral("スケジュール"),
        sqlSelSchedule};
    return kind;
}

TfrmJobSchedule* TfrmJobSchedule::Create(TfrmObject& owner, const QString& schema, const QString& name,
                                         TOpenMode mode)
{
    return Open<TfrmJobSchedule>(Kind().Editor, owner, schema, name, mode);
}

TfrmJobSchedule::TfrmJobSchedule(TfrmObject& owner)
    : TqzJobRecordEditor<TScheduleInf>(owner, Kind())
{
    setObjectName(QStringLiteral("frmJobSchedule"));
    auto* page = new QVBoxLayout(tabDefine());
    const auto edit = [&](QWidget* parent, const char* name) {
        auto* e = Track(new TqzStrEdit(parent));
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    m_runTime = new TqzJobRunTimePanel(tabDefine(), {{rttREPEAT, rttQUE, rttFILEWATCHER}, true, false},
                                       owner.DBVerEx(), [this](QWidget* control) { Track(control); });
    page->addWidget(m_runTime->grpRunTime());

    auto* comment = new QHBoxLayout;
    m_txtComment = edit(tabDefine(), "txtComment");
    comment->addWidget(new QLabel(QStringLiteral("コメント"), tabDefine()));
    comment->addWidget(m_txtComment, 1);
    page->addLayout(comment);
    page->addStretch(1);

    // The lists are filled when a box is dropped down, not when the editor opens.
    m_runTime->cmbQueSchema()->OnDropDown = [this] {
        FillDropDown(m_runTime->cmbQueSchema(), SchedulerUserNames(Owner()));
    };
    m_runTime->cmbFilSchema()->OnDropDown = [this] {
        FillDropDown(m_runTime->cmbFilSchema(), SchedulerUserNames(Owner()));
    };
    // Queue names depend on the schema, which is read at the moment of opening, so a schema
    // changed just before is respected. The file watcher box below works the same way.
    m_runTime->cmbQueObject()->OnDropDown = [this] {
        FillDropDown(m_runTime->cmbQueObject(),
                     SchedulerQueueNames(Owner(), m_runTime->cmbQueSchema()->currentText()));
    };
    m_runTime->cmbAgent()->OnDropDown = [this] {
        FillDropDown(m_runTime->cmbAgent(), SchedulerAgentNames(Owner()));
    };
    m_runTime->cmbFilObject()->OnDropDown = [this] {
        FillDropDown(m_runTime->cmbFilObject(),
                     SchedulerObjectNames(Owner(), m_runTime->cmbFilSchema()->currentText(),
                                          QStringLiteral("FILE WATCHER")));
    };
    connect(m_runTime->cmbRunTimeType(), &QComboBox::currentIndexChanged, this, [this] {
        // InitControls and LoadRow call SetRunTimeControls themselves at the point where it suits
        // their order; the signal matters only for a change by the user.
        if (!m_loading)
            SetRunTimeControls();
    });
}

// Text that RunTimeTypeOf does not know gives a negative number and is treated as a repeating
// schedule, so callers always get a usable type.
TRunTimeType TfrmJobSchedule::RunTimeType(const QString& item) const
{
    const int type = RunTimeTypeOf(item);
    return type < 0 ? rttREPEAT : static_cast<TRunTimeType>(type);
}

// Must run before type-specific fields are filled, since it empties those the current type does
// not show.
void TfrmJobSchedule::SetRunTimeControls()
{
    const TqzRunTimeFields f =
        RunTimeFieldsOf(RunTimeType(m_runTime->cmbRunTimeType()->currentText()), DBVerEx());
    m_runTime->ShowFields(f);
    // A hidden field holds nothing: switching the type discards the other types' values.
    m_runTime->ClearHidden(f);
}

void TfrmJobSchedule::InitControls()
{
    m_loading = true;
    m_runTime->cmbRunTimeType()->setCurrentIndex(0);
    m_runTime->txtRepeat()->clear();
    // A schedule starts now and, until the user gives an end, never ends.
    m_runTime->txtStDate()->setText(CurrentTimeExpression(Owner()));
    m_runTime->txtEdDate()->clear();
    m_txtComment->clear();
    SetRunTimeControls();
    m_loading = false;
}

// Fields are read by position, so the numbers have to follow the column order of the select in
// Kind().
void TfrmJobSchedule::LoadRow(TqzQuery& row)
{
    m_loading = true;
    // Clears the flag on every way out. If an exception left it set, later type changes by the
    // user would no longer switch the fields.
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_loading};
    const QString type = row.fields(2).asString();
    // Repeat is the fallback for all other types, and also for FILE_WATCHER on a server below
    // kVer1120.
    TRunTimeType runTime = rttREPEAT;
    if (type == QLatin1String("EVENT"))
        runTime = rttQUE;
    else if (type == QLatin1String("FILE_WATCHER") && DBVerEx() >= kVer1120)
        runTime = rttFILEWATCHER;
    // Looked up by the type stored with the item rather than by list position, so the order of the
    // entries does not matter.
    m_runTime->cmbRunTimeType()->setCurrentIndex(
        m_runTime->cmbRunTimeType()->findData(static_cast<int>(runTime)));
    // The signal is suppressed during loading, so this has to be called by hand, and ahead of the
    // values below: it would otherwise clear them or leave the former type's fields showing.
    SetRunTimeControls();
    if (runTime == rttREPEAT)
        m_runTime->txtRepeat()->setText(row.fields(4).asString());
    m_runTime->txtStDate()->setText(LoadedDateExpression(row.fields(13).asString()));
    m_runTime->txtEdDate()->setText(LoadedDateExpression(row.fields(14).asString()));
    // The condition is shared by both event types, while queue and file watcher names have fields
    // of their own.
    if (runTime != rttREPEAT)
        m_runTime->txtCond()->setText(row.fields(8).asString());
    if (runTime == rttQUE) {
        m_runTime->cmbQueSchema()->SetCurrentTextAsIs(row.fields(5).asString());
        m_runTime->cmbQueObject()->SetCurrentTextAsIs(row.fields(6).asString());
        m_runTime->cmbAgent()->SetCurrentTextAsIs(row.fields(7).asString());
    }
    if (runTime == rttFILEWATCHER) {
        m_runTime->cmbFilSchema()->SetCurrentTextAsIs(row.fields(9).asString());
        m_runTime->cmbFilObject()->SetCurrentTextAsIs(row.fields(10).asString());
    }
    m_txtComment->setText(row.fields(12).asString());
}

QList<QWidget*> TfrmJobSchedule::TrackedControls() const
{
    return m_runTime->TrackedControls() << m_txtComment;
}

void TfrmJobSchedule::CheckCompile()
{
    TqzJobEditor::CheckCompile();
    switch (RunTimeType(m_runTime->cmbRunTimeType()->currentText())) {
    case rttQUE:
        if (IsBlankText(m_runTime->cmbQueSchema()->currentText()))
            Refuse(QStringLiteral("キューのスキーマ名を入力して下さい。"), m_runTime->cmbQueSchema());
        if (IsBlankText(m_runTime->cmbQueObject()->currentText()))
            Refuse(QStringLiteral("キュー名を入力して下さい。"), m_runTime->cmbQueObject());
        // A blank condition is refused only for an existing schedule; a new one may be created
        // without it.
        if (!IsNew() && IsBlankText(m_runTime->txtCond()->text()))
            Refuse(QStringLiteral("条件を入力して下さい。"), m_runTime->txtCond());
        break;
    case rttFILEWATCHER:
        if (IsBlankText(m_runTime->cmbFilSchema()->currentText()))
            Refuse(QStringLiteral("ファイル・ウォッチャのスキーマ名を入力して下さい。"),
                   m_runTime->cmbFilSchema());
        if (IsBlankText(m_runTime->cmbFilObject()->currentText()))
            Refuse(QStringLiteral("ファイル・ウォッチャ名を入力して下さい。"), m_runTime->cmbFilObject());
        if (!IsNew() && IsBlankText(m_runTime->txtCond()->text()))
            Refuse(QStringLiteral("条件を入力して下さい。"), m_runTime->txtCond());
        break;
    default:
        // A new schedule needs an interval. An existing one may do without it as long as it has a
        // start date: a blank interval with a start date is refused when new and accepted when
        // altered.
        if (IsNew() && IsBlankText(m_runTime->txtRepeat()->text()))
            Refuse(QStringLiteral("繰り返し間隔を入力して下さい。"), m_runTime->txtRepeat());
        if (!IsNew() && IsBlankText(m_runTime->txtRepeat()->text()) &&
            IsBlankText(m_runTime->txtStDate()->text()))
            Refuse(QStringLiteral("繰り返し間隔か開始日のどちらか入力して下さい。"), m_runTime->txtRepeat());
        break;
    }
    // Applies to all types, as each has a start and an end date.
    CheckDateOrder(m_runTime->txtStDate(), m_runTime->txtEdDate());
}

// Fills only the fields of the selected type; the others stay as NamedRecord returned them.
TScheduleInf TfrmJobSchedule::Current() const
{
    auto inf = NamedRecord<TScheduleInf>();
    inf.wRunTimeType = RunTimeType(m_runTime->cmbRunTimeType()->currentText());
    inf.sStDate = m_runTime->txtStDate()->text();
    inf.sEdDate = m_runTime->txtEdDate()->text();
    inf.sComment = m_txtComment->text();
    if (inf.wRunTimeType == rttREPEAT) {
        inf.sRepeat = m_runTime->txtRepeat()->text();
    } else {
        inf.sCond = m_runTime->txtCond()->text();
        if (inf.wRunTimeType == rttQUE) {
            inf.sQueSchema = m_runTime->cmbQueSchema()->currentText();
            inf.sQueObject = m_runTime->cmbQueObject()->currentText();
            inf.sQueAgent = m_runTime->cmbAgent()->currentText();
        } else {
            inf.sFWSchema = m_runTime->cmbFilSchema()->currentText();
            inf.sFWObject = m_runTime->cmbFilObject()->currentText();
        }
    }
    return inf;
}

// Mirrors Current field by field, but branches on the stored type. After a switch from queue to
// repeat, this record still carries the queue names and condition while Current carries the
// interval. A field added to one has to be added to the other.
TScheduleInf TfrmJobSchedule::Saved() const
{
    auto inf = NamedRecord<TScheduleInf>();
    inf.wRunTimeType = RunTimeType(m_runTime->cmbRunTimeType()->SaveValue());
    inf.sStDate = m_runTime->txtStDate()->SaveValue();
    inf.sEdDate = m_runTime->txtEdDate()->SaveValue();
    inf.sComment = m_txtComment->SaveValue();
    if (inf.wRunTimeType == rttREPEAT) {
        inf.sRepeat = m_runTime->txtRepeat()->SaveValue();
    } else {
        inf.sCond = m_runTime->txtCond()->SaveValue();
        if (inf.wRunTimeType == rttQUE) {
            inf.sQueSchema = m_runTime->cmbQueSchema()->SaveValue();
            inf.sQueObject = m_runTime->cmbQueObject()->SaveValue();
            inf.sQueAgent = m_runTime->cmbAgent()->SaveValue();
        } else {
            inf.sFWSchema = m_runTime->cmbFilSchema()->SaveValue();
            inf.sFWObject = m_runTime->cmbFilObject()->SaveValue();
        }
    }
    return inf;
}
