#pragma once

// The tablespace information window: tablespaces, rollback segments, data files and
// directories of the connection with their space in a chosen unit and the used share drawn as
// a bar, the columns of each page chosen by the user and kept with their widths; opens their
// editors, writes their scripts, switches them online and offline and drops them.

#include "browser/qztoolform.h"

#include <vector>

class QAction;
class QMenu;
class QTabWidget;
class TqzComboBox;
class TqzListView;
class TqzQuery;

// One column of a page. Its position in the page's array is the column's tag.
struct TStorageColumn
{
    QString Caption;
    int Width = 0;
    bool Right = false;
    bool Visible = true;
};

class TfrmStorage : public TqzToolForm
{
    Q_OBJECT

public:
    enum Page { pgTBS, pgRBS, pgFile, pgDir };

    static TfrmStorage* ShowWindow(IObjectWindow* owner);

    // The text of the page's list query for the versions (DBVer, DBVerEx).
    static QString TablespaceQuery(int dbVer, int dbVerEx);
    static QString RollbackSegmentQuery();
    static QString DataFileQuery(int dbVer);
    // A size in the unit ("TB" ... "B"): one decimal (none for bytes), thousands separators,
    // at least nine characters.
    static QString FormatSize(double bytes, const QString& unit);

    QTabWidget* pagStorage() const { return m_pagStorage; }
    TqzListView* lstObject() const { return m_lstObject; }
    TqzComboBox* cmbSize() const { return m_cmbSize; }
    QMenu* mnuObject() const { return m_mnuObject; }
    QMenu* mnuColList() const { return m_mnuColList; }
    Page ActivePage() const;
    const std::vector<TStorageColumn>& Columns(Page page) const { return m_columns[page]; }
    // The column of the list showing the record's tag, or -1.
    int ColumnOfTag(int tag) const;

    void Reload(QObject* sender) override;
    bool ListsObjects(int objType) const override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TqzToolForm; // ShowTool constructs
    explicit TfrmStorage(IObjectWindow* owner);
    void BuildControls();
    void PlaceList();
    void CaptureWidths();
    void UpdateActions();
    void ColListClick(int tag);
    int EditorType() const;
    bool RefusedByUndo();
    void actNewExecute();
    void actOpenExecute();
    void actScriptExecute();
    void OnlineOffline(const QString& clause);
    void actShrinkExecute();
    void actDeleteExecute();
    void FillRow(QTreeWidgetItem& item, const QString& unit);

    QTabWidget* m_pagStorage = nullptr;
    TqzListView* m_lstObject = nullptr;
    TqzComboBox* m_cmbSize = nullptr;
    QMenu* m_mnuObject = nullptr;
    QMenu* m_mnuColList = nullptr;
    TqzQuery* m_qryObject = nullptr;
    TqzQuery* m_qryAny = nullptr;
    std::vector<TStorageColumn> m_columns[4];
    int m_shownPage = -1; // the page whose columns the list shows
    QAction* m_actNew = nullptr;
    QAction* m_actOpen = nullptr;
    QAction* m_actScript = nullptr;
    QAction* m_actOnline = nullptr;
    QAction* m_actOffline = nullptr;
    QAction* m_actShrink = nullptr;
    QAction* m_actDelete = nullptr;
    QAction* m_actRefresh = nullptr;
    QAction* m_actExit = nullptr;
};
