#include "scheduler/windows/qzjobactionview.h"

#include "scheduler/windows/qzjobactionpanel.h"
#include "scheduler/windows/qzjobargumentpage.h"
#include "shell/qzstdctl.h"

#include <QHBoxLayout>
#include <QLabel>

namespace {

TqzStrEdit* Field(QWidget* parent, const char* name)
{
    auto* e = new TqzStrEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setEnabled(false);
    return e;
}

// A panel of one caption and one field in a row.
QWidget* LinePanel(QWidget* parent, const char* name, const QString& caption, TqzStrEdit*& field,
                   const char* fieldName)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(QString::fromLatin1(name));
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    field = Field(panel, fieldName);
    row->addWidget(new QLabel(caption, panel));
    row->addWidget(field, 1);
    return panel;
}

} // namespace

TqzJobActionView::TqzJobActionView(TqzJobArgumentPage& page)
    : QObject(&page)
{
    m_pnlArgProcedure = new QWidget(&page);
    m_pnlArgProcedure->setObjectName(QStringLiteral("pnlArgProcedure"));
    m_txtArgObjSchema = Field(m_pnlArgProcedure, "txtArgObjSchema");
    m_txtArgObjPackage = Field(m_pnlArgProcedure, "txtArgObjPackage");
    m_txtArgObjObject = Field(m_pnlArgProcedure, "txtArgObjObject");
    m_lblArgObjPackage =
        LayOutProcedureBoxes(m_pnlArgProcedure, m_txtArgObjSchema, m_txtArgObjPackage, m_txtArgObjObject);
    page.AddTop(m_pnlArgProcedure);

    m_pnlArgRemoto =
        LinePanel(&page, "pnlArgRemoto", QStringLiteral("プロシージャ"), m_txtArgRemote, "txtArgRemote");
    page.AddHead(m_pnlArgRemoto, 1);
    m_pnlArgExecutable =
        LinePanel(&page, "pnlArgExecutable", QStringLiteral("ファイル"), m_txtArgFile, "txtArgFile");
    page.AddHead(m_pnlArgExecutable, 1);
}

void TqzJobActionView::Show(const TqzJobActionPanel& action, bool storedProcedure, bool executable)
{
    const bool remote = storedProcedure && action.rdoRemote()->isChecked();
    const bool procedure = storedProcedure && !remote;
    m_pnlArgProcedure->setVisible(!remote && !executable);
    m_pnlArgRemoto->setVisible(remote);
    m_pnlArgExecutable->setVisible(executable);
    m_txtArgObjSchema->setText(procedure ? action.cmbObjSchema()->currentText() : QString());
    m_txtArgObjObject->setText(procedure ? action.cmbObjObject()->currentText() : QString());
    const bool package = procedure && action.rdoPackage()->isChecked();
    m_txtArgObjPackage->setText(package ? action.cmbObjPackage()->currentText() : QString());
    m_lblArgObjPackage->setVisible(package);
    m_txtArgObjPackage->setVisible(package);
    m_txtArgRemote->setText(remote ? action.txtRemote()->text() : QString());
    m_txtArgFile->setText(executable ? action.txtFile()->text() : QString());
}
