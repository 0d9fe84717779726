#pragma once

// The runs of the test-data generator on one session: plain, child (per parent row) and
// update generation into the table, and the test run into a global temporary copy of it.
// The runs talk to the user only through the hooks, so that a caller without a window can
// drive them.

#include "transfer/datagenmodel.h"
#include "transfer/datagenvalues.h"

#include <QElapsedTimer>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>
#include <vector>

class TqzConnection;
class TqzQuery;

struct TDataGenRunHooks
{
    std::function<void(const QString& line)> Log;
    // The error question; true for Yes. ignoreLater carries the check box "以降のエラーを無視する".
    std::function<bool(const QString& question, bool& ignoreLater)> AskContinue;
    std::function<bool()> EscapePressed;
    // A message box of the test run (the text and whether it is an error icon).
    std::function<void(const QString& text)> ShowError;
};

class TDataGenRunner
{
public:
    TDataGenRunner(TqzConnection* connection, QList<TDataGenColumn>& columns, QVector<int> order,
                   TDataGenKeys keys, TDataGenRandom& random);
    ~TDataGenRunner();

    QString Schema;
    QString Table;
    QString DataDir; // the word lists' data folder
    bool IsSJIS = false;
    int CommitOption = 500; // TqzOption.DataGenCommit
    int DbVersion = 190000;
    TDataGenRunHooks Hooks;

    void RunInsertGeneration(int count);
    void RunChildGeneration(const QString& parentOwner, const QString& parentTable, int countFrom,
                            int countTo);
    void RunUpdateGeneration(const QString& where);

    // The test run into a temporary copy in the session's own schema; show gets the copy's
    // name (as SQL) while it still holds the rows. The copy is dropped on every path.
    enum class Mode { Plain, Parent, Update };
    void TestRun(Mode mode, int count, const QString& parentOwner, const QString& parentTable, int countFrom,
                 int countTo, const QString& where, const std::function<void(const QString& table)>& show);

    qint64 Total() const { return m_total; }
    // The temporary table's name for a table at a time: its first 19 bytes and MMddHHmmss, quoted.
    static QString TempTableName(const QString& truncated, const QDateTime& now);

private:
    struct LinkSource;
    QString TableText() const;
    void Log(const QString& line) const;
    void LogTotal();
    void Exec(const QString& sql);
    void Prepare(const QString& table, bool update);
    void SetStatement(int arraySize);
    void PrepareLinkQueries();
    void FreeLinkQueries();
    void AdvanceLinkQueries();
    void FillSlot(int rowNo, int slot);
    // Executes the filled slots; false when the user answered No. ask: the question follows
    // an error.
    bool ExecuteSlots(int rows, bool ask, bool update);
    bool HandleError(const QString& message, bool update);
    void Stopped();
    void InsertEnd(bool update);
    void OpenParentQuery(const QString& owner, const QString& table);

    TqzConnection* m_connection;
    QList<TDataGenColumn>& m_columns;
    QVector<int> m_order;
    TDataGenKeys m_keys;
    TDataGenRandom& m_random;
    TDataGenRowContext m_context;
    std::unique_ptr<TqzQuery> m_exec;
    std::unique_ptr<TqzQuery> m_parent;
    std::vector<std::unique_ptr<LinkSource>> m_links;
    QString m_sql;
    bool m_update = false;
    qint64 m_total = 0;
    bool m_ignoreErrors = false;
    QElapsedTimer m_clock;
};
