#pragma once

// A small stand-in for an editor's data page: the condition panel in a splitter above the
// data frame, on a connection of the sample database. Its page change does what the
// editors' does: end the grid's editing, load the object's columns from ALL_TAB_COLUMNS into
// the panel, then run the query into the frame.

#include "editors/table/rwhere.h"
#include "grid/rdata.h"
#include "grid/rdatahost.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzquery.h"

#include <QSplitter>
#include <QVBoxLayout>
#include <QWidget>

class WhereTestHost : public QWidget, public IDataFrameHost
{
public:
    WhereTestHost(TqzConnection* connection, TDataHostKind kind, const QString& schema, const QString& name)
        : m_connection(connection)
        , m_kind(kind)
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        splWhere = new QSplitter(Qt::Vertical, this);
        where = new TfraWhere(kind, splWhere);
        data = new TfraData(this, splWhere);
        data->qryData().setConnection(connection);
        data->qryLob().setConnection(connection);
        splWhere->addWidget(where);
        splWhere->addWidget(data);
        layout->addWidget(splWhere);
        where->SetObject(schema, name);
        where->OnRun = [this] { pagObjectChange(); };
        where->OnExec = [this] { pagObjectChange(); };
    }

    // The frame asks its host while it goes, so it goes before the host part does.
    ~WhereTestHost() override { delete data; }

    void pagObjectChange()
    {
        ++runs;
        where->EndConditionEdit();
        where->SetColumns(LoadColumns());
        where->ShowData(*data);
    }

    QList<TDataHostColumn> LoadColumns()
    {
        TqzQuery query;
        query.setConnection(m_connection);
        query.setSQL(QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE FROM ALL_TAB_COLUMNS WHERE OWNER = :OWNER "
                                    "AND TABLE_NAME = :TABLENAME ORDER BY COLUMN_ID"));
        query.paramByName(QStringLiteral("OWNER")).setAsWideString(where->Schema());
        query.paramByName(QStringLiteral("TABLENAME")).setAsWideString(where->ObjectName());
        query.open();
        QList<TDataHostColumn> columns;
        for (; !query.eof(); query.next())
            columns << TDataHostColumn{query.fields(0).asString(), query.fields(1).asString(), QString()};
        query.close();
        return columns;
    }

    // The values of one field of the data frame, record by record.
    QStringList Values(int field)
    {
        TqzQuery& query = data->qryData();
        QStringList result;
        if (!query.active())
            return result;
        query.fetchAll();
        for (int i = 0; i < query.recordCount(); ++i) {
            query.moveTo(i);
            result << query.fields(field).asString();
        }
        query.moveTo(0);
        return result;
    }

    TDataHostKind DataHostKind() const override { return m_kind; }
    QString RecordLimitText() const override { return where->RecordLimitText(); }
    IObjectWindow* ObjectWindow() const override { return nullptr; }
    void ReloadData() override { pagObjectChange(); }

    QSplitter* splWhere;
    TfraWhere* where;
    TfraData* data;
    int runs = 0;

private:
    TqzConnection* m_connection;
    TDataHostKind m_kind;
};
