/*
 * Edits one synonym, private or public. The target's owner, type, name and database link are
 * loaded from the dictionary into combo boxes, and Edited gathers them again for the CREATE lines.
 * Whether an existing synonym is replaced in place or dropped first depends on the server version,
 * and Replaces is the one place that decides it. The public check box and the schema box are tied
 * together through m_public, since being public is a matter of who owns the synonym.
 */
#include "editors/schema/fsynonym.h"

#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "common/qzsubdialogs.h"
#include "editors/schema/schemaform.h"
#include "editors/schema/synonymddl.h"
#include "shell/eabort.h"

#include <QAction>
#include <QGridLayout>
#include <QMenu>

namespace {

// The owner under which Oracle's dictionary lists public synonyms.
const QString kPublic = QStringLiteral("PUBLIC");

} // namespace

const TqzEditorKind& TfrmSynonym::EditorKind()
{
    static const TqzEditorKind kind{QStringLiteral("SYNONYM"), otSynonym, QStringLiteral("SYNONYM"), 11500,
                                    QSize(799, 479)};
    return kind;
}

TfrmSynonym* TfrmSynonym::Create(TfrmObject& owner, const QString& schema, const QString& name,
                                 TOpenMode mode, const QString& tableSchema, const QString& tableName,
                                 const QString& objectType)
{
    auto* editor = Open<TfrmSynonym>(EditorKind(), owner, schema, name, mode);
    // Presets go only into a new synonym, which is offered the name of its target: for SCOTT.EMP
    // the name starts as EMP. The AsIs setters keep the case of names that were not typed by the
    // user.
    if (editor->IsNew()) {
        editor->txtName()->SetTextAsIs(tableName);
        editor->m_cmbTableOwner->SetCurrentTextAsIs(tableSchema);
        editor->m_cmbTableName->SetCurrentTextAsIs(tableName);
        editor->m_cmbType->setCurrentText(objectType);
    }
    // A preset target can be created at once.
    if (!tableName.isEmpty())
        editor->SetModified(true);
    return editor;
}

void TfrmSynonym::GetScript(TfrmObject& owner, const QString& schema, const QString& name, QIODevice& stream)
{
    const std::optional<TqzSynonymDef> def = LoadSynonym(owner.Session(), schema, name);
    if (!def)
        return;
    const TqzScriptNaming naming(owner);
    // The target's prefix is worked out in relation to the synonym's own schema, hence both names.
    // The final false asks for a plain CREATE, without the replace form GetSourceCreate may use.
    WriteEditorScript(stream, SynonymCreateLines(*def, naming.Prefix(schema),
                                                 naming.RefPrefix(def->TableOwner, schema), false));
}

// Defaulted here and not in the class, because the unique_ptr m_public needs TqzPublicOwner to be
// a complete type where it is destroyed.
TfrmSynonym::~TfrmSynonym() = default;

TfrmSynonym::TfrmSynonym(TfrmObject& owner)
    : TqzObjEditor(owner, EditorKind())
{
    setObjectName(QStringLiteral("frmSynonym"));
    BuildDefinePage();
}

void TfrmSynonym::BuildDefinePage()
{
    m_actOpen = NewAction(QStringLiteral("actOpen"), QStringLiteral("参照(&O)"),
                          QStringLiteral("シノニムの実態を表示します。"), 60);
    connect(m_actOpen, &QAction::triggered, this, [this] { RunCommand(this, [this] { actOpenExecute(); }); });
    AddToolAction(m_actOpen);
    mnuObject()->insertAction(actDelete(), m_actOpen);

    QGridLayout* grid = AddDefinePanel(tabDefine());
    QWidget* pnlDefine = grid->parentWidget();
    const auto combo = [this, pnlDefine](const char* name) {
        auto* box = new TqzDropDownComboBox(pnlDefine);
        box->setObjectName(QString::fromLatin1(name));
        box->SetEditable(true);
        // Affects typing only. Names from the dictionary are put in with SetCurrentTextAsIs, so a
        // target created with a quoted mixed-case name is not altered by being shown.
        box->SetCharCase(TEditCharCase::ecUpperCase);
        box->setMinimumWidth(300);
        WatchChanges(box);
        return box;
    };
    m_chkPublic = new TqzCheckBox(QStringLiteral("パブリック"), pnlDefine);
    m_chkPublic->setObjectName(QStringLiteral("chkPublic"));
    // Needs the check box to exist already, as it is handed that box together with the schema box.
    m_public = std::make_unique<TqzPublicOwner>(m_chkPublic, cmbSchema());
    connect(m_chkPublic, &QAbstractButton::clicked, this, &TfrmSynonym::chkPublicClick);
    m_cmbTableOwner = combo("cmbTableOwner");
    m_cmbType = combo("cmbType");
    m_cmbTableName = combo("cmbTableName");
    m_cmbDBLink = combo("cmbDBLink");
    // The lists are fetched when a box is opened, so an editor whose lists are never opened does
    // not run these lookups.
    m_cmbTableOwner->OnDropDown = [this] { RunCommand(this, [this] { cmbTableOwnerDropDown(); }); };
    m_cmbTableName->OnDropDown = [this] { RunCommand(this, [this] { cmbTableNameDropDown(); }); };
    m_cmbDBLink->OnDropDown = [this] { RunCommand(this, [this] { cmbDBLinkDropDown(); }); };

    grid->addWidget(m_chkPublic, 0, 1);
    AddDefineRow(grid, 1, "lblTableOwner", QStringLiteral("スキーマ"), m_cmbTableOwner);
    AddDefineRow(grid, 2, "lblType", QStringLiteral("タイプ"), m_cmbType);
    AddDefineRow(grid, 3, "lblTableName", QStringLiteral("オブジェクト"), m_cmbTableName);
    AddDefineRow(grid, 4, "lblDBLink", QStringLiteral("ＤＢリンク"), m_cmbDBLink);
}

void TfrmSynonym::PrepareQueries()
{
    // The types on offer depend on the server version. They are filled here and not in LoadDefine,
    // which only resets the selection.
    m_cmbType->clear();
    m_cmbType->addItems(SynonymTargetTypes(Owner().DBVer()));
}

void TfrmSynonym::Preset(const QString& schema)
{
    m_public->Preset(schema);
}

bool TfrmSynonym::LoadDefine()
{
    for (TqzComboBox* box : {m_cmbTableOwner, m_cmbTableName, m_cmbDBLink})
        box->clear();
    // Unlike the other boxes this one is not cleared, since that would lose the type list. The
    // edit text is emptied as well because the box is editable.
    m_cmbType->setCurrentIndex(-1);
    m_cmbType->setEditText(QString());
    if (IsNew())
        return true;
    const std::optional<TqzSynonymDef> def = LoadSynonym(Owner().Session(), Schema(), ObjectName());
    if (!def)
        return false;
    // As the dictionary holds them: the boxes upper-case only what is typed.
    m_cmbTableOwner->SetCurrentTextAsIs(def->TableOwner);
    m_cmbTableName->SetCurrentTextAsIs(def->TableName);
    m_cmbDBLink->setCurrentText(def->DBLink);
    m_cmbType->setCurrentText(def->Type);
    return true;
}

TqzSynonymDef TfrmSynonym::Edited() const
{
    TqzSynonymDef def;
    def.Public = m_chkPublic->isChecked();
    def.Owner = Schema();
    def.Name = ObjectName();
    def.TableOwner = m_cmbTableOwner->currentText();
    def.TableName = m_cmbTableName->currentText();
    def.DBLink = m_cmbDBLink->currentText();
    def.Type = m_cmbType->currentText();
    return def;
}

bool TfrmSynonym::Replaces() const
{
    // A new synonym is never created with the replace form, so a name already taken ends in a
    // server error instead of silently overwriting the other synonym.
    return !IsNew() && ServerReplacesSynonyms(Owner().DBVer());
}

bool TfrmSynonym::DropsBeforeCreate() const
{
    // The exact opposite of Replaces, so a replacing statement is not combined with a drop, and a
    // server that cannot replace gets the drop it needs before the create.
    return !Replaces();
}

void TfrmSynonym::CheckCompile()
{
    TqzObjEditor::CheckCompile();
    // The target name is required only while the define page is in front. A name of nothing but
    // blanks counts as missing.
    if (IsActive(tabDefine()) && TrimBlanksAndControls(m_cmbTableName->currentText()).isEmpty())
        Refuse(QStringLiteral("オブジェクト名を入力して下さい。"), m_cmbTableName);
}

void TfrmSynonym::GetSourceCreate(QStringList& s)
{
    const TqzSynonymDef def = Edited();
    s += SynonymCreateLines(def, GetSchemaPrefix(def.Owner), GetRefSchemaPrefix(def.TableOwner, def.Owner),
                            Replaces());
}

void TfrmSynonym::GetSourceDrop(QStringList& s)
{
    s += SynonymDropLines(Schema(), ObjectName());
}

void TfrmSynonym::AfterCompile()
{
    // Once created, a public synonym is found under PUBLIC, so the schema box has to name that
    // owner for later work on it.
    if (m_chkPublic->isChecked())
        cmbSchema()->setCurrentText(kPublic);
}

void TfrmSynonym::actOpenExecute()
{
    // The target behind a link lives in another database, where a lookup by owner and name in this
    // session would miss it or hit a local object of the same name.
    if (!TrimBlanksAndControls(m_cmbDBLink->currentText()).isEmpty()) {
        ShowMessageBox(QStringLiteral("データベースリンクを使用したシノニムについては、\r\n参照オブジェクトを"
                                      "開くことは出来ません。"),
                       MB_OK | MB_ICONWARNING);
        return;
    }
    const int type = GetObjectTypeCode(m_cmbType->currentText());
    // An empty or unknown type ends quietly, as there is no object kind to open.
    if (type < 0 || m_cmbType->currentText().isEmpty())
        return;
    Owner().OpenObject(type, m_cmbTableOwner->currentText(), m_cmbTableName->currentText(),
                       AppOption.OpenMode);
}

void TfrmSynonym::chkPublicClick()
{
    m_public->Clicked(Owner().UserName());
    // The box is not registered with WatchChanges, so the change is reported here, after m_public
    // has dealt with the click.
    OnChange();
}

void TfrmSynonym::cmbTableOwnerDropDown()
{
    QStringList users;
    Owner().GetUser(users, true);
    FillDropDown(m_cmbTableOwner, users);
}

void TfrmSynonym::cmbTableNameDropDown()
{
    QStringList names;
    // Uses the owner and type as they stand at this moment: with SCOTT and TABLE chosen, those two
    // narrow the request. Changing either takes effect the next time the list is opened.
    Owner().GetObject(names, m_cmbTableOwner->currentText(), m_cmbType->currentText());
    FillDropDown(m_cmbTableName, names);
}

void TfrmSynonym::cmbDBLinkDropDown()
{
    QStringList links;
    Owner().GetDBLink(links);
    FillDropDown(m_cmbDBLink, links);
}

void TfrmSynonym::UpdateActions()
{
    TqzObjEditor::UpdateActions();
    // actOpenExecute works from the texts in the boxes, so it is offered only while they match the
    // stored synonym.
    m_actOpen->setEnabled(!IsNew() && !Modified());
}

void TfrmSynonym::ChangedIsNew()
{
    TqzObjEditor::ChangedIsNew();
    // An existing synonym keeps its name, owner and public flag.
    m_chkPublic->setEnabled(IsNew());
}
