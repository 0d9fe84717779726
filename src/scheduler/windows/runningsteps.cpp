#include "scheduler/windows/runningsteps.h"

#include "browser/fobject.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "common/qzsubwidgets.h"
#include "common/qzwaitcursor.h"
#include "scheduler/windows/fjobchangeattr.h"
#include "shell/fmain.h"
#include "shell/qzcomctrls.h"

#include <QSet>

namespace {

TqzRunningStep RowOf(const QTreeWidgetItem& item)
{
    return {item.text(0), item.text(kRunningJobColumn), item.text(kRunningStepColumn),
            item.text(kRunningStepSubNameColumn)};
}

QString JobKey(const QString& owner, const QString& job)
{
    return MakeQualifiedName(owner, job, true);
}

QList<QTreeWidgetItem*> SelectedItems(TqzListView& list)
{
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        if (list.topLevelItem(i)->isSelected())
            items << list.topLevelItem(i);
    return items;
}

// The status line's default text and the cursor come back however the command ends.
struct DefaultMessage
{
    ~DefaultMessage()
    {
        if (frmMain)
            frmMain->SetDefMessage();
    }
};

} // namespace

QString StopRunningChainsStatement(const QList<TqzRunningStep>& rows, bool force, int dbVerEx)
{
    TJobStructure job;
    for (const TqzRunningStep& row : rows) {
        TChainInf chain;
        chain.sSchema = row.Owner;
        chain.sObject = row.Job;
        job.ChainInf << chain;
    }
    job.StopOption.bForce = force;
    return ChainInlineBlock(GetJobSQL(sqlStopChain, job, dbVerEx));
}

QString StopRunningStepsStatement(const QList<TqzRunningStep>& rows, bool force, int dbVerEx)
{
    TJobStructure job;
    for (const TqzRunningStep& row : rows) {
        TChainStepInf step;
        step.sSchema = row.Owner;
        step.sJobObject = row.Job;
        step.sObject = row.StepSubName.isEmpty() ? row.Step : row.StepSubName;
        job.ChainStepInf << step;
    }
    job.StopOption.bForce = force;
    return ChainInlineBlock(GetJobSQL(sqlStopChainStep, job, dbVerEx));
}

QString RunningStepsAttributeStatement(const QString& owner, const QString& job, const QStringList& steps,
                                       TqzStepAttrChoice choice, bool value, const QString& state,
                                       int dbVerEx)
{
    TJobStructure structure;
    for (const QString& name : steps) {
        TChainStepInf now;
        now.sJobSchema = owner;
        now.sJobObject = job;
        now.sObject = name;
        TChainStepInf old;
        if (choice == TqzStepAttrChoice::State) {
            now.sState = state;
            old.sState = QStringLiteral(" ");
        } else if (!SetStepFlagChoice(choice, value, now, old)) {
            return {}; // a credential or destination is not an attribute of a running chain
        }
        structure.ChainStepInf << now;
        structure.ChainStepInfOld << old;
    }
    return ChainInlineBlock(GetJobSQL(sqlAlterRunChainStep, structure, dbVerEx));
}

void StopSelectedRunning(TfrmObject& connection, TqzListView& list, bool steps,
                         const std::function<void()>& reload)
{
    if (SelectedItems(list).isEmpty())
        return;
    bool force = false;
    const QString target = steps ? QStringLiteral("ステップ") : QStringLiteral("チェーン");
    if (ShowCheckMessageBox(target + QStringLiteral("を停止しますか？"),
                            MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2,
                            {{QStringLiteral("FORCE オプション"), &force}}) != IDYES)
        return;
    const DefaultMessage message;
    QString statement;
    {
        const TqzSqlWaitCursor wait;
        if (!steps) {
            // Each running job once, however many of its steps are selected.
            QSet<QString> keys;
            for (QTreeWidgetItem* item : SelectedItems(list)) {
                const TqzRunningStep row = RowOf(*item);
                const QString key = JobKey(row.Owner, row.Job);
                if (keys.contains(key))
                    item->setSelected(false);
                keys.insert(key);
            }
        }
        QList<TqzRunningStep> rows;
        // Escape while the rows are gathered cancels the command.
        for (QTreeWidgetItem* item : SelectedItems(list)) {
            ProcessLoopEvents();
            if (IsEscapePressed())
                return;
            rows << RowOf(*item);
        }
        statement = steps ? StopRunningStepsStatement(rows, force, connection.DBVerEx())
                          : StopRunningChainsStatement(rows, force, connection.DBVerEx());
        if (statement.isEmpty())
            return;
        connection.ExecuteSQL(statement);
    }
    reload();
}

void ChangeSelectedRunningAttributes(QWidget* parent, TfrmObject& connection, TqzListView& list,
                                     const std::function<void()>& reload)
{
    if (SelectedItems(list).isEmpty())
        return;
    list.Sort();
    const DefaultMessage message;
    try {
        QSet<QString> handled;
        const QList<QTreeWidgetItem*> selected = SelectedItems(list);
        for (QTreeWidgetItem* item : selected) {
            ProcessLoopEvents();
            if (IsEscapePressed())
                break;
            const TqzRunningStep row = RowOf(*item);
            const QString key = JobKey(row.Owner, row.Job);
            if (handled.contains(key))
                continue;
            handled.insert(key);
            QString stepList;
            for (QTreeWidgetItem* other : selected) {
                const TqzRunningStep same = RowOf(*other);
                if (same.Owner == row.Owner && same.Job == row.Job)
                    stepList += same.Step + QStringLiteral("\r\n");
            }
            QString statement;
            {
                TfrmJobAttributeMsg dialog(connection, parent);
                dialog.SetOwnerName(row.Owner);
                dialog.SetJobName(row.Job);
                dialog.SetSQLType(sqlAlterRunChainStep);
                dialog.ShowData(stepList);
                const int answer = RunModalDialog(dialog);
                if (answer == IDNO)
                    continue;
                if (answer != IDYES)
                    break;
                statement =
                    RunningStepsAttributeStatement(row.Owner, row.Job, dialog.Targets(), dialog.Attribute(),
                                                   dialog.Value(), dialog.StateValue(), connection.DBVerEx());
            }
            // The dialog offers only what the version carries; an empty block is never sent.
            if (statement.isEmpty())
                continue;
            {
                const TqzSqlWaitCursor wait;
                connection.ExecuteSQL(statement);
            }
            ShowMessageBox(QStringLiteral("ジョブ「") + row.Job +
                               QStringLiteral("」の属性変更を実行しました。"),
                           MB_OK | MB_ICONINFORMATION);
        }
    } catch (...) {
        reload();
        throw;
    }
    reload();
}
