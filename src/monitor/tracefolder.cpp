#include "monitor/tracefolder.h"

#include "browser/fobject.h"
#include "common/qzfiledialog.h"
#include "common/qzoption.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "shell/eabort.h"

#include <QDir>

namespace {

const QString kFolderCaption = QStringLiteral("トレースファイル格納フォルダの選択");

} // namespace

QString RecordedTraceFolder(const QString& database)
{
    for (const QString& entry : TrcOption.Path) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq >= 0 && entry.left(eq) == database)
            return entry.mid(eq + 1);
    }
    return QString();
}

void RecordTraceFolder(const QString& database, const QString& folder)
{
    QString value = folder;
    if (!value.endsWith(QLatin1Char('/')))
        value += QLatin1Char('/');
    const QString line = database + QLatin1Char('=') + value;
    for (QString& entry : TrcOption.Path) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq >= 0 && entry.left(eq) == database) {
            entry = line;
            return;
        }
    }
    TrcOption.Path << line;
}

bool SelectTraceFolder(QWidget* parent, const QString& database)
{
    const QString folder = AskFolderName(parent, kFolderCaption, RecordedTraceFolder(database));
    if (folder.isEmpty())
        return false;
    RecordTraceFolder(database, folder);
    return true;
}

QString TraceFolderForDisplay(QWidget* parent, const QString& database)
{
    QString folder = RecordedTraceFolder(database);
    if (folder.isEmpty() || !QDir(folder).exists()) {
        folder = AskFolderName(parent, kFolderCaption, folder);
        if (folder.isEmpty())
            Abort();
    }
    if (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

QString ServerTraceFolder(TfrmObject& owner)
{
    try {
        TqzQuery* query =
            owner.OpenSQL(QStringLiteral("SELECT VALUE FROM V$PARAMETER WHERE NAME = 'user_dump_dest'"));
        QString folder = query->eof() ? QString() : query->fields(0).asString().trimmed();
        query->close();
        while (folder.endsWith(QLatin1Char('/')))
            folder.chop(1);
        return folder;
    } catch (const EDatabaseError&) {
        return QString();
    }
}
