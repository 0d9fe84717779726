#include "transfer/datapumpdirs.h"

#include "browser/fobject.h"
#include "platform/db/qzdberror.h"
#include "platform/db/qzquery.h"
#include "transfer/datapumpparams.h"

#include <QComboBox>

QStringList DirectoryObjects(TfrmObject& owner)
{
    QStringList names;
    TqzQuery* query =
        owner.OpenSQL(QStringLiteral("SELECT DIRECTORY_NAME FROM DBA_DIRECTORIES ORDER BY DIRECTORY_NAME"));
    for (; !query->eof(); query->next())
        names << query->fields(0).asString();
    query->close();
    return names;
}

void FillDirectoryBox(QComboBox& box, const QStringList& names, const QString& saved)
{
    box.setUpdatesEnabled(false);
    box.clear();
    box.addItems(names);
    box.setCurrentIndex(DirectoryIndex(names, saved));
    box.setUpdatesEnabled(true);
}

QString DirectoryFolder(TfrmObject& owner, const QString& directory)
{
    try {
        TqzQuery* query = owner.OpenSQLWithParams(
            QStringLiteral("SELECT DIRECTORY_PATH FROM DBA_DIRECTORIES WHERE DIRECTORY_NAME = :NAME"),
            {directory});
        QString path = query->eof() ? QString() : query->fields(0).asString();
        query->close();
        if (!path.isEmpty() && !path.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('\\')))
            path += QLatin1Char('/');
        return path;
    } catch (const EDatabaseError&) {
        return {};
    }
}

bool IsParameterFileName(const QString& name)
{
    return !name.contains(QLatin1Char('"')) && !name.contains(QLatin1Char('\n')) &&
           !name.contains(QLatin1Char('\r'));
}

QComboBox* NewDirectoryBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMaxVisibleItems(20);
    box->setMinimumWidth(200);
    return box;
}
