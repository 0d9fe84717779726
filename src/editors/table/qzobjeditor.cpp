#include "editors/table/qzobjeditor.h"

#include "browser/fobject.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "editors/table/rgrant.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/guisettings.h"
#include "shell/qzimages.h"
#include "shell/qztoolparts.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const QString kNewCaption = QStringLiteral("新規");
constexpr int kActionUpdateInterval = 200; // milliseconds
constexpr int kToolButtonWidth = 78;

} // namespace

// ---------------------------------------------------------------------------------------

TqzObjEditor::TqzObjEditor(TfrmObject& owner, const TqzEditorKind& kind)
    : TqzForm(&owner, kind.SizeKey)
    , m_owner(owner)
    , m_kind(kind)
    , m_runner(std::make_unique<TqzWindowDDLRunner>(owner))
{
    setProperty("helpContext", kind.HelpContext);
    BuildControls();
    TqzObjEditor::LoadWindowSize();
}

TqzObjEditor::~TqzObjEditor() = default;

QString TqzObjEditor::ObjectCaption(const TqzEditorKind& kind, const QString& schema, const QString& name,
                                    const QString& database)
{
    const QString object = kind.HasSchema ? schema + QLatin1Char('.') + name : name;
    return kind.TypeWord + QStringLiteral(" - ") + object + QStringLiteral(" @ ") + database;
}

void TqzObjEditor::AbortWhenOpen(const QMetaObject& meta, const TqzEditorKind& kind, TfrmObject& owner,
                                 const QString& schema, const QString& name)
{
    if (name.isEmpty() || !frmMain)
        return;
    if (frmMain->FindWindow(meta, ObjectCaption(kind, schema, name, owner.DatabaseName()), true))
        Abort();
}

void TqzObjEditor::Launch(TqzObjEditor* editor, const QString& schema, const QString& name, TOpenMode mode)
{
    try {
        editor->Start(schema, name, mode);
    } catch (...) {
        delete editor;
        throw;
    }
}

void TqzObjEditor::WriteScript(TqzObjEditor* editor, const QString& schema, const QString& name,
                               QIODevice& stream)
{
    const std::unique_ptr<TqzObjEditor> owned(editor);
    editor->m_switching = true;
    editor->SetObjType(editor->m_kind.ObjType);
    editor->PrepareQueries();
    editor->ShowName(schema, name);
    editor->Preset(schema);
    editor->SourceMode = smText;
    editor->m_pagObject->setCurrentWidget(editor->m_tabDefine);
    editor->m_activePage = editor->m_tabDefine;
    editor->m_switching = false;
    try {
        editor->ShowDefine();
    } catch (const EAbort&) {
        return;
    }
    WriteEditorScript(stream, editor->SourceLines());
    editor->SetModified(false);
}

void TqzObjEditor::BuildControls()
{
    const auto act = [this](const QString& name, const QString& caption, const QString& hint, int image,
                            void (TqzObjEditor::*slot)()) {
        QAction* action = NewAction(name, caption, hint, image);
        connect(action, &QAction::triggered, this, [this, slot] { Run([this, slot] { (this->*slot)(); }); });
        return action;
    };
    m_actCompile = NewAction(QStringLiteral("actCompile"), QStringLiteral("作成(&C)"),
                             QStringLiteral("現在の設定値を元にオブジェクトを作成・修正します。"), 15);
    connect(m_actCompile, &QAction::triggered, this, [this] { Compile(m_actCompile); });
    m_actRefresh = NewAction(QStringLiteral("actRefresh"), QStringLiteral("戻す(&R)"),
                             QStringLiteral("表示中の情報を変更前の状態に戻します。"), 16);
    connect(m_actRefresh, &QAction::triggered, this, [this] { Reload(m_actRefresh); });
    m_actDelete = act(QStringLiteral("actDelete"), QStringLiteral("削除(&D)"),
                      QStringLiteral("オブジェクトを削除します。"), 41, &TqzObjEditor::actDeleteExecute);
    m_actExit = act(QStringLiteral("actExit"), QStringLiteral("終了(&X)"), QStringLiteral("画面を閉じます。"),
                    42, &TqzObjEditor::actExitExecute);

    // The window's menu joins the main window's menu bar while the window is in front.
    m_mnuObject = new QMenu(m_kind.TypeWord + QStringLiteral("(&O)"), this);
    m_mnuObject->setObjectName(QStringLiteral("mnuObject"));
    m_mnuObject->addAction(m_actCompile);
    m_mnuObject->addAction(m_actDelete);
    setProperty("mergedMenu", QVariant::fromValue<QObject*>(m_mnuObject));

    m_tolCmd = new QToolBar(this);
    m_tolCmd->setObjectName(QStringLiteral("tolCmd"));
    m_tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_tolCmd->setIconSize(QSize(16, 16));
    for (QAction* action : {m_actCompile, m_actDelete, m_actRefresh, m_actExit}) {
        m_tolCmd->addAction(action);
        if (QWidget* button = m_tolCmd->widgetForAction(action))
            button->setMinimumWidth(kToolButtonWidth);
    }
    m_tolCmd->addSeparator();

    // The name panel follows the tool bar's buttons and takes the width they leave, so that
    // the schema and the name stay in sight however narrow the window is.
    m_pnlName = new QWidget(this);
    m_pnlName->setObjectName(QStringLiteral("pnlName"));
    auto* nameRow = new QHBoxLayout(m_pnlName);
    nameRow->setContentsMargins(4, 0, 4, 0);
    auto* lblOwner = new QLabel(QStringLiteral("スキーマ"), m_pnlName);
    lblOwner->setObjectName(QStringLiteral("lblOwner"));
    m_cmbSchema = new TqzDropDownComboBox(m_pnlName);
    m_cmbSchema->setObjectName(QStringLiteral("cmbSchema"));
    m_cmbSchema->SetEditable(true);
    m_cmbSchema->SetCharCase(TEditCharCase::ecUpperCase);
    m_cmbSchema->setMaxVisibleItems(20);
    m_cmbSchema->setMinimumWidth(110);
    m_cmbSchema->OnDropDown = [this] { Run([this] { cmbSchemaDropDown(); }); };
    auto* lblName = new QLabel(QStringLiteral("名前"), m_pnlName);
    lblName->setObjectName(QStringLiteral("lblName"));
    m_txtName = new TqzStrEdit(m_pnlName);
    m_txtName->setObjectName(QStringLiteral("txtName"));
    m_txtName->SetCharCase(TEditCharCase::ecUpperCase);
    m_txtName->setMinimumWidth(80);
    if (m_kind.HasSchema) {
        nameRow->addWidget(lblOwner);
        nameRow->addWidget(m_cmbSchema);
    } else {
        lblOwner->hide();
        m_cmbSchema->hide();
    }
    nameRow->addWidget(lblName);
    nameRow->addWidget(m_txtName, 1);
    WatchChanges(m_cmbSchema);
    WatchChanges(m_txtName);

    m_pnlPersonalColor = NewPersonalColorPanel(this);
    auto* header = new QWidget(this);
    m_pnlHeader = header;
    header->setObjectName(QStringLiteral("pnlToolbarPersonalizeHeader"));
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->addWidget(m_tolCmd);
    headerRow->addWidget(m_pnlName, 1);
    m_pnlPersonalColor->setFixedWidth(24);
    headerRow->addWidget(m_pnlPersonalColor);

    m_pagObject = new QTabWidget(this);
    m_pagObject->setObjectName(QStringLiteral("pagObject"));
    m_tabDefine = new QWidget;
    m_tabDefine->setObjectName(QStringLiteral("tabDefine"));
    m_tabSource = new QWidget;
    m_tabSource->setObjectName(QStringLiteral("tabSource"));
    m_fraMemo = new TfraMemo(m_tabSource);
    auto* sourceLayout = new QVBoxLayout(m_tabSource);
    sourceLayout->setContentsMargins(0, 0, 0, 0);
    sourceLayout->addWidget(m_fraMemo);
    m_fraMemo->txtSQL()->OnChange = [this](TEditor*) {
        if (!m_switching)
            OnChange();
    };
    m_pagObject->addTab(m_tabDefine, QStringLiteral("定義情報"));
    m_pagObject->addTab(m_tabSource, QStringLiteral("ソース"));
    m_activePage = m_tabDefine;
    connect(m_pagObject, &QTabWidget::currentChanged, this, &TqzObjEditor::TabChanged);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    column->addWidget(m_pagObject, 1);

    auto* idleUpdate = new QTimer(this);
    connect(idleUpdate, &QTimer::timeout, this, &TqzObjEditor::UpdateActions);
    idleUpdate->start(kActionUpdateInterval);
}

QAction* TqzObjEditor::NewAction(const QString& name, const QString& caption, const QString& hint, int image)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    // Short and long hint, the same text on both sides.
    action->setToolTip(hint);
    action->setStatusTip(hint);
    action->setProperty("hint", hint + QLatin1Char('|') + hint);
    action->setIcon(TqzImageList::instance().Icon(image));
    action->setProperty("imageIndex", image);
    return action;
}

void TqzObjEditor::AddToolAction(QAction* action)
{
    QList<QAction*> actions = m_tolCmd->actions();
    const qsizetype compile = actions.indexOf(m_actCompile);
    QAction* before = compile + 1 < actions.size() ? actions.at(compile + 1) : nullptr;
    m_tolCmd->insertAction(before, action);
    if (QWidget* button = m_tolCmd->widgetForAction(action))
        button->setMinimumWidth(kToolButtonWidth);
}

void TqzObjEditor::AddPage(QWidget* page, const QString& caption)
{
    m_pagObject->addTab(page, caption);
}

TfraGrant* TqzObjEditor::AddPrivilegesPage()
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tabGrant"));
    auto* frame = new TfraGrant;
    frame->setObjectName(QStringLiteral("fraGrant"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    AddPage(page, QStringLiteral("権限"));
    SetPrivilegesPage(page);
    return frame;
}

void TqzObjEditor::WatchChanges(QWidget* control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        connect(edit, &QLineEdit::textEdited, this, &TqzObjEditor::OnChange);
    } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
        connect(combo, &QComboBox::currentTextChanged, this, [this] {
            if (!m_switching)
                OnChange();
        });
    } else if (auto* box = qobject_cast<QAbstractButton*>(control)) {
        connect(box, &QAbstractButton::clicked, this, &TqzObjEditor::OnChange);
    }
}

void TqzObjEditor::Start(const QString& schema, const QString& name, TOpenMode mode)
{
    m_switching = true;
    CreateTaskButton();
    SetObjType(m_kind.ObjType);
    PrepareQueries();
    ShowName(schema, name);
    Preset(schema);
    QWidget* opening = OpeningPage(mode);
    m_pagObject->setCurrentWidget(opening);
    m_activePage = opening;
    SetIsNew(name.isEmpty());
    PaintPersonalColor(*m_pnlPersonalColor, m_owner);
    m_switching = false;
    pagObjectChange();

    QMdiSubWindow* sub = ShowChild();
    // A window opened maximised (as the one in front was) fills the area: a size given now
    // would shrink it inside its maximised frame.
    if (sub && !sub->isMaximized() && !sub->isMinimized()) {
        // Until a size is stored the window opens with its designed client size, widened
        // where this platform's fonts make the tool bar and the name wider than designed.
        const QSize frame = sub->size() - size();
        const QSize designed = m_kind.DesignedSize.expandedTo(QSize(m_pnlHeader->sizeHint().width(), 0));
        sub->resize(m_sizeStored ? m_windowSize : designed + frame);
        frmMain->PlaceChildWindow(sub);
    }
    if (IsNew())
        m_txtName->setFocus();
    UpdateActions();
}

void TqzObjEditor::ShowName(const QString& schema, const QString& name)
{
    m_cmbSchema->SetCurrentTextAsIs(schema);
    m_txtName->SetTextAsIs(name);
}

QWidget* TqzObjEditor::OpeningPage(TOpenMode mode) const
{
    return mode == omSource ? m_tabSource : m_tabDefine;
}

QString TqzObjEditor::Schema() const
{
    return m_cmbSchema->currentText();
}

QString TqzObjEditor::ObjectName() const
{
    return m_txtName->text();
}

QList<QWidget*> TqzObjEditor::ExistingOnlyPages() const
{
    return {m_tabSource};
}

void TqzObjEditor::ChangedIsNew()
{
    if (IsNew()) {
        setWindowTitle(m_kind.TypeWord + QStringLiteral(" - ") + kNewCaption);
        SetTaskCaption(kNewCaption);
    } else {
        setWindowTitle(ObjectCaption(m_kind, Schema(), ObjectName(), m_owner.DatabaseName()));
        SetTaskCaption(ObjectName());
    }
    // An existing object keeps its name and owner.
    m_pnlName->setEnabled(IsNew());
    for (QWidget* page : ExistingOnlyPages()) {
        const int index = m_pagObject->indexOf(page);
        if (index >= 0)
            m_pagObject->setTabVisible(index, !IsNew());
    }
    if (IsNew())
        m_txtName->setFocus();
}

void TqzObjEditor::ShowDefine()
{
    const TqzSqlWaitCursor wait;
    // Whatever happens, the controls then hold what was loaded.
    struct ClearModified
    {
        TqzObjEditor& editor;
        ~ClearModified() { editor.SetModified(false); }
    } clear{*this};
    const bool wasSwitching = m_switching;
    m_switching = true;
    struct Restore
    {
        bool& flag;
        bool value;
        ~Restore() { flag = value; }
    } restore{m_switching, wasSwitching};

    if (!LoadDefine()) {
        if (SourceMode == smShow)
            ShowMessageBox(QStringLiteral("定義情報を読み込めませんでした。"), MB_OK | MB_ICONERROR);
        Abort();
    }
    if (IsActive(m_tabSource) || SourceMode == smText)
        ShowSource();
    ShowPageData();
}

void TqzObjEditor::ShowSource()
{
    QStringList lines;
    GetSourceCreate(lines);
    TqzMemo* memo = m_fraMemo->txtSQL();
    memo->Lines()->Clear();
    memo->SetLines(lines);
    memo->EmptyUndoBuffer();
    memo->SetRowCol(0, 0);
}

QStringList TqzObjEditor::SourceLines() const
{
    QStringList lines;
    const TEditorStrings* text = m_fraMemo->txtSQL()->Lines();
    for (int i = 0; i < text->Count(); ++i)
        lines << text->Get(i);
    return lines;
}

void TqzObjEditor::TabChanged(int index)
{
    if (m_switching)
        return;
    QWidget* page = m_pagObject->widget(index);
    if (page == m_activePage)
        return;
    bool allowed = false;
    Run([&] { allowed = pagObjectChanging(); });
    if (!allowed) {
        m_switching = true;
        m_pagObject->setCurrentWidget(m_activePage);
        m_switching = false;
        return;
    }
    m_activePage = page;
    Run([this] { pagObjectChange(); });
}

bool TqzObjEditor::pagObjectChanging()
{
    if (Modified() && ActivePageStandsAlone()) {
        const int answer = ShowMessageBox(QStringLiteral("情報が変更されています。コンパイルしますか？"),
                                          MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL)
            return false;
        if (answer == IDYES)
            Compile(this);
        else
            SetModified(false);
        if (Modified())
            return false;
    }
    // No painting until the new page is loaded.
    setUpdatesEnabled(false);
    return true;
}

void TqzObjEditor::pagObjectChange()
{
    struct Unfreeze
    {
        QWidget& w;
        ~Unfreeze() { w.setUpdatesEnabled(true); }
    } unfreeze{*this};
    if (ActivePageStandsAlone()) {
        ShowDefine();
        if (IsActive(m_tabSource))
            m_fraMemo->ShowData();
    }
    UpdateActions();
}

void TqzObjEditor::Reload(QObject* /*sender*/)
{
    if (Modified() &&
        ShowMessageBox(QStringLiteral("全ての変更を取り消しますか？"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    Run([this] { pagObjectChange(); });
}

bool TqzObjEditor::IsCreate() const
{
    return IsNew() || SourceMode == smText || IsActive(m_tabSource);
}

void TqzObjEditor::CheckCompile()
{
    if (TrimBlanksAndControls(ObjectName()).isEmpty())
        Refuse(QStringLiteral("名前を入力して下さい。"), m_txtName);
    if (m_kind.HasSchema && TrimBlanksAndControls(Schema()).isEmpty())
        Refuse(QStringLiteral("スキーマ名を入力して下さい。"), m_cmbSchema);
}

void TqzObjEditor::Refuse(const QString& message, QWidget* focus)
{
    ShowMessageBox(message, MB_OK | MB_ICONWARNING);
    if (focus && focus->isEnabled())
        focus->setFocus();
    Abort();
}

QStringList TqzObjEditor::BuildScript()
{
    QStringList s;
    // An emptied source runs nothing: the object is never dropped without the statement that
    // creates it again.
    if (SourceEmptied())
        return s;
    const bool create = IsCreate();
    if (!IsNew() && create && DropsBeforeCreate())
        GetSourceDrop(s);
    if (DefinitionPages().contains(m_activePage)) {
        if (create)
            GetSourceCreate(s);
        else
            GetSourceAlter(s);
    }
    if (IsActive(m_tabGrant))
        GetSourcePrivileges(s);
    if (IsActive(m_tabSource))
        s += SourceLines();
    if (create && !IsActive(m_tabGrant))
        GetSourceGrant(s);
    return s;
}

void TqzObjEditor::Compile(QObject* /*sender*/)
{
    // Called by the action, the page-change question and the close question alike: nothing
    // escapes, a quiet stop ends silently and any other error is shown.
    Run([this] { DoCompile(); });
}

void TqzObjEditor::DoCompile()
{
    ExitActiveControl();
    CheckCompile();
    const TqzScriptTarget target{NameAsHeld(Schema()), NameAsHeld(ObjectName()), m_kind.ObjType, !IsNew()};
    const QStringList script = BuildScript();
    TqzDDLOutcome outcome;
    m_statementsRun.clear();
    const TqzCompileResult result = RunCompileScript(script, target, *m_runner, &outcome);
    if (result == TqzCompileResult::Failed)
        m_statementsRun = ::StatementsRun(script, outcome);
    switch (result) {
    case TqzCompileResult::NothingToRun:
        ShowMessageBox(QStringLiteral("変更箇所が見つかりませんでした。"), MB_OK | MB_ICONWARNING);
        EndCompile();
        return;
    case TqzCompileResult::Cancelled:
        return;
    case TqzCompileResult::Failed:
        CompileFailed();
        return;
    case TqzCompileResult::Applied:
        AfterCompile();
        EndCompile();
        return;
    }
}

bool TqzObjEditor::SourceEmptied() const
{
    return IsActive(m_tabSource) && TrimWhiteSpace(SourceLines().join(QStringLiteral("\r\n"))).isEmpty();
}

void TqzObjEditor::EndCompile()
{
    if (IsNew()) {
        // From now on the editor reads the object by the name the dictionary gave it.
        const bool wasSwitching = m_switching;
        m_switching = true;
        ShowName(NameAsHeld(Schema()), NameAsHeld(ObjectName()));
        m_switching = wasSwitching;
    }
    SetIsNew(false);
    ResetShownColumns();
    pagObjectChange();
}

void TqzObjEditor::actDeleteExecute()
{
    if (IsNew())
        return;
    if (ShowMessageBox(QStringLiteral("オブジェクトを削除しますか？"),
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    {
        const TqzSqlWaitCursor wait;
        QStringList drop;
        GetSourceDelete(drop);
        const std::optional<QStringList> statement = TakeDDLBlock(drop);
        if (!statement)
            return;
        // The definition as it was, when the options keep backups before a change.
        m_owner.SaveBeforeSource(Schema(), ObjectName(), m_kind.ObjType);
        m_owner.ExecuteSQL(statement->join(QLatin1Char('\n')));
    }
    ShowMessageBox(QStringLiteral("オブジェクトが削除されました。"), MB_OK | MB_ICONINFORMATION);
    SetModified(false);
    CloseWindow();
}

void TqzObjEditor::actExitExecute()
{
    CloseWindow();
}

void TqzObjEditor::cmbSchemaDropDown()
{
    QStringList users;
    m_owner.GetUser(users, false);
    FillDropDown(m_cmbSchema, users);
}

void TqzObjEditor::FillDropDown(TqzComboBox* box, const QStringList& items)
{
    const bool wasSwitching = m_switching;
    m_switching = true;
    box->SetItemsKeepingText(items);
    m_switching = wasSwitching;
}

void TqzObjEditor::OnChange()
{
    SetModified(true);
    UpdateActions();
}

void TqzObjEditor::UpdateActions()
{
    m_actCompile->setEnabled(Modified() || IsActive(m_tabSource));
    m_actDelete->setEnabled(!IsNew());
}

void TqzObjEditor::LoadWindowSize()
{
    const int width = GuiSettings::ReadInt(m_kind.SizeKey, QStringLiteral("Width"), -1);
    const int height = GuiSettings::ReadInt(m_kind.SizeKey, QStringLiteral("Height"), -1);
    m_sizeStored = width > 0 && height > 0;
    if (m_sizeStored)
        m_windowSize = QSize(width, height);
}

void TqzObjEditor::SaveWindowSize()
{
    TqzForm::SaveWindowSize();
}

void TqzObjEditor::SetDDLRunner(std::unique_ptr<TqzDDLRunner> runner)
{
    m_runner = std::move(runner);
}

void TqzObjEditor::Run(const std::function<void()>& command)
{
    RunCommand(this, command);
}
