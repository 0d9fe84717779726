#include "transfer/qztransferform.h"

#include "browser/fobject.h"
#include "browser/qzobjectsession.h"
#include "common/qzconst.h"
#include "common/qzencoding.h"
#include "common/qzfiledialog.h"
#include "common/qzlistfill.h"
#include "common/qzoption.h"
#include "common/qzoracle.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qztoolrun.h"
#include "common/qzwaitcursor.h"
#include "editor/helines.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzdbdriver.h"
#include "platform/db/qzdbfiles.h"
#include "platform/db/qznlslang.h"
#include "platform/db/qzquery.h"
#include "platform/db/qzstandintool.h"
#include "platform/folders/folders.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/objectwindow.h"
#include "shell/qzcomctrls.h"
#include "sqleditor/qzmemo.h"
#include "transfer/datapumpdirs.h"
#include "transfer/qzduallist.h"
#include "transfer/qztoollogon.h"
#include "transfer/toolparams.h"

#include <QAction>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QProcess>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QTabWidget>
#include <QTemporaryFile>
#include <QToolBar>
#include <QToolButton>

namespace {

// Text for a tool, or read from one, in the character set its NLS_LANG names.
QByteArray EncodeForTool(const QString& text, const QString& nlsLang)
{
    return EncodeInCharset(text, ToolCharsetOfNlsLang(EffectiveToolNlsLang(nlsLang)));
}

QString DecodeFromTool(const QByteArray& bytes, const QString& nlsLang)
{
    return DecodeInCharset(bytes, ToolCharsetOfNlsLang(EffectiveToolNlsLang(nlsLang)));
}

// The tool's lines go to the end of the pane, which is repainted at once: the window waits
// for the tool meanwhile.
class LogPaneOutput : public TqzToolOutput
{
public:
    explicit LogPaneOutput(TqzMemo& pane)
        : m_pane(pane)
    {
    }
    void AddLine(const QString& line) override
    {
        m_text += line + QLatin1Char('\n');
        m_pane.Lines()->Add(line);
        m_pane.SetRowCol(qMax(0, m_pane.ListCount() - 1), 0);
        m_pane.ScrollCaretIntoView();
        m_pane.viewport()->repaint();
    }
    // What this run wrote, whatever else the pane holds.
    const QString& Text() const { return m_text; }

private:
    TqzMemo& m_pane;
    QString m_text;
};

// Whether the file was written since `since`: a log file the run left alone is an earlier run's.
bool WrittenSince(const QString& path, const QDateTime& since)
{
    const QFileInfo info(path);
    return info.isFile() && info.lastModified() >= since;
}

QString FailureText(const QString& program, const TqzToolRunResult* result)
{
    QString text = program + QStringLiteral(" の実行に失敗しました。");
    if (result && result->Started)
        text += result->Crashed ? QStringLiteral("\r\n(異常終了)")
                                : QStringLiteral("\r\n(終了コード: %1)").arg(result->ExitCode);
    return text;
}

} // namespace

TqzRadioGroup::TqzRadioGroup(const QString& title, const QStringList& items, bool oneRow, QWidget* parent)
    : QGroupBox(title, parent)
{
    m_buttons = new QButtonGroup(this);
    QBoxLayout* layout = oneRow ? static_cast<QBoxLayout*>(new QHBoxLayout(this)) : new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        m_buttons->addButton(button, i);
        layout->addWidget(button);
    }
    if (oneRow)
        layout->addStretch(1);
    connect(m_buttons, &QButtonGroup::idClicked, this, &TqzRadioGroup::Clicked);
}

int TqzRadioGroup::ItemIndex() const
{
    return m_buttons->checkedId();
}

void TqzRadioGroup::SetItemIndex(int index)
{
    if (QAbstractButton* button = m_buttons->button(index)) {
        button->setChecked(true);
        emit Clicked(index);
    }
}

TqzTransferForm::TqzTransferForm(const QString& title, IObjectWindow* owner, const QString& sizeKey)
    : TqzToolForm(title, owner, sizeKey)
{
}

QWidget* TqzTransferForm::Scrolled(QWidget* page)
{
    auto* area = new QScrollArea(page->parentWidget());
    area->setObjectName(page->objectName() + QStringLiteral("Scroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(page);
    return area;
}

QTabWidget* TqzTransferForm::BuildFrame(const char* name, const char* execHint, int execImage,
                                        const std::function<void()>& exec, const QList<FramePage>& pages,
                                        const std::function<QLineEdit*()>& logFile)
{
    QAction* actExec = NewAction("actExec", "実行(&E)", execHint, execImage);
    QAction* actExit = NewAction("actExit", "終了(&X)", "画面を閉じます。", 42);
    connect(actExec, &QAction::triggered, this, [this, exec] { RunCommand(this, exec); });
    connect(actExit, &QAction::triggered, this, &TqzForm::CloseWindow);
    auto* bar = new QHBoxLayout;
    bar->addWidget(CommandBar({actExec, actExit}));
    bar->addWidget(ConnectionPanel(), 1);

    m_pages = Named(new QTabWidget(this), name);
    for (const FramePage& page : pages)
        m_pages->addTab(page.Build(), page.Caption);
    m_logPage = new QWidget(m_pages);
    m_logPage->setObjectName(QStringLiteral("tabLog"));
    m_txtLog = new TqzTextPane(m_logPage);
    m_txtLog->setObjectName(QStringLiteral("txtLog"));
    ApplyDisplayOptions(m_txtLog);
    auto* logLayout = new QVBoxLayout(m_logPage);
    logLayout->setContentsMargins(0, 0, 0, 0);
    logLayout->addWidget(m_txtLog);
    connect(m_pages, &QTabWidget::currentChanged, this, [this, box = logFile()](int) {
        // While a run fills the page, it holds that run's lines only.
        if (!m_running && m_pages->currentWidget() == m_logPage && !box->text().trimmed().isEmpty())
            ReloadLog(box->text().trimmed(), true);
    });
    m_pages->addTab(m_logPage, QStringLiteral("結果ログ"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(m_pages, 1);
    return m_pages;
}

void TqzTransferForm::Refuse(const QString& message, QWidget* page, QWidget* focus)
{
    ShowMessageBox(message, MB_OK | MB_ICONWARNING);
    // The page may sit inside a scroll area of the page control.
    for (QWidget* w = page; m_pages && w; w = w->parentWidget()) {
        if (const int index = m_pages->indexOf(w); index >= 0) {
            m_pages->setCurrentIndex(index);
            break;
        }
    }
    if (focus)
        focus->setFocus();
    Abort();
}

void TqzTransferForm::RefuseDatabaseFile(const QString& path, QWidget* page, QWidget* focus)
{
    if (const QString refusal = qzdb::databaseFileWriteRefusal(path.trimmed(), OwnerDatabase());
        !refusal.isEmpty())
        Refuse(refusal, page, focus);
}

void TqzTransferForm::RefuseDatabaseFileIn(const QString& directory, QLineEdit* file, QWidget* page)
{
    TfrmObject* owner = Owner();
    if (const QString folder = owner ? DirectoryFolder(*owner, directory) : QString(); !folder.isEmpty())
        RefuseDatabaseFile(folder + file->text().trimmed(), page, file);
}

void TqzTransferForm::CheckTool(QLineEdit* box, const QString& toolName, QWidget* page)
{
    const QFileInfo program(box->text().trimmed());
    // A sample database in this program's memory cannot be reached by its stand-ins, which are
    // programs of their own.
    const QString standIn = SampleStandInTool(toolName);
    if (IsSampleMemoryIdentifier(OwnerDatabase()) && !standIn.isEmpty() &&
        program.canonicalFilePath() == QFileInfo(standIn).canonicalFilePath())
        Refuse(QStringLiteral("メモリ上のサンプルデータベース (") + OwnerDatabase().trimmed() +
                   QStringLiteral(") には ") + toolName +
                   QStringLiteral(
                       " から接続できません。サンプルデータベースのファイル (sample: または sample:パス) "
                       "に接続して下さい。"),
               page, box);
    if (program.isFile() && program.isExecutable())
        return;
    const QString where =
        IsSampleDatabase(OwnerDatabase()) ? QStringLiteral("サンプルデータベース用の ") : QString();
    Refuse(where + toolName + QStringLiteral(" が見つかりません。「使用ツール」に ") + toolName +
               QStringLiteral(" の実行ファイルを指定して下さい。"),
           page, box);
}

bool TqzTransferForm::ConfirmRun(const QString& question, const std::function<bool()>& further)
{
    if (ShowMessageBox(question, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return false;
    if (further && !further())
        return false;
    ControlsToOptions();
    return true;
}

QString TqzTransferForm::WriteParameterFile(const QString& name, const QStringList& lines,
                                            const QString& nlsLang)
{
    if (!Folders::ensurePrivateDir(AppOption.TempDir))
        throw ETextFileError(AppOption.TempDir + QStringLiteral(" を作成できません。"));
    const QString path = QDir::toNativeSeparators(QFileInfo(AppOption.TempDir + name).absoluteFilePath());
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    QString error;
    if (!SaveWholeFile(path, EncodeForTool(text, nlsLang), SavedFileAccess::OwnerOnly, &error))
        throw ETextFileError(error);
    return path;
}

void TqzTransferForm::FillExportObjects(TqzDualListPicker& picker, int mode) const
{
    TfrmObject* owner = Owner();
    if (!owner || mode == emFull || mode < 0)
        return;
    QString sql;
    if (mode == emUser) {
        sql = QStringLiteral("SELECT USERNAME FROM ALL_USERS");
    } else if (mode == emTable) {
        sql = QStringLiteral("SELECT RTRIM(OWNER), OBJECT_NAME FROM ALL_OBJECTS WHERE OBJECT_TYPE = 'TABLE'");
        if (owner->DBVer() > 99999)
            sql += QStringLiteral(" AND OBJECT_ID NOT IN (SELECT PURGE_OBJECT FROM USER_RECYCLEBIN)");
    } else {
        sql = QStringLiteral("SELECT TABLESPACE_NAME FROM USER_TABLESPACES ORDER BY 1");
    }
    const TqzSqlWaitCursor wait;
    struct SortAtEnd
    {
        TqzDualListPicker& picker;
        ~SortAtEnd() { picker.SortAvailable(); }
    } sort{picker};
    TqzListFill fill(picker.lstAll());
    TqzQuery* query = owner->OpenSQL(sql);
    fill.Close(query);
    for (; !query->eof(); query->next())
        picker.AddAvailable(query->fields(0).asString(),
                            mode == emTable ? query->fields(1).asString() : QString());
}

void TqzTransferForm::PickExportItems(TqzDualListPicker& picker, int mode, const QString& item)
{
    if (mode != emUser && mode != emTable)
        return;
    for (QString line : item.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty())
            continue;
        if (mode == emUser) {
            picker.AddSelected(line);
            picker.RemoveAvailable(line);
            continue;
        }
        const qsizetype dot = line.indexOf(QLatin1Char('.'));
        if (dot <= 0)
            continue;
        const QString owner = line.left(dot);
        const QString name = line.mid(dot + 1);
        picker.AddSelected(owner, name);
        picker.RemoveAvailable(owner, name);
    }
}

QString TqzTransferForm::OwnerDatabase() const
{
    TfrmObject* owner = Owner();
    return owner && owner->dbsMain() ? owner->dbsMain()->param(QStringLiteral("Database")) : QString();
}

QString TqzTransferForm::CurrentLogon() const
{
    TfrmObject* owner = Owner();
    if (!owner || !owner->dbsMain())
        return {};
    const TqzConnection& main = *owner->dbsMain();
    const QString user = main.param(QStringLiteral("User_Name"));
    const QString database = main.param(QStringLiteral("Database"));
    // The session keeps no password among its parameters; the connection's logon has it.
    QString password = main.param(QStringLiteral("Password"));
    const QString text = owner->Session().ConnectString();
    const QString head = user + u'/';
    const QString tail = u'@' + database;
    if (text.startsWith(head) && text.endsWith(tail) && text.size() >= head.size() + tail.size())
        password = text.mid(head.size(), text.size() - head.size() - tail.size());
    return ToolLogon(user, password, database, main.param(QStringLiteral("AuthMode")));
}

QString TqzTransferForm::BoxLogon(const TqzToolLogonBox& box) const
{
    return box.Given() ? ToolLogon(box.UserID(), box.Password().trimmed(), OwnerDatabase().trimmed(), {})
                       : CurrentLogon();
}

QString TqzTransferForm::DefaultTool(const QString& current, const QStringList& names) const
{
    // A sample database's tools are its stand-ins beside the program; an Oracle connection
    // never keeps one that an earlier sample connection left in the box.
    const QString standIn = names.isEmpty() ? QString() : SampleStandInTool(names.first());
    const bool sample = IsSampleDatabase(OwnerDatabase());
    const bool isStandIn = !standIn.isEmpty() && QFileInfo(current) == QFileInfo(standIn);
    if (QFileInfo(current).isFile() && (sample || !isStandIn))
        return current;
    if (sample && !standIn.isEmpty())
        return standIn;
    const QString found = FindOracleTool(OracleHomePath, names);
    return !found.isEmpty() ? found : isStandIn ? QString() : current;
}

void TqzTransferForm::RunTool(const ToolRun& run)
{
    // A line break would give the tool's later prompts answers of the logon's choosing.
    if (run.Logon.contains(QLatin1Char('\n')) || run.Logon.contains(QLatin1Char('\r')))
        throw ETextFileError(QStringLiteral("ログオン情報に改行が含まれています。"));
    const QStringList arguments{QStringLiteral("PARFILE=") + run.ParameterFile};
    const QString logon = run.Logon + QLatin1Char('\n');
    m_txtLog->Lines()->Clear();

    if (run.Background) {
        // The logon reaches the detached tool through a file only the user can read, removed
        // once the tool has it open.
        QTemporaryFile input(AppOption.TempDir + QStringLiteral("LOGON_XXXXXX"));
        const QByteArray bytes = EncodeForTool(logon, run.NlsLang);
        if (!input.open() || input.write(bytes) != bytes.size() || !input.flush())
            throw ETextFileError(input.errorString());
        input.close();
        QProcess process;
        process.setProgram(run.Program);
        process.setArguments(arguments);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("NLS_LANG"), EffectiveToolNlsLang(run.NlsLang));
        process.setProcessEnvironment(environment);
        process.setStandardInputFile(input.fileName());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        const bool started = process.startDetached();
        // The tool has the file open once it runs: the logon need not wait on the disk for
        // the user to close the message.
        input.remove();
        if (!started) {
            ShowMessageBox(FailureText(run.Program, nullptr), MB_OK | MB_ICONWARNING);
            return;
        }
        ShowMessageBox(run.StartedMessage +
                           QStringLiteral("\r\n終了確認はセッション情報画面で行って下さい。"),
                       MB_OK | MB_ICONINFORMATION);
        return;
    }

    const QScopedValueRollback running(m_running, true);
    if (m_pages && m_logPage)
        m_pages->setCurrentWidget(m_logPage);
    // The file system's clock may lag the process's by a tick.
    const QDateTime started = QDateTime::currentDateTime().addMSecs(-50);
    LogPaneOutput output(*m_txtLog);
    const TqzToolRunResult result = RunCommandLineTool(run.Program, arguments, output, run.NlsLang, logon);
    const bool wrote = !output.Text().trimmed().isEmpty();
    const bool logWritten = !run.LogFile.isEmpty() && WrittenSince(run.LogFile, started);
    if (wrote && run.LogFileAfterOutput && logWritten)
        ReloadLog(run.LogFile, true);
    // The outcome is this run's: its own output, else the log file it wrote.
    const QString runText = wrote ? output.Text() : logWritten ? LogFileText(run.LogFile) : QString();
    const bool warned =
        result.Succeeded() && !run.WarningsMark.isEmpty() && runText.contains(run.WarningsMark);
    if (warned)
        ShowMessageBox(run.WarningsMessage, MB_OK | MB_ICONWARNING);
    else if (result.Succeeded())
        ShowMessageBox(run.DoneMessage, MB_OK | MB_ICONINFORMATION);
    else if (result.Started && !result.Crashed && result.ExitCode == run.PartialExitCode &&
             run.PartialMessage)
        ShowMessageBox(run.PartialMessage(logWritten ? LogFileText(run.LogFile) : QString()),
                       MB_OK | MB_ICONWARNING);
    else
        ShowMessageBox(FailureText(run.Program, &result), MB_OK | MB_ICONWARNING);
    // A log file an earlier run left is not this run's.
    if (!wrote && !run.LogFile.isEmpty() && (logWritten || !QFileInfo::exists(run.LogFile)))
        ReloadLog(run.LogFile, false);
}

TqzToolRunResult TqzTransferForm::RunCaptured(const QString& program, const QStringList& arguments,
                                              const QString& nlsLang, const QString& logon)
{
    if (logon.contains(QLatin1Char('\n')) || logon.contains(QLatin1Char('\r')))
        throw ETextFileError(QStringLiteral("ログオン情報に改行が含まれています。"));
    const QScopedValueRollback running(m_running, true);
    m_txtLog->Lines()->Clear();
    if (m_pages && m_logPage)
        m_pages->setCurrentWidget(m_logPage);
    LogPaneOutput output(*m_txtLog);
    return RunCommandLineTool(program, arguments, output, nlsLang, logon + QLatin1Char('\n'));
}

QString TqzTransferForm::ToolFailureText(const QString& program, const TqzToolRunResult& result)
{
    return FailureText(program, &result);
}

QString TqzTransferForm::LogFileText(const QString& logFile) const
{
    if (qzdb::isOpenDatabaseFile(logFile))
        return {};
    QFile file(logFile);
    return file.open(QIODevice::ReadOnly) ? DecodeFromTool(file.readAll(), NlsLangValue()) : QString();
}

void TqzTransferForm::ReloadLog(const QString& logFile, bool quiet)
{
    if (const QString refusal = qzdb::databaseFileRefusal(logFile); !refusal.isEmpty()) {
        if (quiet)
            return;
        throw ETextFileError(refusal);
    }
    QFile file(logFile);
    if (!file.open(QIODevice::ReadOnly)) {
        if (quiet)
            return;
        throw ETextFileError(logFile + QStringLiteral(": ") + file.errorString());
    }
    // The pane is read-only for the user, not for the program.
    m_txtLog->Lines()->SetText(DecodeFromTool(file.readAll(), NlsLangValue()));
}

void TqzTransferForm::BrowseFile(QLineEdit* box, const QString& title, const QString& filter, bool save,
                                 const QString& extension)
{
    const QFileInfo current(box->text().trimmed());
    const QString filters = filter + QLatin1Char('|') + SFilterAllFiles;
    QString fileName;
    if (save) {
        fileName =
            AskSaveFileName(this, {.Filter = filters,
                                   .Folder = current.path(),
                                   .FileName = current.fileName(),
                                   .Extensions = extension.isEmpty() ? QStringList() : QStringList{extension},
                                   .Title = title});
    } else {
        QFileDialog dialog(this, title, current.path());
        PrepareFileDialog(dialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilters(DialogFilters(filters));
        if (!current.fileName().isEmpty())
            dialog.selectFile(current.fileName());
        if (RunModalDialog(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            fileName = dialog.selectedFiles().first();
    }
    if (!fileName.isEmpty())
        box->setText(QDir::toNativeSeparators(fileName));
}

QToolButton* TqzTransferForm::BrowseButton(QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QStringLiteral("..."));
    return button;
}

QCheckBox* TqzTransferForm::NewCheck(QWidget* parent, const char* name, const char* caption)
{
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

int PickWindowMinimumWidth(const QWidget& window, const QWidget& commandBar)
{
    return qMax(CaptionWidth(window), commandBar.sizeHint().width());
}
