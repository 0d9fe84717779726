#include "browser/objectscripttext.h"

#include "browser/fobject.h"
#include "browser/objecteditors.h"
#include "common/qzencoding.h"
#include "common/qzobjtype.h"
#include "common/qzsub.h"
#include "platform/db/qzquery.h"

#include <QBuffer>
#include <QHash>
#include <QRegularExpression>

namespace {

QHash<const TfrmObject*, TqzScriptBatch*>& OpenBatches()
{
    static QHash<const TfrmObject*, TqzScriptBatch*> batches;
    return batches;
}

} // namespace

TqzScriptBatch::TqzScriptBatch(TfrmObject& window)
    : m_window(window)
    , m_outer(OpenBatches().value(&window))
{
    OpenBatches().insert(&window, this);
}

TqzScriptBatch::~TqzScriptBatch()
{
    // The kept objects go first: they may still look at the window.
    m_kept.clear();
    if (m_outer)
        OpenBatches().insert(&m_window, m_outer);
    else
        OpenBatches().remove(&m_window);
}

TqzScriptBatch* TqzScriptBatch::Of(const TfrmObject& window)
{
    return OpenBatches().value(&window);
}

std::unique_ptr<QObject> TqzScriptBatch::Take(const QString& key)
{
    const auto found = m_kept.find(key);
    if (found == m_kept.end())
        return nullptr;
    std::unique_ptr<QObject> object = std::move(found->second);
    m_kept.erase(found);
    return object;
}

void TqzScriptBatch::Keep(const QString& key, std::unique_ptr<QObject> object)
{
    m_kept[key] = std::move(object);
}

bool HasScriptWriter(int objectType)
{
    const TqzScriptDispatch dispatch = ScriptDispatch(objectType, TqzScriptRequest{});
    const TqzObjectEditor* editor = TqzObjectEditors::Find(dispatch.EditorType);
    return editor && editor->Script;
}

QString OutputScriptText(TfrmObject& window, int objectType, const QString& schema, const QString& objectName,
                         const QString& newSchema, const QString& newObjectName, bool* written)
{
    QBuffer stream;
    stream.open(QIODevice::WriteOnly);
    const bool done = window.OutputScript(objectType, schema, objectName, stream, newSchema, newObjectName);
    if (written)
        *written = done;
    // A memory stream holds the script as UTF-16.
    return TqzTextEncoding(TextEncodingKind::Utf16LE).decode(stream.data());
}

QStringList ScriptLines(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(lineBreak);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool IsKeyConstraintIndex(TfrmObject& window, const QString& owner, const QString& name)
{
    TqzQuery* query = window.OpenSQLWithParams(
        QStringLiteral("SELECT CONSTRAINT_NAME FROM ALL_CONSTRAINTS WHERE OWNER = :OWNER AND "
                       "CONSTRAINT_NAME = :NAME AND CONSTRAINT_TYPE in ('P', 'U')"),
        {owner, name});
    const bool found = !query->eof();
    query->close();
    return found;
}

bool WritesNoOwnScript(TfrmObject& window, int objectType, const QString& owner, const QString& name)
{
    if (objectType == otTablePartition || objectType == otIndexPartition)
        return true;
    return objectType == otIndex && IsKeyConstraintIndex(window, owner, name);
}
