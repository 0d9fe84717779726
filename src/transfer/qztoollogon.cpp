#include "transfer/qztoollogon.h"

#include "common/qzoption.h"
#include "shell/qzstdctl.h"
#include "transfer/qztransferform.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

TqzToolLogonBox::TqzToolLogonBox(QWidget* parent)
    : QWidget(parent)
{
    m_rdoUserID = new TqzRadioGroup(
        QStringLiteral(" 接続ユーザーID "),
        {QStringLiteral("現行ユーザーIDを使用"), QStringLiteral("ユーザーIDを指定")}, false, this);
    m_rdoUserID->setObjectName(QStringLiteral("rdoUserID"));
    connect(m_rdoUserID, &TqzRadioGroup::Clicked, this, &TqzToolLogonBox::rdoUserIDClick);
    m_txtUserID = new QLineEdit(this);
    m_txtUserID->setObjectName(QStringLiteral("txtUserID"));
    m_txtPass = new QLineEdit(this);
    m_txtPass->setObjectName(QStringLiteral("txtPass"));
    m_txtPass->setEchoMode(QLineEdit::Password);
    m_lblUserID = new QLabel(QStringLiteral("(ユーザーID)"), this);
    m_lblPass = new QLabel(QStringLiteral("(パスワード)"), this);
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->addWidget(m_rdoUserID, 0, 0, 2, 1);
    m_grid->addWidget(m_lblUserID, 0, 1);
    m_grid->addWidget(m_txtUserID, 0, 2);
    m_grid->addWidget(m_lblPass, 1, 1);
    m_grid->addWidget(m_txtPass, 1, 2);
    m_grid->setColumnStretch(3, 1);
}

bool TqzToolLogonBox::Given() const
{
    return m_rdoUserID->ItemIndex() == 1;
}

QString TqzToolLogonBox::UserID() const
{
    return m_txtUserID->text();
}

QString TqzToolLogonBox::Password() const
{
    return m_txtPass->text();
}

void TqzToolLogonBox::Load(const QString& userID, TqzToolPassword& password)
{
    const bool user = !userID.trimmed().isEmpty();
    m_rdoUserID->SetItemIndex(user ? 1 : 0);
    if (user) {
        m_txtUserID->setText(userID);
        password.Request(this, [this](const QString& text) { m_txtPass->setText(text); });
    }
}

void TqzToolLogonBox::Store(QString& userID, TqzToolPassword& password) const
{
    userID = m_txtUserID->text();
    password.Set(m_txtPass->text());
}

void TqzToolLogonBox::AddRecordSizes(TqzNumEdit*& bufSize, TqzNumEdit*& recSize)
{
    bufSize = new TqzNumEdit(this);
    bufSize->setObjectName(QStringLiteral("txtBufSize"));
    recSize = new TqzNumEdit(this);
    recSize->setObjectName(QStringLiteral("txtRecSize"));
    for (TqzNumEdit* edit : {bufSize, recSize}) {
        edit->SetNumbersOnly(true);
        edit->setMaximumWidth(100);
    }
    m_grid->addWidget(new QLabel(QStringLiteral("バッファ長(バイト)"), this), 0, 3);
    m_grid->addWidget(bufSize, 0, 4);
    m_grid->addWidget(new QLabel(QStringLiteral("レコード長(バイト)"), this), 1, 3);
    m_grid->addWidget(recSize, 1, 4);
    m_grid->setColumnStretch(3, 0);
    m_grid->setColumnStretch(5, 1);
}

void TqzToolLogonBox::rdoUserIDClick()
{
    const bool given = Given();
    for (QWidget* w :
         {static_cast<QWidget*>(m_txtUserID), static_cast<QWidget*>(m_txtPass), m_lblUserID, m_lblPass})
        w->setEnabled(given);
    if (!given) {
        m_txtUserID->clear();
        m_txtPass->clear();
    }
}
