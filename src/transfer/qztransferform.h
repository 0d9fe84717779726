#pragma once

// The base of the windows that drive Oracle's command-line tools (export, import, Data Pump,
// SQL*Loader): the confirmed run that copies the window's settings back into its option
// record, the parameter file in the work folder, the logon the tool reads on standard input
// (never among its arguments or in a file others can read), the tool looked for in the Oracle
// home, the run with the tool's output in the log page or detached in the background, and the
// log page that shows the tool's log file.

#include "browser/qztoolform.h"

#include <QGroupBox>
#include <QString>
#include <QStringList>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QToolButton;
class QLineEdit;
class QTabWidget;
class TqzDualListPicker;
class TqzMemo;
class TqzToolLogonBox;
struct TqzToolRunResult;

// A group of radio buttons read and set by the index of the checked one (-1 for none).
class TqzRadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    // The items in one row, or one under the other.
    TqzRadioGroup(const QString& title, const QStringList& items, bool oneRow, QWidget* parent);
    int ItemIndex() const;
    void SetItemIndex(int index);
    QButtonGroup* Buttons() const { return m_buttons; }

signals:
    // The user (or SetItemIndex) chose another item.
    void Clicked(int index);

private:
    QButtonGroup* m_buttons = nullptr;
};

class TqzTransferForm : public TqzToolForm
{
    Q_OBJECT

public:
    TqzMemo* txtLog() const { return m_txtLog; }

    // A check box of an option page, named for the setting it shows.
    static QCheckBox* NewCheck(QWidget* parent, const char* name, const char* caption);

    // How a run starts the tool.
    struct ToolRun
    {
        QString Program;       // the tool's path
        QString ParameterFile; // the parameter file's path, passed as PARFILE=
        QString Logon;         // written to the tool's standard input
        QString NlsLang;       // for the tool alone; blank for the default
        bool Background = false;
        QString StartedMessage; // a background run's first line
        QString DoneMessage;    // a captured run's success
        QString LogFile;        // shown when the tool wrote nothing
        // The log file takes the place of what the tool wrote (when it wrote anything and the
        // file can be read).
        bool LogFileAfterOutput = false;
        // An exit code that tells of a run that did its work in part (sqlldr's rejected rows),
        // with what the window says then (a warning), made from the log file's text (empty
        // when it cannot be read).
        int PartialExitCode = -1;
        std::function<QString(const QString& log)> PartialMessage;
        // A text of the tool's output that tells of a run that ended with exit code 0 but with
        // warnings (exp and imp: objects or rows that were not carried), and what the window
        // says then (a warning) instead of DoneMessage.
        QString WarningsMark;
        QString WarningsMessage;
    };

    // Shows the warning, turns to the page and puts the focus on the control; then a quiet stop.
    [[noreturn]] void Refuse(const QString& message, QWidget* page, QWidget* focus);
    // Refuses as Refuse does a file the tool would open that is one of the files of the owner's
    // database (or of one open in this program), by any name, or any other database file on
    // the disk: the tools neither write over one nor read one as theirs.
    void RefuseDatabaseFile(const QString& path, QWidget* page, QWidget* focus);
    // The same for the file the box names in the folder of a Data Pump directory object, where
    // that folder is seen here.
    void RefuseDatabaseFileIn(const QString& directory, QLineEdit* file, QWidget* page);

protected:
    TqzTransferForm(const QString& title, IObjectWindow* owner, const QString& sizeKey);

    // Copies the window's settings into its option record (on a confirmed run only).
    virtual void ControlsToOptions() = 0;
    // The NLS_LANG box's trimmed text: the tool's, and the character set of its files.
    virtual QString NlsLangValue() const = 0;

    // The page in a scroll area, so that a small window never cuts its controls.
    static QWidget* Scrolled(QWidget* page);
    // A page of the window's page control: its tab caption and what builds it.
    struct FramePage
    {
        QString Caption;
        std::function<QWidget*()> Build;
    };
    // The window's frame: the command bar ("実行(&E)" running `exec`, "終了(&X)") beside the
    // connection panel, over the page control `name` with the pages built in turn and the log
    // page last, which shows the file named in the box `logFile` gives once the pages are built
    // whenever the user turns to it. Returns the page control.
    QTabWidget* BuildFrame(const char* name, const char* execHint, int execImage,
                           const std::function<void()>& exec, const QList<FramePage>& pages,
                           const std::function<QLineEdit*()>& logFile);

    // The tool box must name an existing program; the warning says which tool is missing
    // and, on a sample database connection, that it is the sample database's.
    void CheckTool(QLineEdit* box, const QString& toolName, QWidget* page);
    // The question with No as the default; on Yes, and when `further` (a further question)
    // agrees, the settings go back into the option record.
    bool ConfirmRun(const QString& question, const std::function<bool()>& further = {});

    // Writes the lines, each ended by CR LF, into the work folder's file `name` (readable by
    // the user alone) in the character set of the tool's NLS_LANG; returns its path.
    static QString WriteParameterFile(const QString& name, const QStringList& lines, const QString& nlsLang);
    // The logon of the current user of the owner's main session.
    QString CurrentLogon() const;
    // The logon the box names: its user and password at the owner's database, or the current
    // user's.
    QString BoxLogon(const TqzToolLogonBox& box) const;
    // The owner's objects the export method picks from (users, tables as owner and name,
    // tablespaces; nothing for the whole database) into the picker's available list.
    void FillExportObjects(TqzDualListPicker& picker, int mode) const;
    // The lines of `item` (user names, or owner "." table) chosen in the picker for the method.
    static void PickExportItems(TqzDualListPicker& picker, int mode, const QString& item);
    // The owner's "Database" parameter.
    QString OwnerDatabase() const;
    // The box's text when it names an existing file, else on a sample database connection the
    // stand-in of the first name, else the first of the names in the Oracle home's bin folder,
    // else the box's text.
    QString DefaultTool(const QString& current, const QStringList& names) const;

    // Runs the tool. A captured run shows its output lines in the log page while the window
    // waits and then tells the outcome: the exit code decides, a failure or a run done in part
    // is a warning. A background run starts the tool detached and says so; the file that hands
    // it the logon is gone before the window says anything. With nothing in the log pane after
    // a captured run, the log file is shown (an error when it cannot be read).
    void RunTool(const ToolRun& run);
    // Runs a tool that the window waits for with its output lines in the log pane (emptied
    // first) and the logon on its standard input; the outcome is the caller's to tell.
    TqzToolRunResult RunCaptured(const QString& program, const QStringList& arguments, const QString& nlsLang,
                                 const QString& logon);
    // The warning of a tool that could not be started or failed: its path and exit code.
    static QString ToolFailureText(const QString& program, const TqzToolRunResult& result);
    // The log file's text in the tool's character set; empty when it cannot be read.
    QString LogFileText(const QString& logFile) const;
    // The log file into the pane; a file that cannot be read leaves the pane as it is.
    void ReloadLog(const QString& logFile, bool quiet);

    // Controls of the option pages, named for the settings they show.
    static QToolButton* BrowseButton(QWidget* parent, const char* name);
    template <class T> static T* Named(T* widget, const char* name)
    {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    }

    // A save (asking before overwriting) or open dialog starting at the box's folder and file
    // name; the chosen name goes into the box, in a save with `extension` appended when its
    // own is not a known one.
    void BrowseFile(QLineEdit* box, const QString& title, const QString& filter, bool save,
                    const QString& extension = QString());

private:
    TqzMemo* m_txtLog = nullptr;
    QTabWidget* m_pages = nullptr;
    QWidget* m_logPage = nullptr;
    bool m_running = false; // a captured run fills the log page
};

// The least width of a pick window: its whole caption beside the title bar's buttons, and its
// command bar.
int PickWindowMinimumWidth(const QWidget& window, const QWidget& commandBar);
