#include "transfer/qztransferobjects.h"

#include "transfer/qztransferform.h"

#include <QCheckBox>
#include <QHBoxLayout>

TqzTransferObjectsBox::TqzTransferObjectsBox(const QString& caption, QWidget* parent)
    : QGroupBox(caption, parent)
{
    setObjectName(QStringLiteral("grpObjects"));
    m_grants = TqzTransferForm::NewCheck(this, "chkGrants", "権限");
    m_indexes = TqzTransferForm::NewCheck(this, "chkIndexes", "索引");
    m_rows = TqzTransferForm::NewCheck(this, "chkRows", "データ行");
    m_constraints = TqzTransferForm::NewCheck(this, "chkConstraints", "制約");
    auto* row = new QHBoxLayout(this);
    for (QCheckBox* box : {m_grants, m_indexes, m_rows, m_constraints})
        row->addWidget(box);
}
