#include "editors/table/tabledata.h"

#include "browser/fobject.h"
#include "browser/objecteditors.h"
#include "browser/objectscriptoutput.h"
#include "browser/sourcebackup.h"
#include "common/qzencoding.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzsub.h"
#include "editors/table/ftable.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"

#include <QBuffer>
#include <QDir>
#include <QHash>
#include <QToolButton>

namespace {

// The run in which each gathering file was last started anew.
QHash<QString, int>& startedGatheringFiles()
{
    static QHash<QString, int> files;
    return files;
}

const QString kRowsPart = QStringLiteral("rows");
const QString kIndexesPart = QStringLiteral("indexes");

// The statements' table: the copy's in copy mode, else the table's own schema with the new
// name when only that was given.
QString RowsTarget(const TfrmTable& table, const TqzScriptRequest& request)
{
    if (!table.CopyTable.isEmpty())
        return table.GetSchemaPrefix(table.CopySchema) + QuoteIdentifier(table.CopyTable);
    const QString name = request.NewObjectName.isEmpty() ? request.ObjectName : request.NewObjectName;
    return table.GetSchemaPrefix(request.Schema) + QuoteIdentifier(name);
}

QString linesText(const QStringList& lines)
{
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    return text;
}

} // namespace

TTableDataSettings TTableDataSettings::FromOptions(TfrmObject& owner)
{
    TTableDataSettings settings;
    settings.InsertMode = ScriptOption.InsertMode;
    settings.OneScript = ScriptOption.OneScript;
    settings.Dir = ScriptOption.Dir;
    settings.TreeByUser = owner.btnTree1() && owner.btnTree1()->isChecked();
    settings.Path = ScriptOption.Path;
    return settings;
}

TTableDataFilePlace DataFilePlace(const TTableDataSettings& settings, const QString& schema,
                                  const QString& objectName)
{
    const QDir base(settings.Path);
    const QString owner = BackupNamePart(schema);
    TTableDataFilePlace place;
    if (settings.InsertMode == 1) {
        place.Folder = settings.TreeByUser ? base.filePath(owner + QStringLiteral("/DATA"))
                                           : base.filePath(QStringLiteral("DATA/") + owner);
        place.FilePath = QDir(place.Folder).filePath(BackupNamePart(objectName + QStringLiteral(".SQL")));
        return place;
    }
    place.Gathering = true;
    if (!settings.Dir)
        place.Folder = base.path();
    else
        place.Folder = base.filePath(settings.TreeByUser ? owner : QStringLiteral("TABLE"));
    place.FilePath = QDir(place.Folder).filePath(QStringLiteral("_DATA.SQL"));
    return place;
}

TTableDataFile::TTableDataFile(const TTableDataFilePlace& place, const QString& base, int run)
    : m_file(place.FilePath)
{
    MakeScriptFolder(place.Folder, base);
    const QString key = QFileInfo(place.FilePath).absoluteFilePath();
    bool append = false;
    if (place.Gathering) {
        append = startedGatheringFiles().value(key, -1) == run;
        startedGatheringFiles().insert(key, run);
    }
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | (append ? QIODevice::Append : QIODevice::Truncate);
    if (!m_file.open(mode))
        throw ETextFileError(
            QStringLiteral("ファイル %1 に書き込めません: %2").arg(place.FilePath, m_file.errorString()));
}

void TTableDataFile::Write(const QString& text)
{
    WriteFileText(m_file, text);
    if (!m_file.flush())
        throw ETextFileError(
            QStringLiteral("ファイル %1 に書き込めません: %2").arg(m_file.fileName(), m_file.errorString()));
}

void WriteTableRows(TfrmObject& owner, const TTableRowsRequest& request, const TTableDataSettings& settings,
                    QIODevice& stream)
{
    TqzQuery* query = owner.OpenSQL(QStringLiteral("SELECT * FROM ") + QuoteIdentifier(request.Schema) +
                                    QLatin1Char('.') + QuoteIdentifier(request.ObjectName));
    if (query->eof()) {
        query->close();
        return;
    }
    std::unique_ptr<TTableDataFile> file;
    if (!settings.RowsIntoScript())
        file = std::make_unique<TTableDataFile>(DataFilePlace(settings, request.Schema, request.ObjectName),
                                                settings.Path, owner.ScriptOutputRun());
    auto write = [&](const QStringList& lines) {
        if (file)
            file->Write(linesText(lines));
        else
            WriteScriptText(stream, linesText(lines));
    };
    const TInsertStatementBuilder builder(request.Target, request.Columns);
    const QString note = builder.SkippedColumnsNote(*query);
    if (!note.isEmpty())
        write({note});
    for (; !query->eof(); query->next())
        write(builder.Statement(*query));
    query->close();
}

void AppendIndexScripts(TfrmObject& owner, const QList<TTableIndexRef>& indexes, QIODevice& stream)
{
    for (const TTableIndexRef& index : indexes) {
        TqzScriptRequest request;
        request.Schema = index.Owner;
        request.ObjectName = index.Name;
        const TqzScriptDispatch dispatch = ScriptDispatch(otIndex, request);
        const TqzObjectEditor* editor = TqzObjectEditors::Find(dispatch.EditorType);
        if (!editor || !editor->Script)
            break;
        // The script goes into a buffer of the stream's kind first, so that one that fails
        // halfway leaves nothing behind.
        QBuffer memory;
        memory.open(QIODevice::WriteOnly);
        TqzFileBytes fileBytes;
        QIODevice& scratch = qobject_cast<QBuffer*>(&stream) ? static_cast<QIODevice&>(memory)
                                                             : static_cast<QIODevice&>(fileBytes);
        bool complete = false;
        try {
            editor->Script(owner, dispatch.Request, scratch);
            complete = true;
        } catch (const EAbort&) {
            complete = true; // every script ends with the quiet stop
        } catch (...) {
        }
        if (complete)
            stream.write(&scratch == &memory ? memory.data() : fileBytes.Bytes());
    }
    AppOption.flgCallFromTbl = false;
}

void RegisterTableScriptParts()
{
    TfrmTable::AddScriptAppender(
        kRowsPart, [](TfrmTable& table, const TqzScriptRequest& request, QIODevice& stream) {
            if (!ScriptOption.Insert)
                return;
            QList<TInsertColumn> columns;
            for (const TTableColumnRow& row : table.ColumnRows())
                columns << TInsertColumn{row.Cell(TableCol::Name), row.IsVirtual()};
            WriteTableRows(table.Owner(),
                           {request.Schema, request.ObjectName, RowsTarget(table, request), columns},
                           TTableDataSettings::FromOptions(table.Owner()), stream);
        });
    TfrmTable::AddScriptAppender(kIndexesPart,
                                 [](TfrmTable& table, const TqzScriptRequest&, QIODevice& stream) {
                                     if (!ScriptOption.Index)
                                         return;
                                     QList<TTableIndexRef> indexes;
                                     for (const TTableConstNode& node : table.ConstTree().indexes)
                                         if (!node.keyIndex)
                                             indexes << TTableIndexRef{node.Sub(3), node.name};
                                     AppendIndexScripts(table.Owner(), indexes, stream);
                                 });
}

void UnregisterTableScriptParts()
{
    TfrmTable::RemoveScriptAppender(kRowsPart);
    TfrmTable::RemoveScriptAppender(kIndexesPart);
}
