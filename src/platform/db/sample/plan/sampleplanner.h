#pragma once

// The execution plan EXPLAIN PLAN writes: a deterministic tree built from the statement's
// syntax tree and the catalog (the real indexes, their state, the tables' row counts).

#include "platform/db/sample/samplesql.h"

#include <QString>

#include <vector>

namespace sample {

class SampleSession;

struct PlanRow
{
    int id = 0;
    int parentId = -1; // -1: none (the statement row)
    int depth = 0;
    int position = 0;
    QString operation;
    QString options;
    QString objectOwner;
    QString objectName;
    QString objectAlias;
    int objectInstance = 0; // 0: none
    QString objectType;
    QString optimizer;
    int searchColumns = -1; // -1: none
    qint64 cost = 0;
    qint64 cardinality = 0;
    qint64 bytes = 0;
    QString accessPredicates;
    QString filterPredicates;
    QString queryBlock;
};

// The rows of a statement's plan in ID order (depth first). `sql` is the statement's text
// (predicates are quoted from it). Throws ORA-03001 for a statement it cannot explain.
std::vector<PlanRow> BuildPlan(SampleSession& session, const Statement& statement, const QString& sql);
// The plan of CREATE TABLE owner.table AS `query` (`sql` is the query's text).
std::vector<PlanRow> BuildCreateTablePlan(SampleSession& session, const QString& owner, const QString& table,
                                          const Select& query, const QString& sql);

} // namespace sample
