#pragma once

// The condition panel of the table, view and materialized-view editors' data pages: a tool
// bar, the free condition with its history, the row limit, the condition grid with one row
// per column and the bind-variable grid. It builds the page's SELECT (dataquery.h) and runs
// it into the editor's data frame. The editor owns the panel, tells it which object and
// which columns it shows, and answers the data frame's row-limit question with
// RecordLimitText.
//
// Placed in a vertical splitter above the data frame (or the view's plan frame), the panel
// sizes itself in that splitter when the condition grid is shown or hidden.
//
// An editor hosts it so:
//   constructor: TfraWhere(kind, splitter); SetObject(schema, name); SetDefTopRecord(rows);
//                OnExec = its Reload, OnFieldList = its column picker on FShowFld() then Reload,
//                OnRun = its page change; RecordLimitText() answers the data frame.
//   loader:      SetColumns(the object's columns with their types).
//   data page:   EndConditionEdit() before the loader, ShowData(frame) after it; the plan
//                page takes GetSelectSQL() instead.
//   compile:     FShowFld().clear().

#include "editors/table/dataquery.h"
#include "grid/rdatahost.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class QAction;
class QSplitter;
class QToolBar;
class QToolButton;
class TfraData;
class TqzComboBox;
class TqzNumEdit;
class TqzParams;
class TqzStringGrid;

class TfraWhere : public QWidget
{
    Q_OBJECT

public:
    // kind: the editor whose page this is; it decides the select list (the table editor's
    // ROWID and conversions) and which types count as character types for the quoting.
    explicit TfraWhere(TDataHostKind kind, QWidget* parent = nullptr);

    TDataHostKind Kind() const { return m_kind; }

    // The object whose rows are shown; the free condition's history of that object is
    // loaded into the condition box.
    void SetObject(const QString& schema, const QString& name);
    const QString& Schema() const { return m_schema; }
    const QString& ObjectName() const { return m_name; }

    // The loader's step after it read the object's columns: the condition grid gets one row
    // per column and keeps the conditions of columns it had (quoted for character and date
    // columns while the option asks for it); the shown columns lose the names that are gone,
    // or become every column when none is left.
    void SetColumns(const QList<TDataHostColumn>& columns);
    const QList<TDataHostColumn>& Columns() const { return m_columns; }
    // The columns the page selects, in order (FShowFld): the column picker edits it and the
    // editor's compile clears it so that the next load shows every column again.
    QStringList& FShowFld() { return m_showFld; }

    // Ends the condition grid's cell editing so that a value being typed counts; the editor
    // calls it before its loader when the data page is shown again.
    void EndConditionEdit();

    // The page's SELECT. A wrong row limit is refused with a warning (the focus goes to the
    // row-limit box) and ends quietly. A free condition moves to the top of its history,
    // which is saved; the sort cells are renumbered. forClipboard leaves the table editor's
    // ROWID out. Empty while no column is known.
    QString GetSelectSQL(bool forClipboard = false);

    // The bind grid for the prepared data query's parameters. New or renamed parameters show
    // the grid with empty values, ask for them in the main window's message line and end
    // quietly; otherwise the values are bound.
    void ApplyBindVariables(TqzParams& params);

    // The data page's run: the frame's table and statement, then prepare, bind and open
    // (the frame applies the row limit it asks its host for). The condition grid's cursor
    // goes back to its first value cell.
    void ShowData(TfraData& frame);

    // The row-limit box's text, empty for no limit (IDataFrameHost::RecordLimitText).
    QString RecordLimitText() const;
    // A limit given by the window that opens the editor; 0 or less keeps the box as it is.
    void SetDefTopRecord(int rows);

    // Tool bar commands.
    void btnWhereClick();         // shows or hides the condition grid by the button's state
    void btnGrdWhereClearClick(); // asks, then empties every condition and sort cell
    void btnExecSQLClick();       // the SELECT as text onto the clipboard

    // What the editor does for the panel: its reload (the run button), its column picker
    // followed by a reload, and its page change (Enter in the condition or row-limit box).
    std::function<void()> OnExec;
    std::function<void()> OnFieldList;
    std::function<void()> OnRun;

    QToolBar* tolField() const { return m_tolField; }
    QToolButton* btnExec() const { return m_btnExec; }
    QToolButton* btnField() const { return m_btnField; }
    QToolButton* btnWhere() const { return m_btnWhere; }
    QToolButton* btnGrdWhereClear() const { return m_btnGrdWhereClear; }
    QToolButton* btnExecSQL() const { return m_btnExecSQL; }
    TqzComboBox* cmbWhere() const { return m_cmbWhere; }
    TqzNumEdit* txtRecord() const { return m_txtRecord; }
    TqzStringGrid* grdWhere() const { return m_grdWhere; }
    TqzStringGrid* grdParam() const { return m_grdParam; }
    QSplitter* pnlWhere2() const { return m_pnlWhere2; }

    // The condition grid's rows as the builder takes them, and back.
    QList<TConditionRow> ConditionRows() const;
    void SetConditionRows(const QList<TConditionRow>& rows);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar();
    void buildConditionBox();
    void buildGrids();
    // Shows the parts the button state asks for; resize: also give the panel a third of its
    // splitter.
    void applyWhereLayout(bool resize);
    int collapsedHeight() const;
    QList<TBindRow> bindRows() const;
    void runFromKey();

    TDataHostKind m_kind;
    QString m_schema;
    QString m_name;
    QList<TDataHostColumn> m_columns;
    QStringList m_showFld;
    bool m_laidOut = false;

    QToolBar* m_tolField = nullptr;
    QToolButton* m_btnExec = nullptr;
    QToolButton* m_btnField = nullptr;
    QToolButton* m_btnWhere = nullptr;
    QToolButton* m_btnGrdWhereClear = nullptr;
    QToolButton* m_btnExecSQL = nullptr;
    QAction* m_actGrdWhereClear = nullptr;
    QAction* m_actExecSQL = nullptr;
    QWidget* m_pnlWhere3 = nullptr;
    TqzComboBox* m_cmbWhere = nullptr;
    TqzNumEdit* m_txtRecord = nullptr;
    QSplitter* m_pnlWhere2 = nullptr; // the condition grid and, right of it, the bind grid
    TqzStringGrid* m_grdWhere = nullptr;
    TqzStringGrid* m_grdParam = nullptr;
};
