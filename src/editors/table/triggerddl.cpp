#include "editors/table/triggerddl.h"

#include "common/qzsub.h"

namespace {

bool IsBlank(const QString& text)
{
    return TrimBlanksAndControls(text).isEmpty();
}

QString EventLine(const TqzTriggerDef& def)
{
    QString line;
    switch (def.Timing) {
    case TTriggerTiming::Before:
        line = QStringLiteral("BEFORE ");
        break;
    case TTriggerTiming::After:
        line = QStringLiteral("AFTER ");
        break;
    case TTriggerTiming::InsteadOf:
        line = QStringLiteral("INSTEAD OF ");
        break;
    case TTriggerTiming::None:
        // A compound trigger's timing lies in its body; Oracle still wants FOR before the events.
        line = QStringLiteral("FOR ");
        break;
    }
    if (def.Insert)
        line += QStringLiteral("INSERT ");
    if (def.Delete)
        line += (def.Insert ? QStringLiteral("OR ") : QString()) + QStringLiteral("DELETE ");
    if (def.Update) {
        line += (def.Insert || def.Delete ? QStringLiteral("OR ") : QString()) + QStringLiteral("UPDATE ");
        if (!IsBlank(def.UpdateColumns))
            line += QStringLiteral("OF ") + def.UpdateColumns;
    }
    return line;
}

} // namespace

QStringList TriggerHeaderLines(const TqzTriggerDef& def, const TTriggerTarget& target)
{
    QStringList s{
        (target.IsNew ? QStringLiteral("CREATE TRIGGER ") : QStringLiteral("CREATE OR REPLACE TRIGGER ")) +
            target.Trigger,
        EventLine(def), QStringLiteral("ON ") + target.Table};
    if (!IsBlank(def.OldName) || !IsBlank(def.NewName) || def.Row)
        s << QStringLiteral("REFERENCING") +
                 (IsBlank(def.OldName) ? QStringLiteral(" OLD AS OLD")
                                       : QStringLiteral(" OLD AS ") + def.OldName) +
                 (IsBlank(def.NewName) ? QStringLiteral(" NEW AS NEW")
                                       : QStringLiteral(" NEW AS ") + def.NewName);
    if (def.Row)
        s << QStringLiteral("FOR EACH ROW ") +
                 (IsBlank(def.When) ? QString() : QStringLiteral("WHEN (") + def.When + QLatin1Char(')'));
    return s;
}

QStringList TriggerCreateLines(const TqzTriggerDef& def, const TTriggerTarget& target,
                               const QStringList& body)
{
    QStringList s = TriggerHeaderLines(def, target);
    s += body;
    if (body.isEmpty() || body.last().trimmed() != QLatin1String("/"))
        s << QStringLiteral("/");
    return s;
}
