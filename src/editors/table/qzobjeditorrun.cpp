#include "editors/table/qzobjeditorrun.h"

#include "browser/fobject.h"
#include "browser/objecteditors.h"
#include "browser/qzobjectsession.h"
#include "common/qzsub.h"
#include "platform/db/qzquery.h"
#include "shell/fddlexec.h"
#include "shell/fddlpreview.h"

bool TqzWindowDDLRunner::Preview(const QStringList& script, const TqzScriptTarget& target)
{
    return TfrmDDLPreview::ShowWindow(script, target.Schema, target.Name);
}

void TqzWindowDDLRunner::SaveBefore(const TqzScriptTarget& target)
{
    m_owner.SaveBeforeSource(target.Schema, target.Name, target.ObjType);
}

TqzDDLOutcome TqzWindowDDLRunner::Execute(QStringList& script)
{
    const TqzDDLOutcome outcome = TfrmDDLExec::ShowWindow(&m_owner, script);
    TfrmDDLExec::WaitProc();
    return outcome;
}

void TqzWindowDDLRunner::SaveAfter(const TqzScriptTarget& target)
{
    m_owner.SaveAfterSource(target.Schema, target.Name, target.ObjType);
}

TqzCompileResult RunCompileScript(QStringList script, const TqzScriptTarget& target, TqzDDLRunner& runner,
                                  TqzDDLOutcome* outcome)
{
    if (TrimWhiteSpace(script.join(QStringLiteral("\r\n"))).isEmpty())
        return TqzCompileResult::NothingToRun;
    if (!runner.Preview(script, target))
        return TqzCompileResult::Cancelled;
    if (target.Existing)
        runner.SaveBefore(target);
    // A failed or stopped run leaves the editor as it was: the database may hold part of the
    // change, and only a reload the user asks for shows it.
    const TqzDDLOutcome ran = runner.Execute(script);
    if (outcome)
        *outcome = ran;
    if (!ran.Succeeded())
        return TqzCompileResult::Failed;
    runner.SaveAfter(target);
    return TqzCompileResult::Applied;
}

QStringList StatementsRun(QStringList script, const TqzDDLOutcome& outcome)
{
    QStringList ran;
    for (int block = 0; block < outcome.Blocks; ++block) {
        const std::optional<QStringList> lines = TakeDDLBlock(script);
        if (!lines)
            break;
        if (!outcome.FailedBlocks.contains(block))
            ran << lines->join(QLatin1Char('\n'));
    }
    return ran;
}

QStringList PartialRunLines(const QStringList& ran)
{
    QStringList lines{QStringLiteral("スクリプトの一部だけが実行されました。実行された文:")};
    for (const QString& statement : ran)
        lines << QStringLiteral("  ") + MaskSecrets(statement).section(QLatin1Char('\n'), 0, 0).trimmed();
    return lines;
}

void WriteEditorScript(QIODevice& stream, QStringList lines)
{
    RemoveEmptyLines(lines);
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    WriteScriptText(stream, text);
}

TqzScriptNaming::TqzScriptNaming(TfrmObject& owner)
    : m_form(&owner)
{
    m_form.SourceMode = smText;
}

QList<TqzGrantRow> LoadObjectGrants(TqzObjectSession& session, const QString& schema, const QString& name)
{
    TqzQuery* query = session.OpenSQLWithParams(GrantQuery(session.DBAMODE), {schema, name});
    QList<TqzGrantRow> rows;
    for (; !query->eof(); query->next())
        rows << TqzGrantRow{query->fields(0).asString(), query->fields(1).asString(),
                            query->fields(2).asString(), query->fields(3).asString()};
    query->close();
    return rows;
}
