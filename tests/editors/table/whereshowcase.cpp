// The data page's condition panel over TEASHOP.TEA_SHOP on the sample database, above its data
// frame: a condition of each kind typed into the grid, a sort entry and a free condition, run
// once; then a second picture with a bind variable asked for, and a third with the condition
// grid hidden. To look at under Xvfb, not run
// by CTest. Writes the pictures to the file given as first argument (default
// whereshowcase.png) and beside it with "-bind" and "-collapsed" before the extension.

#include "wherehost.h"

#include "common/qzoption.h"
#include "editors/table/rwhere.h"
#include "platform/db/sample/sampledriver.h"
#include "shell/eabort.h"
#include "shell/qzgrid.h"
#include "shell/qzstdctl.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    qzdb::registerSampleDriver();
    const QString output = QApplication::arguments().value(1, QStringLiteral("whereshowcase.png"));
    const QFileInfo info(output);
    const auto beside = [&info](const char* suffix) {
        return info.path() + u'/' + info.completeBaseName() + QLatin1String(suffix) + u'.' + info.suffix();
    };
    const QString bindOutput = beside("-bind");
    const QString collapsedOutput = beside("-collapsed");
    AppOption.TempDir = QDir::tempPath() + QStringLiteral("/whereshowcase/");
    AppOption.WhereAutoQuote = true;
    AppOption.ShowWhereGrid = true;
    AppOption.ShowNull = true;
    AppOption.DateFormat = QStringLiteral("yyyy/MM/dd");

    TqzConnection connection;
    connection.setParam(QStringLiteral("User_Name"), QStringLiteral("TEASHOP"));
    connection.setParam(QStringLiteral("Password"), QStringLiteral("teashop"));
    connection.setParam(QStringLiteral("Database"), QStringLiteral("sample:memory"));
    connection.open();

    WhereTestHost host(&connection, TDataHostKind::TableEditor, QStringLiteral("TEASHOP"),
                       QStringLiteral("TEA_SHOP"));
    host.setWindowTitle(QStringLiteral("TEASHOP.TEA_SHOP - データ"));
    host.resize(1200, 640);
    host.show();
    host.activateWindow();
    if (!QTest::qWaitForWindowActive(&host))
        return 1;
    RunCommand(&host, [&] { host.pagObjectChange(); });

    TqzStringGrid* grid = host.where->grdWhere();
    const auto typeInto = [grid](int col, int row, const QString& text) {
        const QModelIndex index = grid->model()->index(row - grid->FixedRows(), col);
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
        QTest::keyClicks(grid->InplaceEditor() ? static_cast<QWidget*>(grid->InplaceEditor()) : grid, text);
    };
    typeInto(wcNotEqual, 1, QStringLiteral("TKY2"));
    typeInto(wcLower, 4, QStringLiteral("TO_DATE('2011-01-01','YYYY-MM-DD')"));
    typeInto(wcLike, 5, QStringLiteral("0%"));
    typeInto(wcSort, 4, QStringLiteral("1 desc"));
    QLineEdit* condition = host.where->cmbWhere()->lineEdit();
    QTest::mouseClick(condition, Qt::LeftButton);
    QTest::keyClicks(condition, QStringLiteral("PREFECTURE IS NOT NULL"));
    QTest::keyClick(condition, Qt::Key_Return);

    int rc = 0;
    QTimer::singleShot(300, &host, [&] {
        if (!host.grab().save(output))
            rc = 1;
        QLineEdit* edit = host.where->cmbWhere()->lineEdit();
        edit->selectAll();
        QTest::keyClicks(edit, QStringLiteral("SHOP_CODE = :CODE"));
        QTest::keyClick(edit, Qt::Key_Return);
        QTimer::singleShot(300, &host, [&] {
            if (!host.grab().save(bindOutput))
                rc = 1;
            // Back to no bind variable, then the grid hidden.
            QLineEdit* edit = host.where->cmbWhere()->lineEdit();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Delete);
            QTest::keyClick(edit, Qt::Key_Return);
            QTest::mouseClick(host.where->btnWhere(), Qt::LeftButton);
            QTimer::singleShot(300, &host, [&] {
                if (!host.grab().save(collapsedOutput))
                    rc = 1;
                QApplication::quit();
            });
        });
    });
    QApplication::exec();
    return rc;
}
