// The object window's user commands: its copy of the main window's command menu, and the run
// of a command once or over the selected objects.

#include "browser/fobject.h"

#include "browser/generatedentries.h"
#include "browser/usercommand.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzcomctrls.h"
#include "shell/qzdocfile.h"

#include <QAction>
#include <QMenu>
#include <QTreeWidgetItem>

namespace {

const QString kCommandDone = QStringLiteral("コマンドを実行しました。");

// The database error and the statement that caused it, to be shown once the walk has ended.
struct TqzCommandFailure
{
    QString Message;
    QString Statement;
};

} // namespace

// UserCommandClick lets EAbort and errors outside its own handlers through, so the call is wrapped
// in RunCommand. mnuObjectClick comes last, once the new entries stand in the menu.
void TfrmObject::SetCommandList()
{
    CopyGeneratedEntries(*m_mnuCommand, "mnuCommandMenu", *this, [this](QAction& entry) {
        RunCommand(this, [this, &entry] { UserCommandClick(entry); });
    });
    mnuObjectClick();
}

// A command text without "&" is the same for every object, so it runs once and needs no selection;
// a text with "&" is expanded and run for the selected objects. The sender may be a copy or the
// main window's own entry, since GeneratedEntryName reads both.
void TfrmObject::UserCommandClick(QAction& sender)
{
    if (!sender.isVisible() || ListInUse())
        return;
    const QString name = GeneratedEntryName(sender);
    TqzUserCommand command;
    try {
        command = GetCommandValue(name);
    } catch (const EQzDocError& e) {
        ShowMessageBox(e.Message(), MB_OK | MB_ICONWARNING);
        return;
    }
    if (command.Dialog &&
        ShowMessageBox(name + QStringLiteral(" を実行しますか？"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;

    // Sends a statement to the SQL window or executes it directly. The logic_error for a missing
    // window is a std::exception, so the handlers below treat it like a failed statement.
    const auto run = [this, &command](const QString& statement) {
        if (!command.SQLWindow) {
            ExecuteSQL(statement);
            return;
        }
        const TqzSqlWindowRunner& window = UserCommandSqlWindow();
        if (!window)
            throw std::logic_error("the SQL window is not installed");
        window(*this, statement);
    };
    const auto showFailure = [](const QString& message, const QString& statement) {
        ShowMessageBox(message + QStringLiteral("\r\n\r\n") + statement, MB_OK | MB_ICONERROR);
    };

    if (!command.SQL.contains(QLatin1Char('&'))) {
        // The destructor resets the main window's message on each way out, a rethrown EAbort
        // included. runEnd is declared before wait, so it is destroyed after it.
        struct RunEnd
        {
            ~RunEnd()
            {
                if (frmMain)
                    frmMain->SetDefMessage();
            }
        } runEnd;
        const TqzSqlWaitCursor wait;
        try {
            run(command.SQL);
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            // With Error set, a failure is reported only as a tally, here 0 done, 1 failed, 0
            // unprocessed; without it the message and the statement are shown.
            if (!command.Error) {
                showFailure(QString::fromUtf8(e.what()), command.SQL);
                return;
            }
            ShowLoopOutcome(kCommandDone, 0, 1, 0);
            return;
        }
        if (!command.SQLWindow)
            ShowMessageBox(kCommandDone, MB_OK | MB_ICONINFORMATION);
        return;
    }

    if (SelectedObjectCount() == 0)
        return;
    try {
        // A row of four columns gives three sub-items, because column 0 is handed to
        // ExpandUserCommand separately.
        const TqzLoopCounts counts = SelectionLoop(true, [&](QTreeWidgetItem& item) {
            QStringList subItems;
            for (int column = 1; column < item.columnCount(); ++column)
                subItems << item.text(column);
            // Until the item's statement is built, the command's own text is what failed.
            QString statement = command.SQL;
            try {
                statement = ExpandUserCommand(command.SQL, item.text(0), subItems);
                run(statement);
            } catch (const EAbort&) {
                throw;
            } catch (const std::exception& e) {
                // TqzCommandFailure holds its own copies of both texts, so they outlive e and
                // reach the handler outside the walk; the outcome tally is then skipped.
                if (!command.Error)
                    throw TqzCommandFailure{QString::fromUtf8(e.what()), statement};
                return TqzLoopStep::Failed;
            }
            return TqzLoopStep::Done;
        });
        if (!command.SQLWindow)
            ShowLoopOutcome(kCommandDone, counts.Done, counts.Failed, counts.Unprocessed);
    } catch (const TqzCommandFailure& failure) {
        showFailure(failure.Message, failure.Statement);
    }
}
