#pragma once

// The query builder's pane in a small host window of an object window logged on to a seeded
// sample database in memory, the way the SQL window embeds it above its editor.

#include "browser/fobject.h"
#include "browser/fobjectlogon.h"
#include "common/qzoption.h"
#include "platform/db/qzquery.h"
#include "platform/db/sample/sampledatabase.h"
#include "platform/secrets/secretstore.h"
#include "shell/editorsettings.h"
#include "shell/fmain.h"
#include "shell/qzforms.h"
#include "shell/qzgrid.h"
#include "shell/qzwinreg.h"
#include "sqleditor/qzmemo.h"
#include "sqlexec/qzsqlbld.h"
#include "sqlexec/qzsqlbldpane.h"
#include "sqlexec/qzsqlbldtable.h"
#include "sqltext/qzformat.h"

#include "support/qstringprint.h"
#include "support/testenv.h"

#include <QApplication>
#include <QTest>
#include <QToolBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <ostream>

// What DesignToSQL writes for these lines: joined and laid out by the user's format options.
inline QString Formatted(const QStringList& lines)
{
    return FormatSQL(lines.join(QStringLiteral("\r\n")), FormatOption);
}

// The host: an option bar with the show-builder button, the pane, and the editor below.
class BuildHost : public TqzForm
{
public:
    explicit BuildHost(QWidget* owner)
        : TqzForm(owner)
        , pane(new TqzSQLBuildPane(this))
        , memo(new TqzMemo(this))
    {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* options = new QToolBar(this);
        options->addWidget(pane->btnShowDesign());
        layout->addWidget(options);
        layout->addWidget(pane);
        layout->addWidget(memo, 1);
        pane->setMinimumHeight(TqzSQLBuildPane::kDefaultHeight * 2);
        pane->BindEditor(memo);
        resize(1000, 800);
    }
    TqzSQLBuildPane* pane;
    TqzMemo* memo;
};

class SQLBuildTest : public TempFoldersTest
{
protected:
    void SetUp() override
    {
        SecretStore::setInstance(std::make_unique<MemorySecretStore>());
        InitializeCommonServices();
        static std::atomic<int> counter{0};
        identifier = QStringLiteral("sample:memory:sqlbld%1").arg(++counter);
        database = sample::SampleDatabase::open(identifier);
        TqzWindowRegistry::instance().Clear();
        main = std::make_unique<TfrmMain>(QStringList{});
        main->FormCreate();
        // Names keep their case through the formatter, so that what the builder wrote can be
        // compared with what it was given.
        savedFormat = FormatOption;
        FormatOption.ItemTrans = 2;
    }
    void TearDown() override
    {
        FormatOption = savedFormat;
        host.reset();
        main.reset();
        TqzWindowRegistry::instance().Clear();
        database.reset();
        FinalizeCommonServices();
        SecretStore::setInstance(nullptr);
    }

    // Logs a seed user on (password: the name in lower case) and opens the host with the
    // builder shown.
    void Open(const QString& user = QStringLiteral("TEASHOP"))
    {
        TqzObjectLogon logon;
        logon.UserID = user;
        logon.Password = user.toLower();
        logon.Database = identifier;
        logon.CharSet = QStringLiteral("UTF8");
        window = CreateObjectWindow(logon);
        ASSERT_NE(window, nullptr);
        host = std::make_unique<BuildHost>(window);
        pane = host->pane;
        memo = host->memo;
        design = pane->SQLDesign();
        grid = pane->grdColumn();
        pane->SetObjectWindow(window);
        host->show();
        host->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(host.get()));
        pane->btnShowDesign()->setChecked(true);
        pane->ShowBuilder(true);
        QApplication::processEvents();
    }

    // The grid's data rows, cells joined by "|", rows by "\n".
    QString GridDump() const
    {
        QStringList rows;
        for (int row = 1; row < grid->RowCount(); ++row) {
            QStringList cells;
            for (int col = 0; col < SQLBuildCol::Count; ++col)
                cells << grid->Cells(col, row);
            rows << cells.join(QLatin1Char('|'));
        }
        return rows.join(QLatin1Char('\n'));
    }
    // A data row of the grid from its cells.
    void PutRow(int row, const QStringList& cells)
    {
        if (grid->RowCount() <= row + 1)
            grid->SetRowCount(row + 2);
        for (int col = 0; col < SQLBuildCol::Count; ++col)
            grid->SetCells(col, row, col < cells.size() ? cells.at(col) : QString());
    }
    // Tables as "schema.name alias", joins as "from.col op to.col kind".
    QString DesignDump() const
    {
        QStringList parts;
        for (const TqzSQLBuildTable* table : design->Tables())
            parts << table->TableSchema() + QLatin1Char('.') + table->TableName() + QLatin1Char(' ') +
                         table->TypedAlias();
        for (const TqzSQLBuildConnect* connect : design->Connects())
            parts << connect->FromTable()->Alias() + QLatin1Char('.') + connect->FromColumn() +
                         ConnectOperator(connect->ConnectType()) + connect->ToTable()->Alias() +
                         QLatin1Char('.') + connect->ToColumn() + QLatin1Char(' ') +
                         QString::number(connect->JoinType());
        return parts.join(QStringLiteral("; "));
    }
    // The editor's statement on one line, blanks collapsed.
    QString Statement() const { return memo->Text().simplified(); }

    // Every row of a query on the main session, fields joined by "|".
    QStringList Rows(const QString& sql)
    {
        TqzQuery* query = window->OpenSQL(sql);
        QStringList rows;
        for (; !query->eof(); query->next()) {
            QStringList fields;
            for (int i = 0; i < query->fieldCount(); ++i)
                fields << query->fields(i).asString();
            rows << fields.join(QLatin1Char('|'));
        }
        query->close();
        return rows;
    }

    TqzFormatOption savedFormat;
    QString identifier;
    std::shared_ptr<sample::SampleDatabase> database;
    std::unique_ptr<TfrmMain> main;
    TfrmObject* window = nullptr;
    std::unique_ptr<BuildHost> host;
    TqzSQLBuildPane* pane = nullptr;
    TqzMemo* memo = nullptr;
    TqzSQLDesigner* design = nullptr;
    TqzStringGrid* grid = nullptr;
};
