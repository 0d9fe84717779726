#pragma once

// The In-Memory information window: the column store's pools and parameters, the segments
// and compression units in the store and the objects with In-Memory settings; the parameter
// change, the cancellation of the settings, the opening of the objects and the list output.

#include "browser/qztoolform.h"

#include <functional>

class QAction;
class QComboBox;
class QMenu;
class QTabWidget;
class QWidget;
class TqzListView;
class TqzQuery;
class TqzStrEdit;

class TfrmInMemoryMng : public TqzToolForm
{
    Q_OBJECT

public:
    enum Page { pgDB, pgImSegment, pgObjComp, pgImcu, pgImObjects };

    // The window of the connection, brought to the front when it is open already; nothing
    // opens when the connection may not read the store's views.
    static TfrmInMemoryMng* ShowWindow(IObjectWindow* owner);

    void Reload(QObject* sender) override;

    QTabWidget* pagInMemoryMng() const { return m_pages; }
    QComboBox* cmbSize() const { return m_cmbSize; }
    TqzStrEdit* txtFind() const { return m_txtFind; }
    TqzListView* lstDbInfo() const { return m_lstDbInfo; }
    TqzListView* lstImParam() const { return m_lstImParam; }
    // The list of an object page, or null for the usage page.
    TqzListView* ObjectList(int page) const;
    // The list the output commands write on the active page.
    TqzListView* OutputList() const;
    QMenu* popObjects() const { return m_popObjects; }

    void ChangeParam();
    void OpenSelectedObjects();
    void CancelInMemory();
    void actOutputExcelExecute();
    void actOutputClipboardExecute();

protected:
    // Enter runs the search in the search box, the parameter change in the parameter list and
    // the opening in an object list.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The main status line gets its default text back; closing is always allowed.
    void closeEvent(QCloseEvent* event) override;

private:
    friend class TqzToolForm;
    explicit TfrmInMemoryMng(IObjectWindow* owner);
    void BuildControls();
    QWidget* NewObjectPage(const char* name, TqzListView*& list, QWidget*& head,
                           const QList<QPair<const char*, int>>& columns);
    void UpdateActions();
    bool CheckInMemoryAccess();
    void ShowInMemoryInfo();
    void MoveFindPanel(int page);
    void SetPdbColumn(TqzListView& list);
    void ShowMemoryArea();
    void ShowInMemoryParams();
    void ShowImSegments(TqzListView& list, bool compression);
    void ShowImcu();
    void ShowImObjects();
    // Runs the fill with the list emptied and repainted once; the query is closed after it.
    void Fill(TqzListView& list, const QString& sql, bool search,
              const std::function<void(TqzQuery& q)>& row);
    bool IsMaterializedView(const QString& owner, const QString& name);
    bool ContainerRoot() const;

    QTabWidget* m_pages = nullptr;
    QComboBox* m_cmbSize = nullptr;
    QWidget* m_pnlFind = nullptr;
    TqzStrEdit* m_txtFind = nullptr;
    QWidget* m_heads[5] = {};
    TqzListView* m_lstDbInfo = nullptr;
    TqzListView* m_lstImParam = nullptr;
    TqzListView* m_lstImSegment = nullptr;
    TqzListView* m_lstImObjComp = nullptr;
    TqzListView* m_lstImcu = nullptr;
    TqzListView* m_lstImObject = nullptr;
    QMenu* m_popObjects = nullptr;
    TqzQuery* m_qryInMemoryMng = nullptr;
    QAction* m_actOutputExcel = nullptr;
    QAction* m_actOutputClipboard = nullptr;
    QAction* m_actChangeParams = nullptr;
    QAction* m_actOpenObjects = nullptr;
    QAction* m_actImCancellation = nullptr;
};
