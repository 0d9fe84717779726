/*
 * Edits a database user: authentication, default and temporary tablespace, profile, account state,
 * tablespace quotas and, through the grantee panel, privileges. LoadDefine fills the controls from
 * the data dictionary, saves each control's state as the base for later change checks and keeps
 * the whole definition in m_loaded. Edited gathers the controls into the same kind of definition,
 * which CREATE uses alone and ALTER compares with m_loaded. Grants have to be loaded before the
 * quota state is settled, since the UNLIMITED TABLESPACE privilege makes the quotas read-only.
 */
#include "admin/fuser.h"

#include "admin/fgrantee.h"
#include "admin/frole.h"
#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"
#include "shell/qzgrid.h"
#include "shell/qzstdctl.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace {

const QString kUnlimitedSize = QStringLiteral("UNLIMITED");
const QString kUnlimitedTablespace = QStringLiteral("UNLIMITED TABLESPACE");
constexpr int kFieldColumnWidth = 325;
constexpr int kTopHeight = 169;

enum QuotaColumn { qcName, qcSize, qcUsed, qcCount };

// Oracle 7 has neither EXTERNAL_NAME nor ACCOUNT_STATUS. The blank literals keep the column
// positions LoadDefine reads by index, and a blank status leaves both the lock and the expiry box
// unticked.
QString UserDefinitionQuery(int dbVer)
{
    return QStringLiteral("SELECT USER_ID, DEFAULT_TABLESPACE, TEMPORARY_TABLESPACE, PROFILE, PASSWORD, ") +
           (dbVer >= 80000 ? QStringLiteral("EXTERNAL_NAME, ACCOUNT_STATUS ")
                           : QStringLiteral("' ' EXTERNAL_NAME, ' ' ACCOUNT_STATUS ")) +
           QStringLiteral("FROM DBA_USERS WHERE USERNAME = :NAME");
}

// The outer join keeps tablespaces on which the user has no quota; their quota columns come back
// null. Block counts are turned into KB: 1280 blocks of 8192 bytes give 10240. The -1 of an
// unlimited quota is passed through unmultiplied so that QuotaSizeCell can recognise it.
const QString kQuotaQuery = QStringLiteral("SELECT TS.NAME, DECODE(Q.MAXBLOCKS, -1, -1, Q.MAXBLOCKS * "
                                           "TS.BLOCKSIZE / 1024), Q.BLOCKS * TS.BLOCKSIZE / "
                                           "1024 FROM SYS.TS$ TS, SYS.TSQ$ Q WHERE TS.ONLINE$ != 3 AND "
                                           "TS.TS# = Q.TS#(+) AND :USERID = Q.USER#(+) ORDER BY "
                                           "TS.NAME");
// SYSDBA and SYSOPER are recorded in the password file and not among the ordinary system
// privileges, hence a query of their own.
const QString kSysDbaQuery =
    QStringLiteral("SELECT SYSDBA, SYSOPER FROM V$PWFILE_USERS WHERE USERNAME = :NAME");
const QString kOsPrefixQuery =
    QStringLiteral("SELECT VALUE FROM V$PARAMETER WHERE NAME = 'os_authent_prefix'");
const QString kOsPrefixCheck =
    QStringLiteral("SELECT VALUE FROM V$SYSTEM_PARAMETER WHERE NAME = 'os_authent_prefix'");

// Closes the query on every way out of the scope, early returns and exceptions included. It does
// not delete the query, and the pointer must not be null.
struct UserQueryClose
{
    TqzQuery* query;
    ~UserQueryClose() { query->close(); }
};

// A size cell as the grid shows it: "UNLIMITED" for -1, nothing for 0 or a value that is
// not a number.
QString QuotaSizeCell(const QString& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    if (!ok)
        return {};
    if (number == -1)
        return kUnlimitedSize;
    return value == QLatin1String("0") ? QString() : value;
}

} // namespace

const TqzEditorKind& TfrmUser::EditorKind()
{
    static const TqzEditorKind kind{QStringLiteral("USER"), otLoginUser, QStringLiteral("USER"), 40200,
                                    QSize(800, 560),        false};
    return kind;
}

TfrmUser* TfrmUser::Create(TfrmObject& owner, const QString& name, TOpenMode mode)
{
    return Open<TfrmUser>(EditorKind(), owner, QString(), name, mode);
}

void TfrmUser::GetScript(TfrmObject& owner, const QString& name, QIODevice& stream)
{
    WriteScript(new TfrmUser(owner), QString(), name, stream);
}

TfrmUser::TfrmUser(TfrmObject& owner)
    : TqzAccountEditor(owner, EditorKind())
{
    setObjectName(QStringLiteral("frmUser"));
    BuildDefinePage();
}

void TfrmUser::BuildDefinePage()
{
    QWidget* top = BuildAccountPanel(QStringLiteral("pnlTop"));
    auto* topColumn = new QVBoxLayout(top);
    topColumn->setContentsMargins(4, 4, 4, 4);

    auto* pnlPassword = new QWidget(top);
    pnlPassword->setObjectName(QStringLiteral("pnlPassword"));
    auto* authRow = new QHBoxLayout(pnlPassword);
    authRow->setContentsMargins(0, 0, 0, 0);
    authRow->addWidget(new QLabel(QStringLiteral("認証方法"), pnlPassword));
    const auto radio = [&](const char* name, const QString& caption) {
        return AuthButton(pnlPassword, authRow, name, caption);
    };
    m_rdoPassYes = radio("rdoPassYes", QStringLiteral("パスワード認証"));
    m_rdoExternally = radio("rdoExternally", QStringLiteral("OS認証"));
    m_rdoGlobally = radio("rdoGlobally", QStringLiteral("グローバル認証"));
    m_rdoPassYes->setChecked(true);
    authRow->addStretch(1);
    topColumn->addWidget(pnlPassword);

    auto* middle = new QHBoxLayout;
    topColumn->addLayout(middle, 1);
    auto* pnlLeft = new QWidget(top);
    pnlLeft->setObjectName(QStringLiteral("pnlLeft"));
    pnlLeft->setFixedWidth(kFieldColumnWidth);
    auto* fields = new QGridLayout(pnlLeft);
    fields->setContentsMargins(0, 0, 0, 0);
    int row = 0;
    const auto label = [&](const char* name, const QString& caption) {
        auto* l = new QLabel(caption, pnlLeft);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    const auto edit = [&](const char* name, bool password) {
        auto* e = new TqzStrEdit(pnlLeft);
        e->setObjectName(QString::fromLatin1(name));
        if (password)
            e->setEchoMode(QLineEdit::Password); // typed as it is: passwords keep their case
        else
            e->SetCharCase(TEditCharCase::ecUpperCase);
        WatchChanges(e);
        return e;
    };
    QLabel* lblPassword1 = label("lblPassword1", QStringLiteral("パスワード"));
    m_txtPassword1 = edit("txtPassword1", true);
    QLabel* lblExternalName = label("lblExternalName", QStringLiteral("外部名"));
    m_txtExternalName = edit("txtExternalName", false);
    QLabel* lblPassword2 = label("lblPassword2", QStringLiteral("(確認入力)"));
    m_txtPassword2 = edit("txtPassword2", true);
    // The row number advances only after the external name is placed: first password and external
    // name share row 0, the confirmation takes row 1 and the combo boxes start at row 2.
    fields->addWidget(lblPassword1, row, 0);
    fields->addWidget(m_txtPassword1, row, 1);
    fields->addWidget(lblExternalName, row, 0);
    fields->addWidget(m_txtExternalName, row++, 1);
    fields->addWidget(lblPassword2, row, 0);
    fields->addWidget(m_txtPassword2, row++, 1);
    // The password rows and the external name share their place: global authentication shows
    // the name instead.
    m_passwordRows = {lblPassword1, m_txtPassword1, lblPassword2, m_txtPassword2};
    m_externalNameRow = {lblExternalName, m_txtExternalName};
    for (QWidget* w : m_externalNameRow)
        w->hide();
    const auto combo = [&](const char* name, const QString& caption) {
        auto* c = new TqzDropDownComboBox(pnlLeft);
        c->setObjectName(QString::fromLatin1(name));
        c->SetEditable(true);
        c->SetCharCase(TEditCharCase::ecUpperCase);
        c->setMaxVisibleItems(20);
        WatchChanges(c);
        // The label's name comes from the box's: "cmbDefault" loses its first three letters and
        // becomes "lblDefault". The temporary byte array lives until the call ends, long enough
        // for label to copy the name.
        fields->addWidget(
            label((QStringLiteral("lbl") + c->objectName().mid(3)).toLatin1().constData(), caption), row, 0);
        fields->addWidget(c, row++, 1);
        return c;
    };
    m_cmbDefault = combo("cmbDefault", QStringLiteral("デフォルト表領域"));
    m_cmbTemporary = combo("cmbTemporary", QStringLiteral("テンポラリ表領域"));
    m_cmbProfile = combo("cmbProfile", QStringLiteral("プロファイル"));
    // The names are fetched when a list drops down, not when the page is built, so each opening
    // asks the owner again.
    const auto tablespaces = [this](TqzComboBox* box) {
        RunCommand(this, [this, box] {
            QStringList items;
            Owner().GetTBS(items);
            items.sort();
            FillDropDown(box, items);
        });
    };
    // The helper is captured by value because it is a local of BuildDefinePage, which has long
    // returned when the list opens.
    m_cmbDefault->OnDropDown = [this, tablespaces] { tablespaces(m_cmbDefault); };
    m_cmbTemporary->OnDropDown = [this, tablespaces] { tablespaces(m_cmbTemporary); };
    m_cmbProfile->OnDropDown = [this] {
        RunCommand(this, [this] {
            QStringList items;
            Owner().GetProfile(items);
            items.sort();
            FillDropDown(m_cmbProfile, items);
        });
    };
    m_chkLock = new TqzCheckBox(QStringLiteral("アカウントをロックする"), pnlLeft);
    m_chkLock->setObjectName(QStringLiteral("chkLock"));
    m_chkPass = new TqzCheckBox(QStringLiteral("パスワードを期限切れにする"), pnlLeft);
    m_chkPass->setObjectName(QStringLiteral("chkPass"));
    WatchChanges(m_chkLock);
    WatchChanges(m_chkPass);
    fields->addWidget(m_chkLock, row++, 0, 1, 2);
    fields->addWidget(m_chkPass, row++, 0, 1, 2);
    fields->setRowStretch(row, 1);
    middle->addWidget(pnlLeft);

    m_grdTBS = new TqzStringGrid(top);
    m_grdTBS->setObjectName(QStringLiteral("grdTBS"));
    m_grdTBS->SetColCount(qcCount);
    m_grdTBS->SetFixedRows(1);
    m_grdTBS->SetFixedCols(0);
    // The header and one blank row. LoadQuotas keeps this minimum too, so row 1 can always be read
    // and an empty name there means that no tablespace was listed.
    m_grdTBS->SetRowCount(2);
    m_grdTBS->SetHeader(
        {QStringLiteral("表領域名"), QStringLiteral("サイズ(KB)"), QStringLiteral("使用量(KB)")});
    m_grdTBS->SetColWidths(qcName, 123);
    m_grdTBS->SetColWidths(qcSize, 81);
    m_grdTBS->SetColWidths(qcUsed, 80);
    m_grdTBS->SetGridMode(TqzGridEditorMode::geAccess);
    m_grdTBS->SetEditStyles(qcSize, TqzGridEditStyle::gePickList);
    // UNLIMITED is the one entry offered; a limit in KB is typed into the cell.
    m_grdTBS->OnGetPickListitems = [](int, int, QStringList& items) { items = QStringList{kUnlimitedSize}; };
    m_grdTBS->OnSelectCell = [this](TqzStringGrid*, int col, int, bool&) { grdTBSSelectCell(col); };
    // Text set in a cell counts as a change only if the editor is already modified or the grid
    // differs from its last Save, so writing back the same value does not mark a fresh page.
    m_grdTBS->OnSetEditText = [this](TqzStringGrid*, int, int, const QString&) {
        if (Modified() || m_grdTBS->IsChanged())
            OnChange();
    };
    middle->addWidget(m_grdTBS, 1);
    top->setMinimumHeight(kTopHeight);

    AddGranteePanel(top);
}

// Opens the cell editor for the size column alone, and only while quotas can be edited. For any
// other cell an open editor is closed before the options that allow it are withdrawn.
void TfrmUser::grdTBSSelectCell(int col)
{
    const bool edit = col == qcSize && FQuota;
    if (!edit)
        m_grdTBS->SetEditorMode(false);
    m_grdTBS->SetOptions(edit ? goEditing | goAlwaysShowEditor : 0);
}

void TfrmUser::PrepareQueries()
{
    m_fraGrantee->FillCandidates();
    // Global authentication, account locking and password expiry came with Oracle 8. The bound is
    // the same as in UserDefinitionQuery, which supplies blanks for the matching columns.
    if (Owner().DBVer() < 80000) {
        m_rdoGlobally->hide();
        m_chkLock->hide();
        m_chkPass->hide();
    }
    // The prefix is a help for typing names: a database that does not give it gives none.
    try {
        TqzQuery* query = Owner().OpenSQL(kOsPrefixQuery);
        const UserQueryClose close{query};
        if (!query->eof())
            m_osPrm = query->fields(0).asString();
    } catch (const std::exception&) {
        m_osPrm.clear();
    }
}

bool TfrmUser::LoadDefine()
{
    // Set for the whole load and put back on every exit, including the early return for a user
    // that is not found.
    const QScopedValueRollback<bool> loading(m_loading, true);

    // Stays -1 for a new user or an unreadable id. No user has that id, so the quota query still
    // lists the tablespaces, all without a quota.
    qint64 userId = -1;
    if (!IsNew()) {
        TqzQuery* query = Owner().OpenSQLWithParams(UserDefinitionQuery(Owner().DBVer()), {ObjectName()});
        const UserQueryClose close{query};
        if (query->eof())
            return false;
        // The real password cannot be read back, so both boxes get a placeholder. Saved further
        // down as the unchanged state, it lets CheckCompile tell an untouched password from a
        // typed one.
        m_txtPassword1->setText(kPasswordPlaceholder);
        m_txtPassword2->setText(kPasswordPlaceholder);
        bool ok = false;
        userId = query->fields(0).asString().toLongLong(&ok);
        if (!ok)
            userId = -1;
        m_cmbDefault->SetCurrentTextAsIs(query->fields(1).asString());
        m_cmbTemporary->SetCurrentTextAsIs(query->fields(2).asString());
        m_cmbProfile->SetCurrentTextAsIs(query->fields(3).asString());
        const QString password = query->fields(4).asString();
        // DBA_USERS marks the two other authentication methods by a fixed word in the PASSWORD
        // column; any other content, empty included, is taken as password authentication.
        if (password == QLatin1String("EXTERNAL"))
            m_rdoExternally->setChecked(true);
        else if (password == QLatin1String("GLOBAL"))
            m_rdoGlobally->setChecked(true);
        else
            m_rdoPassYes->setChecked(true);
        m_txtExternalName->SetTextAsIs(query->fields(5).asString());
        const QString status = query->fields(6).asString();
        // The status can combine states, so it is searched and not compared: "EXPIRED & LOCKED"
        // ticks both boxes.
        m_chkLock->setChecked(status.contains(QStringLiteral("LOCKED")));
        m_chkPass->setChecked(status.contains(QStringLiteral("EXPIRED")));
        // Oracle has no clause that takes an expiry back; a new password ends it. The box of an
        // already expired account is therefore shown ticked but cannot be cleared.
        m_chkPass->setEnabled(!m_chkPass->isChecked());

        // The ordinary grants come first, then the two password file privileges are ticked on top.
        // Both precede the panel's Save below, so neither counts as a change by the user.
        m_fraGrantee->LoadGrants();
        TqzQuery* dba = Owner().OpenSQLWithParams(kSysDbaQuery, {ObjectName()});
        const UserQueryClose closeDba{dba};
        if (!dba->eof()) {
            if (dba->fields(0).asString() == QLatin1String("TRUE"))
                m_fraGrantee->TickSys(QStringLiteral("SYSDBA"), true);
            if (dba->fields(1).asString() == QLatin1String("TRUE"))
                m_fraGrantee->TickSys(QStringLiteral("SYSOPER"), true);
        }
    }
    LoadQuotas(userId);
    // With this privilege the single quotas have no effect, so every size cell shows UNLIMITED and
    // editing is turned off. Otherwise quotas can be edited as soon as at least one tablespace is
    // listed.
    if (m_fraGrantee->IsSysGranted(kUnlimitedTablespace)) {
        FQuota = false;
        for (int r = 1; r < m_grdTBS->RowCount(); ++r)
            m_grdTBS->SetCells(qcSize, r, kUnlimitedSize);
    } else {
        FQuota = !m_grdTBS->Cells(qcName, 1).isEmpty();
    }
    // Editing starts switched off; selecting a size cell turns it on through grdTBSSelectCell.
    m_grdTBS->SetOptions(0);

    // From here on IsChanged compares with the loaded values, so every control has to be filled
    // before this point.
    for (TqzRadioButton* r : {m_rdoPassYes, m_rdoExternally, m_rdoGlobally})
        r->Save();
    for (TqzStrEdit* e : {m_txtPassword1, m_txtPassword2, m_txtExternalName})
        e->Save();
    m_chkLock->Save();
    m_chkPass->Save();
    m_grdTBS->Save();
    for (TqzDropDownComboBox* c : {m_cmbDefault, m_cmbTemporary, m_cmbProfile})
        c->Save();
    m_fraGrantee->Save();
    // Taken after FQuota is set, because Edited copies that flag into the definition.
    m_loaded = Edited();
    rdoPassClick();
    return true;
}

// The user id is written into the text as a number instead of being bound. The replacement works
// on a copy, as kQuotaQuery is shared by all calls.
void TfrmUser::LoadQuotas(qint64 userId)
{
    TqzQuery* query = Owner().OpenSQLWithParams(
        QString(kQuotaQuery).replace(QStringLiteral(":USERID"), QString::number(userId)), {});
    const UserQueryClose close{query};
    // Shrinks the grid to one blank data row first, so that a reload with fewer or no tablespaces
    // leaves no old rows behind.
    m_grdTBS->SetRowCount(2);
    for (int c = 0; c < qcCount; ++c)
        m_grdTBS->SetCells(c, 1, QString());
    int row = 1;
    for (; !query->eof(); query->next(), ++row) {
        m_grdTBS->SetRowCount(std::max(row + 1, 2));
        m_grdTBS->SetCells(qcName, row, query->fields(0).asString());
        // A null means no quota entry and gives an empty cell, as a limit of 0 does; -1 becomes
        // UNLIMITED. Used space of 0 is left blank as well.
        m_grdTBS->SetCells(
            qcSize, row, query->fields(1).isNull() ? QString() : QuotaSizeCell(query->fields(1).asString()));
        const QString used = query->fields(2).asString();
        m_grdTBS->SetCells(qcUsed, row, used == QLatin1String("0") ? QString() : used);
    }
}

TqzUserDef TfrmUser::Edited() const
{
    TqzUserDef def;
    def.Name = ObjectName();
    def.Auth = m_rdoExternally->isChecked() ? TqzUserAuth::External
               : m_rdoGlobally->isChecked() ? TqzUserAuth::Global
                                            : TqzUserAuth::Password;
    def.Password = m_txtPassword1->text();
    def.ExternalName = m_txtExternalName->text();
    def.DefaultTablespace = m_cmbDefault->currentText();
    def.TemporaryTablespace = m_cmbTemporary->currentText();
    def.Profile = m_cmbProfile->currentText();
    def.Lock = m_chkLock->isChecked();
    def.Expire = m_chkPass->isChecked();
    // Tells whether the sizes are the user's to edit; when false because of UNLIMITED TABLESPACE,
    // the cells hold text that LoadDefine filled in.
    def.QuotaEditable = FQuota;
    // Rows without a name are skipped, which drops the blank row of an empty grid. Sizes are
    // trimmed, so stray spaces do not look like a changed quota.
    for (int r = 1; r < m_grdTBS->RowCount(); ++r)
        if (!m_grdTBS->Cells(qcName, r).isEmpty())
            def.Quotas << TqzQuotaRow{m_grdTBS->Cells(qcName, r), m_grdTBS->Cells(qcSize, r).trimmed(),
                                      m_grdTBS->Cells(qcUsed, r)};
    return def;
}

// Brings the fields in line with the chosen method: OS authentication leaves the password boxes
// visible but disabled, global authentication replaces them with the external name. LoadDefine
// calls it too, after the controls are filled.
void TfrmUser::rdoPassClick()
{
    const bool password = m_rdoPassYes->isChecked();
    m_txtPassword1->setEnabled(password);
    m_txtPassword2->setEnabled(password);
    const bool global = m_rdoGlobally->isChecked();
    for (QWidget* w : m_passwordRows)
        w->setVisible(!global);
    for (QWidget* w : m_externalNameRow)
        w->setVisible(global);
    // Puts the operating system prefix before the name while the name can still be edited: with
    // OPS$, SCOTT becomes OPS$SCOTT. A name that already contains the prefix stays as it is, so
    // repeated clicks do not add it twice, and an empty prefix changes nothing.
    if (pnlName()->isEnabled() && m_rdoExternally->isChecked() && !ObjectName().contains(m_osPrm))
        txtName()->SetTextAsIs(m_osPrm + ObjectName());
}

void TfrmUser::CheckCompile()
{
    TqzAdminEditor::CheckCompile();
    if (!IsActive(tabDefine()))
        return;
    if (m_rdoPassYes->isChecked()) {
        const QString p1 = m_txtPassword1->text();
        const QString p2 = m_txtPassword2->text();
        const bool p1Changed = m_txtPassword1->IsChanged();
        const bool p2Changed = m_txtPassword2->IsChanged();
        // An existing user may keep the password untouched; emptiness is refused only for a new
        // user or after the box was changed. The same condition guards the confirmation and the
        // comparison below.
        if (p1.isEmpty() && (IsNew() || p1Changed))
            Refuse(QStringLiteral("パスワードを入力して下さい。"), m_txtPassword1);
        if (p2.isEmpty() && (IsNew() || p2Changed))
            Refuse(QStringLiteral("パスワードを入力して下さい。"), m_txtPassword2);
        if (p1 != p2 && (IsNew() || p1Changed || p2Changed))
            Refuse(QStringLiteral("パスワードが一致しません。"), m_txtPassword2);
        if (!IsValidPassword(p1))
            Refuse(QStringLiteral("パスワードに「\"」は使用できません。"), m_txtPassword1);
        // The placeholder stands for the unchanged password: it is never sent as one.
        const bool clauseWritten = IsNew() || UserAuthChanged(m_loaded, Edited());
        if (clauseWritten && IsBlankPassword(p1))
            Refuse(QStringLiteral("パスワードを入力して下さい。"), m_txtPassword1);
    } else if (m_rdoGlobally->isChecked() && m_txtExternalName->text().isEmpty()) {
        Refuse(QStringLiteral("外部名を入力して下さい。"), m_txtExternalName);
    } else if (m_rdoExternally->isChecked()) {
        // Asks the database again instead of using m_osPrm. Here a failing query is not swallowed
        // and stops the compile.
        TqzQuery* query = Owner().OpenSQL(kOsPrefixCheck);
        QString prefix;
        // Separates a prefix that was read from a missing or null one, for which no warning is
        // given.
        bool found = false;
        {
            // The inner block closes the query before the message box can wait for an answer.
            const UserQueryClose close{query};
            if (!query->eof() && !query->fields(0).isNull()) {
                found = true;
                prefix = query->fields(0).asString();
                // Before version 11 a prefix given as ops$ is compared as OPS$, so a user named
                // OPS$SCOTT passes; from 11 on the case has to match.
                if (Owner().DBVer() < 110000)
                    prefix = prefix.toUpper();
            }
        }
        // A warning, not a refusal: Yes goes on with the name as it is, any other answer aborts.
        // No is the default button.
        if (found && !ObjectName().startsWith(prefix) &&
            ShowMessageBox(QStringLiteral("名前の先頭に\"") + prefix +
                               QStringLiteral("\"がありません。このまま作成しますか？"),
                           MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES) {
            if (IsNew())
                txtName()->setFocus();
            Abort();
        }
    }
}

void TfrmUser::GetSourceCreate(QStringList& s)
{
    // The account lines come first because the grants that follow need an existing user.
    s += UserCreateLines(Edited());
    s += m_fraGrantee->CreateLines();
}

void TfrmUser::GetSourceAlter(QStringList& s)
{
    // Both parts work from differences: the account against m_loaded, the grants against what the
    // panel saved at load time.
    s += UserAlterLines(m_loaded, Edited());
    s += m_fraGrantee->AlterLines();
}

QStringList TfrmUser::DropLines() const
{
    return UserDropLines(ObjectName());
}

QString TfrmUser::ExistenceQuery() const
{
    return QStringLiteral("SELECT USERNAME FROM DBA_USERS WHERE USERNAME = :NAME");
}

QStringList TfrmUser::DeleteOptions() const
{
    // Oracle refuses to drop a user who still owns objects unless CASCADE is given.
    return {QStringLiteral("CASCADE オプション")};
}

QString TfrmUser::DeleteStatement(const QList<bool>& options) const
{
    // The flags follow the order of DeleteOptions, so the first one is CASCADE; an empty list
    // means a drop without it.
    return UserDeleteStatement(ObjectName(), !options.isEmpty() && options.first());
}
