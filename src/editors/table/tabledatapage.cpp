#include "editors/table/tabledatapage.h"

#include "browser/fobject.h"
#include "editors/table/rwhere.h"
#include "grid/rdata.h"
#include "platform/db/qzquery.h"

#include <QSplitter>
#include <QVBoxLayout>

TTableDataPage::TTableDataPage(TfrmObject& owner, QWidget* parent)
    : QWidget(parent)
    , m_owner(owner)
{
    setObjectName(QStringLiteral("pnlData"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splWhere = new QSplitter(Qt::Vertical, this);
    m_splWhere->setObjectName(QStringLiteral("splWhere"));
    m_fraWhere = new TfraWhere(TDataHostKind::TableEditor, m_splWhere);
    m_fraData = new TfraData(this, m_splWhere);
    m_fraData->setObjectName(QStringLiteral("fraData"));
    m_fraData->qryData().setConnection(owner.dbsMain());
    m_fraData->qryLob().setConnection(owner.dbsMain());
    m_splWhere->addWidget(m_fraWhere);
    m_splWhere->addWidget(m_fraData);
    m_splWhere->setStretchFactor(1, 1);
    layout->addWidget(m_splWhere);

    m_fraWhere->OnExec = [this] {
        if (OnReload)
            OnReload();
    };
    m_fraWhere->OnRun = [this] {
        if (OnPageChange)
            OnPageChange();
    };
    m_fraWhere->OnFieldList = [this] {
        if (OnFieldList)
            OnFieldList();
    };
}

TTableDataPage::~TTableDataPage()
{
    delete m_fraData;
}

void TTableDataPage::SetObject(const QString& schema, const QString& name)
{
    m_fraWhere->SetObject(schema, name);
}

void TTableDataPage::SetDefTopRecord(int rows)
{
    m_fraWhere->SetDefTopRecord(rows);
}

void TTableDataPage::SetColumns(const QList<TDataHostColumn>& columns)
{
    m_fraWhere->SetColumns(columns);
}

void TTableDataPage::EndConditionEdit()
{
    m_fraWhere->EndConditionEdit();
}

void TTableDataPage::ShowData()
{
    m_fraWhere->ShowData(*m_fraData);
}

QStringList& TTableDataPage::FShowFld()
{
    return m_fraWhere->FShowFld();
}

QString TTableDataPage::RecordLimitText() const
{
    return m_fraWhere->RecordLimitText();
}

QList<TDataHostColumn> TTableDataPage::ColumnFacts() const
{
    return m_fraWhere->Columns();
}

IObjectWindow* TTableDataPage::ObjectWindow() const
{
    return &m_owner;
}

void TTableDataPage::ReloadData()
{
    if (OnReload)
        OnReload();
}
