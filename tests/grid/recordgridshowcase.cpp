// The record grid over TEASHOP's TEA_PRODUCT on the sample database with a rectangular
// selection made by real clicks and keys, to look at under Xvfb; not run by CTest. Writes a
// screenshot to the file given as first argument (default recordgrid.png). The drawing
// event paints stripes and NULL marks as a host would.

#include "grid/qzdbgrid.h"
#include "grid/qzdbgriddraw.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzdatalink.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledriver.h"

#include <QApplication>
#include <QPainter>
#include <QTest>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    qzdb::registerSampleDriver();
    const QString output = QApplication::arguments().value(1, QStringLiteral("recordgrid.png"));

    TqzConnection connection;
    connection.setParam(QStringLiteral("User_Name"), QStringLiteral("TEASHOP"));
    connection.setParam(QStringLiteral("Password"), QStringLiteral("teashop"));
    connection.setParam(QStringLiteral("Database"), QStringLiteral("sample:memory"));
    connection.open();

    TqzQuery query;
    query.setConnection(&connection);
    query.setSQL(QStringLiteral("SELECT * FROM TEA_PRODUCT ORDER BY 1"));
    query.setUpdateTableName(QStringLiteral("TEA_PRODUCT"));
    TqzDataSource source;
    source.setDataSet(&query);

    TqzDBGridV grid;
    grid.setWindowTitle(QStringLiteral("TEA_PRODUCT"));
    grid.setOptions(grid.options() | dgMultiSelect);
    grid.OnDrawColumnCell = [&grid](QPainter& painter, const QRect& rect, int, TColumn& column,
                                    TGridDrawState) {
        TqzField* field = column.Field();
        if (!field)
            return;
        const bool selectedColour = painter.brush().color() == grid.palette().color(QPalette::Highlight);
        if (!selectedColour && field->dataSet()->readRecord() % 2 == 1) {
            painter.fillRect(rect, QColor(0xEE, 0xF4, 0xFF));
            painter.setBrush(QColor(0xEE, 0xF4, 0xFF));
            grid.DefaultDrawColumnCell(painter, rect, 0, column, 0);
        }
        if (field->isNull()) {
            painter.fillRect(rect, painter.brush());
            PaintNullMark(painter, rect, 2, 2);
        }
    };
    grid.setDataSource(&source);
    grid.resize(1400, 520);
    grid.show();
    // Character columns sized in characters, as the SQL window opens a user's query.
    UserQueryOpening = true;
    query.open();
    UserQueryOpening = false;

    // A rectangle: a click, then Shift with Down and Right.
    grid.activateWindow();
    grid.setFocus();
    const QRect cell = grid.GetCellRect(grid.IndicatorOffset() + 1, grid.TitleOffset() + 2);
    QTest::mouseClick(&grid, Qt::LeftButton, {}, cell.center());
    const auto press = [&grid](Qt::Key key) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &grid;
        QTest::keyClick(target, key, Qt::ShiftModifier);
    };
    for (int i = 0; i < 4; ++i)
        press(Qt::Key_Down);
    press(Qt::Key_Right);
    press(Qt::Key_Right);

    int rc = 0;
    QTimer::singleShot(300, &grid, [&] {
        if (!grid.grab().save(output))
            rc = 1;
        QApplication::quit();
    });
    QApplication::exec();
    return rc;
}
