#pragma once

// A sequence as the dictionary holds it and as the sequence editor shows it: every number
// stays text, so that values beyond any integer type are shown and written exactly.

#include <QString>
#include <QStringList>

#include <optional>

class TqzObjectSession;

struct TqzSequenceDef
{
    QString LastNumber = QStringLiteral("1"); // LAST_NUMBER; a new sequence's first value
    QString MinValue = QStringLiteral("1");
    QString MaxValue = QString(27, QLatin1Char('9'));
    QString IncrementBy = QStringLiteral("1");
    QString Cache = QStringLiteral("20"); // empty: NOCACHE
    bool NoMin = true;
    bool NoMax = true;
    bool Cycle = false;
    bool Order = false;

    bool operator==(const TqzSequenceDef&) const = default;
};

// The dictionary query; binds :OWNER and :NAME. Every number comes as text.
QString SequenceQuery();

// The definition from the texts of one row of SequenceQuery, in its column order. The limits
// that Oracle stores for NOMAXVALUE and NOMINVALUE tick those boxes: by the sign of the
// increment, a maximum of 27 or more characters or of -1, a minimum of 1 or of 27 or more
// characters. An increment that is no 32-bit integer ticks neither.
TqzSequenceDef SequenceDefFromRow(const QStringList& row);

// The sequence from the dictionary; nothing when there is no such sequence.
std::optional<TqzSequenceDef> LoadSequence(TqzObjectSession& session, const QString& schema,
                                           const QString& name);

// The value this session last drew from the sequence, or "(不明)" when it has drawn none (or
// the sequence cannot be read).
QString SequenceCurrentValue(TqzObjectSession& session, const QString& schema, const QString& name);

// Draws the next value of the sequence on the session.
void AdvanceSequence(TqzObjectSession& session, const QString& schema, const QString& name);
