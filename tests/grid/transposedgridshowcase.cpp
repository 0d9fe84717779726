// The transposed grid over TEASHOP's TEA_PRODUCT on the sample database, and the LOB value
// editor opened on a product's PHOTO, a JPEG made here and stored in the BLOB first; to look
// at under Xvfb, not run by CTest. Writes the screenshots transposedgrid.png and lobeditor.png
// into the folder given as first argument (default: the current folder).

#include "grid/flob.h"
#include "grid/qzdbgrid.h"
#include "grid/qzdbgriddraw.h"
#include "platform/db/qzconnection.h"
#include "platform/db/qzdatalink.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledriver.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTest>
#include <QTimer>

namespace {

// A small photograph-like picture: a gradient, a cup and a caption.
QByteArray MakeJpeg()
{
    QImage image(320, 200, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 200);
    sky.setColorAt(0, QColor(0xE8, 0xF3, 0xE0));
    sky.setColorAt(1, QColor(0x6B, 0x9E, 0x4F));
    painter.fillRect(image.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0xF5, 0xF5, 0xF0));
    painter.setPen(QPen(QColor(0x44, 0x44, 0x44), 3));
    painter.drawRoundedRect(QRect(110, 70, 90, 80), 12, 12);
    painter.drawArc(QRect(190, 85, 40, 40), -90 * 16, 180 * 16);
    painter.setBrush(QColor(0x8F, 0xB3, 0x3A));
    painter.drawEllipse(QRect(118, 64, 74, 18));
    painter.setPen(Qt::black);
    painter.setFont(QFont(QStringLiteral("Sans"), 14, QFont::Bold));
    painter.drawText(QRect(0, 160, 320, 36), Qt::AlignCenter, QStringLiteral("煎茶 SENCHA"));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 90);
    return bytes;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    qzdb::registerSampleDriver();
    const QDir output(QApplication::arguments().value(1, QStringLiteral(".")));

    TqzConnection connection;
    connection.setParam(QStringLiteral("User_Name"), QStringLiteral("TEASHOP"));
    connection.setParam(QStringLiteral("Password"), QStringLiteral("teashop"));
    connection.setParam(QStringLiteral("Database"), QStringLiteral("sample:memory"));
    connection.open();

    TqzQuery photo;
    photo.setConnection(&connection);
    photo.setSQL(QStringLiteral("UPDATE TEA_PRODUCT SET PHOTO = :P WHERE PRODUCT_ID = "
                                "(SELECT MIN(PRODUCT_ID) FROM TEA_PRODUCT)"));
    photo.paramByName(QStringLiteral("P")).setAsBytes(MakeJpeg());
    photo.execSQL();
    connection.commit();

    TqzQuery query;
    query.setConnection(&connection);
    query.setSQL(QStringLiteral("SELECT * FROM TEA_PRODUCT ORDER BY 1"));
    query.setUpdateTableName(QStringLiteral("TEA_PRODUCT"));
    TqzDataSource source;
    source.setDataSet(&query);

    TqzDBGridH grid;
    grid.setWindowTitle(QStringLiteral("TEA_PRODUCT"));
    grid.setOptions(grid.options() | dgMultiSelect);
    grid.setDefaultColWidth(150);
    // Large values as a host shows them: their kind, never their bytes.
    grid.OnDrawRowCell = [](QPainter& painter, const QRect& rect, int, TRow& row, TGridDrawState) {
        TqzField* field = row.Field();
        if (!field || field->dataType() != TFieldType::ftOraBlob)
            return;
        painter.fillRect(rect, painter.brush());
        PaintCellText(painter, rect, 2, 2, field->isNull() ? QString() : QStringLiteral("(BLOB)"),
                      TAlignment::taLeftJustify, false);
    };
    grid.setDataSource(&source);
    grid.resize(1000, 330);
    grid.show();
    query.open();

    // The second and third records selected by the indicator row, then the current cell on
    // the first record's PHOTO row.
    grid.activateWindow();
    grid.setFocus();
    const auto at = [&grid](int rawCol, int rawRow) { return grid.GetCellRect(rawCol, rawRow).center(); };
    QTest::mouseClick(&grid, Qt::LeftButton, {}, at(2, 0));
    QTest::mouseClick(&grid, Qt::LeftButton, Qt::ShiftModifier, at(3, 0));

    int rc = 0;
    QTimer::singleShot(300, &grid, [&] {
        if (!grid.grab().save(output.filePath(QStringLiteral("transposedgrid.png"))))
            rc = 1;
        query.first();
        TqzField* field = query.findField(QStringLiteral("PHOTO"));
        // The editor is modal: a timer takes its picture and closes it.
        QTimer::singleShot(300, [&] {
            QWidget* editor = QApplication::activeModalWidget();
            if (!editor || !editor->grab().save(output.filePath(QStringLiteral("lobeditor.png"))))
                rc = 1;
            if (editor)
                editor->close();
        });
        QByteArray stream;
        TfrmLob::ShowWindow(field, stream, false, 190000, false);
        QApplication::quit();
    });
    QApplication::exec();
    return rc;
}
