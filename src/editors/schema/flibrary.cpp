/*
 * Edits a library as one external file name plus its grants. LoadDefine reads the file name
 * through LoadLibraryFile, CheckCompile guards it, and GetSourceCreate turns it into the statement
 * lines. GetScript takes a shorter way: it reads the same value and writes the statement without
 * building an editor.
 */
#include "editors/schema/flibrary.h"

#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "editors/schema/libraryddl.h"
#include "editors/schema/schemaform.h"
#include "editors/table/rgrant.h"

#include <QGridLayout>

const TqzEditorKind& TfrmLibrary::EditorKind()
{
    static const TqzEditorKind kind{QStringLiteral("LIBRARY"), otLibrary, QStringLiteral("LIBRARY"), 12000,
                                    QSize(453, 254)};
    return kind;
}

TfrmLibrary* TfrmLibrary::Create(TfrmObject& owner, const QString& schema, const QString& name,
                                 TOpenMode mode)
{
    return Open<TfrmLibrary>(EditorKind(), owner, schema, name, mode);
}

void TfrmLibrary::GetScript(TfrmObject& owner, const QString& schema, const QString& name, QIODevice& stream)
{
    // A library that is not found leaves the stream untouched.
    const std::optional<QString> file = LoadLibraryFile(owner.Session(), schema, name);
    if (!file)
        return;
    // In a script the prefix comes from the naming object built on the owner, while
    // GetSourceCreate takes it from GetSchemaPrefix.
    const TqzScriptNaming naming(owner);
    WriteEditorScript(stream, LibraryCreateLines(naming.Prefix(schema), name, *file, true));
}

TfrmLibrary::TfrmLibrary(TfrmObject& owner)
    : TqzObjEditor(owner, EditorKind())
{
    setObjectName(QStringLiteral("frmLibrary"));
    BuildDefinePage();
}

void TfrmLibrary::BuildDefinePage()
{
    QGridLayout* grid = AddDefinePanel(tabDefine());
    // File names keep their case.
    m_txtFileName = new TqzStrEdit(grid->parentWidget());
    m_txtFileName->setObjectName(QStringLiteral("txtFileName"));
    m_txtFileName->setMinimumWidth(360);
    WatchChanges(m_txtFileName);
    AddDefineRow(grid, 0, "libFileName", QStringLiteral("外部ファイル名"), m_txtFileName);

    m_fraGrant = AddPrivilegesPage();
    m_tabGrant = PrivilegesPage();
}

bool TfrmLibrary::LoadDefine()
{
    if (IsNew())
        return true;
    const std::optional<QString> file = LoadLibraryFile(Owner().Session(), Schema(), ObjectName());
    // False reports that the library could not be read, which differs from a new one, where there
    // is nothing to read and the load succeeds.
    if (!file)
        return false;
    m_txtFileName->setText(*file);
    return true;
}

void TfrmLibrary::ShowPageData()
{
    // The grants are read only when their page is the one in front, so other pages cost no query
    // for them.
    if (IsActive(m_tabGrant))
        m_fraGrant->ShowData(Schema(), ObjectName());
}

void TfrmLibrary::CheckCompile()
{
    // A library is created in the login user's schema when none is given: no schema check.
    if (TrimBlanksAndControls(ObjectName()).isEmpty())
        Refuse(QStringLiteral("名前を入力して下さい。"), txtName());
    // An empty file name is refused only on the definition page, so granting privileges does not
    // depend on that field.
    if (IsActive(tabDefine()) && TrimBlanksAndControls(m_txtFileName->text()).isEmpty())
        Refuse(QStringLiteral("外部ファイル名を入力して下さい。"), m_txtFileName);
}

void TfrmLibrary::GetSourceCreate(QStringList& s)
{
    // The last argument asks for a replacing statement whenever the library already exists.
    s += LibraryCreateLines(GetSchemaPrefix(Schema()), ObjectName(), m_txtFileName->text(), !IsNew());
}

void TfrmLibrary::GetSourceDrop(QStringList& s)
{
    s += LibraryDropLines(Schema(), ObjectName());
}

void TfrmLibrary::GetSourcePrivileges(QStringList& s)
{
    m_fraGrant->GetSource(s);
}
