/*
 * Moves one sequence between the dictionary, the form and DDL text. ShowDef writes a definition
 * into the controls and keeps it as m_loaded; Edited reads the controls back. Comparing the two
 * decides whether the sequence is altered or created again, and the ALTER lines are built from the
 * same pair. The privileges and cross-reference pages hold frames of their own, which are told the
 * sequence when their page is active. ShowDef and Edited use the controls without checks, so the
 * define page has to be built before either runs.
 */
#include "editors/schema/fseq.h"

#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "editors/schema/seqddl.h"
#include "editors/table/rcross.h"
#include "editors/table/rgrant.h"
#include "shell/eabort.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

const TqzEditorKind& TfrmSeq::EditorKind()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid. Create and the constructor both take the kind from here and so cannot disagree.
    static const TqzEditorKind kind{QStringLiteral("SEQUENCE"), otSequence, QStringLiteral("SEQ"), 11300,
                                    QSize(761, 416)};
    return kind;
}

TfrmSeq* TfrmSeq::Create(TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode)
{
    return Open<TfrmSeq>(EditorKind(), owner, schema, name, mode);
}

void TfrmSeq::GetScript(TfrmObject& owner, const QString& schema, const QString& name, QIODevice& stream)
{
    // Reads the dictionary, not an open editor, so edits not yet applied do not reach the script.
    // A sequence that is not found leaves the stream untouched.
    const std::optional<TqzSequenceDef> def = LoadSequence(owner.Session(), schema, name);
    if (!def)
        return;
    const TqzScriptNaming naming(owner);
    // The prefix is joined to the quoted name as it stands, so any separating dot has to be part
    // of the prefix already.
    WriteEditorScript(stream, SequenceCreateLines(*def, naming.Prefix(schema) + QuoteIdentifier(name)));
}

TfrmSeq::TfrmSeq(TfrmObject& owner)
    : TqzObjEditor(owner, EditorKind())
{
    setObjectName(QStringLiteral("frmSeq"));
    // The order matters: ShowDef at the end writes into the controls BuildDefinePage makes.
    // Showing a default definition also gives m_loaded a starting value before any load.
    BuildDefinePage();
    BuildFramePages();
    ShowDef(TqzSequenceDef{});
}

void TfrmSeq::BuildFramePages()
{
    // Wraps a frame in a named tab page. The frames are created without a parent; setParent hands
    // them to the tab, which then deletes them with itself under Qt's ownership rules.
    const auto page = [this](const char* name, QWidget* frame, const QString& caption) {
        auto* tab = new QWidget;
        tab->setObjectName(QString::fromLatin1(name));
        frame->setParent(tab);
        auto* layout = new QHBoxLayout(tab);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(frame);
        AddPage(tab, caption);
        return tab;
    };
    m_fraGrant = new TfraGrant;
    m_fraGrant->setObjectName(QStringLiteral("fraGrant"));
    m_tabGrant = page("tabGrant", m_fraGrant, QStringLiteral("権限"));
    SetPrivilegesPage(m_tabGrant);
    m_fraCross = new TfraCross;
    m_fraCross->setObjectName(QStringLiteral("fraCross"));
    m_tabCross = page("tabCross", m_fraCross, QStringLiteral("相関"));
}

QWidget* TfrmSeq::OpeningPage(TOpenMode mode) const
{
    if (mode == omGrant)
        return m_tabGrant;
    if (mode == omCross)
        return m_tabCross;
    return TqzObjEditor::OpeningPage(mode);
}

QList<QWidget*> TfrmSeq::ExistingOnlyPages() const
{
    // Appends to the list the base class returns, so its pages stay included. Both frames look a
    // sequence up by schema and name, which gives nothing useful until it exists.
    return TqzObjEditor::ExistingOnlyPages() << m_tabGrant << m_tabCross;
}

void TfrmSeq::BuildDefinePage()
{
    m_actInc = NewAction(QStringLiteral("actInc"), QStringLiteral("加算(&I)"),
                         QStringLiteral("SEQUENCEの現在値に増分値を加算します。"), 63);
    // The hint's short side is the word alone.
    m_actInc->setToolTip(QStringLiteral("加算"));
    m_actInc->setProperty("hint", QStringLiteral("加算|SEQUENCEの現在値に増分値を加算します。"));
    connect(m_actInc, &QAction::triggered, this, [this] { RunCommand(this, [this] { actIncExecute(); }); });
    mnuObject()->addSeparator();
    mnuObject()->addAction(m_actInc);

    // The two settings are opposites: a field that accepts a sign cannot be limited to digits.
    // Only the cache size is made without minus; limits, increment and last number of an Oracle
    // sequence may be negative, as in one counting down from -1 by -1.
    const auto numberEdit = [this](const char* name, bool minus) {
        auto* edit = new TqzNumEdit(tabDefine());
        edit->setObjectName(QString::fromLatin1(name));
        edit->SetAllowMinus(minus);
        edit->SetNumbersOnly(!minus);
        edit->setMinimumWidth(260);
        WatchChanges(edit);
        return edit;
    };
    // Does not watch the box for changes. The cycle and order boxes are registered below, while
    // the two limit boxes report through their own click handlers.
    const auto checkBox = [this](const char* name, const QString& caption) {
        auto* box = new TqzCheckBox(caption, tabDefine());
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    const auto label = [this](const QString& caption) { return new QLabel(caption, tabDefine()); };

    m_txtLastNo = numberEdit("txtLastNo", true);
    m_txtMin = numberEdit("txtMin", true);
    m_txtMax = numberEdit("txtMax", true);
    m_txtInc = numberEdit("txtInc", true);
    m_txtCache = numberEdit("txtCache", false);
    m_chkNoMin = checkBox("chkNoMin", QStringLiteral("NoMinValue"));
    m_chkNomax = checkBox("chkNomax", QStringLiteral("NoMaxValue"));
    m_chkCycle = checkBox("chkCycle", QStringLiteral("繰り返し"));
    m_chkOrder = checkBox("chkOrder", QStringLiteral("順序保証"));
    WatchChanges(m_chkCycle);
    WatchChanges(m_chkOrder);
    // The clicked signal comes from the user only; setChecked does not emit it. Loading a
    // definition therefore does not run these handlers, and ShowDef has to enable or disable the
    // limit fields itself.
    connect(m_chkNoMin, &QAbstractButton::clicked, this, &TfrmSeq::chkNoMinClick);
    connect(m_chkNomax, &QAbstractButton::clicked, this, &TfrmSeq::chkNomaxClick);

    m_lblLastNo = label(QStringLiteral("最終番号"));
    m_lblLastNo->setObjectName(QStringLiteral("lblLastNo"));
    m_pnlCurrent = new QWidget(tabDefine());
    m_pnlCurrent->setObjectName(QStringLiteral("pnlCurrent"));
    auto* currentRow = new QHBoxLayout(m_pnlCurrent);
    currentRow->setContentsMargins(12, 0, 0, 0);
    m_lblCurrent = new QLabel(QStringLiteral("現 在 値"), m_pnlCurrent);
    m_lblCurrent->setObjectName(QStringLiteral("lblCurrent"));
    m_lblCurrentValue = new QLabel(QStringLiteral("(不明)"), m_pnlCurrent);
    m_lblCurrentValue->setObjectName(QStringLiteral("lblCurrentValue"));
    m_lblCurrentValue->setFrameShape(QFrame::StyledPanel);
    m_lblCurrentValue->setMinimumWidth(200);
    m_btnInc = new QPushButton(m_pnlCurrent);
    m_btnInc->setObjectName(QStringLiteral("btnInc"));
    // Text, icon and tip are copied once, so a later change to the action would not show on the
    // button. The enabled state is carried over in UpdateActions.
    m_btnInc->setText(m_actInc->text());
    m_btnInc->setIcon(m_actInc->icon());
    m_btnInc->setToolTip(m_actInc->statusTip());
    connect(m_btnInc, &QPushButton::clicked, m_actInc, &QAction::trigger);
    currentRow->addWidget(m_lblCurrent);
    currentRow->addWidget(m_lblCurrentValue);
    currentRow->addWidget(m_btnInc);
    currentRow->addStretch(1);

    auto* grid = new QGridLayout(tabDefine());
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    grid->addWidget(m_lblLastNo, 0, 0);
    grid->addWidget(m_txtLastNo, 0, 1);
    grid->addWidget(m_pnlCurrent, 0, 2, 1, 2);
    grid->addWidget(label(QStringLiteral("最 小 値")), 1, 0);
    grid->addWidget(m_txtMin, 1, 1);
    grid->addWidget(m_chkNoMin, 1, 2);
    grid->addWidget(label(QStringLiteral("最 大 値")), 2, 0);
    grid->addWidget(m_txtMax, 2, 1);
    grid->addWidget(m_chkNomax, 2, 2);
    grid->addWidget(label(QStringLiteral("増 分 値")), 3, 0);
    grid->addWidget(m_txtInc, 3, 1);
    grid->addWidget(label(QStringLiteral("キャッシュ")), 4, 0);
    grid->addWidget(m_txtCache, 4, 1);
    auto* flags = new QHBoxLayout;
    flags->addWidget(m_chkCycle);
    flags->addSpacing(24);
    flags->addWidget(m_chkOrder);
    flags->addStretch(1);
    grid->addLayout(flags, 5, 1, 1, 3);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(6, 1);
}

void TfrmSeq::ShowDef(const TqzSequenceDef& def)
{
    m_txtLastNo->setText(def.LastNumber);
    m_txtMin->setText(def.MinValue);
    m_txtMax->setText(def.MaxValue);
    m_txtInc->setText(def.IncrementBy);
    m_txtCache->setText(def.Cache);
    m_chkNoMin->setChecked(def.NoMin);
    m_chkNomax->setChecked(def.NoMax);
    m_chkCycle->setChecked(def.Cycle);
    m_chkOrder->setChecked(def.Order);
    m_txtMin->setEnabled(!def.NoMin);
    m_txtMax->setEnabled(!def.NoMax);
    // Saving comes after all values are set, so the state each control saves belongs to the
    // definition just shown and not to a mix of old and new.
    for (TqzCustomEdit* edit : {m_txtLastNo, m_txtMin, m_txtMax, m_txtInc, m_txtCache})
        edit->Save();
    for (TqzCheckBox* box : {m_chkNoMin, m_chkNomax, m_chkCycle, m_chkOrder})
        box->Save();
    m_loaded = def;
}

TqzSequenceDef TfrmSeq::Edited() const
{
    // Numbers stay text throughout, so a 28-digit maximum, too large for a 64-bit integer, keeps
    // every digit. The limit texts are returned even when NoMin or NoMax is set; whoever uses the
    // result has to look at the flags first.
    TqzSequenceDef def;
    def.LastNumber = m_txtLastNo->text();
    def.MinValue = m_txtMin->text();
    def.MaxValue = m_txtMax->text();
    def.IncrementBy = m_txtInc->text();
    def.Cache = m_txtCache->text();
    def.NoMin = m_chkNoMin->isChecked();
    def.NoMax = m_chkNomax->isChecked();
    def.Cycle = m_chkCycle->isChecked();
    def.Order = m_chkOrder->isChecked();
    return def;
}

bool TfrmSeq::LoadDefine()
{
    if (IsNew()) {
        // A new sequence keeps what the user typed; it becomes the baseline.
        ShowDef(Edited());
        return true;
    }
    const std::optional<TqzSequenceDef> def = LoadSequence(Owner().Session(), Schema(), ObjectName());
    // Leaves the controls and m_loaded as they were when the sequence is no longer found.
    if (!def)
        return false;
    ShowDef(*def);
    // Kept out of the definition, so the current value plays no part in the comparison with
    // m_loaded. It is queried only in smShow; other modes show the "unknown" text.
    m_lblCurrentValue->setText(SourceMode == smShow
                                   ? SequenceCurrentValue(Owner().Session(), Schema(), ObjectName())
                                   : QStringLiteral("(不明)"));
    return true;
}

void TfrmSeq::ShowPageData()
{
    // Only the page in front is filled, so a hidden page costs no query until it is shown.
    if (IsActive(m_tabGrant))
        m_fraGrant->ShowData(Schema(), ObjectName());
    if (IsActive(m_tabCross))
        m_fraCross->ShowData(Schema(), ObjectName());
}

bool TfrmSeq::IsCreate() const
{
    // Compares with the last load, not with a fresh read. With 120 loaded and 500 typed as the
    // last number, the sequence has to be created again; if the base class already asks for a
    // create, the comparison is skipped.
    return TqzObjEditor::IsCreate() || SequenceNeedsCreate(m_loaded, Edited());
}

void TfrmSeq::GetSourceCreate(QStringList& s)
{
    s += SequenceCreateLines(Edited(), GetSchemaPrefix(Schema()) + QuoteIdentifier(ObjectName()));
}

void TfrmSeq::GetSourceAlter(QStringList& s)
{
    s += SequenceAlterLines(m_loaded, Edited(), Schema(), ObjectName());
}

void TfrmSeq::GetSourceDrop(QStringList& s)
{
    s += SequenceDropLines(Schema(), ObjectName());
}

void TfrmSeq::GetSourcePrivileges(QStringList& s)
{
    m_fraGrant->GetSource(s);
}

// Dropping a sequence also removes its object privileges, so they could not be read after the
// DROP. GetSourcePrivileges differs: it takes its lines from the grant page, not from the
// dictionary.
void TfrmSeq::GetSourceGrant(QStringList& s)
{
    // Read now, before anything runs: the privileges the sequence carries at this moment.
    s += SequenceGrantLines(LoadObjectGrants(Owner().Session(), Schema(), ObjectName()), Schema(),
                            ObjectName());
}

void TfrmSeq::actIncExecute()
{
    AdvanceSequence(Owner().Session(), Schema(), ObjectName());
    // Has to follow the advance, so that whatever the page reads again already includes the new
    // value.
    pagObjectChange();
}

// The typed minimum stays in the disabled field, so clearing the box brings it back. OnChange is
// called by hand because this box is not watched.
void TfrmSeq::chkNoMinClick()
{
    m_txtMin->setEnabled(!m_chkNoMin->isChecked());
    OnChange();
}

void TfrmSeq::chkNomaxClick()
{
    m_txtMax->setEnabled(!m_chkNomax->isChecked());
    OnChange();
}

void TfrmSeq::UpdateActions()
{
    TqzObjEditor::UpdateActions();
    // A new sequence has nothing in the database to advance, and with edits pending the command
    // waits until they are settled.
    m_actInc->setEnabled(!IsNew() && !Modified());
    m_btnInc->setEnabled(m_actInc->isEnabled());
}

void TfrmSeq::ChangedIsNew()
{
    // The same field serves two meanings: the start value of a new sequence and the last number of
    // an existing one. The panel hidden for a new one also holds the advance button.
    m_lblLastNo->setText(IsNew() ? QStringLiteral("初 期 値") : QStringLiteral("最終番号"));
    m_pnlCurrent->setVisible(!IsNew());
    TqzObjEditor::ChangedIsNew();
}
