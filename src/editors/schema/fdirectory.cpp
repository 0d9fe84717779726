/*
 * Edits one directory object as a folder path plus its grants and turns both into statement lines.
 * LoadDefine fills the folder field from LoadDirectoryPath, CheckCompile guards the values that
 * GetSourceCreate reads, and the privileges frame shows and writes the grants. IsRds changes the
 * course in several places: which fields take input, whether an empty folder is refused, whether
 * the object is dropped first, and which create lines are asked for.
 */
#include "editors/schema/fdirectory.h"

#include "browser/fobject.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "editors/schema/directoryddl.h"
#include "editors/schema/schemaform.h"
#include "editors/table/rgrant.h"

#include <QGridLayout>
#include <QLabel>

namespace {

constexpr int kAmazonRds = 1; // the connection's access point
// Directories have no schema in this editor, yet the privileges frame needs an owner to look the
// grants up.
const QString kDirectoryOwner = QStringLiteral("SYS");

} // namespace

const TqzEditorKind& TfrmDir::EditorKind()
{
    static const TqzEditorKind kind{
        QStringLiteral("DIRECTORY"), otDirectory, QStringLiteral("DIR"), 40800, QSize(657, 266), false};
    return kind;
}

TfrmDir* TfrmDir::Create(TfrmObject& owner, const QString& name, TOpenMode mode)
{
    auto* editor = Open<TfrmDir>(EditorKind(), owner, QString(), name, mode);
    if (editor->IsRds()) {
        // RDS chooses the folder: a new directory gets none, an existing one shows its own.
        if (editor->IsNew()) {
            editor->m_libDir->setEnabled(false);
            editor->m_txtDir->setEnabled(false);
        } else {
            editor->m_txtDir->setReadOnly(true);
        }
    }
    return editor;
}

void TfrmDir::GetScript(TfrmObject& owner, const QString& name, QIODevice& stream)
{
    // No value means there is no such directory, and the stream is then left untouched.
    const std::optional<QString> path = LoadDirectoryPath(owner.Session(), name);
    if (!path)
        return;
    WriteEditorScript(stream, DirectoryCreateLines(name, *path, true, owner.G_nAcsPoint() == kAmazonRds));
}

TfrmDir::TfrmDir(TfrmObject& owner)
    : TqzObjEditor(owner, EditorKind())
{
    setObjectName(QStringLiteral("frmDir"));
    BuildDefinePage();
}

void TfrmDir::BuildDefinePage()
{
    QGridLayout* grid = AddDefinePanel(tabDefine());
    // Server folders keep their case.
    m_txtDir = new TqzStrEdit(grid->parentWidget());
    m_txtDir->setObjectName(QStringLiteral("txtDir"));
    m_txtDir->setMinimumWidth(360);
    WatchChanges(m_txtDir);
    m_libDir = AddDefineRow(grid, 0, "libDir", QStringLiteral("ディレクトリ名"), m_txtDir);

    m_fraGrant = AddPrivilegesPage();
    m_tabGrant = PrivilegesPage();
}

bool TfrmDir::IsRds() const
{
    return Owner().G_nAcsPoint() == kAmazonRds;
}

QWidget* TfrmDir::OpeningPage(TOpenMode /*mode*/) const
{
    return tabDefine();
}

QList<QWidget*> TfrmDir::ExistingOnlyPages() const
{
    return TqzObjEditor::ExistingOnlyPages() << m_tabGrant;
}

bool TfrmDir::LoadDefine()
{
    // A new directory has nothing to read, so this counts as a successful load; false is kept for
    // an existing name that yields no path.
    if (IsNew())
        return true;
    const std::optional<QString> path = LoadDirectoryPath(Owner().Session(), ObjectName());
    if (!path)
        return false;
    m_txtDir->setText(*path);
    return true;
}

void TfrmDir::ShowPageData()
{
    if (IsActive(m_tabGrant))
        m_fraGrant->ShowData(kDirectoryOwner, ObjectName());
}

bool TfrmDir::DropsBeforeCreate() const
{
    // RDSADMIN cannot replace a directory: the source page's text runs on a dropped one.
    return IsRds() && IsActive(tabSource());
}

void TfrmDir::CheckCompile()
{
    if (TrimBlanksAndControls(ObjectName()).isEmpty())
        Refuse(QStringLiteral("名前を入力して下さい。"), txtName());
    // The folder matters only when the definition page is active, and on RDS it may stay empty
    // because the user cannot set it there.
    if (IsActive(tabDefine()) && !IsRds() && TrimBlanksAndControls(m_txtDir->text()).isEmpty())
        Refuse(QStringLiteral("外部ディレクトリ名を入力して下さい。"), m_txtDir);
}

void TfrmDir::GetSourceCreate(QStringList& s)
{
    // An existing directory is replaced and a new one is plainly created, hence the negated
    // IsNew().
    s += DirectoryCreateLines(ObjectName(), m_txtDir->text(), !IsNew(), IsRds());
}

void TfrmDir::GetSourceDrop(QStringList& s)
{
    s += DirectoryDropLines(ObjectName());
}

void TfrmDir::GetSourcePrivileges(QStringList& s)
{
    m_fraGrant->GetSource(s);
}
