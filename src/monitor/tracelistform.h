#pragma once

// The base of the windows that list the statements of the server's trace files (SQL capture,
// table access matrix): trace start and stop, the trace folder, the 出力 menu, the window's
// own menu, the update-time threshold and the statement list with its plan and copy commands.

#include "browser/qztoolform.h"

#include <QDateTime>

class QDateEdit;
class QMenu;
class QTimeEdit;
class TqzListView;

class TqzTraceListForm : public TqzToolForm
{
    Q_OBJECT

public:
    QDateEdit* dtpFromDate() const { return m_dtpFromDate; }
    QTimeEdit* dtpFromTime() const { return m_dtpFromTime; }

    void actExplanExecute();
    void actSQLCopyExecute();

protected:
    // refreshHint is the hint of "表示(&V)"; stem names the workbook of the Excel output.
    TqzTraceListForm(const QString& title, IObjectWindow* owner, const QString& sizeKey,
                     const char* refreshHint, const QString& stem);

    // The statement list of the window: its columns, the column of the statement text and the
    // context menu's commands.
    TqzListView* NewStatementList(QWidget* parent, const char* name, const QStringList& columns,
                                  int sqlColumn, const char* menuName, const QList<QAction*>& menu);
    // The command bar with the connection panel; the window's own menu, ending in the tail.
    QLayout* CommandRow(const QString& menuTitle, const QList<QAction*>& menuTail);
    // The end of the constructor: hints split, size, and the folder asked for when none is recorded.
    void FinishOpening();

    // The trace files changed since the threshold of the date and time boxes.
    QDateTime Threshold() const;
    // The trace folder of the display: the recorded one, or one the user picks.
    QString DisplayFolder();
    QString SelectedSQL() const;
    void UpdateActions();

    // Painting of the statement list held while it refills, the status line showing the loop;
    // the list sorted (when asked) and the actions updated on every way out.
    class TStatementFill
    {
    public:
        TStatementFill(TqzTraceListForm& form, bool sort);
        ~TStatementFill();
        TStatementFill(const TStatementFill&) = delete;
        TStatementFill& operator=(const TStatementFill&) = delete;

    private:
        TqzTraceListForm& m_form;
        bool m_sort;
    };

private:
    TqzListView* m_lstStatements = nullptr;
    int m_sqlColumn = 0;
    QString m_stem;
    QDateEdit* m_dtpFromDate = nullptr;
    QTimeEdit* m_dtpFromTime = nullptr;
};
