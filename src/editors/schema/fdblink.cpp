/*
 * Lets the user view, create, test and drop a database link. LoadDefine copies the dictionary
 * record into the controls, and Edited() collects them again for the CREATE statement.
 * CheckCompile tests the input before a compile, and AfterCompile then sets the window to the name
 * and owner under which the server stored the link, or closes it. m_public ties the public box to
 * the schema box and must exist before Preset, chkPublicClick or AfterCompile is called.
 */
#include "editors/schema/fdblink.h"

#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "editors/schema/dblinkddl.h"
#include "editors/schema/schemaform.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"

#include <QAction>
#include <QGridLayout>
#include <QMenu>

namespace {

const QString kPublic = QStringLiteral("PUBLIC");
// On servers before 11 the window of a new link closes after its compile.
constexpr int kFollowsNewLinkVersion = 110000;

} // namespace

const TqzEditorKind& TfrmDBLink::EditorKind()
{
    static const TqzEditorKind kind{QStringLiteral("DATABASE LINK"), otDatabaseLink, QStringLiteral("DBLINK"),
                                    11900, QSize(601, 264)};
    return kind;
}

TfrmDBLink* TfrmDBLink::Create(TfrmObject& owner, const QString& schema, const QString& name, TOpenMode mode)
{
    return Open<TfrmDBLink>(EditorKind(), owner, schema, name, mode);
}

// Needs no window: the record goes straight from the dictionary to the script. The stream is left
// untouched when the link does not exist.
void TfrmDBLink::GetScript(TfrmObject& owner, const QString& schema, const QString& name, QIODevice& stream)
{
    const std::optional<TqzDBLinkDef> def = LoadDBLink(owner.Session(), schema, name);
    if (!def)
        return;
    WriteEditorScript(stream, DBLinkScriptLines(*def));
}

TfrmDBLink::TfrmDBLink(TfrmObject& owner)
    : TqzObjEditor(owner, EditorKind())
{
    setObjectName(QStringLiteral("frmDBLink"));
    BuildDefinePage();
}

// Defined here because destroying m_public needs the complete TqzPublicOwner type.
TfrmDBLink::~TfrmDBLink() = default;

void TfrmDBLink::BuildDefinePage()
{
    m_actOpen = NewAction(QStringLiteral("actOpen"), QStringLiteral("接続(&O)"),
                          QStringLiteral("データベースリンクの接続チェックを行います。"), 64);
    connect(m_actOpen, &QAction::triggered, this, [this] { RunCommand(this, [this] { actOpenExecute(); }); });
    AddToolAction(m_actOpen);
    // Puts the connection test just before the delete entry in the object menu.
    mnuObject()->insertAction(actDelete(), m_actOpen);

    QGridLayout* grid = AddDefinePanel(tabDefine());
    QWidget* pnlDefine = grid->parentWidget();
    m_chkPublic = new TqzCheckBox(QStringLiteral("パブリック"), pnlDefine);
    m_chkPublic->setObjectName(QStringLiteral("chkPublic"));
    // Takes both boxes, so that owner and public flag are handled in one place.
    m_public = std::make_unique<TqzPublicOwner>(m_chkPublic, cmbSchema());
    // The box has no WatchChanges; chkPublicClick reports the change after the owner has been
    // adjusted.
    connect(m_chkPublic, &QAbstractButton::clicked, this, &TfrmDBLink::chkPublicClick);

    m_cmbUser = new TqzDropDownComboBox(pnlDefine);
    m_cmbUser->setObjectName(QStringLiteral("cmbUser"));
    m_cmbUser->SetEditable(true);
    m_cmbUser->SetCharCase(TEditCharCase::ecUpperCase);
    m_cmbUser->setMaxVisibleItems(20);
    m_cmbUser->setMinimumWidth(240);
    // The user list is read when the box is opened, so building the window needs no query for it.
    m_cmbUser->OnDropDown = [this] { RunCommand(this, [this] { cmbUserDropDown(); }); };
    WatchChanges(m_cmbUser);

    // Passwords keep their case: servers compare them case-sensitively.
    m_txtPassword = new TqzStrEdit(pnlDefine);
    m_txtPassword->setObjectName(QStringLiteral("txtPassword"));
    m_txtPassword->setEchoMode(QLineEdit::Password);
    m_txtPassword->setMinimumWidth(240);
    WatchChanges(m_txtPassword);

    m_txtUsing = new TqzStrEdit(pnlDefine);
    m_txtUsing->setObjectName(QStringLiteral("txtUsing"));
    m_txtUsing->SetCharCase(TEditCharCase::ecUpperCase);
    m_txtUsing->setMinimumWidth(240);
    WatchChanges(m_txtUsing);

    grid->addWidget(m_chkPublic, 0, 1);
    AddDefineRow(grid, 1, "lblUser", QStringLiteral("ユーザーＩＤ"), m_cmbUser);
    AddDefineRow(grid, 2, "lblPassword", QStringLiteral("パスワード"), m_txtPassword);
    AddDefineRow(grid, 3, "lblTableName", QStringLiteral("データベース"), m_txtUsing);
}

void TfrmDBLink::Preset(const QString& schema)
{
    m_public->Preset(schema);
}

// A new link has nothing to load and counts as success; false means the link was not found.
bool TfrmDBLink::LoadDefine()
{
    if (IsNew())
        return true;
    const std::optional<TqzDBLinkDef> def = LoadDBLink(Owner().Session(), Schema(), ObjectName());
    if (!def)
        return false;
    // As the dictionary holds them: the boxes upper-case only what is typed.
    m_cmbUser->SetCurrentTextAsIs(def->User);
    m_txtPassword->setText(def->Password);
    m_txtUsing->SetTextAsIs(def->Using);
    return true;
}

// Takes the texts as they stand, without trimming; CheckCompile trims only the copies it tests.
TqzDBLinkDef TfrmDBLink::Edited() const
{
    TqzDBLinkDef def;
    def.Public = m_chkPublic->isChecked();
    def.Owner = Schema();
    def.Name = ObjectName();
    def.User = m_cmbUser->currentText();
    def.Password = m_txtPassword->text();
    def.Using = m_txtUsing->text();
    return def;
}

// Only the user's own links and public ones pass. The source page is checked for an empty
// IDENTIFIED BY alone, since its text and not the boxes is what counts there; the password box is
// checked only when the chosen user needs a password.
void TfrmDBLink::CheckCompile()
{
    const QString schema = Schema().trimmed();
    if (schema != Owner().UserName() && schema != kPublic)
        Refuse(QStringLiteral("他ユーザー所有のデータベースリンクは変更できません。"), nullptr);
    if (TrimBlanksAndControls(ObjectName()).isEmpty())
        Refuse(QStringLiteral("名前を入力して下さい。"), txtName());
    if (IsActive(tabSource())) {
        // The loaded source holds IDENTIFIED BY without the password it cannot know.
        if (HasBlankIdentifiedBy(SourceLines())) {
            ShowMessageBox(QStringLiteral("パスワード（IDENTIFIED BY句）を入力してください。"),
                           MB_OK | MB_ICONWARNING);
            SetIsNew(false);
            pagObjectChange();
            Abort();
        }
        return;
    }
    if (LinkNeedsPassword(m_cmbUser->currentText())) {
        if (IsBlankPassword(m_txtPassword->text()))
            Refuse(QStringLiteral("パスワードを入力して下さい。"), m_txtPassword);
        if (!IsValidPassword(m_txtPassword->text()))
            Refuse(QStringLiteral("パスワードに「\"」は使用できません。"), m_txtPassword);
    }
}

void TfrmDBLink::GetSourceCreate(QStringList& s)
{
    s += DBLinkCreateLines(Edited());
}

void TfrmDBLink::GetSourceDrop(QStringList& s)
{
    s += DBLinkDropLines(Schema(), ObjectName());
}

// A name without a dot is looked up again: sales may come back as SALES.WORLD, whose first part
// equals SALES, so the user is told about the upper case and the box shows the full name. A name
// typed with a dot is kept as it is.
void TfrmDBLink::AfterCompile()
{
    if (IsNew() && Owner().DBVer() < kFollowsNewLinkVersion)
        CloseAfterCompile();
    const QString owner = m_public->Owner(Owner().UserName());
    const QString name = ObjectName().trimmed();
    if (!name.contains(QLatin1Char('.'))) {
        // The server may have added its domain: the window follows the name it stored.
        QString stored;
        // A database error is treated like a link that was not found: stored stays empty, and the
        // window closes with the message below.
        try {
            stored = LoadStoredLinkName(Owner().Session(), owner, name);
        } catch (const EDatabaseError&) {
        }
        if (stored.isEmpty()) {
            ShowMessageBox(
                QStringLiteral("作成したデータベースリンクを読み込めませんでした。一度終了します。"),
                MB_OK | MB_ICONWARNING);
            CloseAfterCompile();
        }
        if (name != name.toUpper() && stored.section(QLatin1Char('.'), 0, 0) == name.toUpper())
            ShowMessageBox(QStringLiteral("名前に小文字が含まれた為、大文字に変換しました。"),
                           MB_OK | MB_ICONWARNING);
        txtName()->SetTextAsIs(stored);
    }
    cmbSchema()->SetCurrentTextAsIs(owner);
}

// The modified flag is cleared before the exit because the compile has already been done. Abort()
// then keeps the caller from going on with a window that is closing.
void TfrmDBLink::CloseAfterCompile()
{
    SetModified(false);
    actExitExecute();
    Abort();
}

// Opening the query is the whole test; its rows are not read. An error here is an answer for the
// user, so it is shown and not passed on.
void TfrmDBLink::actOpenExecute()
{
    try {
        TqzQuery* query = Owner().OpenSQL(DBLinkTestQuery(ObjectName()));
        query->close();
    } catch (const EAbort&) {
        // An abort is no connection failure, so it leaves without the error message.
        throw;
    } catch (const EDatabaseError& e) {
        ShowMessageBox(QStringLiteral("下記エラーにより接続できません。\r\n\r\n") + e.message(),
                       MB_OK | MB_ICONWARNING);
        return;
    } catch (const std::exception& e) {
        ShowMessageBox(QStringLiteral("下記エラーにより接続できません。\r\n\r\n") +
                           QString::fromUtf8(e.what()),
                       MB_OK | MB_ICONWARNING);
        return;
    }
    ShowMessageBox(QStringLiteral("接続可能です。"), MB_OK | MB_ICONINFORMATION);
}

void TfrmDBLink::chkPublicClick()
{
    m_public->Clicked(Owner().UserName());
    OnChange();
}

// CURRENT_USER is an Oracle keyword for the link's CONNECT TO clause and not an account, so it is
// added to the list by hand.
void TfrmDBLink::cmbUserDropDown()
{
    QStringList users;
    Owner().GetUser(users, false);
    users << QStringLiteral("CURRENT_USER");
    FillDropDown(m_cmbUser, users);
}

// The test uses only the link's name, so it tries the stored link; with unsaved edits the result
// would say nothing about what the boxes show.
void TfrmDBLink::UpdateActions()
{
    TqzObjEditor::UpdateActions();
    m_actOpen->setEnabled(!IsNew() && !Modified());
}

void TfrmDBLink::ChangedIsNew()
{
    TqzObjEditor::ChangedIsNew();
    // An existing link keeps its name, owner and public flag.
    m_chkPublic->setEnabled(IsNew());
}
