#include "scheduler/windows/qzchainitemeditor.h"

#include "browser/fobject.h"
#include "shell/qzstdctl.h"

#include <QHBoxLayout>
#include <QLabel>

TqzChainItemEditor::TqzChainItemEditor(TfrmObject& owner, const TqzJobEditorKind& kind, const QString& chain)
    : TqzJobEditor(owner, kind)
{
    // The name first, then the chain it belongs to, which stays as the chain editor gave it.
    auto* row = qobject_cast<QHBoxLayout*>(pnlName()->layout());
    auto* lblOwner = pnlName()->findChild<QLabel*>(QStringLiteral("lblOwner"));
    if (row && lblOwner) {
        row->removeWidget(lblOwner);
        row->removeWidget(cmbSchema());
        lblOwner->setText(QStringLiteral("チェーン所有者"));
        row->addWidget(lblOwner);
        row->addWidget(cmbSchema());
    }
    cmbSchema()->setObjectName(QStringLiteral("cmbChainSchema"));
    m_txtChainName = new TqzStrEdit(pnlName());
    m_txtChainName->setObjectName(QStringLiteral("txtChainName"));
    m_txtChainName->SetCharCase(TEditCharCase::ecUpperCase);
    m_txtChainName->SetTextAsIs(chain);
    m_txtChainName->setCursorPosition(0);
    m_txtChainName->setEnabled(false);
    m_txtChainName->setMinimumWidth(80);
    if (row) {
        row->addWidget(new QLabel(QStringLiteral("チェーン名"), pnlName()));
        row->addWidget(m_txtChainName, 1);
    }
}

QString TqzChainItemEditor::ChainName() const
{
    return m_txtChainName->text();
}

void TqzChainItemEditor::ChangedIsNew()
{
    TqzJobEditor::ChangedIsNew();
    if (!IsNew())
        setWindowTitle(ObjectCaption(JobKind().Editor, Schema(),
                                     ChainName() + QLatin1Char('.') + ObjectName(), Owner().DatabaseName()));
}

QString TqzChainItemEditor::CreateText()
{
    return {};
}

QString TqzChainItemEditor::AlterText()
{
    return {};
}

QStringList TqzChainItemEditor::LoadParams() const
{
    return {Schema(), ChainName(), ObjectName()};
}

QString TqzChainItemEditor::ItemPath() const
{
    return Schema() + QLatin1Char('.') + ChainName() + QLatin1Char('.') + ObjectName();
}

QStringList TqzChainItemEditor::ScriptLines(const QString& script)
{
    QStringList lines = script.split(QStringLiteral("\r\n"));
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
