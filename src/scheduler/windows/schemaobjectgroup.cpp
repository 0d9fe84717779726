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
    if (layout == Layout::Row) {
        auto* row = new QHBoxLayout(this);
        row->addWidget(new QLabel(QStringLiteral("スキーマ"), this));
        row->addWidget(m_cmbSchema, 1);
        row->addWidget(new QLabel(QStringLiteral("オブジェクト"), this));
        row->addWidget(m_cmbObject, 1);
        return;
    }
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("スキーマ"), this), 0, 0);
    grid->addWidget(m_cmbSchema, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("オブジェクト"), this), 1, 0);
    grid->addWidget(m_cmbObject, 1, 1);
    grid->setColumnStretch(1, 1);
}
