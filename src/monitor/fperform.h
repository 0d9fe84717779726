#pragma once

// The performance statistics window: the database's cumulative statistics (system, SGA, PGA,
// segment I/O) of one connection beside the newest saved snapshots, as saved or as increments;
// saving and deleting snapshots, the Excel output of a page, and the automatic save that the
// main window runs when it closes or logs off.

#include "browser/qztoolform.h"
#include "monitor/perfsnapshot.h"

#include <QString>
#include <QStringList>

class QAction;
class QButtonGroup;
class QListWidget;
class QMenu;
class QTabWidget;
class QToolButton;
class QTreeWidgetItem;
class QVBoxLayout;
class QWidget;
class TqzCheckBox;
class TqzDropDownComboBox;
class TqzListView;
class TqzNumEdit;
class TqzQuery;
class TqzStrEdit;

class TfrmPerform : public TqzToolForm
{
    Q_OBJECT

public:
    // The window of the connection, brought to the front when it is open already.
    static TfrmPerform* ShowWindow(IObjectWindow* owner);
    // The automatic save for the connection when it is due: asks (unless told not to) and
    // saves every page. Cancel raises the quiet stop, so the close or logoff does not happen.
    static void AutoSave(IObjectWindow* owner);

    QTabWidget* pagStat() const { return m_pagStat; }
    TqzListView* lstSysStat() const { return m_lists[0]; }
    TqzListView* lstSGAStat() const { return m_lists[1]; }
    TqzListView* lstPGAStat() const { return m_lists[2]; }
    TqzListView* lstSegStat() const { return m_lists[3]; }
    TqzListView* List(TPerfPage page) const { return m_lists[static_cast<int>(page)]; }
    QWidget* pnlFind() const { return m_pnlFind; }
    TqzStrEdit* txtFind() const { return m_txtFind; }
    QToolButton* btnFind() const { return m_btnFind; }
    TqzDropDownComboBox* cmbSchema() const { return m_cmbSchema; }
    TqzDropDownComboBox* cmbObjectName() const { return m_cmbObjectName; }
    TqzDropDownComboBox* cmbTableSpace() const { return m_cmbTableSpace; }
    QButtonGroup* rdoGrouping() const { return m_rdoGrouping; }
    QListWidget* chkShowColumn() const { return m_chkShowColumn; }
    TqzNumEdit* txtLogCount() const { return m_txtLogCount; }
    TqzCheckBox* chkInc() const { return m_chkInc; }
    QMenu* popLog() const;
    QMenu* popOutput() const;
    const QStringList& ItemList() const { return m_itemList; }
    const QStringList& DescList() const { return m_descList; }

    TPerfPage ActivePage() const { return m_activePage; }
    // The snapshot kind of the active page (and grouping).
    QString ActiveKind() const;

    void Reload(QObject* sender) override;
    void LoadWindowSize() override;
    void SaveWindowSize() override;

    // Saves the active page as a new snapshot; asks first and reports unless autoSave.
    void SaveExecute(bool autoSave);
    void actDeleteExecute();
    void actExcelExecute();
    // The history column header of a snapshot file name of this connection.
    QString FileNameToDate(const QString& name) const;

private:
    friend class TqzToolForm; // ShowTool constructs
    explicit TfrmPerform(IObjectWindow* owner);
    void BuildControls();
    QWidget* BuildSegmentPanel(QWidget* parent);
    void pagStatChange();
    void SetActivePage(TPerfPage page);
    QString DatabasePart() const;
    QStringList CheckedStatisticNames() const;
    void FillPage(TPerfPage page);
    void AddRow(TqzListView& list, QStringList cells, int historyColumns, const QString& markKey);
    void SetHistoryColumns(TqzListView& list, const QString& kind, int firstColumn);
    void LoadHistoryValues(TqzListView& list, const QString& kind, int firstColumn);
    void ShowMark(QTreeWidgetItem* item, const QString& name);
    void ShowHint(const QString& name);
    void ListClicked(TPerfPage page);
    void FillDropDown(TqzDropDownComboBox* box, const QStringList& items);

    QTabWidget* m_pagStat = nullptr;
    TqzListView* m_lists[4] = {};
    QVBoxLayout* m_findPages[3] = {}; // the layouts of the pages the search panel serves
    QWidget* m_pnlFind = nullptr;
    TqzStrEdit* m_txtFind = nullptr;
    QToolButton* m_btnFind = nullptr;
    TqzDropDownComboBox* m_cmbSchema = nullptr;
    TqzDropDownComboBox* m_cmbObjectName = nullptr;
    TqzDropDownComboBox* m_cmbTableSpace = nullptr;
    QButtonGroup* m_rdoGrouping = nullptr;
    QListWidget* m_chkShowColumn = nullptr;
    TqzNumEdit* m_txtLogCount = nullptr;
    TqzCheckBox* m_chkInc = nullptr;
    QAction* m_actLog = nullptr;
    QAction* m_actOutput = nullptr;
    TqzQuery* m_qryStat = nullptr;
    QStringList m_itemList;
    QStringList m_descList;
    TPerfPage m_activePage = TPerfPage::SysStat;
};
