#include "browser/objecteditors.h"

#include "browser/fobject.h"
#include "common/qzencoding.h"
#include "common/qzobjtype.h"
#include "shell/fmain.h"

#include <QBuffer>
#include <QMdiArea>
#include <QMdiSubWindow>

#include <map>

namespace {

std::map<int, TqzObjectEditor>& Editors()
{
    static std::map<int, TqzObjectEditor> editors;
    return editors;
}

// The commands that open or create objects of a type can do something now, or no longer.
void EditorsChanged()
{
    if (!frmMain)
        return;
    frmMain->UpdateActions();
    for (QMdiSubWindow* sub : frmMain->MdiArea()->subWindowList())
        if (auto* window = qobject_cast<TfrmObject*>(sub->widget()))
            window->mnuObjectClick();
}

// The part of a partition's name before its first "."; empty without one.
QString OwningObjectName(const QString& partitionName)
{
    const qsizetype dot = partitionName.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : partitionName.left(dot);
}

void WriteEncoded(QIODevice& stream, const QByteArray& bytes)
{
    if (stream.write(bytes) != bytes.size())
        throw ETextFileError(QStringLiteral("スクリプトを書き込めません: %1").arg(stream.errorString()));
}

} // namespace

void TqzObjectEditors::Register(int objectType, TqzObjectEditor editor)
{
    Editors()[objectType] = std::move(editor);
    EditorsChanged();
}

void TqzObjectEditors::Unregister(int objectType)
{
    Editors().erase(objectType);
    EditorsChanged();
}

const TqzObjectEditor* TqzObjectEditors::Find(int objectType)
{
    const auto it = Editors().find(objectType);
    return it == Editors().end() ? nullptr : &it->second;
}

TqzOpenDispatch OpenDispatch(int objectType, const QString& schema, const QString& objectName, TOpenMode mode,
                             int defTopRecord)
{
    TqzOpenDispatch d;
    d.EditorType = objectType;
    d.Request = {schema, objectName, mode, 0, QString()};
    switch (objectType) {
    case otLoginUser:
        d.EditorType = otUser;
        break;
    case otTable:
    case otView:
    case otMaterializedView:
        d.Request.DefTopRecord = defTopRecord;
        break;
    case otTablePartition:
        d.EditorType = otTable;
        d.Request.ObjectName = OwningObjectName(objectName);
        break;
    case otIndexPartition:
        d.EditorType = otIndex;
        d.Request.ObjectName = OwningObjectName(objectName);
        break;
    default:
        break;
    }
    return d;
}

TqzScriptDispatch ScriptDispatch(int objectType, const TqzScriptRequest& request)
{
    TqzScriptDispatch d;
    d.Request.Schema = request.Schema;
    d.Request.ObjectName = request.ObjectName;
    switch (objectType) {
    case otJavaClass:
    case otJavaResource:
    case otTablePartition:
    case otIndexPartition:
        return d;
    case otLoginUser:
        d.EditorType = otUser;
        return d;
    case otTable:
        d.Request.Index = request.Index;
        [[fallthrough]];
    case otView:
        d.Request.NewSchema = request.NewSchema;
        d.Request.NewObjectName = request.NewObjectName;
        break;
    default:
        break;
    }
    d.EditorType = objectType;
    return d;
}

void WriteScriptText(QIODevice& stream, const QString& text)
{
    if (qobject_cast<QBuffer*>(&stream))
        WriteEncoded(stream, TqzTextEncoding(TextEncodingKind::Utf16LE).encode(text));
    else
        WriteFileText(stream, text);
}

void WriteFileText(QIODevice& stream, const QString& text)
{
    WriteEncoded(stream, GetFileEncoding().encode(text));
}
