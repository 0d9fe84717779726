#pragma once

// The statements of the sequence editor, from the definition loaded and the definition the
// user left: pure text, one clause a line, each statement followed by a line "/".

#include "browser/objectgrant.h"
#include "editors/schema/seqmodel.h"

#include <QList>
#include <QString>
#include <QStringList>

// ALTER SEQUENCE cannot restart a sequence: a new last number drops it and creates it again.
bool SequenceNeedsCreate(const TqzSequenceDef& loaded, const TqzSequenceDef& edited);

// CREATE SEQUENCE with every clause; `qualifiedName` is the name with the schema prefix the
// caller chose.
QStringList SequenceCreateLines(const TqzSequenceDef& def, const QString& qualifiedName);
// ALTER SEQUENCE with a clause for each changed setting; nothing when none changed. A limit
// box cleared without a new value beside it writes nothing: the value shown is in force.
QStringList SequenceAlterLines(const TqzSequenceDef& loaded, const TqzSequenceDef& edited,
                               const QString& schema, const QString& name);
QStringList SequenceDropLines(const QString& schema, const QString& name);
// One GRANT per privilege the sequence carried, WITH GRANT OPTION where it was grantable.
QStringList SequenceGrantLines(const QList<TqzGrantRow>& rows, const QString& schema, const QString& name);
