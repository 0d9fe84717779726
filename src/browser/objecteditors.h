#pragma once

// The editors of the object types, registered by the editor subsystems, and the rules by
// which the object window hands an object to them: which registered editor serves a type
// code, with which name and row limit, and whether it writes a script at all.

#include "common/qzoption.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>

class QWidget;
class TfrmObject;

// What an editor is opened for. An empty ObjectName opens it for a new object.
struct TqzOpenRequest
{
    QString Schema;
    QString ObjectName;
    TOpenMode OpenMode = omDefine;
    int DefTopRecord = 0; // row limit of the data page (tables, views, materialized views)
    QString TableName;    // a new index, constraint or trigger of this table
};

// What an editor writes the DDL of. NewSchema and NewObjectName, both given, make the
// script create a copy under those names (tables and views only).
struct TqzScriptRequest
{
    QString Schema;
    QString ObjectName;
    QString NewSchema;
    QString NewObjectName;
    bool Index = false; // a table's script carries its indexes
};

// What an editor subsystem registers for an object type code. The object window absorbs
// every exception of these, the quiet stop of an editor already open included.
struct TqzObjectEditor
{
    // Creates the editor window; an editor already open for the object comes to the front
    // and the call ends with the quiet stop.
    std::function<QWidget*(TfrmObject& owner, const TqzOpenRequest& request)> Open;
    // Opens the editor of the object a just opened editor refers to (a synonym's target).
    std::function<void(QWidget& editor)> OpenReferenced;
    // Writes the object's DDL into the stream (WriteScriptText) without showing a window.
    std::function<void(TfrmObject& owner, const TqzScriptRequest& request, QIODevice& stream)> Script;
};

// The editors by object type code, filled by the editor subsystems at start.
class TqzObjectEditors
{
public:
    static void Register(int objectType, TqzObjectEditor editor);
    static void Unregister(int objectType);
    // The editor registered under exactly this code.
    static const TqzObjectEditor* Find(int objectType);
};

// How the object window opens an object of a type code: the code the editor is registered
// under and the request it gets. Partitions open their table or index (the name before the
// first "."; without one, a new table or index); the login user opens as a user.
struct TqzOpenDispatch
{
    int EditorType = -1;
    TqzOpenRequest Request;
};
TqzOpenDispatch OpenDispatch(int objectType, const QString& schema, const QString& objectName, TOpenMode mode,
                             int defTopRecord);
// The code whose editor writes the script of a type code, -1 for types without a script
// (Java classes and resources, partitions); the request keeps the new names only for
// tables and views, and the index choice only for tables.
struct TqzScriptDispatch
{
    int EditorType = -1;
    TqzScriptRequest Request;
};
TqzScriptDispatch ScriptDispatch(int objectType, const TqzScriptRequest& request);

// Text written into a script stream: UTF-16LE when the stream is a memory buffer (QBuffer),
// the text-file encoding otherwise; never a byte-order mark.
void WriteScriptText(QIODevice& stream, const QString& text);
// Text in the text-file encoding without a byte-order mark, whatever the stream.
void WriteFileText(QIODevice& stream, const QString& text);

// The bytes of a file being written, gathered in memory so that the file can be replaced
// whole; scripts written here take the file's encoding (it is not a memory buffer).
class TqzFileBytes : public QIODevice
{
public:
    TqzFileBytes() { open(QIODevice::WriteOnly); }
    const QByteArray& Bytes() const { return m_bytes; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override
    {
        m_bytes.append(data, size);
        return size;
    }

private:
    QByteArray m_bytes;
};
