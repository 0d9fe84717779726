// The object window's services for editors: opening the editor of an object, having it write
// the object's DDL, the object's GRANT statements, and the source backups around a change.

#include "browser/fobject.h"

#include "browser/objectgrant.h"
#include "browser/sourcebackup.h"
#include "common/qzconst.h"
#include "common/qzencoding.h"
#include "common/qzfiledialog.h"
#include "common/qzobjtype.h"
#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "platform/db/qzquery.h"
#include "platform/folders/wholefilesave.h"
#include "shell/fmain.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>

#include <stdexcept>

bool TfrmObject::HasObjectEditor(int objectType) const
{
    const TqzOpenDispatch dispatch = OpenDispatch(objectType, QString(), QString(), omDefine, 0);
    const TqzObjectEditor* editor = TqzObjectEditors::Find(dispatch.EditorType);
    return editor && editor->Open;
}

void TfrmObject::actNewExecute(int objectType)
{
    OpenObject(objectType, UserName(), QString(), omDefine);
}

QWidget* TfrmObject::OpenObject(int objectType, const QString& schema, const QString& objectName,
                                TOpenMode mode, bool showRefObject, int defTopRecord)
{
    const TqzOpenDispatch dispatch = OpenDispatch(objectType, schema, objectName, mode, defTopRecord);
    const TqzObjectEditor* editor = TqzObjectEditors::Find(dispatch.EditorType);
    if (!editor || !editor->Open)
        return nullptr;
    QWidget* opened = nullptr;
    try {
        opened = editor->Open(*this, dispatch.Request);
        if (opened && showRefObject && objectType == otSynonym && editor->OpenReferenced)
            editor->OpenReferenced(*opened);
    } catch (...) {
        // An editor already open came to the front with the quiet stop; any other failure is
        // the editor's to show. The window created before a failure stays the result.
    }
    return opened;
}

bool TfrmObject::OutputScript(int objectType, const QString& schema, const QString& objectName,
                              QIODevice& stream, const QString& newSchema, const QString& newObjectName)
{
    TqzScriptRequest request{schema, objectName, newSchema, newObjectName, ScriptOption.Index};
    const TqzScriptDispatch dispatch = ScriptDispatch(objectType, request);
    const TqzObjectEditor* editor = TqzObjectEditors::Find(dispatch.EditorType);
    if (!editor || !editor->Script)
        return false;
    const qint64 start = stream.pos();
    try {
        editor->Script(*this, dispatch.Request, stream);
    } catch (...) {
        // A failing writer leaves what it wrote; the caller counts the object as failed.
        return false;
    }
    // A writer that finds no such object writes nothing.
    return stream.pos() > start;
}

void TfrmObject::OutputGrant(const QString& schema, const QString& objectName, QIODevice& stream)
{
    TqzQuery* query = OpenSQLWithParams(GrantQuery(DBAMODE()), {schema, objectName});
    QList<TqzGrantRow> rows;
    for (; !query->eof(); query->next())
        rows << TqzGrantRow{query->fields(0).asString(), query->fields(1).asString(),
                            query->fields(2).asString(), query->fields(3).asString()};
    query->close();
    const QStringList lines = GrantLines(rows, schema, NamesSchema(ScriptOption.Owner, schema, UserName()));
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    if (!text.isEmpty())
        WriteFileText(stream, text);
}

void TfrmObject::SaveBeforeSource(const QString& schema, const QString& objectName, int objectType)
{
    SaveSource(TqzBackupSettings::Before(AppOption), schema, objectName, objectType);
}

void TfrmObject::SaveAfterSource(const QString& schema, const QString& objectName, int objectType)
{
    SaveSource(TqzBackupSettings::After(AppOption), schema, objectName, objectType);
}

QString TfrmObject::BackupBaseName(const QString& schema, const QString& objectName, const QString& typeName)
{
    const QString scriptName = LookupScriptName(ScriptNameTable(ScriptOption.NameTable, DatabaseName()),
                                                schema, objectName, typeName);
    return scriptName.isEmpty() ? objectName : scriptName;
}

QString TfrmObject::LookupScriptName(const QString& nameTable, const QString& schema,
                                     const QString& objectName, const QString& typeName)
{
    if (nameTable.isEmpty())
        return QString();
    // Only a [schema.]name goes into the statement; anything else would change what it does.
    if (!IsTableNameText(nameTable))
        throw std::runtime_error(
            QStringLiteral("スクリプト名テーブルの名前が正しくありません: %1").arg(nameTable).toStdString());
    TqzQuery* query = OpenSQLWithParams(ScriptNameQuery(nameTable), {schema, objectName, typeName});
    QString name;
    if (!query->eof()) {
        const QString scriptName = query->fields(0).asString();
        // A file name from the table never names another folder.
        if (IsBareFileName(scriptName))
            name = scriptName;
    }
    query->close();
    return name;
}

void TfrmObject::SaveSource(const TqzBackupSettings& settings, const QString& schema,
                            const QString& objectName, int objectType)
{
    if (!settings.Write)
        return;
    const QString base = settings.Dir.isEmpty() ? DataDir : settings.Dir;
    const QString typeName = GetObjectTypeName(objectType);
    const QString folder = BackupFolder(base, schema, typeName);
    if (!QDir().mkpath(folder))
        throw ETextFileError(QStringLiteral("フォルダ %1 を作成できません。").arg(folder));
    if (!FolderLiesUnder(folder, base))
        throw ETextFileError(QStringLiteral("フォルダ %1 はバックアップ先の外にあります。").arg(folder));

    const QString baseName = BackupNamePart(BackupBaseName(schema, objectName, typeName));
    QString fileName = BackupFileName(folder, baseName, settings.Renum);
    if (settings.Dialog) {
        int filter = -1;
        const QString chosen = AskSaveFileName(
            frmMain,
            {.Filter = SFilterSQLFiles + QStringLiteral("|テキストファイル(*.txt)|*.txt|") + SFilterAllFiles,
             .Folder = folder,
             .FileName = fileName},
            &filter);
        if (chosen.isEmpty())
            return;
        fileName = ChosenBackupFileName(chosen, filter);
    }

    // The file is replaced only once all of it is written; a failure keeps what was there.
    TqzFileBytes file;
    if (settings.Head) {
        const QString dateFormat =
            FormatSettings.ShortDateFormat.isEmpty() ? AppOption.DateFormat : FormatSettings.ShortDateFormat;
        const QString timeFormat =
            FormatSettings.LongTimeFormat.isEmpty() ? AppOption.TimeFormat : FormatSettings.LongTimeFormat;
        WriteFileText(file,
                      BackupHeader(settings.HeadWord, QDateTime::currentDateTime(), dateFormat, timeFormat));
    }
    OutputScript(objectType, schema, objectName, file);
    QString error;
    if (!SaveWholeFile(fileName, file.Bytes(), SavedFileAccess::OwnerOnly, &error))
        throw ETextFileError(QStringLiteral("ファイル %1 に書き込めません: %2").arg(fileName, error));
}
