#pragma once

// "テーブルアクセス表": which tables of one owner the statements in the server's trace files
// create rows in, read, update or delete, one row per table met in each explained plan.

#include "monitor/tracelistform.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class TqzListView;

class TfrmSQLCRUD : public TqzTraceListForm
{
    Q_OBJECT

public:
    // The window of the connection, brought to the front when it is open already.
    static TfrmSQLCRUD* ShowWindow(IObjectWindow* owner);

    // Sent by the connection box (this): the owners and tables of the connection; from
    // anything else: the display.
    void Reload(QObject* sender) override;

    QComboBox* cmbOwner() const { return m_cmbOwner; }
    QListWidget* lstTable() const { return m_lstTable; }
    TqzListView* lstCRUD() const { return m_lstCRUD; }
    QCheckBox* chkPerseSQL() const { return m_chkPerseSQL; }

    void cmbOwnerSelect();

private:
    friend class TqzToolForm; // ShowTool constructs
    explicit TfrmSQLCRUD(IObjectWindow* owner);
    void BuildControls();
    void ShowCRUDList();

    QComboBox* m_cmbOwner = nullptr;
    QListWidget* m_lstTable = nullptr;
    TqzListView* m_lstCRUD = nullptr;
    QCheckBox* m_chkPerseSQL = nullptr;
};
