#include "scheduler/windows/fjobcredentials.h"
#include "scheduler/windows/qzjobshared.h"

#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "platform/db/qzquery.h"
#include "shell/qzstdctl.h"

#include <QGridLayout>
#include <QLabel>

namespace {

const QString kPasswordPlaceholder = QStringLiteral("****");

} // namespace

const TqzJobEditorKind& TfrmJobCredentials::Kind()
{
    static const TqzJobEditorKind kind{{QStringLiteral("CREDENTIAL"), otJobCredentials,
                                        QStringLiteral("JOBCREDENTIALS"), 52300, QSize(480, 260), true},
                                       QStringLiteral("CREDENTIALS"),
                                       QStringLiteral("資格証明"),
                                       sqlSelCredentials};
    return kind;
}

TfrmJobCredentials* TfrmJobCredentials::Create(TfrmObject& owner, const QString& schema, const QString& name,
                                               TOpenMode mode)
{
    return Open<TfrmJobCredentials>(Kind().Editor, owner, schema, name, mode);
}

TfrmJobCredentials::TfrmJobCredentials(TfrmObject& owner)
    : TqzJobRecordEditor<TCredentialInf>(owner, Kind())
{
    setObjectName(QStringLiteral("frmJobCredentials"));
    auto* grid = new QGridLayout(tabDefine());
    int row = 0;
    const auto place = [&](const QString& caption, QWidget* control) {
        grid->addWidget(new QLabel(caption, tabDefine()), row, 0);
        grid->addWidget(control, row++, 1);
    };
    const auto edit = [&](const char* name) {
        auto* e = new TqzStrEdit(tabDefine());
        e->setObjectName(QString::fromLatin1(name));
        return Track(e);
    };
    m_txtUserName = edit("txtUserName");
    place(QStringLiteral("ユーザー名"), m_txtUserName);
    m_txtPassword = edit("txtPassword");
    m_txtPassword->setEchoMode(QLineEdit::Password); // typed as it is: passwords keep their case
    place(QStringLiteral("パスワード"), m_txtPassword);
    m_cmbDBRole = Track(new TqzComboBox(tabDefine()));
    m_cmbDBRole->setObjectName(QStringLiteral("cmbDBRole"));
    m_cmbDBRole->SetCharCase(TEditCharCase::ecUpperCase);
    m_cmbDBRole->addItems({QString(), QStringLiteral("SYSDBA"), QStringLiteral("SYSOPER")});
    m_cmbDBRole->setMaximumWidth(160);
    place(QStringLiteral("データベース・ロール"), m_cmbDBRole);
    m_txtWinDomain = edit("txtWinDomain");
    place(QStringLiteral("Windowsドメイン"), m_txtWinDomain);
    m_chkEnabled = Track(new TqzCheckBox(QStringLiteral("使用可能"), tabDefine()));
    m_chkEnabled->setObjectName(QStringLiteral("chkEnabled"));
    grid->addWidget(m_chkEnabled, row++, 1);
    m_txtComment = edit("txtComment");
    place(QStringLiteral("コメント"), m_txtComment);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
}

void TfrmJobCredentials::InitControls()
{
    m_txtUserName->clear();
    m_txtPassword->clear();
    m_cmbDBRole->setCurrentIndex(0);
    m_txtWinDomain->clear();
    // Credentials are enabled and disabled from 12.1.0.2.
    m_chkEnabled->setVisible(DBVerEx() >= kVer12102);
    m_chkEnabled->setChecked(false);
    m_txtComment->clear();
}

void TfrmJobCredentials::LoadRow(TqzQuery& row)
{
    m_txtUserName->setText(row.fields(2).asString());
    m_txtPassword->setText(kPasswordPlaceholder);
    const int role = m_cmbDBRole->findText(row.fields(3).asString());
    m_cmbDBRole->setCurrentIndex(role > 0 ? role : 0);
    m_txtWinDomain->setText(row.fields(4).asString());
    if (DBVerEx() >= kVer12102)
        m_chkEnabled->setChecked(row.fields(5).asString() == QLatin1String("TRUE"));
    m_txtComment->setText(row.fields(6).asString());
}

QList<QWidget*> TfrmJobCredentials::TrackedControls() const
{
    return {m_txtUserName, m_txtPassword, m_cmbDBRole, m_txtWinDomain, m_chkEnabled, m_txtComment};
}

void TfrmJobCredentials::CheckCompile()
{
    TqzJobEditor::CheckCompile();
    if (m_txtUserName->text().trimmed().isEmpty())
        Refuse(QStringLiteral("ユーザー名を入力して下さい。"), m_txtUserName);
    // From 12.1.0.2 a credential may have no password.
    if (DBVerEx() < kVer12102 && m_txtPassword->text().trimmed().isEmpty())
        Refuse(QStringLiteral("パスワードを入力して下さい。"), m_txtPassword);
}

TCredentialInf TfrmJobCredentials::Current() const
{
    auto inf = NamedRecord<TCredentialInf>();
    inf.sUserName = m_txtUserName->text();
    inf.sPassword = m_txtPassword->text();
    inf.sDBRole = m_cmbDBRole->currentText();
    inf.sWinDomain = m_txtWinDomain->text();
    inf.bEnabled = Checked(m_chkEnabled);
    inf.sComment = m_txtComment->text();
    return inf;
}

TCredentialInf TfrmJobCredentials::Saved() const
{
    auto old = NamedRecord<TCredentialInf>();
    old.sUserName = m_txtUserName->SaveValue();
    old.sPassword = m_txtPassword->SaveValue();
    old.sDBRole = m_cmbDBRole->SaveValue();
    old.sWinDomain = m_txtWinDomain->SaveValue();
    old.bEnabled = SavedChecked(m_chkEnabled);
    old.sComment = m_txtComment->SaveValue();
    return old;
}
