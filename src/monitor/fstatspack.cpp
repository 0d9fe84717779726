#include "monitor/fstatspack.h"

#include "browser/fobject.h"
#include "common/qzencoding.h"
#include "common/qzfiledialog.h"
#include "common/qzoption.h"
#include "common/qzoracle.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qztoolrun.h"
#include "common/qzwaitcursor.h"
#include "editor/editorfountain.h"
#include "editor/hesettings.h"
#include "monitor/monitortext.h"
#include "monitor/statspacksql.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qznlslang.h"
#include "platform/db/qzquery.h"
#include "platform/db/qzstandintool.h"
#include "shell/eabort.h"
#include "shell/guisettings.h"
#include "shell/qzcomctrls.h"
#include "sqleditor/qzmemo.h"
#include "sqlexec/sqlplushandover.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStringDecoder>
#include <QToolBar>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

const QString kStatsPackTitle = QStringLiteral("STATSPACK");
constexpr int kStatsPackHelpContext = 51503;
constexpr int kStatsPackIcon = 116;
constexpr int kHintMilliseconds = 10000;
const int kColumnWidths[] = {36, 140, 100};

// SQL*Plus's output is not shown (only the report file is): kept for a failure's warning.
class KeptOutput : public TqzToolOutput
{
public:
    explicit KeptOutput(QStringList& lines)
        : m_lines(lines)
    {
    }
    void AddLine(const QString& line) override { m_lines << line; }

private:
    QStringList& m_lines;
};

// A report as the tool wrote it: after a byte-order mark in its encoding, else in the
// character set the tool was told.
QString DecodeReport(const QByteArray& bytes)
{
    const std::optional<QStringConverter::Encoding> marked = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder =
        marked ? QStringDecoder(*marked, QStringDecoder::Flag::ConvertInitialBom)
               : QStringDecoder(ToolCharsetOfNlsLang(EffectiveToolNlsLang(QString())).constData());
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringConverter::Utf8);
    QString text = decoder.decode(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

} // namespace

TfrmStatsPack* TfrmStatsPack::ShowWindow(IObjectWindow* owner)
{
    return ShowTool<TfrmStatsPack>(kStatsPackTitle, owner, kStatsPackIcon, QSize(760, 620));
}

TfrmStatsPack::TfrmStatsPack(IObjectWindow* owner)
    : TqzToolForm(kStatsPackTitle, owner, QStringLiteral("STATSPACK"))
{
    setObjectName(QStringLiteral("frmStatsPack"));
    setProperty("helpContext", kStatsPackHelpContext);
    BuildControls();
    m_txtStatsPack->setText(StatsOption.StatsPack);
    m_txtReportFile->setText(StatsOption.Report);
    m_txtPurge->setText(StatsOption.Purge);
    m_txtTruncate->setText(StatsOption.Truncate);
    SetDefaultPaths();
    GetStatsPackItemDescTable(m_valueList, m_descList);
    // "QZSTS" + name switches the report pane to its STATSPACK word mode; the list is searched
    // as a sorted one.
    QStringList words;
    for (const QString& name : m_valueList)
        words << QStringLiteral("QZSTS") + name;
    words.sort();
    m_txtLog->SetReserveWordList(words);
    TEditorColors* colors = m_txtLog->View()->Colors();
    colors->Reserve()->SetBkColor(QColor(Qt::yellow));
    colors->Select()->SetColor(colors->Str()->BkColor());
    TfrmStatsPack::LoadWindowSize();
}

void TfrmStatsPack::BuildControls()
{
    QAction* actExec = NewAction("actExec", "取得(&G)", "スナップショットを取得します。", 28);
    m_actView = NewAction("actView", "表示(&V)", "STATSPACKを実行し、結果を表示します。", 86);
    m_actDelete = NewAction("actDelete", "削除(&D)", "スナップショットを削除します。", 41);
    QAction* actExit = NewAction("actExit", "終了(&X)", "画面を終了します。", 42);
    m_actPurge =
        NewAction("actPurge", "選択したスナップショットを削除(&P)", "スナップショットを削除します。", -1);
    m_actTruncate =
        NewAction("actTruncate", "すべてのスナップショットを削除(&T)", "スナップショットを削除します。", -1);
    connect(actExec, &QAction::triggered, this, [this] { RunCommand(this, [this] { actExecExecute(); }); });
    connect(m_actView, &QAction::triggered, this, [this] { RunCommand(this, [this] { actViewExecute(); }); });
    connect(m_actDelete, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actPurgeExecute(); }); });
    connect(m_actPurge, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actPurgeExecute(); }); });
    connect(m_actTruncate, &QAction::triggered, this,
            [this] { RunCommand(this, [this] { actTruncateExecute(); }); });
    connect(actExit, &QAction::triggered, this, [this] { CloseWindow(); });

    QToolBar* tolCmd = CommandBar({actExec, m_actView, m_actDelete, actExit});
    auto* bar = new QHBoxLayout;
    bar->addWidget(tolCmd);
    bar->addWidget(ConnectionPanel(), 1);

    auto* grpSnapshot = new QGroupBox(QStringLiteral(" スナップショットの選択 "), this);
    grpSnapshot->setObjectName(QStringLiteral("grpSnapshot"));
    m_lstSnapshot = new TqzListView(grpSnapshot);
    m_lstSnapshot->setObjectName(QStringLiteral("lstSnapshot"));
    m_lstSnapshot->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_lstSnapshot->SetRowSelect(true);
    m_lstSnapshot->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_lstSnapshot->setRootIsDecorated(false);
    m_lstSnapshot->setHeaderLabels(
        {QStringLiteral("ID"), QStringLiteral("取得日"), QStringLiteral("取得レベル")});
    m_lstSnapshot->SetColumnAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    m_lstSnapshot->SetColumnAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
    m_lstSnapshot->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* popSnapshot = new QMenu(this);
    popSnapshot->setObjectName(QStringLiteral("popSnapshot"));
    popSnapshot->addActions({m_actPurge, m_actTruncate});
    connect(m_lstSnapshot, &QWidget::customContextMenuRequested, this, [this, popSnapshot](const QPoint& at) {
        popSnapshot->popup(m_lstSnapshot->viewport()->mapToGlobal(at));
    });
    connect(m_lstSnapshot, &QTreeWidget::itemSelectionChanged, this, &TfrmStatsPack::UpdateActions);
    auto* snapshotLayout = new QVBoxLayout(grpSnapshot);
    snapshotLayout->addWidget(m_lstSnapshot);

    auto* grpReport = new QGroupBox(QStringLiteral(" レポート表示設定 "), this);
    grpReport->setObjectName(QStringLiteral("grpReport"));
    auto* reportLayout = new QVBoxLayout(grpReport);
    reportLayout->addWidget(PathRow("レポート出力実行ファイル", m_txtStatsPack, "txtStatsPack",
                                    "btnStatsPack", &TfrmStatsPack::btnStatsPackClick));
    reportLayout->addWidget(PathRow("レポート出力場所", m_txtReportFile, "txtReportFile", "btnReportFile",
                                    &TfrmStatsPack::btnReportFileClick));
    auto* grpDelete = new QGroupBox(QStringLiteral(" スナップショット削除設定 "), this);
    grpDelete->setObjectName(QStringLiteral("grpDelete"));
    auto* deleteLayout = new QVBoxLayout(grpDelete);
    deleteLayout->addWidget(
        PathRow("指定削除実行ファイル", m_txtPurge, "txtPurge", "btnPurge", &TfrmStatsPack::btnPurgeClick));
    deleteLayout->addWidget(PathRow("全件削除実行ファイル", m_txtTruncate, "txtTruncate", "btnTruncate",
                                    &TfrmStatsPack::btnTruncateClick));
    auto* settings = new QVBoxLayout;
    settings->addWidget(grpReport);
    settings->addWidget(grpDelete);
    settings->addStretch(1);

    auto* pnlOption = new QWidget(this);
    pnlOption->setObjectName(QStringLiteral("pnlOption"));
    auto* optionLayout = new QHBoxLayout(pnlOption);
    optionLayout->setContentsMargins(2, 2, 2, 2);
    optionLayout->addWidget(grpSnapshot, 2);
    optionLayout->addLayout(settings, 3);

    m_txtLog = new TqzMemo(this);
    m_txtLog->setObjectName(QStringLiteral("txtLog"));
    m_txtLog->SetReadOnly(true);
    m_txtLog->SetScrollBars(ssBoth);
    m_txtLog->viewport()->installEventFilter(this);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(pnlOption);
    split->addWidget(m_txtLog);
    split->setStretchFactor(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(split, 1);
    UpdateActions();
}

QWidget* TfrmStatsPack::PathRow(const char* caption, QLineEdit*& edit, const char* editName,
                                const char* buttonName, void (TfrmStatsPack::*browse)())
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QString::fromUtf8(caption), row);
    label->setMinimumWidth(150);
    edit = new QLineEdit(row);
    edit->setObjectName(QString::fromLatin1(editName));
    auto* button = new QPushButton(QStringLiteral("..."), row);
    button->setObjectName(QString::fromLatin1(buttonName));
    button->setFixedWidth(28);
    connect(button, &QPushButton::clicked, this, [this, browse] { (this->*browse)(); });
    layout->addWidget(label);
    layout->addWidget(edit, 1);
    layout->addWidget(button);
    return row;
}

void TfrmStatsPack::UpdateActions()
{
    const qsizetype selected = m_lstSnapshot->selectedItems().size();
    m_actView->setEnabled(selected == 2);
    m_actDelete->setEnabled(selected > 0);
    m_actPurge->setEnabled(selected > 0);
    m_actTruncate->setEnabled(m_lstSnapshot->topLevelItemCount() > 0);
}

void TfrmStatsPack::LoadWindowSize()
{
    TqzToolForm::LoadWindowSize();
    for (int i = 0; i < 3; ++i)
        m_lstSnapshot->setColumnWidth(
            i, GuiSettings::ReadInt(SizeKey(), QStringLiteral("COL%1").arg(i + 1), kColumnWidths[i]));
}

void TfrmStatsPack::SaveWindowSize()
{
    TqzToolForm::SaveWindowSize();
    for (int i = 0; i < 3; ++i)
        GuiSettings::WriteInt(SizeKey(), QStringLiteral("COL%1").arg(i + 1), m_lstSnapshot->columnWidth(i));
}

bool TfrmStatsPack::IsSampleConnection() const
{
    const IObjectWindow* owner = OwnerForm();
    return owner && owner->DatabaseName().trimmed().startsWith(QLatin1String("sample:"), Qt::CaseInsensitive);
}

QString TfrmStatsPack::ScriptHome() const
{
    // A sample database has its own scripts, in the home that stands for its Oracle home.
    return IsSampleConnection() ? SampleOracleHome() : OracleHomePath;
}

void TfrmStatsPack::SetDefaultPaths()
{
    const QString home = ScriptHome();
    const auto fill = [&home](QLineEdit* edit, const char* script) {
        if (QFileInfo(edit->text()).isFile())
            return;
        const QString path = StatsPackScriptPath(home, QString::fromLatin1(script));
        if (!path.isEmpty() && QFileInfo(path).isFile())
            edit->setText(path);
    };
    fill(m_txtStatsPack, "spreport.sql");
    fill(m_txtPurge, "sppurge.sql");
    fill(m_txtTruncate, "sptrunc.sql");
    const QString report = DocumentsDir + QStringLiteral("REPORT.LST");
    if (!QFileInfo(QFileInfo(m_txtReportFile->text()).absolutePath()).isDir() && QFileInfo(report).isFile())
        m_txtReportFile->setText(report);
}

QString TfrmStatsPack::SqlPlusProgram() const
{
    if (QFileInfo(AppOption.SQLPlus).isFile())
        return AppOption.SQLPlus;
    // A sample database is reached by its own command-line tool.
    if (IsSampleConnection())
        return SampleStandInTool(QStringLiteral("quillstone-sql"));
    return FindSQLPlusProgram(OracleHomePath);
}

bool TfrmStatsPack::IsStatsPackUser()
{
    IObjectWindow* owner = OwnerForm();
    if (!owner)
        return false;
    TqzQuery* query = owner->OpenSQLWithParams(StatsPackUserSql(), {});
    const bool found = !query->eof() &&
                       query->fieldByName(QStringLiteral("A")).asString() == QLatin1String("STATSPACK") &&
                       query->fieldByName(QStringLiteral("B")).asString() == QLatin1String("STATS$SNAPSHOT");
    query->close();
    return found;
}

void TfrmStatsPack::LoadSnapshots()
{
    IObjectWindow* owner = OwnerForm();
    if (!owner)
        Abort();
    const TqzSqlWaitCursor wait;
    TqzQuery* query = owner->OpenSQLWithParams(StatsPackSnapshotSql(), {});
    m_lstSnapshot->clear();
    for (; !query->eof(); query->next())
        new QTreeWidgetItem(m_lstSnapshot, {query->fields(0).asString(), query->fields(1).asString(),
                                            QStringLiteral("LEVEL") + query->fields(2).asString()});
    query->close();
    UpdateActions();
}

void TfrmStatsPack::Reload(QObject* /*sender*/)
{
    if (!m_isCreate) {
        OpenFirst();
        return;
    }
    // The connection box's change reaches here outside any command.
    RunCommand(this, [this] { SwitchConnection(); });
}

void TfrmStatsPack::OpenFirst()
{
    try {
        if (!IsStatsPackUser()) {
            ShowMessageBox(QStringLiteral("STATSPACK専用のユーザーで接続してください。"),
                           MB_OK | MB_ICONINFORMATION);
            CloseWindow();
            Abort();
        }
        try {
            LoadSnapshots();
        } catch (const EDatabaseError&) {
            ShowMessageBox(QStringLiteral("情報を取得できませんでした。\r\n画面を終了します。"),
                           MB_OK | MB_ICONWARNING);
            CloseWindow();
            Abort();
        }
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        CloseWindow();
        throw;
    }
    m_isCreate = true;
    m_accepted = dynamic_cast<QObject*>(OwnerForm());
}

void TfrmStatsPack::SwitchConnection()
{
    if (dynamic_cast<QObject*>(OwnerForm()) == m_accepted.data()) {
        LoadSnapshots();
        return;
    }
    bool user = false;
    try {
        user = IsStatsPackUser();
    } catch (const EDatabaseError&) {
        RevertConnection();
        throw;
    }
    if (!user) {
        ShowMessageBox(QStringLiteral("STATSPACK専用のユーザーで接続している必要があります。"),
                       MB_OK | MB_ICONINFORMATION);
        RevertConnection();
        return;
    }
    // A list that cannot be read is tried once more, then the switch is refused with the error.
    for (int attempt = 1;; ++attempt) {
        try {
            LoadSnapshots();
            break;
        } catch (const EDatabaseError&) {
            if (attempt < 2)
                continue;
            RevertConnection();
            throw;
        }
    }
    m_accepted = dynamic_cast<QObject*>(OwnerForm());
}

void TfrmStatsPack::RevertConnection()
{
    QComboBox* box = cmbDBName();
    for (int i = 0; i < box->count(); ++i) {
        if (m_accepted && box->itemData(i).value<QObject*>() == m_accepted.data()) {
            box->setCurrentIndex(i);
            if (auto* window = dynamic_cast<IObjectWindow*>(m_accepted.data()))
                SetOwnerForm(window);
            SelectOwnerConnection();
            UpdateCaption();
            return;
        }
    }
}

void TfrmStatsPack::actExecExecute()
{
    IObjectWindow* owner = OwnerForm();
    if (!owner)
        return;
    const int index = InputQueryList(
        AppTitle(), QStringLiteral("スナップショットを取得します。\r\n取得レベルを選択してください。"), 1,
        StatsPackLevelNames(owner->DBVer()));
    if (index < 0)
        return;
    try {
        owner->ExecuteSQL(StatsPackSnapStatement(owner->DBVer(), StatsPackLevel(index)));
    } catch (const EDatabaseError&) {
        ShowMessageBox(QStringLiteral("スナップショットの取得に失敗しました。"), MB_OK | MB_ICONWARNING);
        Abort();
    }
    LoadSnapshots();
    ShowMessageBox(QStringLiteral("スナップショットを取得しました。"), MB_OK | MB_ICONINFORMATION);
}

QStringList TfrmStatsPack::SelectedIds() const
{
    QStringList ids;
    for (int i = 0; i < m_lstSnapshot->topLevelItemCount(); ++i)
        if (QTreeWidgetItem* item = m_lstSnapshot->topLevelItem(i); item->isSelected())
            ids << item->text(0);
    return ids;
}

bool TfrmStatsPack::CheckScript(QLineEdit* edit, const QString& expectedName, const QString& question)
{
    const QString path = edit->text().trimmed();
    const auto warn = [edit](const QString& text) {
        ShowMessageBox(text, MB_OK | MB_ICONWARNING);
        edit->setFocus();
        return false;
    };
    if (path.isEmpty())
        return warn(
            StatsPackNoScriptText(ScriptHome(), expectedName.section(QLatin1Char('|'), 0, 0).toLower()));
    if (!QFileInfo(path).isFile())
        return warn(QStringLiteral("指定したSQLファイルが存在していません。"));
    const QString name = QFileInfo(path).fileName().toUpper();
    const QStringList expected = expectedName.split(QLatin1Char('|'));
    if (!expected.contains(name) && ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    return true;
}

void TfrmStatsPack::actViewExecute()
{
    if (SelectedIds().size() != 2) {
        ShowMessageBox(QStringLiteral("スナップショットを2つ選択する必要があります。"),
                       MB_OK | MB_ICONWARNING);
        m_lstSnapshot->setFocus();
        return;
    }
    if (m_txtStatsPack->text().trimmed().isEmpty()) {
        ShowMessageBox(StatsPackNoScriptText(ScriptHome(), QStringLiteral("spreport.sql")),
                       MB_OK | MB_ICONWARNING);
        m_txtStatsPack->setFocus();
        return;
    }
    if (m_txtReportFile->text().trimmed().isEmpty()) {
        ShowMessageBox(QStringLiteral("レポートの出力場所を指定してください。"), MB_OK | MB_ICONWARNING);
        m_txtReportFile->setFocus();
        return;
    }
    if (!CheckScript(
            m_txtStatsPack, QStringLiteral("SPREPORT.SQL|STATSREP.SQL"),
            QStringLiteral("レポート出力用のSQLファイルでない可能性があります。\r\n\r\n続行しますか？")))
        return;
    if (ShowMessageBox(QStringLiteral("STATSPACKのレポート出力を実行しますか？"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;

    IObjectWindow* owner = OwnerForm();
    const TqzSqlWaitCursor wait;
    m_txtLog->Lines()->SetText(QStringLiteral("レポートファイルの生成中..."));
    const QString script = m_txtStatsPack->text().trimmed();
    const QString report = m_txtReportFile->text().trimmed();
    m_toolLines.clear();
    m_toolEnding.clear();
    bool done = false;
    try {
        if (QFileInfo::exists(report) && !QFile::remove(report))
            throw ETextFileError(report);
        const QStringList ids = SelectedIds();
        QString folder;
        if (owner && owner->DBVer() < 100000) {
            const QString dir = QFileInfo(report).absolutePath();
            QDir().mkpath(dir);
            folder = QDir::toNativeSeparators(dir).remove(QChar(0)).trimmed();
        }
        const std::optional<QStringList> answers =
            owner ? StatsPackReportAnswers(ids.value(0), ids.value(1), report, owner->DBVer(), folder)
                  : std::nullopt;
        if (answers) {
            StatsOption.StatsPack = script;
            StatsOption.Report = report;
            done = RunSqlPlus(script, *answers, report);
        }
    } catch (const ETextFileError&) {
        done = false;
    }
    if (!done) {
        ShowMessageBox(FailureWarning(QStringLiteral("STATSPACKの実行に失敗しました。")),
                       MB_OK | MB_ICONERROR);
        Abort();
    }
    ShowMessageBox(QStringLiteral("STATSPACKの実行が完了しました。"), MB_OK | MB_ICONINFORMATION);
}

bool TfrmStatsPack::RunSqlPlus(const QString& script, const QStringList& answers, const QString& reportFile)
{
    IObjectWindow* owner = OwnerForm();
    const QString program = SqlPlusProgram();
    if (!owner || !owner->dbsMain() || program.isEmpty())
        return false;
    const TSqlPlusLogon logon = TSqlPlusLogon::FromObjectWindow(*owner);
    RequireSqlPlusConnectable(logon);
    m_toolLines.clear();
    m_toolEnding.clear();
    KeptOutput output(m_toolLines);
    const TqzToolRunResult result =
        RunCommandLineTool(program, {QStringLiteral("/nolog")}, output, QString(),
                           StatsPackSqlPlusInput(SqlPlusConnectLines(logon), script, answers));
    if (!result.Started)
        m_toolEnding = QStringLiteral("%1 を起動できませんでした。").arg(program);
    else if (result.Crashed)
        m_toolEnding = QStringLiteral("(異常終了)");
    else if (result.ExitCode != 0)
        m_toolEnding = QStringLiteral("終了コード: %1").arg(result.ExitCode);
    if (!result.Started || result.Crashed)
        return false;
    if (reportFile.isEmpty())
        return result.ExitCode == 0;
    QFile file(reportFile);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    m_txtLog->Lines()->SetText(StatsPackReportText(DecodeReport(file.readAll())));
    return true;
}

QString TfrmStatsPack::FailureWarning(const QString& failed) const
{
    return ToolFailureWarning(failed, m_toolLines, m_toolEnding);
}

void TfrmStatsPack::actPurgeExecute()
{
    if (SelectedIds().isEmpty())
        return;
    if (!CheckScript(m_txtPurge, QStringLiteral("SPPURGE.SQL"),
                     QStringLiteral("指定削除用のSQLファイルでない可能性があります。\r\n\r\n続行しますか？")))
        return;
    if (ShowMessageBox(QStringLiteral("選択したスナップショットを削除しますか？"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const QString script = m_txtPurge->text().trimmed();
    StatsOption.Purge = script;
    TqzToolForm::LoopCounts counts;
    try {
        // One run per snapshot; one that fails leaves the others to go on, and is counted.
        counts = SelectionLoop(*m_lstSnapshot, true, [this, &script](QTreeWidgetItem& item) {
            return RunSqlPlus(script, StatsPackPurgeAnswers(item.text(0))) ? LoopStep::Done
                                                                           : LoopStep::Failed;
        });
        LoadSnapshots();
    } catch (const std::exception&) {
        ShowMessageBox(QStringLiteral("スナップショットの削除に失敗しました。"), MB_OK | MB_ICONINFORMATION);
        Abort();
    }
    ShowLoopOutcome(QStringLiteral("スナップショットを削除しました。"), counts.Done, counts.Failed,
                    counts.Unprocessed);
}

void TfrmStatsPack::actTruncateExecute()
{
    if (m_lstSnapshot->topLevelItemCount() == 0)
        return;
    if (!CheckScript(m_txtTruncate, QStringLiteral("SPTRUNC.SQL"),
                     QStringLiteral("全件削除用のSQLファイルでない可能性があります。\r\n\r\n続行しますか？")))
        return;
    if (ShowMessageBox(QStringLiteral("すべてのスナップショットを削除しますか？"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const QString script = m_txtTruncate->text().trimmed();
    StatsOption.Truncate = script;
    m_toolLines.clear();
    m_toolEnding.clear();
    bool done = false;
    {
        const TqzSqlWaitCursor wait;
        try {
            done = RunSqlPlus(script, StatsPackTruncateAnswers());
        } catch (const ETextFileError&) {
            done = false;
        }
    }
    if (done)
        ShowMessageBox(QStringLiteral("スナップショットを削除しました。"), MB_OK | MB_ICONINFORMATION);
    else
        ShowMessageBox(FailureWarning(QStringLiteral("スナップショットの削除に失敗しました。")),
                       MB_OK | MB_ICONWARNING);
    LoadSnapshots();
}

void TfrmStatsPack::txtLogClick()
{
    m_txtLog->SelectWordFromCaretStatsPack();
    const QString selected = m_txtLog->SelText();
    QString hint;
    for (int i = 0; i < m_valueList.size(); ++i) {
        if (!selected.isEmpty() && m_valueList.at(i).compare(selected, Qt::CaseInsensitive) == 0) {
            hint = m_descList.value(i);
            break;
        }
    }
    m_txtLog->setToolTip(hint);
    if (hint.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(QCursor::pos(), hint, m_txtLog, {}, kHintMilliseconds);
}

bool TfrmStatsPack::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_txtLog->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        const bool handled = TqzToolForm::eventFilter(watched, event);
        txtLogClick();
        return handled;
    }
    return TqzToolForm::eventFilter(watched, event);
}

void TfrmStatsPack::BrowseScript(QLineEdit* edit, const QString& title)
{
    const QString chosen = AskOpenFileName(
        this, title, QStringLiteral("SQLファイル(*.sql)|*.sql|すべてのファイル(*.*)|*.*"), edit->text());
    if (!chosen.isEmpty())
        edit->setText(QDir::toNativeSeparators(chosen));
}

void TfrmStatsPack::btnStatsPackClick()
{
    BrowseScript(m_txtStatsPack, QStringLiteral("レポート出力実行ファイルの選択"));
}

void TfrmStatsPack::btnPurgeClick()
{
    BrowseScript(m_txtPurge, QStringLiteral("指定削除実行ファイルの選択"));
}

void TfrmStatsPack::btnTruncateClick()
{
    BrowseScript(m_txtTruncate, QStringLiteral("全件削除実行ファイルの選択"));
}

void TfrmStatsPack::btnReportFileClick()
{
    const QFileInfo current(m_txtReportFile->text());
    const QString chosen = AskSaveFileName(
        this, {.Filter = QStringLiteral("レポートファイル(*.LST)|*.LST|すべてのファイル(*.*)|*.*"),
               .Folder = current.path(),
               .FileName = current.fileName(),
               .Extensions = {QStringLiteral(".LST")},
               .Title = QStringLiteral("レポート出力の設定")});
    if (chosen.isEmpty())
        return;
    m_txtReportFile->setText(QDir::toNativeSeparators(chosen));
}
