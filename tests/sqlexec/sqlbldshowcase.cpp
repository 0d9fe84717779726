// The query builder's pane in a child window of the main window, holding a three-table design
// with outer joins and a SUM, the statement it wrote and that statement's result; to look at
// under Xvfb, not run by CTest. Writes a screenshot of the main window to the file given as
// first argument (default sqlbld.png). Point QUILLSTONE_CONFIG_DIR and QUILLSTONE_DATA_DIR at
// scratch folders.

#include "browser/fobject.h"
#include "browser/fobjectlogon.h"
#include "common/qzoption.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledriver.h"
#include "platform/secrets/secretstore.h"
#include "shell/eabort.h"
#include "shell/fmain.h"
#include "shell/qzforms.h"
#include "shell/qzgrid.h"
#include "sqleditor/qzmemo.h"
#include "sqlexec/qzsqlbld.h"
#include "sqlexec/qzsqlbldpane.h"
#include "sqlexec/qzsqlbldtable.h"

#include <QApplication>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

class BuildWindow : public TqzForm
{
public:
    explicit BuildWindow(QWidget* owner)
        : TqzForm(owner)
        , pane(new TqzSQLBuildPane)
        , memo(new TqzMemo)
        , result(new QTableWidget)
    {
        setWindowTitle(QStringLiteral("SQL - SQLビルダ"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* options = new QToolBar(this);
        options->addWidget(pane->btnShowDesign());
        layout->addWidget(options);
        auto* split = new QSplitter(Qt::Vertical, this);
        split->addWidget(pane);
        split->addWidget(memo);
        split->addWidget(result);
        split->setSizes({400, 200, 150});
        layout->addWidget(split, 1);
        pane->BindEditor(memo);
    }
    TqzSQLBuildPane* pane;
    TqzMemo* memo;
    QTableWidget* result;
};

void ShowResult(TfrmObject& objects, const QString& sql, QTableWidget& table)
{
    TqzQuery* query = objects.OpenSQL(sql);
    table.setColumnCount(query->fieldCount());
    QStringList headers;
    for (int i = 0; i < query->fieldCount(); ++i)
        headers << query->fields(i).displayName();
    table.setHorizontalHeaderLabels(headers);
    for (; !query->eof(); query->next()) {
        const int row = table.rowCount();
        table.insertRow(row);
        for (int i = 0; i < query->fieldCount(); ++i)
            table.setItem(row, i, new QTableWidgetItem(query->fields(i).asString()));
    }
    query->close();
    table.horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    InitializeCommonServices();
    qzdb::registerSampleDriver();
    SecretStore::setInstance(std::make_unique<MemorySecretStore>());
    const QString output = QApplication::arguments().value(1, QStringLiteral("sqlbld.png"));

    int rc = 0;
    {
        TfrmMain window({});
        window.FormCreate();
        window.resize(1400, 1000);
        window.show();

        TqzObjectLogon logon;
        logon.UserID = QStringLiteral("TEASHOP");
        logon.Password = QStringLiteral("teashop");
        logon.Database = QStringLiteral("sample:memory");
        logon.BackgroundColor = 9498256;
        TfrmObject* objects = CreateObjectWindow(logon);
        auto* build = new BuildWindow(objects);
        build->setAttribute(Qt::WA_DeleteOnClose);
        QMdiSubWindow* sub = build->ShowChild();
        sub->resize(1300, 800);
        sub->move(20, 5);
        TqzSQLBuildPane* pane = build->pane;
        pane->SetObjectWindow(objects);
        pane->btnShowDesign()->setChecked(true);
        pane->ShowBuilder(true);

        RunCommand(build, [&] {
            TqzSQLDesigner* design = pane->SQLDesign();
            TqzSQLBuildTable* shop = design->AddTable(QStringLiteral("TEASHOP.TEA_SHOP"));
            TqzSQLBuildTable* order = design->AddTable(QStringLiteral("TEASHOP.TEA_ORDER"));
            TqzSQLBuildTable* line = design->AddTable(QStringLiteral("TEASHOP.TEA_ORDER_LINE"));
            order->move(order->x() + 60, order->y() + 40);
            line->move(line->x() + 120, line->y());
            (new TqzSQLBuildConnect(design, shop, order, QStringLiteral("SHOP_CODE"),
                                    QStringLiteral("SHOP_CODE")))
                ->SetJoinType(jtLeftOuter);
            (new TqzSQLBuildConnect(design, order, line, QStringLiteral("ORDER_ID"),
                                    QStringLiteral("ORDER_ID")))
                ->SetJoinType(jtLeftOuter);
            TqzStringGrid* grid = pane->grdColumn();
            const QList<QStringList> rows = {
                {QStringLiteral("a.NAME"), QStringLiteral("SHOP"), QStringLiteral("1"), kSortAscending,
                 QStringLiteral("1"), kGroupBy},
                {QStringLiteral("c.QUANTITY"), QStringLiteral("QTY"), QStringLiteral("1"), QString(),
                 QString(), QStringLiteral("SUM")},
                {QStringLiteral("c.PRICE"), QStringLiteral("AMOUNT"), QStringLiteral("1"), QString(),
                 QString(), QStringLiteral("SUM")}};
            grid->SetRowCount(rows.size() + 2);
            for (int row = 0; row < rows.size(); ++row)
                for (int col = 0; col < rows.at(row).size(); ++col)
                    grid->SetCells(col, row + 1, rows.at(row).at(col));
            design->DesignToSQL();
            ShowResult(*objects, build->memo->Text(), *build->result);
        });

        QTimer::singleShot(800, &window, [&] {
            if (!window.grab().save(output))
                rc = 1;
            QApplication::quit();
        });
        QApplication::exec();
    }
    FinalizeCommonServices();
    return rc;
}
