/*
 * Lays out the definition page that schema object editors share and keeps the PUBLIC box and the
 * schema box in step. Editors first create the panel, then add rows to the grid it returns.
 */
#include "editors/schema/schemaform.h"

#include "shell/qzstdctl.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>

namespace {

const QString kPublic = QStringLiteral("PUBLIC");

} // namespace

QGridLayout* AddDefinePanel(QWidget* page)
{
    auto* panel = new QWidget(page);
    panel->setObjectName(QStringLiteral("pnlDefine"));
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    grid->setColumnStretch(2, 1);
    // Row 20 takes the spare height, so control rows belong in rows 0 to 19.
    grid->setRowStretch(20, 1);
    auto* layout = new QGridLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(panel);
    return grid;
}

QLabel* AddDefineRow(QGridLayout* grid, int row, const char* labelName, const QString& caption,
                     QWidget* control)
{
    auto* label = new QLabel(caption, grid->parentWidget());
    label->setObjectName(QString::fromLatin1(labelName));
    grid->addWidget(label, row, 0);
    grid->addWidget(control, row, 1);
    return label;
}

// When the schema is not PUBLIC, the schema box is enabled but its text is left to the caller.
void TqzPublicOwner::Preset(const QString& schema)
{
    m_box->setChecked(schema == kPublic);
    m_schema->setEnabled(!m_box->isChecked());
    if (m_box->isChecked())
        m_schema->setCurrentText(kPublic);
}

// Unlike Preset, this always sets the schema text, so clearing the box puts the login user back.
void TqzPublicOwner::Clicked(const QString& loginUser)
{
    m_schema->setEnabled(!m_box->isChecked());
    m_schema->setCurrentText(Owner(loginUser));
}

QString TqzPublicOwner::Owner(const QString& loginUser) const
{
    return m_box->isChecked() ? kPublic : loginUser;
}
