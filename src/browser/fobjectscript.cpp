// Script output of the objects selected in the object list, into one file per object (in
// subfolders by owner and type when asked, named from a name table when one is given) or
// into one file, with their object privileges; and their printing.

#include "browser/fobject.h"

#include "browser/objectscriptoutput.h"
#include "browser/objectscripttext.h"
#include "browser/sourcebackup.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "common/qzwaitcursor.h"
#include "shell/fprint.h"
#include "shell/qzcomctrls.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QToolButton>

#include <vector>

std::function<bool(TfrmObject& owner, QString& scriptPath, QString& nameTable)>
    TfrmObject::ShowScriptOptionDialog;

namespace {

constexpr int kNameColumn = 0;
constexpr int kOwnerColumn = 1;
constexpr int kTypeColumn = 2;

TqzScriptItem ScriptItem(const QTreeWidgetItem& item)
{
    return {item.text(kOwnerColumn), item.text(kNameColumn), item.text(kTypeColumn),
            item.data(kNameColumn, Qt::UserRole).toInt()};
}

// The objects left out because their type has no script writer yet, counted per type in the
// order met.
class TqzSkippedTypes
{
public:
    void Add(const QString& typeName)
    {
        for (auto& [name, count] : m_counts)
            if (name == typeName) {
                ++count;
                return;
            }
        m_counts.emplace_back(typeName, 1);
    }
    bool IsEmpty() const { return m_counts.empty(); }
    QString Text() const
    {
        QStringList parts;
        for (const auto& [name, count] : m_counts)
            parts << QStringLiteral("%1 %2 件").arg(name).arg(count);
        return QStringLiteral("スクリプトを出力できない種類のため省略: ") + parts.join(QStringLiteral("、"));
    }

private:
    std::vector<std::pair<QString, int>> m_counts;
};

} // namespace

void TfrmObject::actScriptExecute()
{
    if (SelectedObjectCount() == 0 || !ShowScriptOptionDialog)
        return;
    QString path;
    QString nameTable;
    if (!ShowScriptOptionDialog(*this, path, nameTable))
        return;
    static int runs = 0; // unique across windows
    m_scriptOutputRun = ++runs;

    TqzScriptOutputSettings settings;
    settings.Path = path;
    settings.OneScript = ScriptOption.OneScript;
    settings.Dir = ScriptOption.Dir;
    settings.SameName = ScriptOption.SameName;
    settings.Grant = ScriptOption.Grant;
    settings.GrantMode = ScriptOption.GrantMode;
    settings.TypesFirst = m_btnTree2->isChecked();
    TqzScriptFiles files(settings);

    {
        const TqzSqlWaitCursor wait;
        if (settings.OneScript && (settings.SameName || !QFileInfo::exists(path)))
            QFile::remove(path);
    }
    TqzSkippedTypes skipped;
    QStringList failed;
    const TqzLoopCounts counts = SelectionLoop(true, [&](QTreeWidgetItem& listItem) {
        const TqzScriptItem item = ScriptItem(listItem);
        if (WritesNoOwnScript(*this, item.ObjectType, item.Owner, item.Name))
            return TqzLoopStep::Done;
        const int code = GetObjectTypeCode(item.TypeName);
        if (!HasScriptWriter(code)) {
            // Never an empty file for an object nothing can write yet: it stays selected.
            skipped.Add(item.TypeName);
            return TqzLoopStep::Pending;
        }

        // The script is gathered first: an object whose writer fails or writes nothing
        // gets no file and stays selected.
        TqzFileBytes script;
        if (!OutputScript(code, item.Owner, item.Name, script)) {
            failed << item.Owner + QLatin1Char('.') + item.Name;
            return TqzLoopStep::Failed;
        }
        QString scriptPath = path;
        QString fileName;
        if (!settings.OneScript) {
            fileName =
                ScriptFileName(item, settings.Dir,
                               LookupScriptName(nameTable, item.Owner, item.Name, GetObjectTypeName(code)));
            const QString folder = ScriptFolder(settings, item);
            MakeScriptFolder(folder, path);
            scriptPath = files.Claim(QDir(folder).filePath(fileName));
            fileName = QFileInfo(scriptPath).fileName();
        }
        if (settings.Grant && item.ObjectType != otMaterializedViewLog) {
            if (settings.GrantMode == 0 || settings.OneScript) {
                OutputGrant(item.Owner, item.Name, script);
            } else if (settings.GrantMode == 1) {
                const QString folder = GrantFolder(settings, item);
                MakeScriptFolder(folder, path);
                TqzFileBytes grants;
                OutputGrant(item.Owner, item.Name, grants);
                files.Write(QDir(folder).filePath(fileName), grants.Bytes());
            } else {
                const QString grantPath = GrantFilePath(settings, item);
                MakeScriptFolder(QFileInfo(grantPath).path(), path);
                TqzFileBytes grants;
                OutputGrant(item.Owner, item.Name, grants);
                files.Append(grantPath, grants.Bytes(), true);
            }
        }
        if (settings.OneScript)
            files.Append(scriptPath, script.Bytes(), false);
        else
            files.Write(scriptPath, script.Bytes());
        return TqzLoopStep::Done;
    });
    if (counts.Done + counts.Failed + counts.Pending + counts.Unprocessed == 0)
        return; // another action holds the list

    const QString done = QStringLiteral("スクリプトが出力されました。");
    const bool complete = counts.Failed == 0 && counts.Unprocessed == 0;
    QString text = complete ? done : LoopOutcomeText(done, counts.Done, counts.Failed, counts.Unprocessed);
    if (!failed.isEmpty())
        text += QStringLiteral("\r\nスクリプトを出力できなかったオブジェクト: ") +
                failed.join(QStringLiteral("、"));
    if (!skipped.IsEmpty())
        text += QStringLiteral("\r\n") + skipped.Text();
    ShowMessageBox(text, MB_OK | (complete && skipped.IsEmpty() ? MB_ICONINFORMATION : MB_ICONWARNING));
}

void TfrmObject::actPrintExecute()
{
    if (SelectedObjectCount() == 0)
        return;
    TfrmPrint::ShowWindow(QStringLiteral("選択したオブジェクト"), [this] { PrintSelectedObjects(); });
}

void TfrmObject::PrintSelectedObjects()
{
    if (SelectedObjectCount() == 0)
        return;
    TfrmPrint::BeginPrint();
    struct EndPrint
    {
        ~EndPrint() { TfrmPrint::EndPrint(); }
    } endPrint;
    SelectionLoop(true, [&](QTreeWidgetItem& listItem) {
        const TqzScriptItem item = ScriptItem(listItem);
        if (WritesNoOwnScript(*this, item.ObjectType, item.Owner, item.Name))
            return TqzLoopStep::Done;
        const int code = GetObjectTypeCode(item.TypeName);
        // Nothing can print an object whose type has no script writer yet.
        if (!HasScriptWriter(code))
            return TqzLoopStep::Pending;
        const QString text = OutputScriptText(*this, code, item.Owner, item.Name);
        TfrmPrint::PrintSource(item.Owner + QLatin1Char('.') + item.Name, ScriptLines(text), true);
        return TqzLoopStep::Done;
    });
}
