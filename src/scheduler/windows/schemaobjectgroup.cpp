#include "scheduler/windows/schemaobjectgroup.h"

#include "shell/qzstdctl.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

TqzSchemaObjectGroup::TqzSchemaObjectGroup(const QString& caption, const char* name, const char* schemaName,
                                           const char* objectName, Layout layout, QWidget* parent)
    : QGroupBox(caption, parent)
{
    setObjectName(QString::fromLatin1(name));
    for (auto [combo, comboName] :
         {std::pair{&m_cmbSchema, schemaName}, std::pair{&m_cmbObject, objectName}}) {
        *combo = new TqzDropDownComboBox(this);
        (*combo)->setObjectName(QString::fromLatin1(comboName));
        (*combo)->SetEditable(true);
        (*combo)->SetCharCase(TEditCharCase::ecUpperCase);
    }
    m_lblSchema = new QLabel(QStringLiteral("スキーマ"), this);
    if (layout == Layout::Row) {
        auto* row = new QHBoxLayout(this);
        row->addWidget(m_lblSchema);
        row->addWidget(m_cmbSchema, 1);
        row->addWidget(new QLabel(QStringLiteral("オブジェクト"), this));
        row->addWidget(m_cmbObject, 1);
        return;
    }
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_lblSchema, 0, 0);
    grid->addWidget(m_cmbSchema, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("オブジェクト"), this), 1, 0);
    grid->addWidget(m_cmbObject, 1, 1);
    grid->setColumnStretch(1, 1);
}

void TqzSchemaObjectGroup::AddRow(const QString& caption, QWidget* field)
{
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (!grid)
        return;
    const int row = grid->rowCount();
    grid->addWidget(new QLabel(caption, this), row, 0);
    grid->addWidget(field, row, 1);
}

void TqzSchemaObjectGroup::ShowSchema(bool shown)
{
    m_lblSchema->setVisible(shown);
    m_cmbSchema->setVisible(shown);
}
