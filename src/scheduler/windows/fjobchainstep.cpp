/*
 * Edits one chain step: its type picks which kind of object the target boxes name, and flags,
 * credential and destination complete it. The step type box drives the rest, since its index
 * selects the target group's title, the query behind the target name list and the columns LoadRow
 * reads. Drop-down lists are queried when opened, for the owner typed at that moment. BuildScript
 * sends Current alone for a new step, and Current together with Saved for an existing one, so that
 * the alter script can be worked out from the two.
 */
#include "scheduler/windows/fjobchainstep.h"

#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "common/qzwaitcursor.h"
#include "platform/db/qzquery.h"
#include "scheduler/windows/chainsql.h"
#include "scheduler/windows/qzjobshared.h"
#include "shell/qzstdctl.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include <array>

namespace {

struct StepTypeItem
{
    const char* Text;
    const char* Type; // STEP_TYPE
};
// The position here is the index in the step type box, and the two constants below name positions
// in this array. Reordering or inserting an entry means changing them too.
constexpr std::array<StepTypeItem, 3> kStepTypes{
    {{"プログラム", "PROGRAM"}, {"イベント・スケジュール", "EVENT_SCHEDULE"}, {"チェーン", "SUBCHAIN"}}};
constexpr int kEventSchedule = 1;
constexpr int kSubchain = 2;

// Exact, case-sensitive lookup: "SUBCHAIN" gives 2, and a type that is not in the table gives -1,
// which callers have to handle before indexing.
int StepTypeIndex(const QString& type)
{
    for (int i = 0; i < static_cast<int>(kStepTypes.size()); ++i)
        if (type == QLatin1String(kStepTypes[i].Type))
            return i;
    return -1;
}

bool IsTrue(TqzQuery& row, int column)
{
    // Flags arrive as text; whatever is not exactly TRUE counts as not set.
    return row.fields(column).asString() == QLatin1String("TRUE");
}

} // namespace

const TqzJobEditorKind& TfrmJobStep::Kind()
{
    static const TqzJobEditorKind kind{
        {QStringLiteral("STEP"), otJobStep, QStringLiteral("JOBSTEP"), 52900, QSize(620, 420), true},
        QStringLiteral("STEP"),
        QStringLiteral("ステップ"),
        sqlSelChainStep};
    return kind;
}

TfrmJobStep::TfrmJobStep(TfrmObject& owner, const QString& chain)
    : TqzChainItemEditor(owner, Kind(), chain)
{
    setObjectName(QStringLiteral("frmJobStep"));
    const int version = owner.DBVerEx();
    auto* page = new QVBoxLayout(tabDefine());

    auto* typeRow = new QHBoxLayout;
    m_cmbStepType = Track(new TqzComboBox(tabDefine()));
    m_cmbStepType->setObjectName(QStringLiteral("cmbStepType"));
    for (const StepTypeItem& item : kStepTypes)
        m_cmbStepType->addItem(QString::fromUtf8(item.Text));
    typeRow->addWidget(new QLabel(QStringLiteral("タイプ"), tabDefine()));
    typeRow->addWidget(m_cmbStepType, 1);
    page->addLayout(typeRow);

    // Each owner box offers the users when dropped down.
    const auto group = [&](const char* name, const QString& caption, const char* schemaName,
                           const char* objectName) {
        auto* box = new TqzSchemaObjectGroup(caption, name, schemaName, objectName,
                                             TqzSchemaObjectGroup::Layout::Column, tabDefine());
        Track(box->cmbSchema());
        Track(box->cmbObject());
        TqzDropDownComboBox* owners = box->cmbSchema();
        // Captures the box pointer by value, because the handler runs long after this lambda's
        // locals are gone. Capturing them by reference would leave it dangling.
        owners->OnDropDown = [this, owners] {
            const TqzSqlWaitCursor wait;
            QStringList users;
            Owner().GetUser(users, true);
            FillDropDown(owners, users);
        };
        return box;
    };
    m_grpProgram =
        group("grpProgram", QString::fromUtf8(kStepTypes[0].Text), "cmbProgramSchema", "cmbProgramObject");
    m_grpCredential = group("grpCredentioal", QStringLiteral("資格証明"), "cmbCreSchema", "cmbCreObject");
    m_grpDestination = group("grpDestination", QStringLiteral("宛先"), "cmbDesSchema", "cmbDesObject");
    // The target on its own row, credential and destination side by side, the flags in two
    // columns: the page fits a window of the area's height.
    page->addWidget(m_grpProgram);
    auto* besides = new QHBoxLayout;
    besides->addWidget(m_grpCredential);
    besides->addWidget(m_grpDestination);
    page->addLayout(besides);
    // These handlers go through the group pointers, so they are set only after all three groups
    // exist. Each list is built afresh on every drop-down, following the type and owner then on
    // screen.
    cmbProgramObject()->OnDropDown = [this] { FillDropDown(cmbProgramObject(), TargetNames()); };
    cmbCreObject()->OnDropDown = [this] { FillDropDown(cmbCreObject(), CredentialNames()); };
    cmbDesObject()->OnDropDown = [this] { FillDropDown(cmbDesObject(), DestinationNames()); };

    auto* flags = new QGridLayout;
    int flag = 0;
    const auto check = [&](const char* name, const char* caption) {
        auto* box = Track(new TqzCheckBox(QString::fromUtf8(caption), tabDefine()));
        box->setObjectName(QString::fromLatin1(name));
        // Fills downwards, three to a column: the fourth flag (index 3) lands at row 0, column 1,
        // and the fifth at row 1, column 1.
        flags->addWidget(box, flag % 3, flag / 3);
        ++flag;
        return box;
    };
    m_chkSkip = check("chkSkip", "スキップ (SKIP)");
    m_chkPause = check("chkPause", "一時停止 (PAUSE)");
    m_chkPauseBefore = check("chkPauseBefore", "一時停止:開始前 (PAUSE_BEFORE)");
    m_chkRestartOnRecovery = check("chkRestartOnRecovery", "リカバリ時に再起動 (RESTART_ON_RECOVERY)");
    m_chkRestartOnFailure = check("chkRestartOnFailure", "失敗時に再起動 (RESTART_ON_FAILURE)");
    page->addLayout(flags);
    page->addStretch(1);

    // Credentials, destinations and restart on failure came with 11.2, pause before with 11.2.0.2.
    const bool from112 = version >= kVer1120;
    // Hidden controls are still created, so InitControls, Current and Saved can use them on every
    // version without null checks.
    m_grpCredential->setVisible(from112);
    m_grpDestination->setVisible(from112);
    m_chkRestartOnFailure->setVisible(from112);
    m_chkPauseBefore->setVisible(version >= kVer11202);

    // Connected last: filling the box can already change its index, and ShowStepType needs
    // m_grpProgram, which does not exist at that point.
    connect(m_cmbStepType, &QComboBox::currentIndexChanged, this, &TfrmJobStep::ShowStepType);
}

void TfrmJobStep::ShowStepType()
{
    m_grpProgram->setTitle(m_cmbStepType->currentText());
}

void TfrmJobStep::ChangedIsNew()
{
    TqzChainItemEditor::ChangedIsNew();
    // Type and target are fixed once the step exists.
    for (QWidget* w : std::initializer_list<QWidget*>{m_cmbStepType, cmbProgramSchema(), cmbProgramObject()})
        w->setEnabled(IsNew());
}

QStringList TfrmJobStep::Names(const QString& sql, const QString& owner) const
{
    // Without an owner there is nothing to search for, so the list stays empty and no query is
    // sent.
    if (IsBlankText(owner))
        return {};
    const TqzSqlWaitCursor wait;
    TqzQuery* query = Owner().OpenSQLWithParams(sql, {owner});
    // Closes the query on every way out, including an exception while rows are being fetched.
    struct Close
    {
        TqzQuery* q;
        ~Close() { q->close(); }
    } close{query};
    QStringList names;
    for (; !query->eof(); query->next())
        names << query->fields(0).asString();
    return names;
}

QStringList TfrmJobStep::TargetNames() const
{
    const QString owner = cmbProgramSchema()->currentText();
    // The default branch serves programs and also an index of -1, the same fallback to a program
    // that Current uses.
    switch (m_cmbStepType->currentIndex()) {
    case kEventSchedule:
        return Names(
            QStringLiteral("SELECT SCHEDULE_NAME FROM ALL_SCHEDULER_SCHEDULES WHERE OWNER LIKE :OWNER "
                           "AND SCHEDULE_TYPE = ") +
                QuoteLiteral(QStringLiteral("EVENT")) + QStringLiteral(" ORDER BY SCHEDULE_NAME"),
            owner);
    case kSubchain: {
        // A chain is never its own subchain.
        QStringList chains =
            Names(QStringLiteral("SELECT CHAIN_NAME FROM ALL_SCHEDULER_CHAINS WHERE OWNER LIKE "
                                 ":OWNER ORDER BY CHAIN_NAME"),
                  owner);
        chains.removeAll(ChainName());
        return chains;
    }
    default:
        // In DBA mode the DBA_ view lists the programs of the whole database; otherwise only those
        // the connected user may access are offered.
        return Names(Owner().DBAMODE()
                         ? QStringLiteral("SELECT PROGRAM_NAME FROM DBA_SCHEDULER_PROGRAMS WHERE "
                                          "OWNER LIKE :OWNER ORDER BY PROGRAM_NAME")
                         : QStringLiteral("SELECT PROGRAM_NAME FROM ALL_SCHEDULER_PROGRAMS WHERE "
                                          "OWNER LIKE :OWNER ORDER BY PROGRAM_NAME"),
                     owner);
    }
}

QStringList TfrmJobStep::CredentialNames() const
{
    return Names(
        QStringLiteral("SELECT CREDENTIAL_NAME FROM ALL_SCHEDULER_CREDENTIALS WHERE OWNER LIKE :OWNER "
                       "ORDER BY CREDENTIAL_NAME"),
        cmbCreSchema()->currentText());
}

QStringList TfrmJobStep::DestinationNames() const
{
    return Names(QStringLiteral("SELECT DESTINATION_NAME FROM ALL_SCHEDULER_DB_DESTS WHERE OWNER LIKE :OWNER "
                                "ORDER BY DESTINATION_NAME"),
                 cmbDesSchema()->currentText());
}

void TfrmJobStep::InitControls()
{
    for (TqzComboBox* box : {cmbProgramSchema(), cmbProgramObject(), cmbCreSchema(), cmbCreObject(),
                             cmbDesSchema(), cmbDesObject()})
        box->SetCurrentTextAsIs(QString());
    for (TqzCheckBox* box :
         {m_chkSkip, m_chkPause, m_chkPauseBefore, m_chkRestartOnRecovery, m_chkRestartOnFailure})
        box->setChecked(false);
    // Nothing above touches the type box, so no index change would refresh the title; it is set
    // directly.
    ShowStepType();
}

void TfrmJobStep::LoadRow(TqzQuery& row)
{
    cmbCreSchema()->SetCurrentTextAsIs(row.fields(3).asString());
    cmbCreObject()->SetCurrentTextAsIs(row.fields(4).asString());
    // Owner and name of the destination come in one column and are split for the two boxes.
    const TqzStepDestination destination = SplitStepDestination(row.fields(5).asString());
    cmbDesSchema()->SetCurrentTextAsIs(destination.Owner);
    cmbDesObject()->SetCurrentTextAsIs(destination.Name);
    m_chkSkip->setChecked(IsTrue(row, 6));
    m_chkPause->setChecked(IsTrue(row, 7));
    if (DBVerEx() >= kVer11202)
        m_chkPauseBefore->setChecked(IsTrue(row, 8));
    m_chkRestartOnRecovery->setChecked(IsTrue(row, 9));
    m_chkRestartOnFailure->setChecked(IsTrue(row, 10));
    // Must come before the target is read, because the choice of target columns below depends on
    // the type box. An unknown type leaves the box at its present entry.
    const int type = StepTypeIndex(row.fields(11).asString());
    if (type >= 0)
        m_cmbStepType->setCurrentIndex(type);
    // Setting an index that is already current sends no signal, so the title is refreshed here in
    // any case.
    ShowStepType();
    // An event schedule has its owner and name in columns 14 and 15; a program or subchain has
    // them in 12 and 13.
    const int target = m_cmbStepType->currentIndex() == kEventSchedule ? 14 : 12;
    cmbProgramSchema()->SetCurrentTextAsIs(row.fields(target).asString());
    cmbProgramObject()->SetCurrentTextAsIs(row.fields(target + 1).asString());
}

QList<QWidget*> TfrmJobStep::TrackedControls() const
{
    return {
        cmbProgramSchema(),   cmbProgramObject(), cmbCreSchema(), cmbCreObject(),   cmbDesSchema(),
        cmbDesObject(),       m_chkSkip,          m_chkPause,     m_chkPauseBefore, m_chkRestartOnRecovery,
        m_chkRestartOnFailure};
}

void TfrmJobStep::CheckCompile()
{
    TqzJobEditor::CheckCompile();
    // The title follows the step type, so the message names the kind of object that is missing,
    // for instance チェーン for a subchain.
    const QString target = m_grpProgram->title();
    if (IsBlankText(cmbProgramSchema()->currentText()))
        Refuse(target + QStringLiteral(" のスキーマを入力して下さい。"), cmbProgramSchema());
    if (IsBlankText(cmbProgramObject()->currentText()))
        Refuse(target + QStringLiteral(" のオブジェクトを入力して下さい。"), cmbProgramObject());
}

TChainStepInf TfrmJobStep::Current() const
{
    auto inf = ItemRecord<TChainStepInf>();
    inf.sCreSchema = cmbCreSchema()->currentText();
    inf.sCreObject = cmbCreObject()->currentText();
    inf.sDesSchema = cmbDesSchema()->currentText();
    inf.sDesObject = cmbDesObject()->currentText();
    inf.bSkip = Checked(m_chkSkip);
    inf.bPause = Checked(m_chkPause);
    inf.bPauseBefore = Checked(m_chkPauseBefore);
    inf.bRestartOnRecovery = Checked(m_chkRestartOnRecovery);
    inf.bRestartOnFailure = Checked(m_chkRestartOnFailure);
    const int type = m_cmbStepType->currentIndex();
    // With nothing selected the index is -1, which would read outside the array; the step then
    // counts as a PROGRAM.
    inf.sStepType = QLatin1String(kStepTypes[type < 0 ? 0 : type].Type);
    inf.sProgramSchema = cmbProgramSchema()->currentText();
    inf.sProgramObject = cmbProgramObject()->currentText();
    return inf;
}

TChainStepInf TfrmJobStep::Saved() const
{
    // The step type has no saved counterpart below and keeps the value from Current. For an
    // existing step the two cannot differ through user input, as ChangedIsNew disables the type
    // box.
    TChainStepInf inf = Current();
    inf.sCreSchema = cmbCreSchema()->SaveValue();
    inf.sCreObject = cmbCreObject()->SaveValue();
    inf.sDesSchema = cmbDesSchema()->SaveValue();
    inf.sDesObject = cmbDesObject()->SaveValue();
    inf.bSkip = SavedChecked(m_chkSkip);
    inf.bPause = SavedChecked(m_chkPause);
    inf.bPauseBefore = SavedChecked(m_chkPauseBefore);
    inf.bRestartOnRecovery = SavedChecked(m_chkRestartOnRecovery);
    inf.bRestartOnFailure = SavedChecked(m_chkRestartOnFailure);
    inf.sProgramSchema = cmbProgramSchema()->SaveValue();
    inf.sProgramObject = cmbProgramObject()->SaveValue();
    return inf;
}

QStringList TfrmJobStep::BuildScript()
{
    if (!IsActive(tabDefine()))
        return {};
    return ScriptLines(IsNew() ? StepCreateScript(Current(), DBVerEx())
                               : StepAlterScript(Current(), Saved(), DBVerEx()));
}

QString TfrmJobStep::DropText(bool force)
{
    TJobStructure job;
    // Only the record identifying the step is needed for a drop; the contents of the boxes play no
    // part.
    job.ChainStepInf << ItemRecord<TChainStepInf>();
    job.DropOption.bForce = force;
    return GetJobSQL(sqlDropChainStep, job, DBVerEx());
}
