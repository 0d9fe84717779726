// The data frame over TEASHOP's TEA_PRODUCT with its output buttons, and the CSV and Excel
// option dialogs as the buttons open them. To look at under Xvfb, not run by CTest. Writes
// the frame, the CSV dialog and the Excel dialog to <prefix>-frame.png, <prefix>-csv.png and
// <prefix>-xls.png (prefix: the first argument, default "outputshowcase").

#include "common/qzoption.h"
#include "common/qzsubdialogs.h"
#include "grid/fcsvsql.h"
#include "grid/fxlssql.h"
#include "grid/rdata.h"
#include "platform/db/qzconnection.h"
#include "platform/db/sample/sampledriver.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QToolButton>

namespace {

class ShowcaseHost : public IDataFrameHost
{
public:
    TDataHostKind DataHostKind() const override { return TDataHostKind::SQLWindow; }
    IObjectWindow* ObjectWindow() const override { return nullptr; }
    void ReloadData() override {}
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    qzdb::registerSampleDriver();
    const QString prefix = QApplication::arguments().value(1, QStringLiteral("outputshowcase"));
    AppOption.CSVDir = QDir::tempPath() + u'/';
    AppOption.ExcelDir = QDir::tempPath() + u'/';
    AppOption.Encoding = 2;

    TqzConnection connection;
    connection.setParam(QStringLiteral("User_Name"), QStringLiteral("TEASHOP"));
    connection.setParam(QStringLiteral("Password"), QStringLiteral("teashop"));
    connection.setParam(QStringLiteral("Database"), QStringLiteral("sample:memory"));
    connection.open();

    ShowcaseHost host;
    TfraData frame(&host);
    frame.qryData().setConnection(&connection);
    frame.setTableName(QStringLiteral("TEASHOP.TEA_PRODUCT"));
    frame.resize(800, 420);
    frame.show();
    frame.setSQL(QStringLiteral("SELECT * FROM TEA_PRODUCT"));
    frame.Prepare();
    frame.Open();
    QTest::qWait(200);
    frame.grab().save(prefix + QStringLiteral("-frame.png"));

    SetPrompter([&](QDialog& dialog) {
        dialog.show();
        QTest::qWait(300);
        if (qobject_cast<TfrmCSVSQL*>(&dialog))
            dialog.grab().save(prefix + QStringLiteral("-csv.png"));
        else if (qobject_cast<TfrmXlsSQL*>(&dialog))
            dialog.grab().save(prefix + QStringLiteral("-xls.png"));
        return int(QDialog::Rejected);
    });
    frame.btnCSV()->click();
    frame.btnExcel()->click();
    return 0;
}
