#include "admin/qzaccounteditor.h"

#include "admin/fgrantee.h"
#include "admin/frole.h"
#include "browser/fobject.h"
#include "common/qzoption.h"
#include "shell/eabort.h"
#include "shell/qzstdctl.h"

#include <QBoxLayout>
#include <QSplitter>

TqzAccountEditor::TqzAccountEditor(TfrmObject& owner, const TqzEditorKind& kind)
    : TqzAdminEditor(owner, kind)
{
}

QWidget* TqzAccountEditor::BuildAccountPanel(const QString& name)
{
    auto* splitter = new QSplitter(Qt::Vertical, tabDefine());
    splitter->setObjectName(QStringLiteral("pnlDefine"));
    auto* pageLayout = new QVBoxLayout(tabDefine());
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addWidget(splitter);
    auto* panel = new QWidget(splitter);
    panel->setObjectName(name);
    return panel;
}

void TqzAccountEditor::AddGranteePanel(QWidget* accountPanel)
{
    auto* splitter = static_cast<QSplitter*>(accountPanel->parentWidget());
    m_fraGrantee = new TfraGrantee(Owner(), splitter);
    m_fraGrantee->setObjectName(QStringLiteral("pnlBottom"));
    m_fraGrantee->Grantee = [this] { return ObjectName(); };
    m_fraGrantee->OnChange = [this] {
        if (!m_loading)
            OnChange();
    };
    m_fraGrantee->OnOpenRole = [this](const QString& role) {
        RunCommand(this, [this, role] { TfrmRole::Create(Owner(), role, AppOption.OpenMode); });
    };
    splitter->addWidget(accountPanel);
    splitter->addWidget(m_fraGrantee);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
}

TqzRadioButton* TqzAccountEditor::AuthButton(QWidget* parent, QBoxLayout* row, const char* name,
                                             const QString& caption)
{
    auto* button = new TqzRadioButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    row->addWidget(button);
    connect(button, &QAbstractButton::clicked, this, [this] {
        rdoPassClick();
        OnChange();
    });
    return button;
}
