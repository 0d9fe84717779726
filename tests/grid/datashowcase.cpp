// The data frame over TEASHOP's TEA_PRODUCT on the sample database as the table editor's data
// page shows it: sorted by two clicks on the title of its second column (descending), a name
// typed into a cell and committed by leaving the record, and the sum of UNIT_PRICE asked
// from the column menu. To look at under Xvfb, not run by CTest. Writes the frame to the file
// given as first argument (default datashowcase.png) and the sum's message box beside it
// ("-sum" before the extension).

#include "common/qzoption.h"
#include "grid/rdata.h"
#include "platform/db/qzconnection.h"
#include "platform/db/sample/sampledriver.h"

#include <QApplication>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

class ShowcaseHost : public IDataFrameHost
{
public:
    TDataHostKind DataHostKind() const override { return TDataHostKind::TableEditor; }
    IObjectWindow* ObjectWindow() const override { return nullptr; }
    void ReloadData() override {}
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    qzdb::registerSampleDriver();
    const QString output = QApplication::arguments().value(1, QStringLiteral("datashowcase.png"));
    const QFileInfo info(output);
    const QString sumOutput =
        info.path() + u'/' + info.completeBaseName() + QStringLiteral("-sum.") + info.suffix();
    AppOption.AddStripe = true;
    AppOption.ShowNull = true;
    AppOption.UpdateToCommit = true;
    AppOption.TempDir = QDir::tempPath() + QStringLiteral("/datashowcase/");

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
    frame.setTableName(QStringLiteral("TEASHOP.TEA_PRODUCT"));
    frame.resize(1400, 520);
    frame.show();
    frame.activateWindow();
    if (!QTest::qWaitForWindowActive(&frame))
        return 1;
    frame.setSQL(QStringLiteral("-- every product\nSELECT T.*, ROWID FROM TEA_PRODUCT T\n"));
    frame.Prepare();
    frame.Open();
    frame.btnUpdate()->click();

    TqzDBGridV& grid = *frame.grdData1();
    const QPoint title = grid.GetCellRect(grid.IndicatorOffset() + 1, 0).center();
    QTest::mouseClick(&grid, Qt::LeftButton, {}, title);
    QTest::mouseClick(&grid, Qt::LeftButton, {}, title);

    // A new name for the first product shown, posted and committed by moving down.
    const QRect name = grid.GetCellRect(grid.IndicatorOffset() + 2, grid.TitleOffset());
    QTest::mouseClick(&grid, Qt::LeftButton, {}, name.center());
    QWidget* editor = QApplication::focusWidget() ? QApplication::focusWidget() : &grid;
    QTest::keyClicks(editor, QStringLiteral("Uji Darjeeling (renamed)"));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &grid, Qt::Key_Down);

    int rc = 0;
    QTimer::singleShot(300, &frame, [&] {
        if (!frame.grab().save(output))
            rc = 1;
        QTimer::singleShot(300, [&] {
            QWidget* box = QApplication::activeModalWidget();
            if (!box || !box->grab().save(sumOutput))
                rc = 1;
            if (box)
                box->close();
        });
        frame.SelectedColumn = &grid.Columns().GetColumn(4);
        frame.ShowAggregate(TDataAggregate::Sum);
        QApplication::quit();
    });
    QApplication::exec();
    return rc;
}
