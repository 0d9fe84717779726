// The script runner after a run of three scripts on the sample database (one failing, one
// with a query), its file browser on the scripts' folder. To look at under Xvfb, not run by
// CTest. Writes the window to the file given as first argument (default execscript.png).

#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "platform/db/qzconnection.h"
#include "platform/db/sample/sampledriver.h"
#include "runnerobjectwindow.h"
#include "sqlexec/fexecscr.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    qzdb::registerSampleDriver();
    const QString output = QApplication::arguments().value(1, QStringLiteral("execscript.png"));
    AppOption.Encoding = 2;
    TqzConnection connection;
    connection.setParam(QStringLiteral("User_Name"), QStringLiteral("TEASHOP"));
    connection.setParam(QStringLiteral("Password"), QStringLiteral("teashop"));
    connection.setParam(QStringLiteral("Database"), QStringLiteral("sample:memory"));
    connection.open();

    QTemporaryDir folder;
    const auto write = [&](const QString& name, const QByteArray& text) {
        QFile file(folder.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(text);
        return file.fileName();
    };
    const QString a =
        write("1_create.sql", "CREATE TABLE SHOWCASE (N NUMBER)\n/\nINSERT INTO SHOWCASE VALUES (1)\n");
    const QString b = write("2_fail.sql", "INSERT INTO\nNO_SUCH_TABLE\n(A,\nB)\nVALUES\n(1, 2)\n");
    const QString c = write("3_query.sql", "SELECT * FROM SHOWCASE\n");

    RunnerObjectWindow owner(&connection, QStringLiteral("TEASHOP"));
    TfrmExecScript window(&owner);
    window.resize(900, 600);
    window.ShowFolder(folder.path());
    window.AddScripts({a, b, c});
    window.show();
    SetPrompter([](QDialog&) { return IDYES; });
    window.actExecExecute();
    QTest::qWait(500);
    window.grab().save(output);
    return 0;
}
