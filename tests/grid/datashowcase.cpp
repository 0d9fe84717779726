// The data frame over TEASHOP's TEA_PRODUCT on the sample database, sorted by a click on the
// title of its second column (twice: descending), with stripes and NULL marks on; to look at
// under Xvfb, not run by CTest. Writes a screenshot to the file given as first argument
// (default datashowcase.png).

#include "common/qzoption.h"
#include "grid/rdata.h"
#include "platform/db/qzconnection.h"
#include "platform/db/sample/sampledriver.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

namespace {

// A window of its own, as the SQL window hosts the frame.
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
    const QString output = QApplication::arguments().value(1, QStringLiteral("datashowcase.png"));
    AppOption.AddStripe = true;
    AppOption.ShowNull = true;

    TqzConnection connection;
    connection.setParam(QStringLiteral("User_Name"), QStringLiteral("TEASHOP"));
    connection.setParam(QStringLiteral("Password"), QStringLiteral("teashop"));
    connection.setParam(QStringLiteral("Database"), QStringLiteral("sample:memory"));
    connection.open();

    ShowcaseHost host;
    TfraData frame(&host);
    frame.setWindowTitle(QStringLiteral("TEA_PRODUCT"));
    frame.qryData().setConnection(&connection);
    frame.qryLob().setConnection(&connection);
    frame.setTableName(QStringLiteral("SQL"));
    frame.resize(1400, 520);
    frame.show();
    frame.setSQL(QStringLiteral("SELECT * FROM TEA_PRODUCT -- every product\n"));
    frame.Prepare();
    frame.Open();

    TqzDBGridV& grid = *frame.grdData1();
    const QPoint title = grid.GetCellRect(grid.IndicatorOffset() + 1, 0).center();
    QTest::mouseClick(&grid, Qt::LeftButton, {}, title);
    QTest::mouseClick(&grid, Qt::LeftButton, {}, title);

    int rc = 0;
    QTimer::singleShot(300, &frame, [&] {
        if (!frame.grab().save(output))
            rc = 1;
        QApplication::quit();
    });
    QApplication::exec();
    return rc;
}
