#pragma once

// The table access matrix's rows from explained plans: the target of an INSERT or CREATE
// TABLE is created (C), a table access step reads (R: "F" for a full scan, "*" otherwise),
// an UPDATE or DELETE step changes (U, D).

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// One row of the plan query: its level and the first columns.
struct TCrudPlanRow
{
    int Level = 0;
    QString Operation;
    QString Options;
    QString ObjectOwner;
    QString ObjectName;
};

struct TCrudRow
{
    QString Table;
    QString C;
    QString R;
    QString U;
    QString D;
    QString SQL;
};

// The target table of an INSERT (after the first INTO) or CREATE TABLE (after the first
// TABLE) statement, in upper case, without schema and quotes.
QString CrudTargetTable(const QString& sqlText, bool createTable);

// Classifies the plan rows of the statements of one display in order. The owner is the
// selected owner's text; a filter (names compared ignoring case) applies when given.
class TCrudClassifier
{
public:
    TCrudClassifier(const QString& owner, std::optional<QStringList> filter);

    // The row the plan row gives, if any.
    std::optional<TCrudRow> Classify(const TCrudPlanRow& row, const QString& sqlText);

private:
    bool Passes(const QString& table) const;

    QString m_owner;
    std::optional<QStringList> m_filter;
    QString m_lastChanged; // the table of the statement's UPDATE or DELETE step
};

class IObjectWindow;

// Explains one statement into the plan table between "SAVEPOINT SV1" and "ROLLBACK WORK TO
// SV1" on the owner's main session and appends the rows its plan gives. A statement that
// cannot be explained adds nothing. False when the plan table is not usable.
bool AddCrudRowsOfStatement(IObjectWindow& owner, const QString& sqlText, TCrudClassifier& classifier,
                            std::vector<TCrudRow>& rows);
