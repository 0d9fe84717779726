#pragma once

// The dialogs that explain the memory settings: the shared pool, buffer cache and PGA advice
// read from Oracle's advice views with the current size's rows in blue, and the SGA detail
// with the names and values its caller gathered.

#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QLabel;
class QTreeWidget;
class TfrmObject;
class TqzStringGrid;

class TqzAdviceDialog : public QDialog
{
    Q_OBJECT

public:
    TqzStringGrid* grdData() const { return m_grdData; }
    // The data rows drawn as the current size.
    QList<int> MarkedRows() const;

protected:
    TqzAdviceDialog(TfrmObject* owner, qint64 currentSize, const QString& caption, QSize minimum);
    TqzStringGrid* NewGrid(const QStringList& titles);
    // Fills the grid's data rows (one empty row without data).
    static void Fill(TqzStringGrid* grid, const QList<QStringList>& rows);
    // Marks in blue the rows whose column text, read as a number, equals the value.
    void MarkRows(int column, double value);
    QWidget* OkButton();

    TfrmObject* FOwner;
    int FCurrentSize; // whole megabytes
    TqzStringGrid* m_grdData = nullptr;
};

class TfrmSharedAdvice : public TqzAdviceDialog
{
    Q_OBJECT

public:
    static void ShowWindow(TfrmObject* owner, qint64 currentSize);
    TqzStringGrid* grdHits() const { return m_grdHits; }

private:
    TfrmSharedAdvice(TfrmObject* owner, qint64 currentSize);
    void Load();
    TqzStringGrid* m_grdHits = nullptr;
};

class TfrmCacheAdvice : public TqzAdviceDialog
{
    Q_OBJECT

public:
    static void ShowWindow(TfrmObject* owner, qint64 currentSize);
    QCheckBox* chkCacheAdvice() const { return m_chkCacheAdvice; }

private:
    TfrmCacheAdvice(TfrmObject* owner, qint64 currentSize);
    void Load();
    void ShowCacheAdviceState();
    QLabel* m_pnlLogicalReads2 = nullptr;
    QLabel* m_pnlPhysicalReads2 = nullptr;
    QLabel* m_pnlHitRate2 = nullptr;
    QCheckBox* m_chkCacheAdvice = nullptr;
};

class TfrmPGAAdvice : public TqzAdviceDialog
{
    Q_OBJECT

public:
    static void ShowWindow(TfrmObject* owner, qint64 currentSize);

private:
    TfrmPGAAdvice(TfrmObject* owner, qint64 currentSize);
    void Load();
};

// One line of the SGA detail: a heading (not a child) or a child line with its value.
struct TqzHintLine
{
    QString Name;
    QString Value;
    bool Child = false;
};

class TfrmPerformHint : public QDialog
{
    Q_OBJECT

public:
    static void ShowWindow(QWidget* owner, const QList<TqzHintLine>& lines);
    QTreeWidget* lstValues() const { return m_lstValues; }

private:
    TfrmPerformHint(QWidget* owner, const QList<TqzHintLine>& lines);
    QTreeWidget* m_lstValues = nullptr;
};
