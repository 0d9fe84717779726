#include "admin/frole.h"

#include "admin/fgrantee.h"
#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/qzstdctl.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopedValueRollback>

namespace {

const QString kRoleQuery = QStringLiteral("SELECT PASSWORD_REQUIRED from DBA_ROLES WHERE ROLE = :NAME");

} // namespace

const TqzEditorKind& TfrmRole::EditorKind()
{
    static const TqzEditorKind kind{QStringLiteral("ROLE"), otRole, QStringLiteral("ROLE"), 40400,
                                    QSize(760, 480),        false};
    return kind;
}

TfrmRole* TfrmRole::Create(TfrmObject& owner, const QString& name, TOpenMode mode)
{
    return Open<TfrmRole>(EditorKind(), owner, QString(), name, mode);
}

void TfrmRole::GetScript(TfrmObject& owner, const QString& name, QIODevice& stream)
{
    WriteScript(new TfrmRole(owner), QString(), name, stream);
}

TfrmRole::TfrmRole(TfrmObject& owner)
    : TqzAccountEditor(owner, EditorKind())
{
    setObjectName(QStringLiteral("frmRole"));
    BuildDefinePage();
}

void TfrmRole::BuildDefinePage()
{
    QWidget* top = BuildAccountPanel(QStringLiteral("pnlUser"));
    auto* grid = new QGridLayout(top);
    grid->setContentsMargins(4, 4, 4, 4);
    auto* authRow = new QHBoxLayout;
    authRow->addWidget(new QLabel(QStringLiteral("認証方法"), top));
    const auto radio = [&](const char* name, const QString& caption) {
        return AuthButton(top, authRow, name, caption);
    };
    m_rdoPassNo = radio("rdoPassNo", QStringLiteral("無し"));
    m_rdoPassYes = radio("rdoPassYes", QStringLiteral("パスワード認証"));
    m_rdoExternally = radio("rdoExternally", QStringLiteral("外部認証"));
    m_rdoGlobally = radio("rdoGlobally", QStringLiteral("グローバル認証"));
    m_rdoPassNo->setChecked(true);
    authRow->addStretch(1);
    grid->addLayout(authRow, 0, 0, 1, 3);
    const auto edit = [&](const char* name, const QString& caption, int row) {
        auto* e = new TqzStrEdit(top);
        e->setObjectName(QString::fromLatin1(name));
        e->setEchoMode(QLineEdit::Password); // typed as it is: passwords keep their case
        e->setEnabled(false);
        e->setMaximumWidth(240);
        WatchChanges(e);
        grid->addWidget(new QLabel(caption, top), row, 0);
        grid->addWidget(e, row, 1);
        return e;
    };
    m_txtPassword1 = edit("txtPassword1", QStringLiteral("パスワード"), 1);
    m_txtPassword2 = edit("txtPassword2", QStringLiteral("(確認入力)"), 2);
    grid->setColumnStretch(2, 1);

    AddGranteePanel(top);
}

void TfrmRole::PrepareQueries()
{
    m_fraGrantee->FillCandidates();
    if (Owner().DBVer() < 80000)
        m_rdoGlobally->hide();
}

TqzRoleAuth TfrmRole::Auth() const
{
    if (m_rdoPassYes->isChecked())
        return TqzRoleAuth::Password;
    if (m_rdoExternally->isChecked())
        return TqzRoleAuth::External;
    if (m_rdoGlobally->isChecked())
        return TqzRoleAuth::Global;
    return TqzRoleAuth::None;
}

bool TfrmRole::LoadDefine()
{
    const QScopedValueRollback<bool> loading(m_loading, true);
    if (!IsNew()) {
        TqzQuery* query = Owner().OpenSQLWithParams(kRoleQuery, {ObjectName()});
        QString required;
        bool found = false;
        try {
            found = !query->eof();
            if (found)
                required = query->fields(0).asString();
        } catch (...) {
            query->close();
            throw;
        }
        query->close();
        if (!found)
            return false;
        m_txtPassword1->setText(kPasswordPlaceholder);
        m_txtPassword2->setText(kPasswordPlaceholder);
        if (required == QLatin1String("YES"))
            m_rdoPassYes->setChecked(true);
        else if (required == QLatin1String("EXTERNAL"))
            m_rdoExternally->setChecked(true);
        else if (required == QLatin1String("GLOBAL"))
            m_rdoGlobally->setChecked(true);
        else
            m_rdoPassNo->setChecked(true);
        m_fraGrantee->LoadGrants();
    }
    for (TqzRadioButton* r : {m_rdoPassNo, m_rdoPassYes, m_rdoExternally, m_rdoGlobally})
        r->Save();
    m_txtPassword1->Save();
    m_txtPassword2->Save();
    m_fraGrantee->Save();
    m_loadedAuth = Auth();
    rdoPassClick();
    return true;
}

void TfrmRole::rdoPassClick()
{
    const bool password = m_rdoPassYes->isChecked();
    m_txtPassword1->setEnabled(password);
    m_txtPassword2->setEnabled(password);
}

void TfrmRole::CheckCompile()
{
    TqzAdminEditor::CheckCompile();
    if (!IsActive(tabDefine()) || !m_rdoPassYes->isChecked())
        return;
    // The placeholder counts as no password: every apply of a password role asks for it.
    if (IsBlankPassword(m_txtPassword1->text()))
        Refuse(QStringLiteral("パスワードを入力して下さい。"), m_txtPassword1);
    if (IsBlankPassword(m_txtPassword2->text()))
        Refuse(QStringLiteral("パスワードを入力して下さい。"), m_txtPassword2);
    if (m_txtPassword1->text() != m_txtPassword2->text())
        Refuse(QStringLiteral("パスワードが一致しません。"), m_txtPassword2);
    if (!IsValidPassword(m_txtPassword1->text()))
        Refuse(QStringLiteral("パスワードに「\"」は使用できません。"), m_txtPassword1);
}

void TfrmRole::GetSourceCreate(QStringList& s)
{
    s += RoleCreateLines(ObjectName(), Auth(), m_txtPassword1->text());
    s += m_fraGrantee->CreateLines();
}

void TfrmRole::GetSourceAlter(QStringList& s)
{
    s += RoleAlterLines(ObjectName(), m_loadedAuth, Auth(), m_txtPassword1->IsChanged(),
                        m_txtPassword1->text());
    s += m_fraGrantee->AlterLines();
}

QStringList TfrmRole::DropLines() const
{
    return RoleDropLines(ObjectName());
}

QString TfrmRole::ExistenceQuery() const
{
    return kRoleQuery;
}

QString TfrmRole::DeleteStatement(const QList<bool>& /*options*/) const
{
    return RoleDropLines(ObjectName()).first();
}
