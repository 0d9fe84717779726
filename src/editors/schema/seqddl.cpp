/*
 * Writes the SQL for creating, altering, dropping and granting on an Oracle sequence.
 * SequenceNeedsCreate tells which way an edit has to go: a changed last number calls for drop and
 * create, while other changes fit into ALTER. Dropping a sequence loses its privileges, which the
 * grant lines can restore after it is created again. Values are compared and written as the texts
 * the definition holds, without parsing them as numbers.
 */
#include "editors/schema/seqddl.h"

#include "common/qzsub.h"

namespace {

QString QualifiedName(const QString& schema, const QString& name)
{
    return QuoteIdentifier(schema) + QLatin1Char('.') + QuoteIdentifier(name);
}

const QString kEnd = QStringLiteral("/");

} // namespace

bool SequenceNeedsCreate(const TqzSequenceDef& loaded, const TqzSequenceDef& edited)
{
    return loaded.LastNumber != edited.LastNumber;
}

// Empty increment, start and limit texts leave their clause out, so Oracle's default applies.
// NoMax and NoMin win over a limit text that is also present.
QStringList SequenceCreateLines(const TqzSequenceDef& def, const QString& qualifiedName)
{
    QStringList s{QStringLiteral("CREATE SEQUENCE ") + qualifiedName};
    if (!def.IncrementBy.isEmpty())
        s << QStringLiteral("INCREMENT BY ") + def.IncrementBy;
    if (!def.LastNumber.isEmpty())
        s << QStringLiteral("START WITH ") + def.LastNumber;
    if (def.NoMax)
        s << QStringLiteral("NOMAXVALUE");
    else if (!def.MaxValue.isEmpty())
        s << QStringLiteral("MAXVALUE ") + def.MaxValue;
    if (def.NoMin)
        s << QStringLiteral("NOMINVALUE");
    else if (!def.MinValue.isEmpty())
        s << QStringLiteral("MINVALUE ") + def.MinValue;
    s << (def.Cycle ? QStringLiteral("CYCLE ") : QStringLiteral("NOCYCLE "));
    // An empty cache text means NOCACHE here, not a missing value.
    s << (def.Cache.isEmpty() ? QStringLiteral("NOCACHE") : QStringLiteral("CACHE ") + def.Cache);
    s << (def.Order ? QStringLiteral("ORDER ") : QStringLiteral("NOORDER "));
    s << kEnd;
    return s;
}

// A changed last number is not written here, so SequenceNeedsCreate has to be asked first. If the
// increment goes from 1 to 5 and the cache from 20 to empty, the lines are ALTER SEQUENCE with the
// name, INCREMENT BY 5, NOCACHE and "/".
QStringList SequenceAlterLines(const TqzSequenceDef& loaded, const TqzSequenceDef& edited,
                               const QString& schema, const QString& name)
{
    QStringList clauses;
    if (edited.IncrementBy != loaded.IncrementBy && !edited.IncrementBy.isEmpty())
        clauses << QStringLiteral("INCREMENT BY ") + edited.IncrementBy;
    // The limit text counts only while NoMax is off; switching NoMax on writes NOMAXVALUE once,
    // and leaving it on writes nothing.
    if (edited.NoMax) {
        if (!loaded.NoMax)
            clauses << QStringLiteral("NOMAXVALUE");
    } else if (edited.MaxValue != loaded.MaxValue && !edited.MaxValue.isEmpty()) {
        clauses << QStringLiteral("MAXVALUE ") + edited.MaxValue;
    }
    if (edited.NoMin) {
        if (!loaded.NoMin)
            clauses << QStringLiteral("NOMINVALUE");
    } else if (edited.MinValue != loaded.MinValue && !edited.MinValue.isEmpty()) {
        clauses << QStringLiteral("MINVALUE ") + edited.MinValue;
    }
    if (edited.Cycle != loaded.Cycle)
        clauses << (edited.Cycle ? QStringLiteral("CYCLE ") : QStringLiteral("NOCYCLE "));
    if (edited.Cache != loaded.Cache)
        clauses << (edited.Cache.isEmpty() ? QStringLiteral("NOCACHE")
                                           : QStringLiteral("CACHE ") + edited.Cache);
    if (edited.Order != loaded.Order)
        clauses << (edited.Order ? QStringLiteral("ORDER ") : QStringLiteral("NOORDER "));
    // Without this check a bare ALTER SEQUENCE would be returned, which Oracle rejects.
    if (clauses.isEmpty())
        return {};
    return QStringList{QStringLiteral("ALTER SEQUENCE ") + QualifiedName(schema, name)} + clauses +
           QStringList{kEnd};
}

QStringList SequenceDropLines(const QString& schema, const QString& name)
{
    return {QStringLiteral("DROP SEQUENCE ") + QualifiedName(schema, name), kEnd};
}

QStringList SequenceGrantLines(const QList<TqzGrantRow>& rows, const QString& schema, const QString& name)
{
    // Works on a copy, because each row's object name is replaced with the given one; the grants
    // then name this sequence whatever the rows held.
    QList<TqzGrantRow> onSequence = rows;
    for (TqzGrantRow& row : onSequence)
        row.TableName = name;
    return GrantLines(onSequence, schema, true);
}
