// One running copy of the program as far as its settings go: keeps one store on the file and
// writes `count` values under its own key, one write each.
// Usage: settingswriter FILE KEYNAME COUNT

#include "platform/settings/settingsstore.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    if (argc != 4)
        return 2;
    const QString key = QStringLiteral("Software\\Test\\") + QString::fromLocal8Bit(argv[2]);
    const int count = std::atoi(argv[3]);
    SettingsStore store(QString::fromLocal8Bit(argv[1]), SettingsStore::Access::ReadWrite);
    for (int i = 0; i < count; ++i) {
        store.setValue(key, QStringLiteral("V%1").arg(i), SettingsValue::fromDWord(static_cast<quint32>(i)));
        if (!store.flush()) {
            std::fprintf(stderr, "write %d failed\n", i);
            return 1;
        }
    }
    return 0;
}
