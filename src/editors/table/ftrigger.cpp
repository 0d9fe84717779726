/*
 * Edits a trigger through a form or as plain source, compiles it and lists its errors. A
 * definition loaded from the dictionary goes into the controls through ShowDef and comes back
 * through Edited, from which GetSourceCreate builds the CREATE text. DoCompile runs the script,
 * then reads the errors back. A single error list moves to the splitter of the page being shown,
 * so the splitters must exist before it is placed. GetSourceCreate leaves its line count in
 * m_headerCount for the jump from an error into the source page. GetScript writes from the
 * dictionary straight to a stream, without building an editor.
 */
#include "editors/table/ftrigger.h"

#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "editors/table/ffieldlist.h"
#include "editors/table/rcross.h"
#include "editors/table/triggerddl.h"
#include "shell/eabort.h"
#include "shell/fddlpreview.h"
#include "shell/qzimages.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The body a new trigger starts with: a complete block that does nothing, so it can be compiled
// before any code is typed.
const QStringList kNewBody{QStringLiteral("BEGIN"), QStringLiteral("  NULL;"), QStringLiteral("END;")};

QStringList MemoLines(const TfraMemo* frame)
{
    const TEditorStrings* text = frame->txtSQL()->Lines();
    QStringList lines;
    for (int i = 0; i < text->Count(); ++i)
        lines << text->Get(i);
    return lines;
}

// Replaces the whole text as a load does, not as an edit: the undo buffer is emptied after the new
// lines are in, so undo cannot bring back the text of the previous definition.
void SetMemoLines(TfraMemo* frame, const QStringList& lines)
{
    TqzMemo* memo = frame->txtSQL();
    memo->Lines()->Clear();
    memo->SetLines(lines);
    memo->EmptyUndoBuffer();
    memo->SetRowCol(0, 0);
}

} // namespace

const TqzEditorKind& TfrmTrigger::EditorKind()
{
    static const TqzEditorKind kind{QStringLiteral("TRIGGER"), otTrigger, QStringLiteral("TRIGGER"), 11200,
                                    QSize(845, 495)};
    return kind;
}

// The table name goes into the box as given, with no upper-casing. For a new trigger Preset reads
// it back from there; for an existing one ShowDef overwrites it with the table the dictionary
// names.
TfrmTrigger* TfrmTrigger::Create(TfrmObject& owner, const QString& schema, const QString& name,
                                 TOpenMode mode, const QString& tableName)
{
    return Open<TfrmTrigger>(EditorKind(), owner, schema, name, mode, [&](TfrmTrigger& built) {
        built.m_cmbTableName->SetCurrentTextAsIs(tableName);
    });
}

// Writes nothing when the trigger is not found. The prefixes come from the script naming options,
// and the table's prefix is worked out relative to the trigger's schema, since the two may have
// different owners.
void TfrmTrigger::GetScript(TfrmObject& owner, const QString& schema, const QString& name, QIODevice& stream)
{
    const std::optional<TqzTriggerDef> def = LoadTrigger(owner.Session(), schema, name);
    if (!def)
        return;
    const TqzScriptNaming naming(owner);
    // The last member is what GetSourceCreate fills with IsNew(); a scripted trigger comes from
    // the dictionary, so it is false here.
    const TTriggerTarget target{naming.Prefix(schema) + QuoteIdentifier(name),
                                naming.RefPrefix(def->TableOwner, schema) + QuoteIdentifier(def->TableName),
                                false};
    // A definition without a body is written with an empty one.
    WriteEditorScript(stream, TriggerCreateLines(*def, target, def->Body.value_or(QStringList())));
}

TfrmTrigger::TfrmTrigger(TfrmObject& owner)
    : TqzObjEditor(owner, EditorKind())
{
    setObjectName(QStringLiteral("frmTrigger"));
    m_lstError = new QListWidget(this);
    m_lstError->setObjectName(QStringLiteral("lstError"));
    connect(m_lstError, &QListWidget::itemDoubleClicked, this,
            [this] { RunCommand(this, [this] { lstErrorDblClick(); }); });
    BuildDefinePage();
    // The source frame shares its page with the error list.
    m_splSource = new QSplitter(Qt::Vertical, tabSource());
    m_splSource->setObjectName(QStringLiteral("spl1"));
    tabSource()->layout()->addWidget(m_splSource);
    m_splSource->addWidget(fraMemo());
    BuildCrossPage();
    // Comes last because it picks one of the three splitters built above.
    PlaceErrorList();
}

// The head and the body editor are wrapped in one widget so that they form the splitter's first
// pane; PlaceErrorList relies on the error list being the second, at index 1.
void TfrmTrigger::BuildDefinePage()
{
    QGroupBox* head = BuildHead();
    m_fraBodyMemo = new TfraMemo(tabDefine());
    m_fraBodyMemo->setObjectName(QStringLiteral("fraBodyMemo"));
    m_fraBodyMemo->txtSQL()->OnChange = [this](TEditor*) { OnChange(); };
    auto* upper = new QWidget;
    auto* upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);
    upperLayout->addWidget(head);
    upperLayout->addWidget(m_fraBodyMemo, 1);
    m_splDefine = new QSplitter(Qt::Vertical, tabDefine());
    m_splDefine->setObjectName(QStringLiteral("spl1"));
    m_splDefine->addWidget(upper);
    auto* layout = new QVBoxLayout(tabDefine());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splDefine);
}

QGroupBox* TfrmTrigger::BuildHead()
{
    auto* group = new QGroupBox(QStringLiteral("起動条件"), tabDefine());
    group->setObjectName(QStringLiteral("grpHead"));
    const auto combo = [this, group](const char* name) {
        auto* box = new TqzDropDownComboBox(group);
        box->setObjectName(QString::fromLatin1(name));
        box->SetEditable(true);
        box->SetCharCase(TEditCharCase::ecUpperCase);
        box->setMaxVisibleItems(20);
        box->setMinimumWidth(160);
        WatchChanges(box);
        return box;
    };
    const auto edit = [this, group](const char* name) {
        auto* box = new TqzStrEdit(group);
        box->setObjectName(QString::fromLatin1(name));
        box->SetCharCase(TEditCharCase::ecUpperCase);
        WatchChanges(box);
        return box;
    };
    // Unlike the two helpers above, this one does not watch for changes: INSERT and DELETE are
    // watched where they are created, while UPDATE and the row box have click handlers that call
    // OnChange themselves.
    const auto check = [group](const char* name, const QString& caption) {
        auto* box = new TqzCheckBox(caption, group);
        box->setObjectName(QString::fromLatin1(name));
        return box;
    };
    m_cmbTableOwner = combo("cmbTableOwner");
    m_cmbTableName = combo("cmbTableName");
    m_cmbTableOwner->OnDropDown = [this] {
        RunCommand(this, [this] {
            QStringList users;
            Owner().GetUser(users, false);
            users.sort();
            FillDropDown(m_cmbTableOwner, users);
        });
    };
    // The list is read each time it drops down, so it follows the owner and the timing chosen at
    // that moment. INSTEAD OF offers views, because Oracle allows that timing only on views; the
    // other timings offer tables.
    m_cmbTableName->OnDropDown = [this] {
        RunCommand(this, [this] {
            QStringList objects;
            Owner().GetObject(objects, m_cmbTableOwner->currentText(),
                              m_rdoInstead->isChecked() ? QStringLiteral("VIEW") : QStringLiteral("TABLE"));
            objects.sort();
            FillDropDown(m_cmbTableName, objects);
        });
    };

    auto* timing = new QWidget(group);
    auto* timingRow = new QHBoxLayout(timing);
    timingRow->setContentsMargins(0, 0, 0, 0);
    m_rdoBefore = new TqzRadioButton(QStringLiteral("前"), timing);
    m_rdoBefore->setObjectName(QStringLiteral("rdoBefore"));
    m_rdoAfter = new TqzRadioButton(QStringLiteral("後"), timing);
    m_rdoAfter->setObjectName(QStringLiteral("rdoAfter"));
    m_rdoInstead = new TqzRadioButton(QStringLiteral("代替"), timing);
    m_rdoInstead->setObjectName(QStringLiteral("rdoInstead"));
    for (TqzRadioButton* button : {m_rdoBefore, m_rdoAfter, m_rdoInstead}) {
        // A compound trigger shows no timing at all: the buttons are cleared one by one.
        button->setAutoExclusive(false);
        // Does by hand what auto-exclusion would do. A click on the button already checked would
        // toggle it off; setting each button by comparison checks it again, so a click always
        // leaves exactly one checked.
        connect(button, &QAbstractButton::clicked, this, [this, button] {
            for (TqzRadioButton* other : {m_rdoBefore, m_rdoAfter, m_rdoInstead})
                other->setChecked(other == button);
            OnChange();
        });
        timingRow->addWidget(button);
    }
    timingRow->addStretch(1);

    m_chkInsert = check("chkInsert", QStringLiteral("INSERT"));
    m_chkUpdate = check("chkUpdate", QStringLiteral("UPDATE"));
    m_chkDelete = check("chkDelete", QStringLiteral("DELETE"));
    WatchChanges(m_chkInsert);
    WatchChanges(m_chkDelete);
    // Connected to clicked, which setChecked does not emit: filling the form in ShowDef therefore
    // does not run this handler or mark the trigger as changed through it.
    connect(m_chkUpdate, &QAbstractButton::clicked, this, &TfrmTrigger::chkUpdateClick);
    m_lblUpdCol = new QLabel(QStringLiteral("変更列"), group);
    m_lblUpdCol->setObjectName(QStringLiteral("lblUpdCol"));
    m_txtUpdCol = edit("txtUpdCol");
    auto* fieldBar = new QToolBar(group);
    m_btnField = AddImageToolButton(fieldBar, 12, QStringLiteral("項目一覧"));
    m_btnField->setObjectName(QStringLiteral("btnField"));
    connect(m_btnField, &QToolButton::clicked, this,
            [this] { RunCommand(this, [this] { btnFieldClick(); }); });

    m_chkRow = check("chkRow", QStringLiteral("行トリガー"));
    connect(m_chkRow, &QAbstractButton::clicked, this, &TfrmTrigger::chkRowClick);
    m_txtOld = edit("txtOld");
    m_txtNew = edit("txtNew");
    m_lblWhen = new QLabel(QStringLiteral("　制限"), group);
    m_lblWhen->setObjectName(QStringLiteral("lblWhen"));
    m_txtWhen = edit("txtWhen");
    // These are the two boxes that get disabled with their check box. A colour set without a
    // colour group applies to all groups, so their background is the same whether they are enabled
    // or not.
    for (TqzStrEdit* box : {m_txtUpdCol, m_txtWhen}) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Base, palette.color(QPalette::Button));
        box->setPalette(palette);
    }

    auto* events = new QHBoxLayout;
    events->addWidget(m_chkInsert);
    events->addWidget(m_chkUpdate);
    events->addWidget(m_chkDelete);
    events->addSpacing(12);
    events->addWidget(m_lblUpdCol);
    events->addWidget(m_txtUpdCol, 1);
    events->addWidget(fieldBar);
    auto* rows = new QHBoxLayout;
    rows->addWidget(m_chkRow);
    rows->addSpacing(12);
    rows->addWidget(new QLabel(QStringLiteral("　相関名　旧"), group));
    rows->addWidget(m_txtOld);
    rows->addWidget(new QLabel(QStringLiteral("新"), group));
    rows->addWidget(m_txtNew);
    rows->addWidget(m_lblWhen);
    rows->addWidget(m_txtWhen, 1);
    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("スキーマ"), group), 0, 0);
    auto* tableRow = new QHBoxLayout;
    tableRow->addWidget(m_cmbTableOwner);
    tableRow->addWidget(new QLabel(QStringLiteral("テーブル"), group));
    tableRow->addWidget(m_cmbTableName, 1);
    grid->addLayout(tableRow, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("タイミング"), group), 1, 0);
    grid->addWidget(timing, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("イベント"), group), 2, 0);
    grid->addLayout(events, 2, 1);
    grid->addLayout(rows, 3, 1);
    grid->setColumnStretch(1, 1);
    return group;
}

// The cross-reference frame sits in a splitter of its own only so that the error list can be
// placed below it, as on the other pages.
void TfrmTrigger::BuildCrossPage()
{
    m_tabCross = new QWidget;
    m_tabCross->setObjectName(QStringLiteral("tabCross"));
    m_fraCross = new TfraCross;
    m_fraCross->setObjectName(QStringLiteral("fraCross"));
    m_splCross = new QSplitter(Qt::Vertical, m_tabCross);
    m_splCross->addWidget(m_fraCross);
    auto* layout = new QVBoxLayout(m_tabCross);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splCross);
    AddPage(m_tabCross, QStringLiteral("相関"));
}

QWidget* TfrmTrigger::OpeningPage(TOpenMode mode) const
{
    if (mode == omCross)
        return m_tabCross;
    return TqzObjEditor::OpeningPage(mode);
}

// Cross references are looked up by the trigger's name, so their page needs a trigger that exists.
QList<QWidget*> TfrmTrigger::ExistingOnlyPages() const
{
    return TqzObjEditor::ExistingOnlyPages() << m_tabCross;
}

// Fills the form for a new trigger and leaves a named one to LoadDefine. Going through ShowDef
// also sets the enabled states, and fields not assigned here appear with their defaults.
void TfrmTrigger::Preset(const QString& schema)
{
    if (!ObjectName().isEmpty())
        return;
    TqzTriggerDef def;
    def.TableOwner = schema;
    // Keeps the name already in the box, which is how the table passed to Create survives ShowDef.
    def.TableName = m_cmbTableName->currentText();
    def.Body = kNewBody;
    ShowDef(def);
}

void TfrmTrigger::ShowDef(const TqzTriggerDef& def)
{
    // As the dictionary holds them: the boxes upper-case only what is typed.
    m_cmbTableOwner->SetCurrentTextAsIs(def.TableOwner);
    m_cmbTableName->SetCurrentTextAsIs(def.TableName);
    // Each button is set on its own because auto-exclusion is off; a timing of None clears all
    // three.
    m_rdoBefore->setChecked(def.Timing == TTriggerTiming::Before);
    m_rdoAfter->setChecked(def.Timing == TTriggerTiming::After);
    m_rdoInstead->setChecked(def.Timing == TTriggerTiming::InsteadOf);
    m_chkInsert->setChecked(def.Insert);
    m_chkDelete->setChecked(def.Delete);
    m_chkUpdate->setChecked(def.Update);
    // Columns and condition stay as they were where the trigger has none.
    if (def.Update)
        m_txtUpdCol->SetTextAsIs(def.UpdateColumns);
    m_txtOld->setText(def.OldName);
    m_txtNew->setText(def.NewName);
    m_chkRow->setChecked(def.Row);
    if (def.Row)
        m_txtWhen->SetTextAsIs(def.When);
    // setChecked does not run chkUpdateClick or chkRowClick, so the enabled states they keep must
    // be set here too.
    for (QWidget* w : {static_cast<QWidget*>(m_txtUpdCol), static_cast<QWidget*>(m_lblUpdCol),
                       static_cast<QWidget*>(m_btnField)})
        w->setEnabled(def.Update);
    m_txtWhen->setEnabled(def.Row);
    m_lblWhen->setEnabled(def.Row);
    // Without a body the editor keeps its text and only the caret returns to the start.
    if (def.Body)
        SetMemoLines(m_fraBodyMemo, *def.Body);
    else
        m_fraBodyMemo->txtSQL()->SetRowCol(0, 0);
}

// The reverse of ShowDef. The column list and the condition are taken even when their boxes are
// disabled; the Update and Row flags travel with them to tell whether they apply. Body is always
// set, which GetSourceCreate depends on when it dereferences it.
TqzTriggerDef TfrmTrigger::Edited() const
{
    TqzTriggerDef def;
    def.TableOwner = m_cmbTableOwner->currentText();
    def.TableName = m_cmbTableName->currentText();
    // No button checked yields None, the state ShowDef leaves for a compound trigger, so that case
    // survives the round trip.
    def.Timing = m_rdoBefore->isChecked()    ? TTriggerTiming::Before
                 : m_rdoAfter->isChecked()   ? TTriggerTiming::After
                 : m_rdoInstead->isChecked() ? TTriggerTiming::InsteadOf
                                             : TTriggerTiming::None;
    def.Insert = m_chkInsert->isChecked();
    def.Update = m_chkUpdate->isChecked();
    def.Delete = m_chkDelete->isChecked();
    def.UpdateColumns = m_txtUpdCol->text();
    def.Row = m_chkRow->isChecked();
    def.OldName = m_txtOld->text();
    def.NewName = m_txtNew->text();
    def.When = m_txtWhen->text();
    def.Body = MemoLines(m_fraBodyMemo);
    return def;
}

bool TfrmTrigger::LoadDefine()
{
    // A count left from an earlier CREATE text would not match the definition about to be loaded.
    m_headerCount = 0;
    if (IsNew())
        return true;
    // Not finding the trigger is reported as false, and the controls keep what they held.
    const std::optional<TqzTriggerDef> def = LoadTrigger(Owner().Session(), Schema(), ObjectName());
    if (!def)
        return false;
    ShowDef(*def);
    return true;
}

void TfrmTrigger::ShowPageData()
{
    if (IsActive(tabDefine()))
        m_fraBodyMemo->ShowData();
    // Runs for every page, not only the form, because it also moves the error list onto the page
    // now shown.
    ShowErrors();
    if (IsActive(m_tabCross))
        m_fraCross->ShowData(Schema(), ObjectName());
}

// Returns whether there are errors, which DoCompile takes as the result of the compile. A new
// trigger has nothing in the dictionary to ask about, so its list is just emptied.
bool TfrmTrigger::ShowErrors()
{
    m_lstError->clear();
    if (!IsNew())
        for (const TTriggerError& error : LoadTriggerErrors(Owner().Session(), Schema(), ObjectName()))
            m_lstError->addItem(TriggerErrorItem(error));
    PlaceErrorList();
    return m_lstError->count() > 0;
}

// Called whenever the page, the errors or the window size may have changed; it works out the place
// and the height afresh each time.
void TfrmTrigger::PlaceErrorList()
{
    QWidget* page = ActivePage();
    // Any page other than the source and cross-reference pages falls back to the form's splitter.
    QSplitter* splitter = page == tabSource() ? m_splSource : page == m_tabCross ? m_splCross : m_splDefine;
    // Adding the list to another splitter reparents it, which takes it out of the one it was in.
    if (m_lstError->parentWidget() != splitter)
        splitter->addWidget(m_lstError);
    // Must follow addWidget: index 1 is the list's pane and does not exist in this splitter until
    // then. Being collapsible lets the pane shrink to zero.
    splitter->setCollapsible(1, true);
    // Hidden while empty; with errors it takes half the room under the tool bar.
    const int total = splitter->height();
    // With a window height of 495, a tool bar of 30 and a handle of 5, the list gets (495 - 30 -
    // 5) / 2 = 230. In a splitter 400 high that leaves 170 for the upper pane, which never goes
    // below 0.
    const int errors =
        m_lstError->count() == 0 ? 0 : (height() - tolCmd()->height() - splitter->handleWidth()) / 2;
    splitter->setSizes({std::max(0, total - errors), errors});
    m_lstError->setVisible(errors > 0);
}

// The list's height derives from the window's, so it is computed again here; this also replaces a
// split the user dragged by hand.
void TfrmTrigger::resizeEvent(QResizeEvent* event)
{
    TqzObjEditor::resizeEvent(event);
    PlaceErrorList();
}

// Oracle accepts a WHEN condition only on row triggers. Disabling the box keeps its text, so
// ticking the row box again brings the condition back.
void TfrmTrigger::chkRowClick()
{
    m_txtWhen->setEnabled(m_chkRow->isChecked());
    m_lblWhen->setEnabled(m_chkRow->isChecked());
    OnChange();
}

void TfrmTrigger::chkUpdateClick()
{
    const bool update = m_chkUpdate->isChecked();
    m_txtUpdCol->setEnabled(update);
    m_lblUpdCol->setEnabled(update);
    m_btnField->setEnabled(update);
    OnChange();
}

// Hands the typed column list to the chooser and writes back the choice. "A, B" becomes the two
// names A and B, and the separator used when joining is one that this split reads again next time.
void TfrmTrigger::btnFieldClick()
{
    QStringList columns;
    for (const QString& piece : m_txtUpdCol->text().split(QLatin1Char(',')))
        columns << piece.trimmed();
    // Splitting an empty text still yields one empty piece, and "A," yields a second, empty one;
    // dropping it gives an empty list and just A.
    if (!columns.isEmpty() && columns.last().isEmpty())
        columns.removeLast();
    const QStringList before = columns;
    TfrmFieldList::ShowWindow(&Owner(), m_cmbTableOwner->currentText(), m_cmbTableName->currentText(),
                              columns);
    // An unchanged list leaves the text as typed, spacing included, and does not mark the trigger
    // as changed.
    if (columns == before)
        return;
    QStringList quoted;
    for (const QString& column : columns)
        quoted << QuoteIdentifier(column);
    m_txtUpdCol->setText(quoted.join(QStringLiteral(", ")));
    OnChange();
}

// The place is worked out from the text of the list item, so the format TriggerErrorItem writes
// and the one ErrorCaretPlace reads must stay in step.
void TfrmTrigger::lstErrorDblClick()
{
    QListWidgetItem* item = m_lstError->currentItem();
    if (!item)
        return;
    if (IsActive(tabDefine())) {
        // The editor here holds the body alone, so there are no header lines to account for.
        const TCaretPlace place = ErrorCaretPlace(item->text(), 0, MemoLines(m_fraBodyMemo));
        TqzMemo* memo = m_fraBodyMemo->txtSQL();
        memo->setFocus();
        memo->SetRowCol(place.Row, place.Col);
    } else {
        // The source text has the CREATE header above the body, so the number of its lines goes
        // along.
        const TCaretPlace place = ErrorCaretPlace(item->text(), m_headerCount, MemoLines(fraMemo()));
        TqzMemo* memo = fraMemo()->txtSQL();
        memo->setFocus();
        memo->SetSelIndex(place.Row, place.Col);
    }
}

// Only the form has fields to check beyond the base's; the source page's text is left for the
// database to judge.
void TfrmTrigger::CheckCompile()
{
    TqzObjEditor::CheckCompile();
    if (!IsActive(tabDefine()))
        return;
    // A name made only of blanks or control characters counts as missing.
    if (TrimBlanksAndControls(m_cmbTableName->currentText()).isEmpty())
        Refuse(QStringLiteral("テーブル名を入力して下さい。"), m_cmbTableName);
    if (!m_chkInsert->isChecked() && !m_chkUpdate->isChecked() && !m_chkDelete->isChecked())
        Refuse(QStringLiteral("トリガーの起動タイミングを指定して下さい。"), m_chkInsert);
}

void TfrmTrigger::GetSourceCreate(QStringList& s)
{
    const TqzTriggerDef def = Edited();
    const TTriggerTarget target{GetSchemaPrefix(Schema()) + QuoteIdentifier(ObjectName()),
                                GetRefSchemaPrefix(def.TableOwner, Schema()) + QuoteIdentifier(def.TableName),
                                IsNew()};
    const QStringList header = TriggerHeaderLines(def, target);
    // Lines already in s count too: with 2 lines there and a header of 3, the body starts after 5
    // lines. Must be taken before the CREATE lines are appended, since s grows with them.
    m_headerCount = static_cast<int>(s.size() + header.size());
    s += TriggerCreateLines(def, target, *def.Body);
}

// The slash on its own line ends the statement for the script runner, as in SQL*Plus.
void TfrmTrigger::GetSourceDrop(QStringList& s)
{
    s << QStringLiteral("DROP TRIGGER ") + QuoteIdentifier(Schema()) + QLatin1Char('.') +
             QuoteIdentifier(ObjectName())
      << QStringLiteral("/");
}

void TfrmTrigger::Compile(QObject* /*sender*/)
{
    RunCommand(this, [this] { DoCompile(); });
}

// The steps depend on their order: the input is checked before a script is built, the old source
// is saved before the script replaces it, and errors can be read only once it has run.
void TfrmTrigger::DoCompile()
{
    ExitActiveControl();
    CheckCompile();
    // Stays empty when neither the form nor the source page is active, which then ends in the
    // message that nothing was changed.
    QStringList script;
    if (IsActive(tabDefine()))
        GetSourceCreate(script);
    else if (IsActive(tabSource()))
        script = MemoLines(fraMemo());
    // Trimming the joined text makes a script of nothing but blank lines count as empty as well.
    if (TrimWhiteSpace(script.join(QStringLiteral("\r\n"))).isEmpty()) {
        ShowMessageBox(QStringLiteral("変更箇所が見つかりませんでした。"), MB_OK | MB_ICONWARNING);
        SetIsNew(false);
        pagObjectChange();
        return;
    }
    // The source page runs its text as it stands, without a preview.
    if (!IsActive(tabSource()) && !TfrmDDLPreview::ShowWindow(script, Schema(), ObjectName()))
        return;
    // Only an existing trigger has an earlier source to save, and after the run the dictionary
    // would hold the new one.
    if (!IsNew())
        Owner().SaveBeforeSource(Schema(), ObjectName(), otTrigger);
    Owner().ExecuteSQLScript(script, false);
    // The trigger exists now, compiled or not: the next compile replaces it.
    SetIsNew(false);
    // Errors end the compile here: the page is not reloaded, so the text being worked on stays,
    // and SaveAfterSource is reached only by a compile without errors.
    if (ShowErrors()) {
        ShowMessageBox(QStringLiteral("コンパイルエラーが発生しました。"), MB_OK | MB_ICONWARNING);
        return;
    }
    ShowMessageBox(QStringLiteral("コンパイルは正常に終了しました。"), MB_OK | MB_ICONINFORMATION);
    Owner().SaveAfterSource(Schema(), ObjectName(), otTrigger);
    pagObjectChange();
}
