#pragma once

// The commands on the steps of running chains, as the job run history window lists them:
// stop the chains (each running job once), stop single steps, and change an attribute of the
// steps of one running job at a time through the change-attribute dialog.

#include "scheduler/windows/chainsql.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
class TfrmObject;
class TqzListView;

// One row of the running list.
struct TqzRunningStep
{
    QString Owner;
    QString Job;
    QString Step;
    QString StepSubName;
};

// The columns of the running list the commands read (the caption is the owner).
inline constexpr int kRunningJobColumn = 1;
inline constexpr int kRunningStepColumn = 3;
inline constexpr int kRunningStepSubNameColumn = 4;

// One STOP_JOB naming the rows' jobs (chains) or steps (owner.job.step, the step job's sub
// name in place of the step when there is one), as one block.
QString StopRunningChainsStatement(const QList<TqzRunningStep>& rows, bool force, int dbVerEx);
QString StopRunningStepsStatement(const QList<TqzRunningStep>& rows, bool force, int dbVerEx);

// The ALTER_RUNNING_CHAIN of one attribute for the target steps of one job, as one block;
// empty when the version does not carry the attribute. For STATE, `state` is the state text.
QString RunningStepsAttributeStatement(const QString& owner, const QString& job, const QStringList& steps,
                                       TqzStepAttrChoice choice, bool value, const QString& state,
                                       int dbVerEx);

// Stops the chains (steps false) or the steps of the selected rows after asking; a chain's
// later selected rows are deselected, so each running job is stopped once. `reload` follows a
// run that succeeded.
void StopSelectedRunning(TfrmObject& connection, TqzListView& list, bool steps,
                         const std::function<void()>& reload);

// The attribute change, one dialog per running job of the selection in list order: Yes runs
// and tells, No goes on, Cancel ends. `reload` runs once at the end, also after an error.
void ChangeSelectedRunningAttributes(QWidget* parent, TfrmObject& connection, TqzListView& list,
                                     const std::function<void()>& reload);
