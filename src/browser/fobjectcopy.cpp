// Copy and paste of objects: the copy buffer that every object window shares, and the paste
// that writes each buffered object's DDL for a copy in the tree's schema and runs it.

#include "browser/fobject.h"

#include "browser/objectcopy.h"
#include "browser/objectscripttext.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "platform/db/qzquery.h"
#include "shell/fddlexec.h"
#include "shell/fddlpreview.h"
#include "shell/fmain.h"
#include "shell/qzcomctrls.h"
#include "shell/qzmessages.h"

#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

constexpr int kNameColumn = 0;
constexpr int kOwnerColumn = 1;

constexpr int kDatabaseImage = 1;
constexpr int kUserImage = 2;
constexpr int kLoginUserImage = 3;

// The script options a paste changes come back however it ends.
class TqzScriptOptionRestore
{
public:
    TqzScriptOptionRestore()
        : m_saved(ScriptOption)
    {
    }
    ~TqzScriptOptionRestore() { ScriptOption = m_saved; }
    TqzScriptOptionRestore(const TqzScriptOptionRestore&) = delete;
    TqzScriptOptionRestore& operator=(const TqzScriptOptionRestore&) = delete;

private:
    TScriptOption m_saved;
};

QString SkippedPasteText(const QStringList& skipped, const QStringList& unwritten)
{
    QStringList parts;
    if (!skipped.isEmpty())
        parts << QStringLiteral(
                     "スクリプトを作成できない種類のため、次のオブジェクトは貼り付けませんでした。\r\n") +
                     skipped.join(QStringLiteral("\r\n"));
    if (!unwritten.isEmpty())
        parts << QStringLiteral(
                     "スクリプトを作成できなかったため、次のオブジェクトは貼り付けませんでした。\r\n") +
                     unwritten.join(QStringLiteral("\r\n"));
    return parts.join(QStringLiteral("\r\n"));
}

} // namespace

void TfrmObject::actCopyExecute()
{
    QStringList names;
    CopiedObjects.clear();
    for (int i = 0; i < m_lstObject->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = m_lstObject->topLevelItem(i);
        if (!item->isSelected())
            continue;
        const int type = item->data(kNameColumn, Qt::UserRole).toInt();
        const QString owner = item->text(kOwnerColumn);
        const QString name = item->text(kNameColumn);
        if (type == otJavaClass || type == otJavaResource) {
            ShowMessageBox(GetObjectTypeName(type) + QStringLiteral("はコピーできません"),
                           MB_OK | MB_ICONWARNING);
            continue;
        }
        // Only check constraints are copied.
        if (type == otConstraint && GetConstraintType(owner, name) != QLatin1String("C")) {
            ShowMessageBox(GetObjectTypeName(type) + QStringLiteral("（チェック制約以外）はコピーできません"),
                           MB_OK | MB_ICONWARNING);
            continue;
        }
        names << name;
        CopiedObjects.append({type, owner, name, this});
    }
    QApplication::clipboard()->setText(names.join(QStringLiteral("\r\n")));
    CopiedObjectsChanged();
}

void TfrmObject::CopiedObjectsChanged()
{
    // Paste is enabled in every object window while the buffer holds objects.
    if (!frmMain)
        return;
    for (QMdiSubWindow* sub : frmMain->MdiArea()->subWindowList())
        if (auto* window = qobject_cast<TfrmObject*>(sub->widget()))
            window->mnuObjectClick();
}

QString TfrmObject::PasteTargetSchema() const
{
    const QTreeWidgetItem* node = m_lstTree->Selected();
    if (!node)
        return UserName();
    const int image = node->data(0, Qt::UserRole).toInt();
    if (image == kUserImage || image == kLoginUserImage)
        return node->text(0);
    if (image == kDatabaseImage || AppOption.TreeSort == 1 || !node->parent())
        return UserName();
    return node->parent()->text(0);
}

void TfrmObject::actPasteExecute()
{
    if (CopiedObjects.isEmpty())
        return;
    const TqzScriptOptionRestore restore;
    ScriptOption.Owner = 0;
    ScriptOption.Insert = false;

    // The entries are read from a copy: a window closed meanwhile empties the buffer.
    const QList<TqzCopiedObject> entries = CopiedObjects;
    bool created = false;
    QStringList skipped;
    QStringList unwritten;
    for (const TqzCopiedObject& entry : entries) {
        // Nothing is asked for an object whose type has no script writer yet.
        if (!HasScriptWriter(entry.ObjectType)) {
            skipped << GetObjectTypeName(entry.ObjectType) + QLatin1Char(' ') + entry.Owner +
                           QLatin1Char('.') + entry.Name;
            continue;
        }
        TfrmObject* source = entry.Source ? entry.Source.data() : this;
        TqzPasteRequest request;
        request.ObjectType = entry.ObjectType;
        request.Names = {entry.Owner, entry.Name, PasteTargetSchema(), entry.Name};

        const bool table = entry.ObjectType == otTable;
        // Rows are copied by a statement of the target's connection, which must reach the
        // copied table.
        const bool sameDatabase = source->DatabaseName() == DatabaseName();
        bool withIndexes = table;
        bool withData = table && sameDatabase;
        TqzCheckList checks;
        if (table) {
            checks.push_back({QStringLiteral("インデックスも含める"), &withIndexes});
            if (sameDatabase)
                checks.push_back({QStringLiteral("テーブルデータも含める"), &withData});
        }
        if (!InputQueryChecks(AppTitle(), QStringLiteral("新規オブジェクト名"), request.Names.NewName, checks,
                              false))
            return;
        withIndexes = table && withIndexes;
        request.CopyData = table && sameDatabase && withData;
        ScriptOption.Index = withIndexes;

        if (withIndexes) {
            TqzQuery* query = source->OpenSQLWithParams(
                QStringLiteral(
                    "SELECT INDEX_NAME FROM ALL_INDEXES WHERE TABLE_OWNER = :OWNER AND TABLE_NAME = "
                    ":TABLENAME ORDER BY INDEX_NAME"),
                {entry.Owner, entry.Name});
            QStringList indexes;
            for (; !query->eof(); query->next())
                indexes << query->fields(0).asString();
            query->close();
            for (const QString& index : indexes) {
                QString newIndex = index;
                if (!InputQueryChecks(AppTitle(), QStringLiteral("新規インデックス名"), newIndex, {}, false))
                    return;
                request.IndexRenames << TqzIndexRename{index, newIndex};
            }
        }

        bool written = false;
        const QString text = OutputScriptText(*source, entry.ObjectType, entry.Owner, entry.Name,
                                              request.Names.NewSchema, request.Names.NewName, &written);
        // An object whose script cannot be written is named at the end, never passed over.
        if (!written || text.isEmpty()) {
            unwritten << GetObjectTypeName(entry.ObjectType) + QLatin1Char(' ') + entry.Owner +
                             QLatin1Char('.') + entry.Name;
            continue;
        }
        if (entry.ObjectType == otConstraint)
            request.ConstraintType = source->GetConstraintType(entry.Owner, entry.Name);
        QStringList script = BuildPasteScript(ScriptLines(text), request);

        try {
            if (TfrmDDLPreview::ShowWindow(script, request.Names.NewSchema, request.Names.NewName)) {
                const TqzDDLOutcome outcome = TfrmDDLExec::ShowWindow(this, script);
                TfrmDDLExec::WaitProc();
                created = created || outcome.Succeeded();
            }
        } catch (...) {
            // The execution window shows what failed; the next object is pasted all the same.
        }
    }

    if (!skipped.isEmpty() || !unwritten.isEmpty())
        ShowMessageBox(SkippedPasteText(skipped, unwritten), MB_OK | MB_ICONWARNING);
    // The list shows the new objects once one of them was created.
    if (created) {
        QWidget* active = frmMain && frmMain->MdiArea()->activeSubWindow()
                              ? frmMain->MdiArea()->activeSubWindow()->widget()
                              : this;
        QEvent reload(WM_RELOAD);
        QCoreApplication::sendEvent(active, &reload);
    }
}
