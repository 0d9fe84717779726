#pragma once

// The table editor's data page: the condition panel above the data frame, on the object
// window's main connection. The panel builds the SELECT (with ROWID, so that the frame can
// edit rows; TIMESTAMP columns through TO_CHAR; CLOBs as the option says), the frame shows
// and edits the rows. The editor tells the page its table and columns and runs it when the
// page is shown.

#include "grid/rdatahost.h"

#include <QString>
#include <QWidget>

#include <functional>

class QSplitter;
class TfraData;
class TfraWhere;
class TfrmObject;

class TTableDataPage : public QWidget, public IDataFrameHost
{
    Q_OBJECT

public:
    TTableDataPage(TfrmObject& owner, QWidget* parent = nullptr);
    // The frame asks its host while it goes, so it goes before the host part does.
    ~TTableDataPage() override;

    void SetObject(const QString& schema, const QString& name);
    void SetDefTopRecord(int rows);
    // The table's columns with their types, after each load of the definition.
    void SetColumns(const QList<TDataHostColumn>& columns);
    // Before the editor reloads its definition for the page: a condition being typed counts.
    void EndConditionEdit();
    // Runs the page's query into the frame (after the definition was loaded).
    void ShowData();
    // The shown columns; the editor's compile clears them so that every column shows again.
    QStringList& FShowFld();

    // The editor's reload (the run button, the frame's reload) and its page change (Enter in
    // the condition box); the column picker runs OnFieldList.
    std::function<void()> OnReload;
    std::function<void()> OnPageChange;
    std::function<void()> OnFieldList;

    QSplitter* splWhere() const { return m_splWhere; }
    TfraWhere* fraWhere() const { return m_fraWhere; }
    TfraData* fraData() const { return m_fraData; }

    // IDataFrameHost
    TDataHostKind DataHostKind() const override { return TDataHostKind::TableEditor; }
    QString RecordLimitText() const override;
    QList<TDataHostColumn> ColumnFacts() const override;
    IObjectWindow* ObjectWindow() const override;
    void ReloadData() override;

private:
    TfrmObject& m_owner;
    QSplitter* m_splWhere = nullptr;
    TfraWhere* m_fraWhere = nullptr;
    TfraData* m_fraData = nullptr;
};
