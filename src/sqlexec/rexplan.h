#pragma once

#include <QFrame>
#include <QList>
#include <QString>

#include <array>
#include <functional>

class QHeaderView;
class QSplitter;
class QSplitterHandle;
class QToolBar;
class QToolButton;
class QTreeWidgetItem;
class TfrmObject;
class TqzListView;
class TqzQuery;
class TqzTreeNode;
class TqzTreeView;

// Whether a table name typed into the options can go into SQL as it stands: [schema.]name,
// each part an unquoted identifier or one well-formed quoted identifier.
bool IsTypedTableName(const QString& text);

// Builds a plan tree from rows that come depth first, each with its level: a row deeper than
// the previous one goes under the last node; a shallower one goes under the last node shown
// above whose depth is below its level (so 3 followed by 1 lands under the last top node).
class TqzPlanTreeFiller
{
public:
    explicit TqzPlanTreeFiller(TqzTreeView* tree)
        : m_tree(tree)
    {
    }
    TqzTreeNode* Add(int level, const QString& text);

private:
    TqzTreeView* m_tree; // not owned
    QList<TqzTreeNode*> m_added;
    int m_prev = 0;
    TqzTreeNode* m_parent = nullptr;
    TqzTreeNode* m_last = nullptr;
};

// The execution plan of one statement as a tree with its object, cost and bytes, and how ten
// statistics of the user's session move when the statement really runs. Hosted by a child
// window (the SQL window, the view editor): all database work goes through the host's
// connection window; without one every such operation stops quietly.
//
// The plan is explained inside a savepoint that is rolled back, so the plan table is left as
// it was; the statistics run is rolled back likewise, so the statement changes no data.
class TfraExplan : public QFrame
{
    Q_OBJECT

public:
    explicit TfraExplan(QWidget* parent = nullptr);
    ~TfraExplan() override;

    QString SQL() const { return FSQL; }
    // Prepares qryData for the statement: trimmed, without one trailing ";", with no
    // parameters made from the text of a CREATE statement. The host may then fill the
    // parameters of qryData.
    void SetSQL(const QString& value);
    TqzQuery* qryData() const { return m_qryData; }
    TqzQuery* qryPlan() const { return m_qryPlan; }

    // The plan when its button is down, then the statistics when theirs is.
    void ShowData();
    void ShowPlan();
    void ShowStat();
    // The eleven rows of the statistics list, with empty values.
    void InitStat();

    void btnStatClick();
    void btnPlanClick();
    void btnCopyClick();
    void btnExcelClick();
    void hedPlanResize();
    void lstPlanDblClick();

    // The plan lines in display order as the copy writes them, each field after the first
    // preceded by the separator, each line ended by CR LF. Stops early when stop() says so.
    QString PlanText(QChar separator, const std::function<bool(int line, int count)>& stop = {}) const;
    // The text of a line's first column as the copy and the workbook write it: indented by
    // two blanks per level below the top, with "┗" before the operation.
    static QString IndentedText(const TqzTreeNode* node);

    QToolBar* tolLeft() const { return m_tolLeft; }
    QToolButton* btnStat() const { return m_btnStat; }
    QToolButton* btnPlan() const { return m_btnPlan; }
    QToolButton* btnExcel() const { return m_btnExcel; }
    QToolButton* btnCopy() const { return m_btnCopy; }
    QWidget* pnlBody() const { return m_pnlBody; }
    TqzListView* lstStat() const { return m_lstStat; }
    QSplitterHandle* spl1() const;
    QWidget* pnlPlan() const { return m_pnlPlan; }
    QHeaderView* hedPlan() const;
    TqzTreeView* lstPlan() const { return m_lstPlan; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The host's connection window; a quiet stop without one.
    TfrmObject& ObjectWindow() const;
    void BindQueries(TfrmObject& owner);
    void ExecuteSQL(const QString& sql) const;
    void FillPlan(TfrmObject& owner, const QString& planTable, const QString& statementId);
    void ApplyPlanLineColours(TqzTreeNode* node);
    // The ten statistics of the main session, read through the background session.
    std::array<qint64, 10> ReadStatistics(TfrmObject& owner) const;
    qint64 RunStatement();

    QToolBar* m_tolLeft = nullptr;
    QToolButton* m_btnStat = nullptr;
    QToolButton* m_btnPlan = nullptr;
    QToolButton* m_btnExcel = nullptr;
    QToolButton* m_btnCopy = nullptr;
    QWidget* m_pnlBody = nullptr;
    QSplitter* m_splBody = nullptr;
    TqzListView* m_lstStat = nullptr;
    QFrame* m_pnlPlan = nullptr;
    TqzTreeView* m_lstPlan = nullptr;
    TqzQuery* m_qryData = nullptr;
    TqzQuery* m_qryPlan = nullptr;
    std::array<QTreeWidgetItem*, 11> m_statRows{};
    QString FSQL;
    // A plan or statistics run, a copy or an output in progress: the events pumped meanwhile
    // start no second one.
    bool m_busy = false;
};
