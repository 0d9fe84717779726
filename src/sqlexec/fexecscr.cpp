#include "sqlexec/fexecscr.h"

#include "common/qzencoding.h"
#include "common/qzfiledialog.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "editor/helines.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzdbfiles.h"
#include "platform/db/qzquery.h"
#include "shell/fmain.h"
#include "shell/guisettings.h"
#include "shell/objectwindow.h"
#include "shell/qzimages.h"
#include "shell/qzwinreg.h"
#include "sqleditor/qzmemo.h"
#include "sqlexec/scriptlines.h"
#include "sqlexec/sqlscript.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QSplitter>
#include <QStringDecoder>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kSizeKey = QStringLiteral("EXECSCRIPT");
constexpr int kFinishedRole = Qt::UserRole;
constexpr int kMinimumHeader = 30;
constexpr int kMinimumList = 30;

// The data-access layer runs a statement as a command only when it returns no rows.
void ExecuteAsCommand(TqzQuery& query)
{
    switch (query.commandKind()) {
    case qzdb::StatementKind::Select:
    case qzdb::StatementKind::SelectForLock:
    case qzdb::StatementKind::SelectForUnlock:
        throw EDatabaseError(0,
                             QStringLiteral("Cannot execute command returning result sets.\n"
                                            "Hint: Use Open method for SELECT-like commands."),
                             EDatabaseError::Kind::Layer);
    default:
        query.execSQL();
    }
}

// The lines of a script in the text-file encoding. A folder, a file that cannot be read and
// a file that is no valid text in that encoding (UTF-8 read from a Shift-JIS file) fail.
QStringList ReadScriptLines(const QString& path, const TqzTextEncoding& encoding)
{
    if (const QString refusal = qzdb::databaseFileRefusal(path); !refusal.isEmpty())
        throw ETextFileError(refusal);
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        throw ETextFileError(path);
    const QByteArray bytes = file.readAll();
    const bool marked =
        bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF");
    if (encoding.kind() == TextEncodingKind::Utf8 && !marked) {
        QStringDecoder utf8(QStringDecoder::Utf8);
        [[maybe_unused]] const QString text = utf8.decode(bytes); // decoding sets the error
        if (utf8.hasError())
            throw ETextFileError(path);
    }
    return LoadLinesFromFile(path, encoding);
}

// The SQL-wait cursor from the start of a run to its end.
class RunCursor
{
public:
    RunCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~RunCursor() { release(); }
    RunCursor(const RunCursor&) = delete;
    RunCursor& operator=(const RunCursor&) = delete;
    void release()
    {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
        m_set = false;
    }

private:
    bool m_set = true;
};

} // namespace

TfrmExecScript::TfrmExecScript(QWidget* owner)
    : TqzForm(owner, kSizeKey)
{
    setObjectName(QStringLiteral("frmExecScript"));
    setProperty("helpContext", 30200);
    setAcceptDrops(true);
    buildControls();
    m_qryExec = CreateQuery();
    // ":name" in a script goes to the database as it stands.
    m_qryExec->setParamCreate(false);
    FillConnectionBox(*m_cmbDBName, OwnerForm());
    cmbDBNameChange();
    TfrmExecScript::LoadWindowSize();
}

TfrmExecScript::~TfrmExecScript() = default;

void TfrmExecScript::buildControls()
{
    const auto newAction = [this](const char* caption, const char* hint, int image) {
        auto* action = new QAction(QString::fromUtf8(caption), this);
        action->setToolTip(QString::fromUtf8(hint));
        action->setStatusTip(QString::fromUtf8(hint));
        if (image >= 0)
            action->setIcon(TqzImageList::instance().Icon(image));
        return action;
    };
    m_actExec = newAction("実行(&E)", "選択したスクリプトファイルを実行します。", 28);
    m_actSelect = newAction("≪", "選択中のスクリプトを実行予定リストに追加します。", -1);
    m_actUp = newAction("上に移動", "選択したスクリプトファイルを上に移動します。", 35);
    m_actDown = newAction("下に移動", "選択したスクリプトファイルを下に移動します。", 36);
    m_actDelete = newAction("削除", "選択したスクリプトファイルを実行予定リストより削除します。", 41);
    m_actExit = newAction("終了(&X)", "画面を閉じます。", 42);
    connect(m_actExec, &QAction::triggered, this, &TfrmExecScript::actExecExecute);
    connect(m_actSelect, &QAction::triggered, this, &TfrmExecScript::actSelectExecute);
    connect(m_actUp, &QAction::triggered, this, &TfrmExecScript::actUpExecute);
    connect(m_actDown, &QAction::triggered, this, &TfrmExecScript::actDownExecute);
    connect(m_actDelete, &QAction::triggered, this, &TfrmExecScript::actDeleteExecute);
    connect(m_actExit, &QAction::triggered, this, &TfrmExecScript::actExitExecute);

    // The window's menu joins the main window's menu bar while the window is in front.
    auto* menu = new QMenu(QStringLiteral("スクリプト実行(&O)"), this);
    menu->setObjectName(QStringLiteral("mnuScript"));
    menu->addAction(m_actExec);
    setProperty("mergedMenu", QVariant::fromValue<QObject*>(menu));

    auto* tolCmd = new QToolBar(this);
    tolCmd->setObjectName(QStringLiteral("tolCmd"));
    tolCmd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tolCmd->addAction(m_actExec);
    tolCmd->addAction(m_actExit);
    for (QAction* action : {m_actExec, m_actExit})
        if (QWidget* button = tolCmd->widgetForAction(action))
            button->setMinimumWidth(78);
    auto* tolOption = new QToolBar(this);
    tolOption->setObjectName(QStringLiteral("tolOption"));
    tolOption->addAction(m_actUp);
    tolOption->addAction(m_actDown);
    tolOption->addAction(m_actDelete);
    auto* pnlName = new QWidget(this);
    pnlName->setObjectName(QStringLiteral("pnlName"));
    auto* nameLayout = new QHBoxLayout(pnlName);
    nameLayout->setContentsMargins(4, 0, 4, 0);
    nameLayout->addWidget(new QLabel(QStringLiteral("　データベース"), pnlName));
    m_cmbDBName = new QComboBox(pnlName);
    m_cmbDBName->setObjectName(QStringLiteral("cmbDBName"));
    m_cmbDBName->setMinimumWidth(200);
    m_cmbDBName->setItemDelegate(new TqzConnectionItemDelegate(m_cmbDBName));
    nameLayout->addWidget(m_cmbDBName, 1);
    connect(m_cmbDBName, &QComboBox::activated, this, [this] { cmbDBNameChange(); });
    auto* bar = new QHBoxLayout;
    bar->addWidget(tolCmd);
    bar->addWidget(tolOption);
    bar->addWidget(pnlName, 1);

    m_lstScript = new QListWidget(this);
    m_lstScript->setObjectName(QStringLiteral("lstScript"));
    m_lstScript->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lstScript->setMinimumWidth(kMinimumList);
    m_lstScript->installEventFilter(this);
    connect(m_lstScript, &QListWidget::itemDoubleClicked, this, [this] { lstScriptDblClick(); });
    connect(m_lstScript, &QListWidget::itemSelectionChanged, this, &TfrmExecScript::UpdateActions);

    auto* pnlFile = new QWidget(this);
    pnlFile->setObjectName(QStringLiteral("pnlFile"));
    auto* btnSelect = new QToolButton(pnlFile);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setDefaultAction(m_actSelect);
    btnSelect->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_cmbFolder = new QComboBox(pnlFile);
    m_cmbFolder->setObjectName(QStringLiteral("cmbFolder"));
    m_cmbFolder->setEditable(true);
    connect(m_cmbFolder, &QComboBox::textActivated, this,
            [this](const QString& folder) { ShowFolder(folder); });
    m_files = new QFileSystemModel(this);
    m_files->setIconProvider(NameOnlyIconProvider());
    m_files->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    m_files->setRootPath(QString());
    m_lstFile = new QTreeView(pnlFile);
    m_lstFile->setObjectName(QStringLiteral("lstFile"));
    m_lstFile->setModel(m_files);
    m_lstFile->setRootIsDecorated(false);
    m_lstFile->setItemsExpandable(false);
    m_lstFile->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lstFile->setSortingEnabled(true);
    m_lstFile->sortByColumn(0, Qt::AscendingOrder);
    m_lstFile->installEventFilter(this);
    connect(m_lstFile, &QTreeView::doubleClicked, this, [this] { lstFileDblClick(); });
    connect(m_lstFile->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfrmExecScript::UpdateActions);
    auto* fileColumn = new QVBoxLayout;
    auto* location = new QHBoxLayout;
    location->addWidget(new QLabel(QStringLiteral("ファイルの場所"), pnlFile));
    location->addWidget(m_cmbFolder, 1);
    fileColumn->addLayout(location);
    fileColumn->addWidget(m_lstFile, 1);
    auto* fileLayout = new QHBoxLayout(pnlFile);
    fileLayout->setContentsMargins(0, 0, 2, 2);
    fileLayout->addWidget(btnSelect);
    fileLayout->addLayout(fileColumn, 1);

    m_spl2 = new QSplitter(Qt::Horizontal, this);
    m_spl2->setObjectName(QStringLiteral("spl2"));
    m_spl2->addWidget(m_lstScript);
    m_spl2->addWidget(pnlFile);
    m_spl2->setChildrenCollapsible(false);
    m_pnlHeader = m_spl2;
    m_pnlHeader->setMinimumHeight(kMinimumHeader);

    m_txtLog = new TqzMemo(this);
    m_txtLog->setObjectName(QStringLiteral("txtLog"));
    ApplyDisplayOptions(m_txtLog);
    // A plain log: no syntax colouring.
    m_txtLog->SetFountain(nullptr);
    m_txtLog->SetReadOnly(true);

    m_spl1 = new QSplitter(Qt::Vertical, this);
    m_spl1->setObjectName(QStringLiteral("spl1"));
    m_spl1->addWidget(m_pnlHeader);
    m_spl1->addWidget(m_txtLog);
    m_spl1->setChildrenCollapsible(false);
    m_spl1->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(m_spl1, 1);
    UpdateActions();
}

TfrmExecScript* TfrmExecScript::ShowWindow(IObjectWindow* owner)
{
    auto* window = new TfrmExecScript(owner ? owner->Window() : static_cast<QWidget*>(frmMain));
    window->CreateTaskButton();
    window->SetIconIndex(11);
    // Selects the connection and captions the window and its task-bar button.
    window->cmbDBNameChange();
    if (!AppOption.ScrExecDir.isEmpty())
        window->ShowFolder(AppOption.ScrExecDir);
    window->ShowChild();
    return window;
}

// --- connection -------------------------------------------------------------------------------

void TfrmExecScript::cmbDBNameChange()
{
    if (auto* window = dynamic_cast<IObjectWindow*>(m_cmbDBName->currentData().value<QObject*>()))
        SetOwnerForm(window);
    SelectOwnerConnection();
    if (IObjectWindow* owner = OwnerForm()) {
        setWindowTitle(QStringLiteral("スクリプト実行 - ") + owner->ConnectionText());
        SetTaskCaption(owner->ConnectionText());
    } else {
        setWindowTitle(QStringLiteral("スクリプト実行"));
    }
}

void TfrmExecScript::DBChange(QObject* /*sender*/)
{
    if (!FillConnectionBox(*m_cmbDBName, OwnerForm()))
        CloseWindow();
}

// --- run list ---------------------------------------------------------------------------------

QStringList TfrmExecScript::ScriptPaths() const
{
    QStringList paths;
    for (int i = 0; i < m_lstScript->count(); ++i)
        paths << m_lstScript->item(i)->text();
    return paths;
}

int TfrmExecScript::FinishedFlag(int entry) const
{
    return m_lstScript->item(entry)->data(kFinishedRole).toInt();
}

void TfrmExecScript::setFinished(int entry, int flag)
{
    m_lstScript->item(entry)->setData(kFinishedRole, flag);
}

void TfrmExecScript::AddScripts(QStringList paths)
{
    paths.sort();
    for (const QString& path : paths) {
        auto* item = new QListWidgetItem(path, m_lstScript);
        item->setData(kFinishedRole, 0);
    }
    UpdateActions();
}

void TfrmExecScript::ShowFolder(const QString& folder)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir())
        return;
    const QString path = info.absoluteFilePath();
    m_lstFile->setRootIndex(m_files->index(path));
    if (m_cmbFolder->findText(path) < 0)
        m_cmbFolder->insertItem(0, path);
    m_cmbFolder->setCurrentText(path);
}

QString TfrmExecScript::CurrentFolder() const
{
    return m_files->filePath(m_lstFile->rootIndex());
}

void TfrmExecScript::actSelectExecute()
{
    QStringList paths;
    for (const QModelIndex& index : m_lstFile->selectionModel()->selectedRows())
        paths << m_files->filePath(index);
    AddScripts(paths);
}

void TfrmExecScript::lstFileDblClick()
{
    const QModelIndex index = m_lstFile->currentIndex();
    if (!index.isValid())
        return;
    if (m_files->isDir(index))
        ShowFolder(m_files->filePath(index));
    else
        actSelectExecute();
}

void TfrmExecScript::lstScriptDblClick()
{
    for (const QListWidgetItem* item : m_lstScript->selectedItems())
        QDesktopServices::openUrl(QUrl::fromLocalFile(item->text()));
}

void TfrmExecScript::actUpExecute()
{
    moveSelected(-1);
}

void TfrmExecScript::actDownExecute()
{
    moveSelected(1);
}

void TfrmExecScript::moveSelected(int step)
{
    const QList<QListWidgetItem*> selected = m_lstScript->selectedItems();
    if (selected.size() > 1) {
        ShowMessageBox(QStringLiteral("同時に複数行を移動する事は出来ません。１行だけ選択して下さい。"),
                       MB_OK | MB_ICONWARNING);
        return;
    }
    if (selected.isEmpty())
        return;
    const int row = m_lstScript->row(selected.first());
    const int target = row + step;
    if (target < 0 || target >= m_lstScript->count())
        return;
    QListWidgetItem* item = m_lstScript->takeItem(row);
    m_lstScript->insertItem(target, item);
    item->setSelected(true);
    m_lstScript->setCurrentItem(item);
}

void TfrmExecScript::actDeleteExecute()
{
    qDeleteAll(m_lstScript->selectedItems());
    UpdateActions();
}

void TfrmExecScript::actExitExecute()
{
    CloseWindow();
}

void TfrmExecScript::UpdateActions()
{
    const int selected = static_cast<int>(m_lstScript->selectedItems().size());
    m_actExec->setEnabled(m_lstScript->count() > 0);
    m_actSelect->setEnabled(m_lstFile->selectionModel() && m_lstFile->selectionModel()->hasSelection());
    m_actUp->setEnabled(selected == 1);
    m_actDown->setEnabled(selected == 1);
    m_actDelete->setEnabled(selected > 0);
}

bool TfrmExecScript::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
        if (watched == m_lstScript && key == Qt::Key_Delete) {
            actDeleteExecute();
            return true;
        }
        if (watched == m_lstScript && enter) {
            lstScriptDblClick();
            return true;
        }
        if (watched == m_lstFile && enter) {
            actSelectExecute();
            return true;
        }
    }
    return TqzForm::eventFilter(watched, event);
}

void TfrmExecScript::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TfrmExecScript::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    AddScripts(paths);
    event->acceptProposedAction();
}

// --- the run ----------------------------------------------------------------------------------

void TfrmExecScript::log(const QString& line, bool error)
{
    TEditorStrings* lines = m_txtLog->Lines();
    const int index = lines->Add(line);
    if (error)
        m_txtLog->SetListRowMarks(lines->LineToRow(index), RowMarkBit(rm1));
}

void TfrmExecScript::logEnd()
{
    m_txtLog->SetRowCol(qMax(0, m_txtLog->ListCount() - 1), 0);
    m_txtLog->ScrollCaretIntoView();
}

void TfrmExecScript::showProgress(int entry)
{
    if (frmMain)
        frmMain->SetLoopMessage(entry, m_lstScript->count());
}

void TfrmExecScript::actExecExecute()
{
    const TqzCheckList checks{
        {QStringLiteral("正常終了したスクリプトをリストから削除する"), &AppOption.ScriptCompDel},
        {QStringLiteral("エラーが発生した時点で処理を中断する"), &AppOption.ScriptErrStop}};
    if (ShowCheckMessageBox(QStringLiteral("スクリプトを実行しますか？"), MB_YESNO | MB_ICONQUESTION,
                            checks) != IDYES)
        return;
    RunCursor cursor;
    m_errorCount = 0;
    m_txtLog->Lines()->Clear();
    const TqzTextEncoding encoding = GetFileEncoding();
    bool escaped = false;
    bool stopped = false;
    for (int entry = 0; entry < m_lstScript->count() && !escaped && !stopped; ++entry) {
        const QString path = m_lstScript->item(entry)->text();
        QStringList buffer;
        setFinished(entry, 1);
        log(QString());
        log(QStringLiteral("スクリプト実行 [ ") + path + QStringLiteral(" ]"));
        m_txtLog->setFocus();
        logEnd();
        QStringList lines;
        try {
            lines = ReadScriptLines(path, encoding);
        } catch (const std::exception&) {
            log(QStringLiteral("《ファイル読込エラー》"), true);
            setFinished(entry, 0);
            ++m_errorCount;
            if (const QString refusal = qzdb::databaseFileRefusal(path); !refusal.isEmpty()) {
                log(refusal);
            } else {
                log(QStringLiteral("テキストファイル形式の文字コードが一致していない可能性があります。"));
                log(QStringLiteral("外部出力オプションのテキストファイル形式と読込ファイルの文字コード形式を"
                                   "一致させてください。"));
            }
            logEnd();
            showProgress(entry);
            stopped = AppOption.ScriptErrStop;
            continue;
        }
        if (lines.join(QString()).trimmed().isEmpty()) {
            // An empty script is an error, but never one that stops the run.
            log(QStringLiteral("《エラー》"), true);
            setFinished(entry, 0);
            ++m_errorCount;
            continue;
        }
        for (const QString& line : lines) {
            ProcessLoopEvents();
            if (IsEscapePressed()) {
                escaped = true;
                break;
            }
            showProgress(entry);
            if (IsStatementSeparator(line)) {
                if (ExecuteScriptStatement(buffer, entry)) {
                    stopped = true;
                    break;
                }
            } else {
                buffer << line;
                // A script written for SQL*Plus ends its SQL statements with ";" alone.
                if (CutAtStatementEnd(buffer) && ExecuteScriptStatement(buffer, entry)) {
                    stopped = true;
                    break;
                }
            }
        }
        if (!escaped && !stopped)
            stopped = ExecuteScriptStatement(buffer, entry);
    }
    cursor.release();
    FinishScriptRun(escaped);
}

bool TfrmExecScript::ExecuteScriptStatement(QStringList& buffer, int entry)
{
    StripScriptRemarkLines(buffer);
    if (buffer.join(QString()).trimmed().isEmpty()) {
        buffer.clear();
        return false;
    }
    bool stop = false;
    try {
        m_qryExec->setSQL(buffer.join(QStringLiteral("\r\n")));
        ExecuteAsCommand(*m_qryExec);
        log(QStringLiteral("《正常終了》"));
    } catch (const std::exception& error) {
        log(QStringLiteral("《エラー》"), true);
        setFinished(entry, 0);
        ++m_errorCount;
        for (const QString& line : StatementExcerpt(buffer))
            log(line);
        const QString message = QString::fromUtf8(error.what());
        if (message.contains(QLatin1String("SELECT-like commands"))) {
            log(QStringLiteral("SELECT 文は処理対象外です。"));
        } else {
            for (const QString& line : message.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
                log(line);
        }
        stop = AppOption.ScriptErrStop;
    }
    logEnd();
    buffer.clear();
    return stop;
}

void TfrmExecScript::FinishScriptRun(bool /*escaped*/)
{
    if (frmMain)
        frmMain->SetDefMessage();
    if (m_errorCount > 0) {
        if (AppOption.ScriptCompDel) {
            for (int entry = m_lstScript->count() - 1; entry >= 0; --entry)
                if (FinishedFlag(entry) != 0)
                    delete m_lstScript->takeItem(entry);
        }
        ShowMessageBox(QStringLiteral("スクリプトの実行を終了しました。\r\n( %1個のエラーが発生しました )")
                           .arg(m_errorCount),
                       MB_OK | MB_ICONINFORMATION);
    } else {
        if (AppOption.ScriptCompDel)
            m_lstScript->clear();
        ShowMessageBox(QStringLiteral("スクリプトの実行を終了しました。"), MB_OK | MB_ICONINFORMATION);
    }
    AppOption.ScrExecDir = CurrentFolder();
    UpdateActions();
}

// --- window size ------------------------------------------------------------------------------

void TfrmExecScript::LoadWindowSize()
{
    TqzForm::LoadWindowSize();
    const QSize size = this->size();
    const int header = qMax(
        kMinimumHeader, GuiSettings::ReadInt(kSizeKey, QStringLiteral("HeaderHeight"), size.height() / 2));
    const int list =
        qMax(kMinimumList, GuiSettings::ReadInt(kSizeKey, QStringLiteral("ListWidth"), size.width() / 2));
    m_spl1->setSizes({header, qMax(1, size.height() - header)});
    m_spl2->setSizes({list, qMax(1, size.width() - list)});
}

void TfrmExecScript::SaveWindowSize()
{
    TqzForm::SaveWindowSize();
    GuiSettings::WriteInt(kSizeKey, QStringLiteral("HeaderHeight"), m_pnlHeader->height());
    GuiSettings::WriteInt(kSizeKey, QStringLiteral("ListWidth"), m_lstScript->width());
}

void RegisterScriptRunner()
{
    TqzWindowRegistry::instance().RegisterCreator(
        QStringLiteral("TfrmExecScript"), [](IObjectWindow* owner) { TfrmExecScript::ShowWindow(owner); });
}
