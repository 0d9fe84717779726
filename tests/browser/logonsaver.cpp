// One running copy of the program saving a new logon: reads the saved logon list, says so on
// its output, waits until the file GO exists, then saves USER @ ORCL as the dialog does.
// Usage: logonsaver USER GO

#include "browser/savedlogons.h"
#include "platform/secrets/secretstore.h"
#include "platform/settings/settingsstore.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    SecretStore::setInstance(std::make_unique<MemorySecretStore>());
    SavedLogonList list;
    list.Load();
    std::puts("loaded");
    std::fflush(stdout);
    const QString go = QString::fromLocal8Bit(argv[2]);
    while (!QFile::exists(go))
        QThread::msleep(2);
    LogonValuesToSave values;
    values.UserID = QString::fromLocal8Bit(argv[1]);
    values.Database = QStringLiteral("ORCL");
    values.Password = QStringLiteral("pw");
    values.CharSet = QStringLiteral("UTF8");
    list.WriteOrder(&values);
    list.SaveEntry(values, true);
    const bool written = SettingsStore::currentUser().flush();
    SecretStore::setInstance(nullptr);
    return written ? 0 : 1;
}
