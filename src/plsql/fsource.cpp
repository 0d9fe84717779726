#include "plsql/fsource.h"

#include "browser/fobject.h"
#include "browser/objecteditors.h"
#include "common/qzfiledialog.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "editors/table/rcross.h"
#include "editors/table/rgrant.h"
#include "editors/table/triggermodel.h"
#include "platform/folders/wholefilesave.h"
#include "plsql/fsample.h"
#include "plsql/sourcemodel.h"
#include "shell/eabort.h"
#include "shell/fprint.h"
#include "shell/qztoolparts.h"
#include "shell/qzworkspace.h"
#include "sqleditor/fsourceframe.h"
#include "sqleditor/qzmemo.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLayout>
#include <QListWidget>
#include <QMenu>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kSizeKey = QStringLiteral("SOURCE");
constexpr int kMemoLeastHeight = 60;

bool IsRunnable(int objType)
{
    return objType == otProcedure || objType == otFunction || objType == otPackage ||
           objType == otPackageBody;
}

bool HasSample(int objType)
{
    return objType >= otProcedure && objType <= otTypeBody;
}

} // namespace

const TqzEditorKind* TfrmSource::EditorKind(int objType)
{
    static const TqzEditorKind kJavaSource{QStringLiteral("JAVA SOURCE"), otJavaSource, kSizeKey, 10500,
                                           QSize(700, 520)};
    static const TqzEditorKind kProcedure{QStringLiteral("PROCEDURE"), otProcedure, kSizeKey, 10800,
                                          QSize(700, 520)};
    static const TqzEditorKind kFunction{QStringLiteral("FUNCTION"), otFunction, kSizeKey, 10900,
                                         QSize(700, 520)};
    static const TqzEditorKind kPackage{QStringLiteral("PACKAGE"), otPackage, kSizeKey, 11000,
                                        QSize(700, 520)};
    static const TqzEditorKind kPackageBody{QStringLiteral("PACKAGE BODY"), otPackageBody, kSizeKey, 11000,
                                            QSize(700, 520)};
    static const TqzEditorKind kType{QStringLiteral("TYPE"), otType, kSizeKey, 51504, QSize(700, 520)};
    static const TqzEditorKind kTypeBody{QStringLiteral("TYPE BODY"), otTypeBody, kSizeKey, 51504,
                                         QSize(700, 520)};
    switch (objType) {
    case otJavaSource:
        return &kJavaSource;
    case otProcedure:
        return &kProcedure;
    case otFunction:
        return &kFunction;
    case otPackage:
        return &kPackage;
    case otPackageBody:
        return &kPackageBody;
    case otType:
        return &kType;
    case otTypeBody:
        return &kTypeBody;
    default:
        return nullptr;
    }
}

TfrmSource* TfrmSource::Create(TfrmObject& owner, const QString& schema, const QString& name, int objType,
                               TOpenMode mode)
{
    const TqzEditorKind* kind = EditorKind(objType);
    if (!kind)
        Abort();
    AbortWhenOpen(staticMetaObject, *kind, owner, schema, name);
    auto* editor = new TfrmSource(owner, *kind);
    Launch(editor, schema, name, mode);
    // An existing unit opens with the caret in its text.
    if (!editor->IsNew() && editor->ActivePage() == editor->tabSource())
        editor->fraMemo()->txtSQL()->setFocus();
    return editor;
}

void TfrmSource::GetScript(TfrmObject& owner, const QString& schema, const QString& name, int objType,
                           QIODevice& stream)
{
    const std::optional<QStringList> rows =
        LoadSourceRows(owner.Session(), schema, name, GetObjectTypeName(objType));
    if (!rows)
        return;
    const TqzScriptNaming naming(owner);
    // The script options decide whether the declaration names the schema.
    const bool rewrite = ScriptOption.Owner == 0 || (ScriptOption.Owner == 1 && schema != owner.UserName());
    WriteEditorScript(stream, SourceScriptLines(*rows, {objType, name, naming.Prefix(schema), rewrite}));
}

TfrmSource::TfrmSource(TfrmObject& owner, const TqzEditorKind& kind)
    : TqzObjEditor(owner, kind)
{
    setObjectName(QStringLiteral("frmSource"));
    // The unit's whole definition is its source: no definition page.
    {
        const QSignalBlocker quiet(pagObject());
        pagObject()->removeTab(pagObject()->indexOf(tabDefine()));
    }
    pagObject()->setTabText(pagObject()->indexOf(tabSource()), QStringLiteral("ソース"));
    BuildSourcePage();
    BuildFramePages();
    BuildActions();
    for (QWidget* control : {static_cast<QWidget*>(cmbSchema()), static_cast<QWidget*>(txtName())})
        control->installEventFilter(this);
    cmbSchema()->SetAutoSave(true);
    txtName()->SetAutoSave(true);
}

TfrmSource::~TfrmSource()
{
    delete SampleWindow.data();
}

void TfrmSource::BuildSourcePage()
{
    m_lstError = new QListWidget;
    m_lstError->setObjectName(QStringLiteral("lstError"));
    connect(m_lstError, &QListWidget::itemDoubleClicked, this,
            [this] { RunCommand(this, [this] { lstErrorDblClick(); }); });
    // The source frame shares its page with the error list below it.
    m_spl1 = new QSplitter(Qt::Vertical, tabSource());
    m_spl1->setObjectName(QStringLiteral("spl1"));
    m_spl1->setChildrenCollapsible(true);
    tabSource()->layout()->addWidget(m_spl1);
    m_spl1->addWidget(fraMemo());
    m_spl1->addWidget(m_lstError);
    // The text gives way to the list (half the page) rather than keeping its side palette whole.
    fraMemo()->setMinimumHeight(kMemoLeastHeight);
    m_spl1->setStretchFactor(0, 1);
    m_spl1->installEventFilter(this);
    connect(m_spl1, &QSplitter::splitterMoved, this, [this] { m_errorListHalf = false; });
    SetErrorListHeight(0);
}

void TfrmSource::BuildFramePages()
{
    m_fraGrant = AddPrivilegesPage();
    m_tabCross = new QWidget;
    m_tabCross->setObjectName(QStringLiteral("tabCross"));
    m_fraCross = new TfraCross;
    m_fraCross->setObjectName(QStringLiteral("fraCross"));
    auto* layout = new QVBoxLayout(m_tabCross);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_fraCross);
    AddPage(m_tabCross, QStringLiteral("相関"));
}

void TfrmSource::BuildActions()
{
    const auto bind = [this](QAction* action, void (TfrmSource::*slot)()) {
        connect(action, &QAction::triggered, this,
                [this, slot] { RunCommand(this, [this, slot] { (this->*slot)(); }); });
    };
    m_actExec = NewAction(QStringLiteral("actExec"), QStringLiteral("実行(&E)"),
                          QStringLiteral("プログラムを実行します。"), 28);
    bind(m_actExec, &TfrmSource::actExecExecute);
    m_actOutput = NewAction(QStringLiteral("actOutput"), QStringLiteral("出力(&P)"),
                            QStringLiteral("プログラムの内容を外部に出力します。"), 36);
    m_actPrint = NewAction(QStringLiteral("actPrint"), QStringLiteral("印刷(&P)"),
                           QStringLiteral("オブジェクトの情報を印刷します。"), 98);
    m_actPrint->setToolTip(QStringLiteral("印刷"));
    m_actPrint->setProperty("hint", QStringLiteral("印刷|オブジェクトの情報を印刷します。"));
    bind(m_actPrint, &TfrmSource::actPrintExecute);
    m_actSave = NewAction(QStringLiteral("actSave"), QStringLiteral("ファイル保存(&S)"),
                          QStringLiteral("プログラムソースをファイルに保存します。"), 18);
    m_actSave->setToolTip(QStringLiteral("ファイル保存"));
    m_actSave->setProperty("hint", QStringLiteral("ファイル保存|プログラムソースをファイルに保存します。"));
    bind(m_actSave, &TfrmSource::actSaveExecute);
    m_actSample = NewAction(QStringLiteral("actSample"), QStringLiteral("サンプル"),
                            QStringLiteral("サンプルコードを表示します。"), 99);
    bind(m_actSample, &TfrmSource::actSampleExecute);

    DropDownMenu(*this, *m_actOutput, "popOutput", {m_actPrint, m_actSave});
    // Compile, execute, output, then the base's delete, revert and exit.
    AddToolAction(m_actOutput);
    AddToolAction(m_actExec);
    SetDropDownMode(*tolCmd(), m_actOutput);
    QAction* sampleSeparator = tolCmd()->addSeparator();
    sampleSeparator->setObjectName(QStringLiteral("btnSep2"));
    tolCmd()->addAction(m_actSample);
    if (QWidget* button = tolCmd()->widgetForAction(m_actSample))
        button->setObjectName(QStringLiteral("btnSample"));
    if (auto* button = qobject_cast<QToolButton*>(tolCmd()->widgetForAction(m_actSample)))
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const bool sample = HasSample(Kind().ObjType);
    sampleSeparator->setVisible(sample);
    m_actSample->setVisible(sample);

    mnuObject()->addSeparator()->setObjectName(QStringLiteral("mnuB1"));
    mnuObject()->addAction(m_actPrint);
    mnuObject()->addAction(m_actSave);
}

QWidget* TfrmSource::OpeningPage(TOpenMode mode) const
{
    if (ObjectName().isEmpty())
        return tabSource();
    switch (mode) {
    case omGrant:
        return PrivilegesPage();
    case omCross:
        return m_tabCross;
    default:
        return tabSource();
    }
}

QList<QWidget*> TfrmSource::ExistingOnlyPages() const
{
    return {PrivilegesPage(), m_tabCross};
}

std::optional<QStringList> TfrmSource::LoadSource()
{
    if (IsNew())
        return QStringList();
    return LoadStoredSource();
}

std::optional<QStringList> TfrmSource::LoadStoredSource()
{
    const std::optional<QStringList> rows =
        LoadSourceRows(Owner().Session(), Schema(), ObjectName(), Kind().TypeWord);
    if (!rows)
        return std::nullopt;
    return SourceScriptLines(*rows, {Kind().ObjType, ObjectName(), GetSchemaPrefix(Schema()), true});
}

bool TfrmSource::LoadDefine()
{
    const std::optional<QStringList> script = LoadSource();
    if (!script)
        return false;
    m_script = *script;
    return true;
}

void TfrmSource::GetSourceCreate(QStringList& s)
{
    s += m_script;
}

void TfrmSource::GetSourceDrop(QStringList& s)
{
    s << SourceDropStatement(Kind().ObjType, Schema(), ObjectName(), false) << QStringLiteral("/");
}

void TfrmSource::ShowPageData()
{
    // The text is loaded whatever the page, so that a compile from another page runs it.
    if (!IsActive(tabSource()))
        SetSourceText(m_script);
    ShowErrors();
    if (IsActive(PrivilegesPage()))
        m_fraGrant->ShowData(Schema(), ObjectName());
    if (IsActive(m_tabCross))
        m_fraCross->ShowData(Schema(), ObjectName());
}

void TfrmSource::SetSourceText(const QStringList& lines)
{
    TqzMemo* memo = fraMemo()->txtSQL();
    memo->Lines()->Clear();
    memo->SetLines(lines);
    memo->EmptyUndoBuffer();
    memo->SetRowCol(0, 0);
}

int TfrmSource::HalfPageHeight() const
{
    return std::max(0, (tabSource()->height() - m_spl1->handleWidth()) / 2);
}

int TfrmSource::ErrorListHeight() const
{
    return m_lstError->isHidden() ? 0 : m_spl1->sizes().value(1);
}

void TfrmSource::SetErrorListHeight(int height)
{
    m_lstError->setVisible(height > 0);
    if (height <= 0)
        return;
    const int total = m_spl1->height();
    // Before the page has its size the two share it equally.
    if (total <= height)
        m_spl1->setSizes({1, 1});
    else
        m_spl1->setSizes({total - height, height});
}

void TfrmSource::ShowErrorListAtHalf()
{
    m_errorListHalf = true;
    SetErrorListHeight(std::max(1, HalfPageHeight()));
}

bool TfrmSource::ShowErrors(const QList<TqzCreatedUnit>& created)
{
    SetErrorListHeight(0);
    m_lstError->clear();
    if (ObjectName().isEmpty() && created.isEmpty())
        return false;
    // Each item keeps its plain "LINE,POSITION:TEXT" and the script line its unit starts at.
    const auto add = [this](const QString& heading, int row, const TqzSourceError& error) {
        const QString text = SourceErrorItem(error);
        auto* item = new QListWidgetItem(heading.isEmpty() ? text : heading + QStringLiteral(": ") + text);
        item->setData(Qt::UserRole, text);
        item->setData(Qt::UserRole + 1, row);
        m_lstError->addItem(item);
    };
    const auto isOwn = [this](const TqzCreatedUnit& unit) {
        return unit.ObjType == Kind().ObjType && unit.Schema == Schema() && unit.Name == ObjectName();
    };
    if (!ObjectName().isEmpty()) {
        int row = 0;
        for (const TqzCreatedUnit& unit : created)
            if (isOwn(unit)) {
                row = unit.Row;
                break;
            }
        for (const TqzSourceError& error :
             LoadSourceErrors(Owner().Session(), Schema(), ObjectName(), Kind().TypeWord))
            add(QString(), row, error);
    }
    for (const TqzCreatedUnit& unit : created) {
        if (isOwn(unit))
            continue;
        const QString type = GetObjectTypeName(unit.ObjType);
        const QString heading = type + QLatin1Char(' ') + QuoteIdentifier(unit.Schema) + QLatin1Char('.') +
                                QuoteIdentifier(unit.Name);
        for (const TqzSourceError& error : LoadSourceErrors(Owner().Session(), unit.Schema, unit.Name, type))
            add(heading, unit.Row, error);
    }
    const bool any = m_lstError->count() > 0;
    if (any)
        ShowErrorListAtHalf();
    return any;
}

void TfrmSource::lstErrorDblClick()
{
    QListWidgetItem* item = m_lstError->currentItem();
    if (!item)
        return;
    const QStringList lines = SourceLines();
    const QVariant plain = item->data(Qt::UserRole);
    const QString text = plain.isValid() ? plain.toString() : item->text();
    const int first = std::clamp(item->data(Qt::UserRole + 1).toInt(), 0, std::max(0, int(lines.size()) - 1));
    TCaretPlace place = ErrorCaretPlace(text, first, lines);
    // Positions on a unit's line 1 count from the stored text, after "CREATE OR REPLACE ". A
    // Java source's own text starts below the header line.
    const bool lineOne = text.section(QLatin1Char(','), 0, 0).trimmed() == QLatin1String("1");
    if (lineOne && place.Row == first && Kind().ObjType != otJavaSource && first < lines.size()) {
        const int offset = StoredLineOneOffset(lines.at(first));
        place.Col = std::min(place.Col + offset, static_cast<int>(lines.at(first).size()));
    }
    TqzMemo* memo = fraMemo()->txtSQL();
    memo->setFocus();
    memo->SetSelIndex(place.Row, place.Col);
}

void TfrmSource::txtNameExit(QWidget* control)
{
    // Renaming in the text never fails the command: what is not found stays as it is.
    try {
        QStringList lines = SourceLines();
        if (TrimWhiteSpace(lines.join(QString())).isEmpty()) {
            fraMemo()->txtSQL()->SetLines(SourceTemplate(Kind().ObjType, Schema(), ObjectName()));
            OnChange();
            return;
        }
        // Only a box that was changed renames: passing through it keeps the text's names.
        const bool schemaBox = control == cmbSchema();
        if (schemaBox ? cmbSchema()->SaveValue() == Schema() : txtName()->SaveValue() == ObjectName())
            return;
        const bool changed = schemaBox ? RenameSourceSchema(lines, Kind().ObjType, Schema())
                                       : RenameSourceName(lines, Kind().ObjType, ObjectName());
        if (changed) {
            fraMemo()->txtSQL()->SetLines(lines);
            OnChange();
        }
    } catch (const std::exception&) {
    }
}

bool TfrmSource::eventFilter(QObject* watched, QEvent* event)
{
    // Laid out or resized: the list opened at half the page stays at half of it.
    if (watched == m_spl1 && event->type() == QEvent::Resize && m_errorListHalf && !m_lstError->isHidden())
        SetErrorListHeight(std::max(1, HalfPageHeight()));
    if (event->type() == QEvent::FocusOut && (watched == txtName() || watched == cmbSchema()) && IsNew()) {
        auto* control = static_cast<QWidget*>(watched);
        RunCommand(this, [this, control] { txtNameExit(control); });
    }
    return TqzObjEditor::eventFilter(watched, event);
}

void TfrmSource::Compile(QObject* /*sender*/)
{
    RunCommand(this, [this] { DoCompile(); });
}

void TfrmSource::DoCompile()
{
    ExitActiveControl();
    if (ErrorListHeight() > 0)
        m_saveHeight = ErrorListHeight();
    CheckCompile();
    const int type = Kind().ObjType;
    if (!IsNew())
        Owner().SaveBeforeSource(Schema(), ObjectName(), type);
    // The text runs as written: blocks end at lines holding only "/".
    const QStringList text = SourceLines();
    const QList<TqzCreatedUnit> created = CreatedUnits(text, Owner().UserName());
    Owner().ExecuteSQLScript(text, false);
    QStringList grants;
    m_fraGrant->GetSource(grants);
    if (!grants.isEmpty())
        Owner().ExecuteSQLScript(grants, false);
    if (IsNew()) {
        // A new unit is the one its text created, whatever the boxes said.
        for (const TqzCreatedUnit& unit : created)
            if (unit.ObjType == type) {
                ShowName(unit.Schema, unit.Name);
                break;
            }
        const std::optional<QStringList> stored = LoadStoredSource();
        if (!stored) {
            ShowErrors(created);
            ShowMessageBox(QStringLiteral("定義情報を読み込めませんでした。"), MB_OK | MB_ICONERROR);
            Abort();
        }
        SetIsNew(false);
        m_script = *stored;
        // A script that made other units too stays as typed; the unit alone is read back.
        if (created.size() <= 1) {
            SetSourceText(m_script);
            SetModified(false);
        }
    }
    UpdateActions();
    if (ShowErrors(created)) {
        if (m_saveHeight > 0) {
            m_errorListHalf = false;
            SetErrorListHeight(m_saveHeight);
        } else {
            ShowErrorListAtHalf();
        }
        UpdateActions();
        ShowMessageBox(QStringLiteral("コンパイルエラーが発生しました。"), MB_OK | MB_ICONWARNING);
        return;
    }
    ShowMessageBox(QStringLiteral("コンパイルは正常に終了しました。"), MB_OK | MB_ICONINFORMATION);
    Owner().SaveAfterSource(Schema(), ObjectName(), type);
    SetModified(false);
    UpdateActions();
}

void TfrmSource::actDeleteExecute()
{
    if (IsNew())
        return;
    const int type = Kind().ObjType;
    bool force = false;
    TqzCheckList checks;
    if (type == otType)
        checks.push_back({QStringLiteral("FORCE オプション"), &force});
    if (ShowCheckMessageBox(QStringLiteral("オブジェクトを削除しますか？"),
                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, checks) != IDYES)
        return;
    {
        const TqzSqlWaitCursor wait;
        Owner().ExecuteSQL(SourceDropStatement(type, Schema(), ObjectName(), force));
    }
    ShowMessageBox(QStringLiteral("オブジェクトが削除されました。"), MB_OK | MB_ICONINFORMATION);
    SetModified(false);
    actExitExecute();
}

void TfrmSource::actExecExecute()
{
    if (m_actExec->isEnabled() && TqzWorkSpaceList::OpenExecWindow)
        TqzWorkSpaceList::OpenExecWindow(Owner(), Schema(), ObjectName(), Kind().ObjType);
}

void TfrmSource::actSampleExecute()
{
    TfrmSample::ShowWindow(*this, Kind().ObjType);
}

void TfrmSource::actPrintExecute()
{
    if (IsNew() || Modified())
        return;
    const QString title = Schema() + QLatin1Char('.') + ObjectName();
    const QStringList lines = SourceLines();
    TfrmPrint::ShowWindow(title, [title, lines] {
        struct End
        {
            ~End() { TfrmPrint::EndPrint(); }
        };
        TfrmPrint::BeginPrint();
        const End end;
        TfrmPrint::PrintSource(title, lines, true);
    });
}

void TfrmSource::actSaveExecute()
{
    if (IsNew() || Modified())
        return;
    const QString fileName = AskSaveFileName(
        this, SqlScriptSaveAs(Schema() + QLatin1Char('.') + ObjectName() + QStringLiteral(".sql")));
    if (fileName.isEmpty())
        return;
    TqzFileBytes file;
    WriteFileText(file, SourceLines().join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    QString error;
    if (!SaveWholeFile(fileName, file.Bytes(), SavedFileAccess::OwnerOnly, &error)) {
        ShowMessageBox(QStringLiteral("ファイル %1 に書き込めません: %2").arg(fileName, error),
                       MB_OK | MB_ICONERROR);
        return;
    }
    ShowMessageBox(QStringLiteral("スクリプトが出力されました。"), MB_OK | MB_ICONINFORMATION);
    AppOption.FileDir = QFileInfo(fileName).absolutePath() + QLatin1Char('/');
}

void TfrmSource::UpdateActions()
{
    actCompile()->setEnabled(true);
    actDelete()->setEnabled(!IsNew());
    const bool stored = !IsNew() && !Modified();
    m_actExec->setEnabled(stored && m_lstError->count() == 0 && IsRunnable(Kind().ObjType) &&
                          TqzWorkSpaceList::OpenExecWindow);
    m_actOutput->setEnabled(stored);
    m_actPrint->setEnabled(stored);
    m_actSave->setEnabled(stored);
}

QMenu* TfrmSource::popOutput() const
{
    return m_actOutput->menu();
}
