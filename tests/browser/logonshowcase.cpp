// The logon dialog with a few saved logons, to look at under Xvfb; not run by CTest. Point
// QUILLSTONE_CONFIG_DIR at a scratch folder: the saved logons are written into its settings.

#include "browser/flogon.h"

#include "common/qzoption.h"
#include "common/qzreg.h"
#include "common/qzsubdialogs.h"
#include "platform/secrets/secretstore.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InitializeCommonServices();
    SecretStore::setInstance(std::make_unique<MemorySecretStore>());
    SetNetServiceNamesSource([](QStringList& names) {
        names = {QStringLiteral("ORCL"), QStringLiteral("PROD.EXAMPLE")};
    });
    SetLogonPerformer([](const TqzObjectLogon&) {});

    struct Row
    {
        const char* user;
        const char* database;
        const char* comment;
        int color;
    };
    const Row rows[] = {{"TEASHOP", "sample:", "お茶屋のサンプル", 14745599},
                        {"SCOTT", "ORCL", "開発", 9498256},
                        {"SYSTEM", "PROD.EXAMPLE", "本番 (注意)", 14524637}};
    TqzRegistry reg;
    int n = 0;
    for (const Row& row : rows) {
        reg.OpenKey(
            QStringLiteral("\\Software\\Harrowgate\\DO14V\\DATABASE\\DB%1").arg(n++, 3, 10, QLatin1Char('0')),
            true);
        reg.WriteString(QStringLiteral("UserID"), QString::fromUtf8(row.user));
        reg.WriteString(QStringLiteral("Database"), QString::fromUtf8(row.database));
        reg.WriteString(QStringLiteral("Comment"), QString::fromUtf8(row.comment));
        reg.WriteInteger(QStringLiteral("BackgroundColor"), row.color);
        reg.CloseKey();
    }
    reg.OpenKey(QStringLiteral("\\Software\\Harrowgate\\DO14V\\DATABASE"), true);
    reg.WriteString(QStringLiteral("UserID"), QStringLiteral("TEASHOP"));
    reg.WriteString(QStringLiteral("Database"), QStringLiteral("sample:"));
    reg.CloseKey();

    TfrmLogon::ShowWindow({}, {}, {}, 0, {}, false, false, 0);
    FinalizeCommonServices();
    return 0;
}
